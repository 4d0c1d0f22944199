#include "platform/record_ring.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guarded by `lock`: written on the stream's thread, read on the main one.
// Never destroyed: that thread may still write while a process exits.
std::mutex lock;
std::vector<int16_t> &ring = *new std::vector<int16_t>;
int64_t written = 0; // samples put in since the reset
int64_t taken = 0;   // samples read since the reset
int64_t overflow = 0;

// Under the lock: puts n samples (silence when `samples` is null) after
// what waits, as far as there is room.
void put(const int16_t *samples, int64_t n)
{
    const int64_t size = static_cast<int64_t>(ring.size());
    const int64_t room = size - (written - taken);
    const int64_t fits = std::min(n, room);
    overflow += n - fits;
    for (int64_t done = 0; done < fits;) {
        const int64_t at = (written + done) % size;
        const int64_t run = std::min(fits - done, size - at);
        if (samples) std::memcpy(&ring[at], samples + done, sizeof(int16_t) * run);
        else std::fill_n(&ring[at], run, int16_t{0});
        done += run;
    }
    written += fits;
}

} // namespace

void resetRecordRing(int32_t samples)
{
    std::lock_guard<std::mutex> held(lock);
    ring.assign(static_cast<size_t>(std::max(samples, 0)), 0);
    ring.shrink_to_fit();
    written = taken = overflow = 0;
}

int32_t recordRingAvailable()
{
    std::lock_guard<std::mutex> held(lock);
    return static_cast<int32_t>(written - taken);
}

int32_t readRecordRing(int16_t *out, int32_t samples)
{
    std::lock_guard<std::mutex> held(lock);
    const int64_t size = static_cast<int64_t>(ring.size());
    const int64_t n = std::clamp<int64_t>(samples, 0, written - taken);
    for (int64_t done = 0; done < n;) {
        const int64_t at = (taken + done) % size;
        const int64_t run = std::min(n - done, size - at);
        std::memcpy(out + done, &ring[at], sizeof(int16_t) * run);
        done += run;
    }
    taken += n;
    return static_cast<int32_t>(n);
}

int64_t recordRingOverflow()
{
    std::lock_guard<std::mutex> held(lock);
    return overflow;
}

void takeFragments(void *stream, const FragmentOps &ops)
{
    for (;;) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (!ops.peek(stream, &data, &bytes) || bytes == 0) return;
        {
            std::lock_guard<std::mutex> held(lock);
            if (!ring.empty()) put(static_cast<const int16_t *>(data), static_cast<int64_t>(bytes / sizeof(int16_t)));
        }
        ops.drop(stream);
    }
}
