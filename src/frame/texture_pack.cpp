#include "frame/texture_pack.h"

#include "base/rounding.h"
#include "base/stops.h"
#include "frame/gl_draw.h"
#include "platform/background_work.h"
#include "platform/paths.h"

#include <GL/glu.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// ---- Reader state ----------------------------------------------------------
//
// A reader reads one pack at a time. The program's packs are read by one
// reader on the main thread (packOpenFile .. packClose); a picture read
// ahead has a reader of its own on the background thread.

struct PackReader {
    FILE *file = nullptr;
    const uint8_t *bytes = nullptr; // reading from memory instead
    size_t bytesSize = 0;
    size_t bytesOffset = 0;
    bool isOpen = false;
    uint32_t opening = 0; // counts the openings (and closings) of packs
    uint8_t block[texturePackBlockSize];
    int32_t readPos = 0; // 0: the next block must be read before going on
    // Areas reused for every picture of the open pack: each grows to the
    // largest picture read and is handed back when the pack closes (sized
    // for the largest picture any pack may hold, they would keep 16 MB for
    // the whole run).
    std::vector<uint8_t> compressedArea;
    std::vector<uint8_t> pictureArea;
};

static PackReader mainReader;

// Reads `count` bytes of the stream (whole blocks only) into dst.
static bool readRawBlocks(PackReader &r, uint8_t *dst, size_t count)
{
    if (r.file) return std::fread(dst, 1, count, r.file) == count;
    if (r.bytesSize - r.bytesOffset < count) return false;
    std::memcpy(dst, r.bytes + r.bytesOffset, count);
    r.bytesOffset += count;
    return true;
}

static bool readBlockIntoBuffer(PackReader &r) { return readRawBlocks(r, r.block, texturePackBlockSize); }

static void resetReader(PackReader &r)
{
    ++r.opening;
    if (r.file) std::fclose(r.file);
    r.file = nullptr;
    r.bytes = nullptr;
    r.bytesSize = r.bytesOffset = 0;
    r.isOpen = false;
    r.readPos = 0;
    std::vector<uint8_t>().swap(r.compressedArea);
    std::vector<uint8_t>().swap(r.pictureArea);
}

static int32_t checkMagic(PackReader &r)
{
    if (!readBlockIntoBuffer(r)) {
        resetReader(r);
        return stopPackFirstBlock;
    }
    for (int k = 0; k < 6; ++k)
        if (r.block[k] != static_cast<uint8_t>(texturePackMagic[k])) {
            resetReader(r);
            return stopPackMagicBase + k + 1;
        }
    r.readPos = 6;
    r.isOpen = true;
    return 0;
}

static int32_t openFile(PackReader &r, const std::string &path)
{
    resetReader(r);
    if (path.empty()) return stopPackAssign;
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) return stopPackOpen;
    return checkMagic(r);
}

int32_t packOpenFile(const std::string &path) { return openFile(mainReader, path); }

int32_t packOpenBytes(const uint8_t *data, size_t size)
{
    resetReader(mainReader);
    mainReader.bytes = data;
    mainReader.bytesSize = data ? size : 0;
    return checkMagic(mainReader);
}

bool texturePackOpen() { return mainReader.isOpen; }

uint32_t texturePackOpening() { return mainReader.opening; }

static int32_t closeReader(PackReader &r)
{
    const bool wasOpen = r.isOpen;
    resetReader(r);
    return wasOpen ? 0 : stopPackNotOpen;
}

int32_t packClose() { return closeReader(mainReader); }

int32_t packStopHint(int32_t stopNumber)
{
    if (stopNumber == stopPackAssign || stopNumber == stopPackOpen ||
        stopNumber == stopPackFirstBlock ||
        (stopNumber > stopPackMagicBase && stopNumber <= stopPackMagicBase + 6))
        return 0;
    return 1;
}

// Takes one size-field byte into the digit value; false for a byte that is
// neither a digit nor a blank.
static bool takeFieldByte(uint8_t c, int64_t &value, int &digits)
{
    if (c == ' ') return true;
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    ++digits;
    return true;
}

