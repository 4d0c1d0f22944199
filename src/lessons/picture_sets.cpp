/*
 * Loads the program's picture packs into texture names through a replaceable hook table, which
 * starts as the real texture-pack calls and can be swapped with setPictureSetHooks. Whole sets
 * such as Images1 and Images14 are read once and guarded by a loaded flag, while Images51 and
 * Images50 are loaded and freed picture by picture from a bit mask. Each of these loads reads the
 * pack from its start and passes over the pictures before the wanted ones. At most one picture is
 * read ahead at a time: it is taken when it finishes, when it is loaded explicitly, or by
 * finishPictureReading. Images0 stays open between openImages0 and closeImages0 while its pictures
 * are read one call at a time.
 */
#include "lessons/picture_sets.h"

#include "base/shared.h"
#include "frame/texture_pack.h"

#include <GL/gl.h>

// Entry picture - 1 gives that picture's width and height; each load or pass-over reads the pack's
// next picture, so the order must match the pack.
const PictureSize images0Sizes[images0PictureCount] = {
    {758, 409},
    // 2..31: bodies and mouths of the teacher figures
    {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210},
    {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210},
    {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210},
    {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210}, {190, 210},
    // 32..48
    {152, 207}, {87, 130}, {749, 95}, {124, 95}, {350, 414}, {347, 481}, {365, 456}, {482, 286},
    {480, 360}, {868, 57}, {217, 436}, {450, 641}, {843, 251}, {668, 555}, {193, 59}, {152, 207},
    {85, 82},
};

// Side of square picture p at entry p - 1, read through images51Side.
const int16_t images51Sides[images51PictureCount] = {
    1024, 1024, 1024, 256,  256,  256,  1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
    1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
    1024, 1024, 1024, 1024, 1024, 1024, 1024, 256,  128,  128,  128,  128,  128,  128,  128,  128,
};
// Only the first three sides (all 128) are read, by loadImages44VerdictPictures.
const int16_t images44Sides[images44PictureCount] = {128,  128,  128,  1024, 256,  256,
                                                     256,  1024, 1024, 1024, 1024, 1024,
                                                     1024, 1024, 1024, 1024, 1024, 1024};

uint32_t images0FirstTexture = 0;
// Pictures 2..31 of Images0, at entry picture - 2.
uint32_t teacherFigureTextures[30] = {};
// Pictures 32 and 48 of Images0 at entries 1 and 17; entry 0 and entries 2..16 are never filled.
uint32_t introPictureTextures[18] = {};
uint32_t walkInTextures[images1PictureCount] = {};
uint32_t teacherExtraTextures[images14PictureCount] = {};
// Arrays sized count + 1 hold picture p at entry p, and entry 0 stays unused.
uint32_t slideTextures[images50PictureCount + 1] = {};
uint32_t images25Textures[images25PictureCount + 1] = {};
uint32_t images49Textures[images49PictureCount + 1] = {};
uint32_t diagramTextures[images51PictureCount + 1] = {};
uint32_t images44Textures[images44PictureCount + 1] = {};

// Set only when every picture of the set holds a texture name.
bool images1Loaded = false, images14Loaded = false, images50Loaded = false, images25Loaded = false,
     images49Loaded = false, images51Loaded = false, images44Loaded = false;
int32_t images51PicturesLoaded = 0, images44PicturesLoaded = 0;

// Lets closeOpenPicturePack close a pack left open, such as Images0 between openImages0 and
// closeImages0.
static bool packIsOpen = false;

static void realOpen(const std::string &path) { openTexturePack(path); }
static uint32_t realLoad(int32_t width, int32_t height) { return loadNextTexture(width, height, 0, 1); }
static uint32_t realLoadUnscaled(int32_t width, int32_t height) { return loadNextTextureWithoutMipmaps(width, height); }
static void realSkip(int32_t width, int32_t height) { skipNextTexture(width, height); }
static void realClose() { closeTexturePack(); }
static void realDelete(uint32_t name) { releasePictureTexture(name); }

