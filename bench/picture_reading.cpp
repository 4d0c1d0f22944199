// What reading a large picture costs the frame that reads it: a 1024 x 1024
// picture drawn at its own size (the introduction's slides and diagrams),
// third in a pack, as a page reads it.
//
//   at_once     the frame opens the pack, passes over the pictures before
//               it, inflates it, makes a new texture of it and closes the
//               pack, and the texture is deleted when the page leaves it
//               (the storage kept for such pictures emptied each time)
//   read_ahead  the frame that wants it starts its reading on the background
//               thread, a later frame makes its texture in the storage a
//               picture given back left (the wait for the reading between
//               them is not counted), and it is given back again
//
// main_ms is the main thread's wall time per picture (the frame's share);
// process_cpu_ms counts every thread, the reading's and the renderer's.
//
//   bench_picture_reading --benchmark_repetitions=5   (needs DISPLAY: run in the rig)
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "frame/gl_draw.h"
#include "frame/texture_pack.h"
#include "gl_bench_window.h"
#include "platform/background_work.h"

namespace {

std::string packPath;
const std::vector<std::pair<int32_t, int32_t>> sizes = {{1024, 1024}, {256, 256}, {1024, 1024}};

// A picture of noise in a transparent rim, as its pack stores it.
void addPicture(std::vector<uint8_t> &pack, int32_t side, uint32_t seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, 0);
    std::mt19937 random(seed);
    for (int32_t y = side / 10; y < side - side / 10; ++y)
        for (int32_t x = side / 10; x < side - side / 10; ++x)
            for (int c = 0; c < 4; ++c)
                rgba[(static_cast<size_t>(y) * side + x) * 4 + c] = static_cast<uint8_t>(random() % 64 + 128);
    uLongf length = compressBound(static_cast<uLong>(rgba.size()));
    std::vector<uint8_t> z(length);
    compress2(z.data(), &length, rgba.data(), static_cast<uLong>(rgba.size()), 6);
    char field[24];
    std::snprintf(field, sizeof field, "%8lld", static_cast<long long>(length) + side * side);
    pack.insert(pack.end(), field, field + 8);
    pack.insert(pack.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(length));
}

void openOnce()
{
    if (!openBenchWindowOnce("bench_picture_reading")) return;
    std::vector<uint8_t> pack(texturePackMagic, texturePackMagic + 6);
    addPicture(pack, 1024, 1);
    addPicture(pack, 256, 2);
    addPicture(pack, 1024, 3);
    pack.resize((pack.size() + texturePackBlockSize - 1) / texturePackBlockSize * texturePackBlockSize, 0);
    char name[] = "/tmp/bench_picture_reading-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, pack.data(), pack.size()) != static_cast<ssize_t>(pack.size())) std::abort();
    close(fd);
    packPath = name;
}

double nowMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

template <bool ahead> void BM_PictureRead(benchmark::State &state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY (run in the rig: eval \"$(tools/rig-start)\")");
        return;
    }
    openOnce();
    emptyTexturePool();
    if (ahead) fillTexturePool();
    double mainMs = 0;
    const double cpu0 = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        GLuint name = 0;
        if (ahead) {
            double t = nowMs();
            std::unique_ptr<PictureReadAhead> reading = startPictureReadAhead(packPath, sizes);
            mainMs += nowMs() - t;
            while (!pictureReadAheadDone(*reading)) usleep(200); // the frames between
            t = nowMs();
            name = takePictureReadAhead(*reading);
            glFinish();
            releasePictureTexture(name);
            mainMs += nowMs() - t;
        } else {
            const double t = nowMs();
            openTexturePack(packPath);
            skipNextTexture(1024, 1024);
            skipNextTexture(256, 256);
            name = loadNextTextureWithoutMipmaps(1024, 1024);
            closeTexturePack();
            glFinish();
            releasePictureTexture(name);
            emptyTexturePool();
            mainMs += nowMs() - t;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["main_ms"] = mainMs / n;
    state.counters["process_cpu_ms"] = (cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / n;
    emptyTexturePool();
}

BENCHMARK(BM_PictureRead<false>)->Name("BM_PictureRead/at_once")->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PictureRead<true>)->Name("BM_PictureRead/read_ahead")->UseRealTime()->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
