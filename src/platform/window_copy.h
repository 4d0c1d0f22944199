// Showing the window's back buffer without a swap: GLX's copy of a part of
// the buffer to the front, where the renderer is a software one.
#pragma once
#include <cstdint>

// Shows the back buffer's window (width x height) by copying it to the
// front, which leaves the back buffer as it is, where a swap would leave it
// undefined. Only on a software renderer, whose swap is that copy anyway
// (a copy is not synchronised with the display, a hardware swap is). False
// when it did not show it: the caller swaps.
bool showWindowByCopy(int32_t width, int32_t height);
