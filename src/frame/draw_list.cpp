/*
 * Records drawing calls as a byte string and replays any stretch of it onto an ImmediateDraw. Each
 * recording method appends a one-byte Op tag and then its arguments in order. drawOn reads them
 * back with memcpy in the same order and with the same types, so a writer and its case in drawOn
 * must change together. Control, message-panel and staff-note records also carry a length-prefixed
 * text of their looks (textures, texts and the like), which replay skips. clear sets canCompare;
 * endFrame, popupList, and any control or panel whose looks cannot be written turn it off.
 */
#include "frame/draw_list.h"

#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "frame/signature.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The underlying uint8_t is the first byte of every record; coloursAt and beginsFrameAt read that
// byte directly, and drawOn reads it with get<Op>.
enum class Op : uint8_t {
    beginFrame,
    endFrame,
    colour,
    lineWidth,
    quad,
    triangle,
    line,
    lineStrip,
    lineLoop,
    text,
    picture,
    backdropPicture,
    lineDepths,
    point,
    polygon4,
    picture4,
    pushTranslate,
    pop,
    frameAnimation,
    controls,
    popupList,
    fan,
    ellipseOutline,
    control,
    arrow,
    trebleStaff,
    trebleClef,
    staffNote,
    grandStaff,
    grandStaffClefs,
    blendedPicture,
    messagePanel,
    shadedQuad,
};

// The fold appends the values left to right with their deduced types, so the argument types at
// each call site fix the byte layout: a float written here must be read as a float in drawOn.
template <class... T> void put(std::string &out, Op op, const T &...values)
{
    addSignatureBytes(out, op);
    (addSignatureBytes(out, values), ...);
}

// Writes the count as an int, then 2n doubles as raw bytes; three points take sizeof(int) plus 48
// bytes. xy must hold 2n values.
void putPoints(std::string &out, const double *xy, int n)
{
    addSignatureBytes(out, n);
    out.append(reinterpret_cast<const char *>(xy), sizeof(double) * 2 * static_cast<size_t>(n));
}

// A cursor over a stretch of written: each read copies the bytes out and moves at past them.
struct Reader {
    const char *at, *end;
    template <class T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string_view text()
    {
        // Texts are stored as a size_t length followed by their bytes; the view points into
        // written and stays valid only while written is unchanged.
        const auto n = get<size_t>();
        const std::string_view s(at, n);
        at += n;
        return s;
    }
    // n points, copied (the bytes need not be aligned for doubles).
    const double *points(std::vector<double> &into, int n)
    {
        // drawOn reuses one vector for every point list, so the returned pointer holds only until
        // the next points call.
        into.resize(2 * static_cast<size_t>(n));
        std::memcpy(into.data(), at, sizeof(double) * into.size());
        at += sizeof(double) * into.size();
        return into.data();
    }
};

} // namespace

void DrawList::clear()
{
    // A cleared list stays comparable until endFrame, popupList, or a control or panel without
    // known looks turns canCompare off.
    written.clear();
    canCompare = true;
}

