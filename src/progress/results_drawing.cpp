/*
 * Draws the parts shared by the result screens through ImmediateDraw in font9By15: rating colours,
 * the user header, the per-note result table and the choice of paging buttons. The table reads a
 * stored LessonBlock's note slots and turns each into a row with a deviation bar from
 * deviationBar. pageControls only picks which buttons a screen draws, and the caller draws them.
 */
#include "progress/results_drawing.h"

#include "frame/text.h"
#include "music/notes.h"
#include "progress/results_logic.h"
#include "store/users_file.h"

void ratingColour(ImmediateDraw &d, int32_t rating)
{
    switch (rating) {
    // Rating 2 is green, 3 yellow-brown and 4 red; any other value, 0, 1 or out of range, falls to
    // blue.
    case 2: d.colour(0, 192.0f / 255.0f, 0, 0.4f); break;
    case 3: d.colour(0.65f, 0.65f, 0, 0.4f); break;
    case 4: d.colour(1, 0, 0, 0.4f); break;
    default: d.colour(0, 0, 1, 0.4f); break;
    }
}

void drawUserHeader(double y, ImmediateDraw &d)
{
    d.colour(0, 0, 0, 0.4f);
    d.text(DrawnText::normal, font9By15, "User:", 130, y);
    d.text(DrawnText::normal, font9By15, currentUserName, 190, y);
    d.text(DrawnText::normal, font9By15, "Tessitura:", 330, y);
    d.text(DrawnText::normal, font9By15, tessituraName(currentUserTessitura), 430, y);
}

void drawNoteResultTable(ImmediateDraw &d, const LessonBlock &block, int32_t notes)
{
    const auto text = [&d](std::string_view s, double x, double y) { d.text(DrawnText::normal, font9By15, s, x, y); };
    d.colour(0, 0, 0, 0.4f);
    text("Note ", 30, 470);
    text("Deviation", 80, 470);
    text("Variance ", 180, 470);
    text("Fulfilled", 280, 470);
    d.colour(0.2f, 0.1f, 0.3f, 0.9f);
    // Five vertical lines bound the four columns, from y 488 down to 305, the same span as the
    // frame the note statistics screen draws.
    for (double x : {25.0, 75.0, 175.0, 275.0, 375.0}) d.line(x, 488, x, 305, -9);
    // At most 8 rows, so slots 0..7 are read.
    if (notes > 8) notes = 8;
    static const float yellow[3] = {1, 1, 0};
    static const float red[3] = {1, 0, 0};
    for (int32_t i = 1; i <= notes; ++i) {
        const NoteSlot &s = block.slots[i - 1];
        // Row 1 sits at y 450 and row 8 at y 310.
        const double y = 470 - 20 * i;
        if (s.passed != 0)
            d.colour(0.1f, 0.5f, 0.1f, 0.4f);
        else
            d.colour(1, 0, 0, 0.9f);
        std::string name;
        spelledNoteName(0, s.note, name);
        text(name, 30, y);
        text("  " + oneDecimal(s.mean), 80, y);
        text("  " + oneDecimal(s.standardDeviation), 180, y);
        text(s.passed != 0 ? " passed" : " missed", 280, y);
        const DeviationBar bar = deviationBar(s);
        d.colour(0.5f, 0, 0.3f, 0.9f);
        // A background strip from x 439 to 560, with the zero line at x 500.
        d.quad(439, y, 560, y + 18, -9);
        d.colour(0.2f, 0.1f, 0.3f, 0.9f);
        d.line(500, y - 2, 500, y + 20, -9);
        if (bar.shown) {
            // Two shaded halves either side of the mean; e.g. mean 10, deviation 5 cents give m
            // 12, d 6: yellow-to-red from 505 to 511, red-to-yellow from 512 to 518, green line at
            // 512.
            d.shadedQuad(500 + bar.m - 1 - bar.d, y, 500 + bar.m - 1, y + 18, yellow, red, -6);
            d.shadedQuad(500 + bar.m, y, 500 + bar.m + bar.d, y + 18, red, yellow, -6);
            d.colour(0, 1, 0, 0.9f);
            d.line(500 + bar.m, y, 500 + bar.m, y + 18, -5);
        }
    }
}

int32_t pageControls(ControlRecord *shown[3], int32_t page, int32_t pages, ControlRecord &previous,
                     ControlRecord &next, ControlRecord &quit)
{
    int32_t n = 0;
    // Quit is always added, so n is 1 to 3, in the order Previous, Next, Quit.
    if (page > 1) shown[n++] = &previous;
    if (page < pages) shown[n++] = &next;
    shown[n++] = &quit;
    return n;
}