namespace {
// Adapts the texture pack's background read-ahead to the PictureReading interface used by the
// read-ahead hook.
struct PackPictureReading final : PictureReading {
    std::unique_ptr<PictureReadAhead> ahead;
    bool done() const override { return pictureReadAheadDone(*ahead); }
    uint32_t take() override { return takePictureReadAhead(*ahead); }
};
} // namespace

// The sizes list runs from the pack's first picture up to the wanted one, because the pack can
// only be read in order.
static std::unique_ptr<PictureReading> realReadAhead(const std::string &path, const std::vector<PictureSize> &sizes)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const PictureSize &size : sizes) pairs.emplace_back(size.width, size.height);
    auto reading = std::make_unique<PackPictureReading>();
    reading->ahead = startPictureReadAhead(path, std::move(pairs));
    return reading;
}

// True fills the texture pool, false empties it.
static void realHoldStorage(bool more)
{
    if (more) fillTexturePool();
    else emptyTexturePool();
}

// Positional order: open, load, close, delete, unscaled load, skip, read-ahead, storage.
static const PictureSetHooks realHooks = {realOpen,         realLoad,      realClose,      realDelete,
                                          realLoadUnscaled, realSkip,      realReadAhead,  realHoldStorage};
// The active table; setPictureSetHooks replaces it as a whole.
static PictureSetHooks hooks = realHooks;

const PictureSetHooks &realPictureSetHooks() { return realHooks; }
void setPictureSetHooks(const PictureSetHooks &h) { hooks = h; }

static void openPack(const std::string &path)
{
    hooks.openPack(path);
    packIsOpen = true;
}

static void closePack()
{
    hooks.closePack();
    packIsOpen = false;
}

void closeOpenPicturePack()
{
    if (packIsOpen) closePack();
}

// Images44 is read from userDataDirAlt under images.prod; every other pack is read from imagesDir.
static std::string packPath(const char *pack)
{
    return std::string(pack) == "Images44" ? userDataDirAlt + "images.prod\\" + pack : imagesDir + pack;
}

// Loads a whole set of equal-sized or listed pictures into names[first..].
static void loadSet(const char *pack, bool &mark, uint32_t *names, int32_t count, const int16_t *sides,
                    int32_t width, int32_t height)
{
    // A set already marked is not read again, so repeated calls cost nothing.
    if (mark) return;
    openPack(packPath(pack));
    for (int32_t i = 0; i < count; ++i)
        names[i] = sides != nullptr ? hooks.loadTexture(sides[i], sides[i]) : hooks.loadTexture(width, height);
    closePack();
    mark = true;
}

// Zero names are skipped for deletion, but every entry is zeroed, so names cannot be deleted
// twice.
static void deleteNames(uint32_t *names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] != 0) hooks.deleteTexture(names[i]);
        names[i] = 0;
    }
}

// The first `wanted` pictures of a square-picture set; a set loaded only in
// part is read again from its start (the pack reads in order only).
static uint32_t loadUnscaled(int32_t width, int32_t height)
{
    // Without an unscaled hook the picture is loaded with mipmaps like any other.
    return hooks.loadUnscaledTexture != nullptr ? hooks.loadUnscaledTexture(width, height)
                                                : hooks.loadTexture(width, height);
}

static void loadFirstPictures(const char *pack, int32_t &loaded, bool &whole, uint32_t *names, int32_t count,
                              const int16_t *sides, int32_t wanted, bool unscaled = false)
{
    // Otherwise the loaded pictures are freed and read again from the start; for example loaded 2
    // and wanted 3 frees two names and loads three.
    if (loaded >= wanted) return;
    deleteNames(names, loaded);
    openPack(packPath(pack));
    for (int32_t i = 0; i < wanted; ++i)
        names[i] = unscaled ? loadUnscaled(sides[i], sides[i]) : hooks.loadTexture(sides[i], sides[i]);
    closePack();
    loaded = wanted;
    // The whole flag is set only when every picture was wanted; for Images44, 3 of 18 leaves it
    // false.
    whole = wanted == count;
}