void DrawList::beginFrame() { put(written, Op::beginFrame); }
void DrawList::endFrame()
{
    put(written, Op::endFrame);
    canCompare = false;
}
void DrawList::colour(float r, float g, float b, float a) { put(written, Op::colour, r, g, b, a); }
void DrawList::lineWidth(float width) { put(written, Op::lineWidth, width); }
void DrawList::quad(double x0, double y0, double x1, double y1, double z) { put(written, Op::quad, x0, y0, x1, y1, z); }
void DrawList::triangle(double x0, double y0, double x1, double y1, double x2, double y2, double z)
{
    put(written, Op::triangle, x0, y0, x1, y1, x2, y2, z);
}
void DrawList::line(double x0, double y0, double x1, double y1, double z) { put(written, Op::line, x0, y0, x1, y1, z); }
void DrawList::lineStrip(const double *xy, int n, double z)
{
    put(written, Op::lineStrip, z);
    putPoints(written, xy, n);
}
void DrawList::lineLoop(const double *xy, int n, double z)
{
    put(written, Op::lineLoop, z);
    putPoints(written, xy, n);
}
void DrawList::text(DrawnText kind, int32_t font, std::string_view s, double x, double y)
{
    put(written, Op::text, kind, font, x, y);
    addSignatureText(written, s);
}
void DrawList::picture(uint32_t texture, double x0, double y0, double x1, double y1, double z)
{
    put(written, Op::picture, texture, x0, y0, x1, y1, z);
}
void DrawList::backdropPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z)
{
    put(written, Op::backdropPicture, texture, x0, y0, x1, y1, z);
}
void DrawList::lineDepths(double x0, double y0, double z0, double x1, double y1, double z1)
{
    put(written, Op::lineDepths, x0, y0, z0, x1, y1, z1);
}
void DrawList::point(double x, double y, double z, float size) { put(written, Op::point, x, y, z, size); }
void DrawList::polygon4(const double *xy, double z)
{
    put(written, Op::polygon4, z);
    putPoints(written, xy, 4);
}
void DrawList::picture4(uint32_t texture, const double *xy, double z)
{
    put(written, Op::picture4, texture, z);
    putPoints(written, xy, 4);
}
void DrawList::pushTranslate(double x, double y) { put(written, Op::pushTranslate, x, y); }
void DrawList::pop() { put(written, Op::pop); }
void DrawList::frameAnimation(int32_t n) { put(written, Op::frameAnimation, n); }
void DrawList::controls() { put(written, Op::controls); }
void DrawList::popupList()
{
    put(written, Op::popupList);
    canCompare = false;
}
void DrawList::messagePanel(int32_t icon, std::string_view status, int32_t rightEdge)
{
    // rightEdge comes first, then panel writes the icon, the status and the looks, which is the
    // order drawOn's messagePanel case reads.
    put(written, Op::messagePanel, rightEdge);
    panel(icon, status);
}
void DrawList::panel(int32_t icon, std::string_view status)
{
    addSignatureBytes(written, icon);
    addSignatureText(written, status);
    // What it shows (the hint, an alert) and its icon's texture; an icon
    // number of none of the panel's pictures shows what is bound before it.
    const PanelLayout panel = messagePanelLayout(icon, std::string(status));
    // The looks are gathered into their own string and appended as one text, so replay skips them
    // with a single r.text().
    std::string looks;
    // An icon outside 0..panelIconCount-1 has no texture to record, so the looks are incomplete
    // and the list stops being comparable.
    if (panel.icon < 0 || panel.icon >= panelIconCount) canCompare = false;
    else addSignatureBytes(looks, panelIconTextures[panel.icon]);
    addSignatureBytes(looks, panel.icon);
    addSignatureBytes(looks, panel.redFrame);
    for (const PanelText &line : panel.lines) {
        addSignatureBytes(looks, line.y);
        addSignatureText(looks, line.text);
    }
    addSignatureText(written, looks);
}
void DrawList::shadedQuad(double x0, double y0, double x1, double y1, const float *left, const float *right, double z)
{
    // Only the first three components of each side's colour are stored, so left and right need at
    // least three floats each.
    put(written, Op::shadedQuad, x0, y0, x1, y1, z, left[0], left[1], left[2], right[0], right[1], right[2]);
}
void DrawList::fan(const double *xy, int n, double z)
{
    put(written, Op::fan, z);
    putPoints(written, xy, n);
}
void DrawList::ellipseOutline(int32_t cx, int32_t cy, int32_t n, double rx, double ry, int32_t lineWidth)
{
    put(written, Op::ellipseOutline, cx, cy, n, rx, ry, lineWidth);
}
void DrawList::control(ControlRecord *c)
{
    // Stores the record's address, not its contents: drawOn hands the same pointer back, so the
    // record must still exist at replay and is drawn as it is at that time.
    put(written, Op::control, c);
    ControlRecord *const one[1] = {c};
    const std::string looks = controlsSignature(one, 1);
    // Empty looks from controlsSignature turn comparison off; the empty text is still written, so
    // drawOn's skip stays aligned.
    if (looks.empty()) canCompare = false;
    addSignatureText(written, looks);
}
void DrawList::arrow(bool big, int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    put(written, Op::arrow, big, style, x1, y1, x2, y2, width);
}
void DrawList::trebleStaff(int32_t x1, int32_t x2) { put(written, Op::trebleStaff, x1, x2); }
void DrawList::trebleClef(int32_t x) { put(written, Op::trebleClef, x); }
namespace {
// Optional hook that writes a staff note's looks; nullptr, the default, leaves them empty.
StaffNoteLooks staffNoteLooks = nullptr;
} // namespace

