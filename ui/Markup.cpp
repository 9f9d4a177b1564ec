/// @file Line elements: text runs, pictures of a type's frames, and lines laid out on
/// one baseline.
#include "ui/Markup.h"

#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/playerColors.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>
#include <cstring>

namespace
{

int32_t fixed16(float s)
{
    // 16.16 fixed point, as the scaled drawing calls are given it: 1.0 becomes 65536 and 0.5
    // becomes 32768.
    return int32_t(s * 65536.0f);
}

} // namespace

// --- The base ---------------------------------------------------------------------------------

void MarkupElement::metrics(int& height, int& ascent) const
{
    height = ascent = 0;
}

void MarkupElement::extent(int& width, int& height) const
{
    width = height = 0;
}

void MarkupElement::draw(int, int, const TextContext*) const {}

std::unique_ptr<MarkupElement> MarkupElement::clone() const
{
    // appendMarkupElement ignores null, so the result of clone can be handed to it unchecked.
    return nullptr;
}

// --- Text runs --------------------------------------------------------------------------------

TextRun::TextRun(const char* s, int length, const TextContext& c, int linkNumber)
    : text(s ? (length < 0 ? std::string(s) : std::string(s, strnlen(s, size_t(length)))) : std::string()),
      context(c)
{
    // The link belongs to the base class, so it cannot be set in the initializer list.
    link = linkNumber;
}

void TextRun::metrics(int& height, int& ascent) const
{
    int descent = 0;
    getFontMetrics(height, ascent, descent, context);
}

void TextRun::extent(int& width, int& height) const
{
    measureText(text.c_str(), width, height, context);
}

void TextRun::draw(int x, int y, const TextContext* other) const
{
    if (!other)
    {
        ::drawText(text.c_str(), x, y, context);
        return;
    }
    // The run keeps its own font because metrics and extent measured with it; another font would
    // no longer match the place the line gave it.
    TextContext c = *other;
    c.font = context.font;
    ::drawText(text.c_str(), x, y, c);
}

std::unique_ptr<MarkupElement> TextRun::clone() const
{
    return std::make_unique<TextRun>(text.c_str(), -1, context, link);
}

// --- Pictures ---------------------------------------------------------------------------------

PictureElement::PictureElement(int type, int pictureFrame, int linkNumber) : typeNum(type), frame(pictureFrame)
{
    link = linkNumber;
    // The type is checked before the lookup. Each early return leaves valid false, and metrics,
    // extent, draw and fitInto all test that first.
    if (type <= 0 || type >= numTypes)
        return;
    const RiftType* t = getType(type);
    FrameHeader f;
    if (!t->shapes || !t->getFrameHeader(pictureFrame, f))
        return;
    valid = true;
    width = f.w;
    height = f.h;
    offsetX = f.hx - t->hotFootX;
    offsetY = f.hy - t->hotFootY;
}

void PictureElement::metrics(int& h, int& ascent) const
{
    // Sizes are cut to whole pixels: a height of 15 at scale 0.5 measures 7.
    h = valid ? int(float(height) * scale) : 0;
    ascent = valid ? int(float(offsetY) * scale) : 0;
}

void PictureElement::extent(int& w, int& h) const
{
    w = valid ? int(float(width) * scale) : 0;
    h = valid ? int(float(height) * scale) : 0;
}

void PictureElement::draw(int x, int y, const TextContext*) const
{
    if (!valid)
        return;
    const uint8_t* shapes = getType(typeNum)->shapes;
    if (shaded)
        setTranslationTable(SHADE_TABLE);
    // The exact comparison works because scale starts as 1.0f and fitInto stores only smaller
    // values.
    if (scale == 1.0f)
    {
        if (shaded)
            drawShapeTranslated(shapes, frame, x + offsetX, y + offsetY);
        else
            drawShape(shapes, frame, x + offsetX, y + offsetY);
        return;
    }
    const int px = x + int(float(offsetX) * scale), py = y + int(float(offsetY) * scale);
    if (shaded)
        drawShapeScaledTranslated(shapes, frame, px, py, 0, fixed16(scale), fixed16(scale));
    else
        drawShapeScaled(shapes, frame, px, py, 0, fixed16(scale), fixed16(scale));
}

std::unique_ptr<MarkupElement> PictureElement::clone() const
{
    // The copy keeps the size: wrapped lines are made of copies, and a picture shrunk to
    // fit must not come back at its full size there.
    auto copy = std::make_unique<PictureElement>(typeNum, frame, link);
    copy->scale = scale;
    copy->shaded = shaded;
    return copy;
}

void PictureElement::fitInto(int maxW, int maxH)
{
    // The size test also prevents a division by zero below.
    if (!valid || width <= 0 || height <= 0)
        return;
    // The tighter of the two ratios wins. A 100 x 50 picture fitted into 50 x 40 has ratios 0.8
    // and 0.5, so it is scaled by 0.5 to 50 x 25. When the picture already fits, scale keeps the
    // value it had.
    const float s = std::min(float(maxH) / float(height), float(maxW) / float(width));
    if (s < 1.0f)
        scale = s;
}

// --- Lines ------------------------------------------------------------------------------------

int markupLineAscent(const MarkupLine& line)
{
    // Starting from 0 means that an empty line, or one with only negative ascents, answers 0.
    int largest = 0;
    for (const auto& e : line)
    {
        int h, a;
        e->metrics(h, a);
        largest = std::max(largest, a);
    }
    return largest;
}

int drawMarkupLine(const MarkupLine& line, int x, int y, const TextContext* context)
{
    const int lineAscent = markupLineAscent(line);
    for (const auto& e : line)
    {
        int h, a, w, eh;
        e->metrics(h, a);
        e->extent(w, eh);
        // Each element is lowered by the ascent it lacks: in a line with ascents 10 and 6, the
        // second is drawn 4 pixels further down, which puts both on one baseline.
        e->draw(x, y + lineAscent - a, context);
        x += w;
    }
    return lineAscent;
}

void measureMarkupLine(const MarkupLine& line, int& width, int& height)
{
    const int lineAscent = markupLineAscent(line);
    width = height = 0;
    for (const auto& e : line)
    {
        int h, a, w, eh;
        e->metrics(h, a);
        e->extent(w, eh);
        width += w;
        // The lowering done by drawMarkupLine counts towards the height. Two elements 12 high with
        // ascents 10 and 6 reach down to 12 and 16, so the line is 16 high.
        height = std::max(height, eh + lineAscent - a);
    }
}

void clearMarkupLine(MarkupLine& line)
{
    line.clear();
}

void appendMarkupElement(MarkupLine& line, std::unique_ptr<MarkupElement> element)
{
    if (element)
        line.push_back(std::move(element));
}

void appendMarkupLine(MarkupLine& to, MarkupLine& from)
{
    // The two lines must be different objects, since push_back may invalidate the iterators of the
    // vector being walked. Moving leaves null pointers behind in from, which the clear below
    // removes.
    for (auto& e : from)
        to.push_back(std::move(e));
    from.clear();
}
