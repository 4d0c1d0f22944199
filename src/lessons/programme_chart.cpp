#include "lessons/programme_chart.h"

#include "base/rounding.h"

int32_t lessonMarkerX(int32_t lesson)
{
    if (lesson == 1) return 140;
    if (lesson == 2) return 210;
    if (lesson >= 3 && lesson <= 240) return 260 + roundToInt32((lesson - 3) / 239.0 * 240);
    if (lesson >= 241 && lesson <= 480) return 500 + roundToInt32((lesson - 241) / 240.0 * 210);
    if (lesson >= 481 && lesson <= 503) return 710 + roundToInt32((lesson - 481) / 23.0 * 248);
    if (lesson >= 504 && lesson <= 556) return 958 + roundToInt32((lesson - 504) / 52.0 * (chartBarsRight + 2 - 958));
    return 0;
}

// The marker's top: 215 for lesson 1, 430 for lesson 2, 530 otherwise (its
// bottom is 160).
static int32_t lessonMarkerTop(int32_t lesson)
{
    if (lesson == 1) return 215;
    if (lesson == 2) return 430;
    return 530;
}

void drawChartDivider(ImmediateDraw &draw)
{
    draw.colour(0.734375f, 0.35546875f, 0.63671875f, 0.4f);
    draw.lineWidth(2);
    draw.line(817, 180, 817, 640, -6);
    draw.lineWidth(1);
}

static void drawLabels(ImmediateDraw &draw, const std::array<std::string, chartRows> &labels, ChartColour c, int32_t x)
{
    draw.colour(c.r, c.g, c.b, c.a);
    for (int32_t row = 0; row < chartRows; ++row) draw.text(DrawnText::large, 2, labels[row], x, chartRowY[row]);
}

// The menu picture's panel under the chart, continued from where the picture
// ends to chartPanelRight in the picture's own colours (drawn opaque, as the
// picture shows them), its right edge hidden under the continuation.
static void drawChartPanelBeyondPicture(ImmediateDraw &draw)
{
    constexpr int32_t edge = 2;
    draw.colour(0.97f, 0.98f, 0.96f, 1);
    draw.quad(chartPanelPictureRight, chartPanelBottom + edge, chartPanelRight - edge, chartPanelTop - edge, -8);
    draw.colour(0.45f, 0.5f, 0.6f, 1);
    draw.quad(chartPanelPictureRight, chartPanelBottom, chartPanelRight, chartPanelBottom + edge, -8);
    draw.quad(chartPanelPictureRight, chartPanelTop - edge, chartPanelRight, chartPanelTop, -8);
    draw.quad(chartPanelRight - edge, chartPanelBottom, chartPanelRight, chartPanelTop, -8);
}

void drawProgrammeChart(ImmediateDraw &draw, int32_t lesson, const std::array<std::string, chartRows> &labels,
                        ChartColour leftColour, ChartColour rightColour)
{
    drawChartPanelBeyondPicture(draw);
    drawLabels(draw, labels, leftColour, chartLeftLabelX);

    // Blue: the numbered lessons' first stretch, longer for the slots trained
    // longer; cyan: slot 1 alone; green: from where each slot drops out; yellow: all.
    draw.colour(0, 0, 1, 0.4f);
    for (int32_t row = 0; row < chartRows; ++row) {
        const int32_t k = chartRowSlot[row];
        draw.quad(260, chartRowY[row], 260 + 30 * (9 - k), chartRowY[row] + chartBarHeight, -8);
    }
    draw.colour(0, 1, 1, 0.4f);
    for (int32_t row = 0; row < chartRows; ++row)
        if (chartRowSlot[row] == 1) draw.quad(500, chartRowY[row], 710, chartRowY[row] + chartBarHeight, -8);
    draw.colour(0, 1, 0, 0.4f);
    for (int32_t row = 0; row < chartRows; ++row) {
        const int32_t k = chartRowSlot[row];
        draw.quad(710 + 30 * (k - 1), chartRowY[row], 950, chartRowY[row] + chartBarHeight, -8);
    }
    draw.colour(1, 1, 0, 0.4f);
    for (int32_t row = 0; row < chartRows; ++row)
        draw.quad(950, chartRowY[row], chartBarsRight, chartRowY[row] + chartBarHeight, -8);

    drawLabels(draw, labels, rightColour, chartRightLabelX);

    const int32_t x = lessonMarkerX(lesson);
    if (x != 0) {
        draw.colour(0.8f, 0, 0, 0.4f);
        draw.lineWidth(3);
        draw.line(x, 160, x, lessonMarkerTop(lesson), -6);
        draw.lineWidth(1);
    }
    drawChartDivider(draw);
}