// Reads the next picture's size field and zlib data; inflates them into the
// picture area unless `inflate` is false.
static int32_t readPicture(PackReader &r, int32_t width, int32_t height, const uint8_t **pixels, bool inflate)
{
    if (!r.isOpen) return stopPackNotOpen;
    if (pixels) *pixels = nullptr;

    if (r.readPos == 0 && !readBlockIntoBuffer(r)) return stopPackTruncated;

    // The size field: 8 bytes, possibly split over two blocks.
    int64_t value = 0;
    int digits = 0;
    if (r.readPos + 8 < texturePackBlockSize) {
        for (int i = 0; i < 8; ++i)
            if (!takeFieldByte(r.block[r.readPos + i], value, digits)) return stopPackFieldByte;
        r.readPos += 8;
    } else {
        int inFirst = texturePackBlockSize - r.readPos;
        for (int i = 0; i < inFirst; ++i)
            if (!takeFieldByte(r.block[r.readPos + i], value, digits))
                return stopPackFieldByteFirst;
        if (!readBlockIntoBuffer(r)) return stopPackTruncated;
        r.readPos = 0;
        for (int i = 0; i < 8 - inFirst; ++i)
            if (!takeFieldByte(r.block[i], value, digits)) return stopPackFieldByteSecond;
        r.readPos = 8 - inFirst;
    }
    if (digits == 0) return stopPackNoDigits;

    const int64_t pixelCount = static_cast<int64_t>(width) * height;
    const int64_t length = value - pixelCount;
    if (length <= 0) return stopPackLengthNotPositive;
    if (length > texturePackMaxCompressed) return stopPackLengthTooLarge;

    // The zlib data: the rest of this block, whole blocks straight into the
    // area, then the head of one more block.
    if (r.compressedArea.size() < static_cast<size_t>(length)) r.compressedArea.resize(static_cast<size_t>(length));
    uint8_t *area = r.compressedArea.data();
    const int64_t rest = texturePackBlockSize - r.readPos;
    if (rest < length) {
        std::memcpy(area, r.block + r.readPos, static_cast<size_t>(rest));
        int64_t done = rest;
        r.readPos = 0;
        while (length - done >= texturePackBlockSize) {
            if (!readRawBlocks(r, area + done, texturePackBlockSize)) return stopPackTruncated;
            done += texturePackBlockSize;
        }
        const int64_t missing = length - done;
        if (missing > 0) {
            if (!readBlockIntoBuffer(r)) return stopPackTruncated;
            std::memcpy(area + done, r.block, static_cast<size_t>(missing));
            r.readPos = static_cast<int32_t>(missing);
        }
    } else {
        std::memcpy(area, r.block + r.readPos, static_cast<size_t>(length));
        r.readPos += static_cast<int32_t>(length);
        if (r.readPos == texturePackBlockSize) r.readPos = 0;
    }

    if (!inflate) return 0;

    // Inflate; the result must be exactly width x height RGBA pixels.
    if (width <= 0 || height <= 0 || pixelCount * 4 > texturePackMaxPicture)
        return stopPackWrongPictureSize;
    // One byte more than the picture: data that fills it is too long.
    const size_t room = static_cast<size_t>(pixelCount) * 4 + 1;
    if (r.pictureArea.size() < room) r.pictureArea.resize(room);
    uLongf produced = static_cast<uLongf>(room);
    int z = uncompress(r.pictureArea.data(), &produced, area, static_cast<uLong>(length));
    if (z == Z_BUF_ERROR && produced == static_cast<uLongf>(room))
        return stopPackWrongPictureSize; // more data than the picture holds
    if (z != Z_OK) return stopPackInflateFailed;
    if (static_cast<int64_t>(produced) != pixelCount * 4) return stopPackWrongPictureSize;
    if (pixels) *pixels = r.pictureArea.data();
    return 0;
}

int32_t packReadPicture(int32_t width, int32_t height, const uint8_t **pixels)
{
    return readPicture(mainReader, width, height, pixels, true);
}

int32_t packSkipPicture(int32_t width, int32_t height)
{
    return readPicture(mainReader, width, height, nullptr, false);
}

// ---- GL uploader --------------------------------------------------------

static bool canBuildNpotMipmaps()
{
    static int known = -1;
    if (known < 0) {
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        known = (version && version[0] >= '2' && version[0] <= '9') ? 1 : 0;
    }
    return known == 1;
}

// The largest side a texture may have here; GLU scales a larger picture down
// to fit, so such a picture still shows instead of leaving an empty texture.
static bool fitsTextureLimit(int32_t width, int32_t height)
{
    static GLint largest = 0;
    if (largest <= 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest <= 0 || (width <= largest && height <= largest);
}

static std::vector<uint8_t> mipmapLevels[2]; // reused for every picture

// One mipmap level below a w x h picture: each pixel the average of the 2 x 2
// (or 1 x 2, 2 x 1) pixels it covers, rounded to nearest.
static void halveRgba(const uint8_t *src, int32_t w, int32_t h, std::vector<uint8_t> &dst,
                      int32_t nw, int32_t nh)
{
    dst.resize(static_cast<size_t>(nw) * nh * 4);
    const int32_t sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
    for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (int32_t dy = 0; dy < sy; ++dy)
                    for (int32_t dx = 0; dx < sx; ++dx)
                        sum += src[((static_cast<size_t>(y) * sy + dy) * w + x * sx + dx) * 4 + c];
                dst[(static_cast<size_t>(y) * nw + x) * 4 + c] =
                    static_cast<uint8_t>(roundToInt32(static_cast<double>(sum) / (sx * sy)));
            }
}

