/*
 * Defines the single program-wide FrameStats object; its counters start at zero from the member
 * initializers.
 */
#include "frame/frame_stats.h"

FrameStats frameStats;