static void freeFirstPictures(int32_t &loaded, bool &whole, uint32_t *names)
{
    deleteNames(names, loaded);
    loaded = 0;
    whole = false;
}

static void freeSet(bool &mark, uint32_t *names, int32_t count)
{
    if (!mark) return;
    deleteNames(names, count);
    mark = false;
}

void loadImages1Textures() { loadSet("Images1", images1Loaded, walkInTextures, images1PictureCount, nullptr, 190, 210); }
void loadImages14Textures() { loadSet("Images14", images14Loaded, teacherExtraTextures, images14PictureCount, nullptr, 190, 210); }
// Images51 and Images50 hold pictures drawn only in parts of the introduction:
// they are loaded and freed picture by picture. A load reads the pack from
// its start and passes over the pictures before the wanted ones without
// inflating them, so a picture late in the pack costs little more than its
// own reading.
static void passOver(int32_t width, int32_t height)
{
    // Without a skip hook the picture is decoded and deleted at once, only to move the read
    // position forward.
    if (hooks.skipPicture != nullptr) hooks.skipPicture(width, height);
    else hooks.deleteTexture(hooks.loadTexture(width, height));
}

static int32_t countLoaded(const uint32_t *names, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) n += names[i] != 0;
    return n;
}

// A pack loaded and freed picture by picture: picture p (1..count) by bit
// p - 1 of a mask, into names[p].
struct PictureByPicture {
    const char *pack;
    uint32_t *names;
    int32_t count;
    int32_t (*side)(int32_t p);  // the pictures are square
    bool (*unscaled)(int32_t p); // drawn at its own size or larger: no mipmap levels
    void (*mark)();              // sets the set's loaded marks from its names
};

static bool wantedAndMissing(const PictureByPicture &set, uint64_t wanted, int32_t p)
{
    // Picture p maps to bit p - 1; for example with wanted 0b101, pictures 1 and 3 count if their
    // names are still 0.
    return (wanted >> (p - 1) & 1) != 0 && set.names[p] == 0;
}

// The picture being read ahead (set nullptr: none), and readings of
// pictures freed meanwhile, taken once they have ended.
struct ReadingAhead {
    // Set points at the pack being read, picture is its 1-based index, and reading is the
    // background load in progress.
    const PictureByPicture *set = nullptr;
    int32_t picture = 0;
    std::unique_ptr<PictureReading> reading;
};
static ReadingAhead ahead;
// Readings of pictures freed before they finished; the textures they produce are deleted once they
// are taken.
static std::vector<std::unique_ptr<PictureReading>> droppedReadings;

static bool loadPictures(const PictureByPicture &set, uint64_t wanted);

static void takeReadingAhead()
{
    // Takes the texture into the set's names, clears ahead, then recounts the set's loaded marks.
    const PictureByPicture &set = *ahead.set;
    set.names[ahead.picture] = ahead.reading->take();
    ahead = {};
    set.mark();
}

static void readPictureAhead(const PictureByPicture &set, uint64_t picture)
{
    // Picture holds one bit; for example 0b1000 gives p = 4.
    if (picture == 0) return;
    int32_t p = 1;
    while ((picture >> (p - 1) & 1) == 0) ++p;
    // Only one reading runs at a time, and a picture beyond the set or already loaded is not read.
    if (p > set.count || set.names[p] != 0 || ahead.reading != nullptr) return;
    // Without a read-ahead hook, or for a mipmapped picture, the picture is loaded at once
    // instead.
    if (hooks.readAhead == nullptr || !set.unscaled(p)) {
        loadPictures(set, uint64_t{1} << (p - 1));
        return;
    }
    std::vector<PictureSize> sizes;
    for (int32_t k = 1; k <= p; ++k) sizes.push_back({int16_t(set.side(k)), int16_t(set.side(k))});
    ahead.set = &set;
    ahead.picture = p;
    ahead.reading = hooks.readAhead(packPath(set.pack), sizes);
}

