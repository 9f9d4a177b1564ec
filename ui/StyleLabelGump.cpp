/// @file The styled label: one unwrapped line of runs and pictures.
#include "ui/StyleText.h"

#include "core/mxassert.h"

#include <cstring>

StyleLabelGump::StyleLabelGump(float w, float h, int font, int colour)
    : StyleLabelGump(GUMP_TYPE_STYLE_LABEL, w, h, font, colour)
{
}

StyleLabelGump::StyleLabelGump(int type, float w, float h, int font, int colour)
    : Gump(type, w, h, GF_SHOWN | GF_CLIP)
{
    textContext = TextContext{};
    textContext.font = font;
    textContext.color = colour;
    textContext.shadowDx = textContext.shadowDy = 1;
}

// The escapes start from the label's own context on each call, so a font or colour switched in one
// text does not carry over into the next.
void StyleLabelGump::addStyledText(const char* text, LinkOrigin origin)
{
    parseLabelEscapes(line, text, textContext, origin);
    invalidate();
}

void StyleLabelGump::addRun(const char* text, const TextContext& context, int length)
{
    if (!MX_ASSERT_TEXT(text != nullptr, "m != NULL"))
        return;
    // strnlen stops at the terminator, so a length beyond the end of the text is harmless and text
    // need not be terminated within length.
    const size_t n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
    if (n == 0)
        return;
    appendMarkupElement(line, std::make_unique<TextRun>(text, int(n), context, 0));
    invalidate();
}

void StyleLabelGump::addPicture(std::unique_ptr<PictureElement> picture)
{
    if (!MX_ASSERT_TEXT(picture != nullptr, "m != NULL"))
        return;
    appendMarkupElement(line, std::move(picture));
    invalidate();
}

void StyleLabelGump::clear()
{
    clearMarkupLine(line);
    invalidate();
}

// Invalidates on both sides of the size change, so that the area of the old size is redrawn as
// well as that of the new one when the label shrinks or grows.
void StyleLabelGump::fitToText(int marginW, int marginH)
{
    int w, h;
    measureMarkupLine(line, w, h);
    invalidate();
    setSize(float(w + marginW), float(h + marginH));
    invalidate();
}

void StyleLabelGump::paint()
{
    int x, y;
    screenPos(x, y);
    drawMarkupLine(line, x, y);
}