static bool uploadWithoutMipmaps = false; // loadNextTextureWithoutMipmaps is uploading
static const PictureInk *knownInk = nullptr; // the inked box, found while the picture was read ahead

// ---- Storage of pictures drawn at their own size ----------------------------
//
// A texture of 1024 x 1024 without mipmap levels given back
// (releasePictureTexture) keeps its storage here, up to poolCapacity of them,
// and the next picture of that size drawn at its own size is copied into it:
// the renderer would otherwise map and zero 4 MB for the new texture and
// unmap the old, a frame's time on this machine.

constexpr int32_t pooledSide = 1024;
constexpr size_t poolCapacity = 3;
static std::vector<GLuint> storagePool;
// The textures made without mipmap levels, with their size.
static std::unordered_map<GLuint, std::pair<int32_t, int32_t>> unscaledTextures;

// A pooled texture for a picture of that size, or 0.
static GLuint pooledStorage(int32_t width, int32_t height)
{
    if (width != pooledSide || height != pooledSide || storagePool.empty()) return 0;
    const GLuint name = storagePool.back();
    storagePool.pop_back();
    return name;
}

static GLuint uploadToGl(int32_t width, int32_t height, int32_t repeatWrap, const uint8_t *rgba)
{
    glEnable(GL_TEXTURE_2D);
    const bool unscaled = uploadWithoutMipmaps && fitsTextureLimit(width, height);
    GLuint name = unscaled ? pooledStorage(width, height) : 0;
    const bool pooled = name != 0;
    if (!pooled) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Clamping to the edge, not to the border colour: linear filtering would
    // otherwise darken every picture's outline.
    const GLint wrap = repeatWrap == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (unscaled) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        if (pooled) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        unscaledTextures[name] = {width, height};
    } else if (canBuildNpotMipmaps() && fitsTextureLimit(width, height)) {
        // The mipmap chain at the picture's own size, each level a 2 x 2 box
        // average of the one above: no rescaling to a power of two, and far
        // cheaper than asking a software renderer to build it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        int32_t w = width, h = height;
        const uint8_t *above = rgba;
        for (int level = 1; w > 1 || h > 1; ++level) {
            const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
            std::vector<uint8_t> &below = mipmapLevels[level & 1];
            halveRgba(above, w, h, below, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         below.data());
            above = below.data();
            w = nw;
            h = nh;
        }
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    glDisable(GL_TEXTURE_2D);
    if (knownInk != nullptr && repeatWrap != 1) notePictureInk(name, *knownInk);
    else notePictureInk(name, width, height, rgba, repeatWrap == 1);
    return name;
}

static uint32_t pictureChanges = 0;

uint32_t texturePicturesChanged() { return pictureChanges; }

void releasePictureTexture(GLuint name)
{
    ++pictureChanges;
    const auto made = unscaledTextures.find(name);
    bool keep = false;
    if (made != unscaledTextures.end()) {
        keep = made->second == std::pair{pooledSide, pooledSide} && storagePool.size() < poolCapacity;
        unscaledTextures.erase(made);
    }
    if (keep) storagePool.push_back(name);
    else glDeleteTextures(1, &name);
}

void fillTexturePool()
{
    if (storagePool.size() >= poolCapacity || !fitsTextureLimit(pooledSide, pooledSide)) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pooledSide, pooledSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    storagePool.push_back(name);
}

static void dropSpareAreas();

void emptyTexturePool()
{
    if (!storagePool.empty()) glDeleteTextures(static_cast<GLsizei>(storagePool.size()), storagePool.data());
    storagePool.clear();
    dropSpareAreas();
}

size_t texturePoolSize() { return storagePool.size(); }

static TextureUploader textureUploader = uploadToGl;

void setTextureUploader(TextureUploader uploader)
{
    textureUploader = uploader ? uploader : uploadToGl;
}

static std::string openPackPath; // for the detail line of a failure

// Names the pack in the debug log, then ends the program with the stop.
static void stopOnPackFailure(int32_t stop, const char *procedure)
{
    if (stop == 0) return;
    writeDebugDetail(std::string(procedure) + ": pack=" + nativePath(openPackPath));
    stopProgram(packStopHint(stop), stop);
}

void openTexturePack(const std::string &path)
{
    openPackPath = path;
    stopOnPackFailure(path.empty() ? stopPackAssign : packOpenFile(resolveDataPath(path)),
                      "openTexturePack");
}