void setStaffNoteLooks(StaffNoteLooks looks) { staffNoteLooks = looks; }

void DrawList::staffNote(int32_t x, int32_t key, int32_t note, int32_t colour)
{
    put(written, Op::staffNote, x, key, note, colour);
    std::string looks;
    // Without a hook the looks text is empty but still written, keeping the record at the length
    // drawOn expects; canCompare stays on either way.
    if (staffNoteLooks) staffNoteLooks(looks, key, note, colour);
    addSignatureText(written, looks);
}
void DrawList::grandStaff(int32_t x1, int32_t x2, int32_t x3) { put(written, Op::grandStaff, x1, x2, x3); }
void DrawList::grandStaffClefs(int32_t x) { put(written, Op::grandStaffClefs, x); }
void DrawList::blendedPicture(uint32_t texture, double x0, double y0, double x1, double y1, double z)
{
    put(written, Op::blendedPicture, texture, x0, y0, x1, y1, z);
}

bool DrawList::coloursAt(size_t at) const
{
    // The offset must be a record start, or an argument byte is read as a tag; an offset at or
    // past the end gives false.
    if (at >= written.size()) return false;
    const Op op = static_cast<Op>(written[at]);
    return op == Op::colour || op == Op::control || op == Op::messagePanel ||
           op == Op::shadedQuad;
}

bool DrawList::beginsFrameAt(size_t at) const
{
    return at < written.size() && static_cast<Op>(written[at]) == Op::beginFrame;
}

