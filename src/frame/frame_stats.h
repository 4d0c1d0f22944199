// The frame's counters since the start, in one place: tests, benchmarks and
// the frame tools read them, the drawing adds to them.
#pragma once
#include <cstdint>

struct FrameStats {
    int64_t layersCopied = 0;        // frames whose staying layers were copied back (layered_frame.h)
    int64_t layersCopiedInParts = 0; // of those, the frames that copied back only the last frame's boxes
    int64_t screenBasesCopied = 0;   // kept screen bases copied back (kept_base.h)
    int64_t textLineQuads = 0;       // texts drawn as one quad of a composed line (text.h)
    int64_t textLinesComposed = 0;   // texts composed into lines
    int64_t textLineTextureResets = 0; // times the lines' texture started again empty
};
extern FrameStats frameStats;
