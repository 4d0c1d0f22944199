// The frame's counters since the start, in one place: tests, benchmarks and
// the frame tools read them, the drawing adds to them.
#pragma once
#include <cstdint>

struct FrameStats {
    int64_t layersCopied = 0;        // frames whose staying layers were copied back (layered_frame.h)
    int64_t layersCopiedInParts = 0; // of those, the frames that copied back only the last frame's boxes
    int64_t layersDrawn = 0;         // frames in layers drawn whole (their staying layers not copied)
    int64_t layersKept = 0;          // of those, the frames that kept them
    // Wall time of the frames in layers (the frame tools read it frame by
    // frame): copying the staying layers back, keeping them, and showing
    // the frame (flush and swap, or the copy to the window), where a frame
    // waits for the renderer's threads and the X server.
    double layersCopyMs = 0, layersKeepMs = 0, layersShowMs = 0;
    int64_t textLineQuads = 0;       // texts drawn as one quad of a composed line (text.h)
    int64_t textLinesComposed = 0;   // texts composed into lines
    int64_t textLineTextureResets = 0; // times the lines' texture started again empty
};
extern FrameStats frameStats;