void DrawList::drawOn(ImmediateDraw &d, size_t from, size_t to) const
{
    // from and to must fall on record starts; the loop decodes whole records until at reaches to.
    Reader r{written.data() + from, written.data() + to};
    std::vector<double> xy;
    while (r.at < r.end) {
        const Op op = r.get<Op>();
        switch (op) {
        case Op::beginFrame: d.beginFrame(); break;
        case Op::endFrame: d.endFrame(); break;
        case Op::colour: {
            const auto red = r.get<float>(), green = r.get<float>(), blue = r.get<float>(), alpha = r.get<float>();
            d.colour(red, green, blue, alpha);
            break;
        }
        case Op::lineWidth: d.lineWidth(r.get<float>()); break;
        case Op::quad: {
            // Each get is its own declarator and is evaluated in order. Only the last value is
            // read inside the call, because the order in which a call's arguments are evaluated is
            // unspecified.
            const auto x0 = r.get<double>(), y0 = r.get<double>(), x1 = r.get<double>(), y1 = r.get<double>();
            d.quad(x0, y0, x1, y1, r.get<double>());
            break;
        }
        case Op::triangle: {
            const auto x0 = r.get<double>(), y0 = r.get<double>(), x1 = r.get<double>(), y1 = r.get<double>();
            const auto x2 = r.get<double>(), y2 = r.get<double>();
            d.triangle(x0, y0, x1, y1, x2, y2, r.get<double>());
            break;
        }
        case Op::line: {
            const auto x0 = r.get<double>(), y0 = r.get<double>(), x1 = r.get<double>(), y1 = r.get<double>();
            d.line(x0, y0, x1, y1, r.get<double>());
            break;
        }
        case Op::lineStrip:
        case Op::lineLoop:
        case Op::fan: {
            // z comes before the count, as lineStrip, lineLoop and fan wrote it, so one decode
            // serves all three.
            const auto z = r.get<double>();
            const int n = r.get<int>();
            const double *points = r.points(xy, n);
            if (op == Op::lineStrip) d.lineStrip(points, n, z);
            else if (op == Op::lineLoop) d.lineLoop(points, n, z);
            else d.fan(points, n, z);
            break;
        }
        case Op::text: {
            // Stored as kind, font, x, y and then the text, although d.text takes the text before
            // x and y.
            const auto kind = r.get<DrawnText>();
            const auto font = r.get<int32_t>();
            const auto x = r.get<double>(), y = r.get<double>();
            d.text(kind, font, r.text(), x, y);
            break;
        }
        case Op::picture:
        case Op::backdropPicture:
        case Op::blendedPicture: {
            const auto texture = r.get<uint32_t>();
            const auto x0 = r.get<double>(), y0 = r.get<double>(), x1 = r.get<double>(), y1 = r.get<double>();
            const auto z = r.get<double>();
            if (op == Op::backdropPicture) d.backdropPicture(texture, x0, y0, x1, y1, z);
            else if (op == Op::blendedPicture) d.blendedPicture(texture, x0, y0, x1, y1, z);
            else d.picture(texture, x0, y0, x1, y1, z);
            break;
        }
        case Op::lineDepths: {
            const auto x0 = r.get<double>(), y0 = r.get<double>(), z0 = r.get<double>();
            const auto x1 = r.get<double>(), y1 = r.get<double>(), z1 = r.get<double>();
            d.lineDepths(x0, y0, z0, x1, y1, z1);
            break;
        }
        case Op::point: {
            const auto x = r.get<double>(), y = r.get<double>(), z = r.get<double>();
            d.point(x, y, z, r.get<float>());
            break;
        }
        case Op::polygon4: {
            const auto z = r.get<double>();
            // putPoints stored the count 4; it is read and dropped because these ops always carry
            // four points.
            r.get<int>();
            d.polygon4(r.points(xy, 4), z);
            break;
        }
        case Op::picture4: {
            const auto texture = r.get<uint32_t>();
            const auto z = r.get<double>();
            r.get<int>();
            d.picture4(texture, r.points(xy, 4), z);
            break;
        }
        case Op::pushTranslate: {
            const auto x = r.get<double>();
            d.pushTranslate(x, r.get<double>());
            break;
        }
        case Op::pop: d.pop(); break;
        case Op::frameAnimation: d.frameAnimation(r.get<int32_t>()); break;
        case Op::controls: d.controls(); break;
        case Op::popupList: d.popupList(); break;
        case Op::messagePanel: {
            // Read in write order: right edge, icon, status, then the looks text.
            const auto right = r.get<int32_t>();
            const auto icon = r.get<int32_t>();
            const std::string_view status = r.text();
            r.text(); // its looks
            d.messagePanel(icon, status, right);
            break;
        }
        case Op::shadedQuad: {
            const auto x0 = r.get<double>(), y0 = r.get<double>(), x1 = r.get<double>(), y1 = r.get<double>();
            const auto z = r.get<double>();
            float left[3], right[3];
            // Left's three floats precede right's, matching the argument order of put in
            // shadedQuad.
            for (float &v : left) v = r.get<float>();
            for (float &v : right) v = r.get<float>();
            d.shadedQuad(x0, y0, x1, y1, left, right, z);
            break;
        }
        case Op::ellipseOutline: {
            const auto cx = r.get<int32_t>(), cy = r.get<int32_t>(), n = r.get<int32_t>();
            const auto rx = r.get<double>(), ry = r.get<double>();
            d.ellipseOutline(cx, cy, n, rx, ry, r.get<int32_t>());
            break;
        }
        case Op::control: {
            // The pointer written by control(); the control is drawn from its state at replay
            // time.
            auto *c = r.get<ControlRecord *>();
            r.text(); // its looks
            d.control(c);
            break;
        }
        case Op::arrow: {
            // The bool is read with its own size, matching how put wrote the big flag.
            const auto big = r.get<bool>();
            const auto style = r.get<int32_t>(), x1 = r.get<int32_t>(), y1 = r.get<int32_t>();
            const auto x2 = r.get<int32_t>(), y2 = r.get<int32_t>();
            d.arrow(big, style, x1, y1, x2, y2, r.get<int32_t>());
            break;
        }
        case Op::trebleStaff: {
            const auto x1 = r.get<int32_t>();
            d.trebleStaff(x1, r.get<int32_t>());
            break;
        }
        case Op::trebleClef: d.trebleClef(r.get<int32_t>()); break;
        case Op::staffNote: {
            // Four ints, then the hook's looks text, which is present even when empty.
            const auto x = r.get<int32_t>(), key = r.get<int32_t>(), note = r.get<int32_t>();
            const auto colour = r.get<int32_t>();
            r.text(); // its looks
            d.staffNote(x, key, note, colour);
            break;
        }
        case Op::grandStaff: {
            const auto x1 = r.get<int32_t>(), x2 = r.get<int32_t>();
            d.grandStaff(x1, x2, r.get<int32_t>());
            break;
        }
        case Op::grandStaffClefs: d.grandStaffClefs(r.get<int32_t>()); break;
        }
    }
}