// False when every wanted picture was there already (the pack is not opened).
static bool loadPictures(const PictureByPicture &set, uint64_t wanted)
{
    // A wanted picture that is already being read is taken first, so it is not loaded a second
    // time.
    if (ahead.set == &set && (wanted >> (ahead.picture - 1) & 1) != 0) takeReadingAhead();
    int32_t last = 0;
    for (int32_t p = 1; p <= set.count; ++p)
        if (wantedAndMissing(set, wanted, p)) last = p;
    // The pack is read only up to the last wanted missing picture; if none is missing, nothing is
    // opened.
    if (last == 0) return false;
    openPack(packPath(set.pack));
    for (int32_t p = 1; p <= last; ++p) {
        const int32_t side = set.side(p);
        // Unwanted pictures and loaded ones are passed over; for example wanted 0b100 with nothing
        // loaded passes over pictures 1 and 2 and loads 3.
        if (!wantedAndMissing(set, wanted, p)) passOver(side, side);
        else set.names[p] = set.unscaled(p) ? loadUnscaled(side, side) : hooks.loadTexture(side, side);
    }
    closePack();
    return true;
}

static void freePictures(const PictureByPicture &set, uint64_t unwanted)
{
    // A reading of an unwanted picture is moved to droppedReadings, and the texture it produces is
    // deleted later.
    if (ahead.set == &set && (unwanted >> (ahead.picture - 1) & 1) != 0) {
        droppedReadings.push_back(std::move(ahead.reading));
        ahead = {};
    }
    for (int32_t p = 1; p <= set.count; ++p)
        if ((unwanted >> (p - 1) & 1) != 0 && set.names[p] != 0) {
            hooks.deleteTexture(set.names[p]);
            set.names[p] = 0;
        }
}

static int32_t images51Side(int32_t p) { return images51Sides[p - 1]; }
// Every Images51 picture is drawn at its own size (the diagrams, icons and the
// menu's backdrop).
static bool alwaysUnscaled(int32_t) { return true; }

static void markImages51()
{
    images51PicturesLoaded = countLoaded(diagramTextures + 1, images51PictureCount);
    images51Loaded = images51PicturesLoaded == images51PictureCount;
}

static const PictureByPicture images51 = {"Images51", diagramTextures, images51PictureCount, images51Side,
                                          alwaysUnscaled, markImages51};

// The marks are recounted only when the pack was opened.
void loadImages51Pictures(uint64_t wanted)
{
    if (loadPictures(images51, wanted)) markImages51();
}

void freeImages51Pictures(uint64_t unwanted)
{
    freePictures(images51, unwanted);
    markImages51();
}

// Bit 0 selects picture 1.
void loadImages51MenuPicture() { loadImages51Pictures(1); }
void freeImages51Textures() { freeImages51Pictures(~uint64_t{0}); }

// The slides (1..14) are drawn at 1024 x 1024 or wider.
static int32_t slideSide(int32_t p) { return p <= 14 ? 1024 : 256; }
static bool slideUnscaled(int32_t p) { return p <= 14; }
static void markImages50()
{
    images50Loaded = countLoaded(slideTextures + 1, images50PictureCount) == images50PictureCount;
}

static const PictureByPicture images50 = {"Images50", slideTextures, images50PictureCount, slideSide,
                                          slideUnscaled, markImages50};

void loadImages50Pictures(uint32_t wanted)
{
    if (loadPictures(images50, wanted)) markImages50();
}

