// Drawing shared by the result screens, through the drawing facade.
#pragma once
#include <cstdint>

#include "frame/controls.h"
#include "frame/immediate_draw.h"
#include "store/store_records.h"

// Rating colours of the score overview (alpha 0.4): 0, 1 blue; 2 green; 3 yellow-brown; 4 red.
void ratingColour(ImmediateDraw &d, int32_t rating);

// "Note", "Deviation", "Variance", "Fulfilled", the grid and one row per
// trained note (i = 1..notes at y 470 - 20 i) with its deviation bar.
void drawNoteResultTable(ImmediateDraw &d, const LessonBlock &block, int32_t notes);

// "User:", the name, "Tessitura:" and the tessitura's name at height y
// (x 130, 190, 330, 430), in black.
void drawUserHeader(double y, ImmediateDraw &d);

// The controls a paged result screen draws, in their order: Previous (past
// the first page), Next (before the last page), then Quit; returns how many
// (at most 3).
int32_t pageControls(ControlRecord *shown[3], int32_t page, int32_t pages, ControlRecord &previous,
                     ControlRecord &next, ControlRecord &quit);