GLuint loadNextTexture(int32_t width, int32_t height, int32_t repeatWrap, int32_t)
{
    const uint8_t *pixels = nullptr;
    stopOnPackFailure(packReadPicture(width, height, &pixels), "loadNextTexture");
    ++pictureChanges;
    return textureUploader(width, height, repeatWrap, pixels);
}

GLuint loadNextTextureWithoutMipmaps(int32_t width, int32_t height)
{
    uploadWithoutMipmaps = true;
    const GLuint name = loadNextTexture(width, height, 0);
    uploadWithoutMipmaps = false;
    return name;
}

void skipNextTexture(int32_t width, int32_t height)
{
    stopOnPackFailure(packSkipPicture(width, height), "skipNextTexture");
}

void closeTexturePack()
{
    stopOnPackFailure(packClose(), "closeTexturePack");
    std::vector<uint8_t>().swap(mipmapLevels[0]);
    std::vector<uint8_t>().swap(mipmapLevels[1]);
}

// ---- Pictures read ahead ----------------------------------------------------

// What the reading leaves, written by the background thread until its job
// has ended, read by the main thread after.
struct ReadAheadResult {
    int32_t stop = 0;
    const char *procedure = ""; // the reader's procedure that would have stopped
    std::vector<uint8_t> pixels;
    PictureInk ink;
};

// Picture areas of pictures read ahead and made into textures, kept for the
// next reading: their pages stay resident, where a fresh area would be mapped
// and zeroed and a freed one unmapped, each a frame's time on this machine.
static std::vector<std::vector<uint8_t>> spareAreas;
constexpr size_t spareAreaCapacity = 2;

static void dropSpareAreas()
{
    if (spareAreas.empty()) return;
    // Unmapped there, not in a frame.
    runInBackground([areas = std::move(spareAreas)] {});
    spareAreas.clear();
}

// On the background thread: the pack read by a reader of its own, as
// openTexturePack, skipNextTexture, loadNextTexture and closeTexturePack
// read it.
static void readAhead(ReadAheadResult &out, const std::string &file,
                      const std::vector<std::pair<int32_t, int32_t>> &sizes)
{
    auto reader = std::make_unique<PackReader>();
    PackReader &r = *reader;
    auto fail = [&](int32_t stop, const char *procedure) {
        out.stop = stop;
        out.procedure = procedure;
        resetReader(r);
    };
    const int32_t opened = file.empty() ? stopPackAssign : openFile(r, file);
    if (opened != 0) return fail(opened, "openTexturePack");
    r.pictureArea = std::move(out.pixels);
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        if (const int32_t stop = readPicture(r, sizes[i].first, sizes[i].second, nullptr, false); stop != 0)
            return fail(stop, "skipNextTexture");
    const auto [width, height] = sizes.back();
    const uint8_t *pixels = nullptr;
    if (const int32_t stop = readPicture(r, width, height, &pixels, true); stop != 0)
        return fail(stop, "loadNextTexture");
    out.ink = pictureInkOf(width, height, pixels);
    out.pixels = std::move(r.pictureArea);
    closeReader(r);
}

std::unique_ptr<PictureReadAhead> startPictureReadAhead(const std::string &path,
                                                        std::vector<std::pair<int32_t, int32_t>> sizes)
{
    auto ahead = std::make_unique<PictureReadAhead>();
    ahead->path = path;
    ahead->width = sizes.back().first;
    ahead->height = sizes.back().second;
    ahead->result = std::make_shared<ReadAheadResult>();
    if (!spareAreas.empty()) {
        ahead->result->pixels = std::move(spareAreas.back());
        spareAreas.pop_back();
    }
    // The path is looked up on disk here: the lookup keeps state of its own.
    const std::string file = path.empty() ? std::string() : resolveDataPath(path);
    ahead->job = runInBackground(
        [out = ahead->result, file, sizes = std::move(sizes)] { readAhead(*out, file, sizes); });
    return ahead;
}

bool pictureReadAheadDone(const PictureReadAhead &ahead) { return backgroundJobDone(*ahead.job); }

GLuint takePictureReadAhead(PictureReadAhead &ahead)
{
    waitForBackgroundJob(*ahead.job);
    ReadAheadResult &out = *ahead.result;
    if (out.stop != 0) {
        openPackPath = ahead.path;
        stopOnPackFailure(out.stop, out.procedure);
    }
    uploadWithoutMipmaps = true;
    knownInk = &out.ink;
    ++pictureChanges;
    const GLuint name = textureUploader(ahead.width, ahead.height, 0, out.pixels.data());
    knownInk = nullptr;
    uploadWithoutMipmaps = false;
    if (spareAreas.size() < spareAreaCapacity) spareAreas.push_back(std::move(out.pixels));
    else runInBackground([area = std::move(out.pixels)] {});
    return name;
}