void freeImages50Pictures(uint32_t unwanted)
{
    freePictures(images50, unwanted);
    markImages50();
}

// Picture & (~picture + 1) keeps only the lowest set bit; for example 0b0110 reads picture 2
// ahead.
void readImages51PictureAhead(uint64_t picture) { readPictureAhead(images51, picture & (~picture + 1)); }
void readImages50PictureAhead(uint32_t picture) { readPictureAhead(images50, picture & (~picture + 1)); }

// Called repeatedly; finished readings are taken, and finished dropped ones have their textures
// deleted.
void advancePictureReading()
{
    if (ahead.reading != nullptr && ahead.reading->done()) takeReadingAhead();
    for (size_t i = 0; i < droppedReadings.size();)
        if (droppedReadings[i]->done()) {
            hooks.deleteTexture(droppedReadings[i]->take());
            // The index is not advanced after an erase, because the next reading moves into slot
            // i.
            droppedReadings.erase(droppedReadings.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
}

// Takes every reading whether it has finished or not, leaving none in flight.
void finishPictureReading()
{
    if (ahead.reading != nullptr) takeReadingAhead();
    for (std::unique_ptr<PictureReading> &reading : droppedReadings) hooks.deleteTexture(reading->take());
    droppedReadings.clear();
}

void preparePictureStorage()
{
    if (hooks.holdStorage != nullptr) hooks.holdStorage(true);
}

void releasePictureStorage()
{
    if (hooks.holdStorage != nullptr) hooks.holdStorage(false);
}

void loadImages44VerdictPictures()
{
    loadFirstPictures("Images44", images44PicturesLoaded, images44Loaded, images44Textures + 1, images44PictureCount,
                      images44Sides, 3);
}
void freeImages44Textures() { freeFirstPictures(images44PicturesLoaded, images44Loaded, images44Textures + 1); }

// Only opens and closes the pack, reading no picture.
void checkPicturePack(const char *pack)
{
    openPack(packPath(pack));
    closePack();
}

void freeImages1Textures() { freeSet(images1Loaded, walkInTextures, images1PictureCount); }
void freeImages14Textures() { freeSet(images14Loaded, teacherExtraTextures, images14PictureCount); }
void freeImages50Textures() { freeImages50Pictures(~uint32_t{0}); }
void freeImages25Textures() { freeSet(images25Loaded, images25Textures + 1, images25PictureCount); }
void freeImages49Textures() { freeSet(images49Loaded, images49Textures + 1, images49PictureCount); }

// The pack stays open; each loadImages0Picture reads its next picture, so pictures are asked for
// in order, and closeImages0 closes it.
void openImages0() { openPack(imagesDir + "Images0"); }

void loadImages0Picture(int32_t picture)
{
    const PictureSize s = images0Sizes[picture - 1];
    // Picture 1 and pictures 33..47 are never drawn (about 12 MB of
    // textures): passed over, their data still read and checked in order.
    if (picture == 1 || (picture >= 33 && picture <= 47)) {
        passOver(s.width, s.height);
        return;
    }
    // Pictures 2..31 go to teacherFigureTextures[0..29], and 32 and 48 go to
    // introPictureTextures[1] and [17].
    const uint32_t name = hooks.loadTexture(s.width, s.height);
    if (picture == 1) images0FirstTexture = name;
    else if (picture <= 31) teacherFigureTextures[picture - 2] = name;
    else introPictureTextures[picture - 31] = name;
}

void closeImages0() { closePack(); }

static void deleteName(uint32_t &name)
{
    if (name != 0) hooks.deleteTexture(name);
    name = 0;
}

void deleteImages0Textures()
{
    deleteName(images0FirstTexture);
    for (uint32_t &n : teacherFigureTextures) deleteName(n);
    // Only entries 1..17 are deleted; entry 0 is never filled by loadImages0Picture.
    for (int i = 1; i <= 17; ++i) deleteName(introPictureTextures[i]);
}
