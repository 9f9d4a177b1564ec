/// @file Styled text: only the label's plain runs exist yet.
#include "ui/StyleText.h"

#include "core/mxassert.h"
#include "display/fonts.h"

#include <algorithm>
#include <cstring>

StyleLabelGump::StyleLabelGump(float w, float h, int font, int colour) // STAND-IN
    : Gump(GUMP_TYPE_STYLE_LABEL, w, h, GF_SHOWN | GF_CLIP)
{
    textContext = TextContext{};
    textContext.font = font;
    textContext.color = colour;
    textContext.shadowDx = textContext.shadowDy = 1;
}

void StyleLabelGump::addRun(const char* text, const TextContext& context, int length) // STAND-IN
{
    if (!MX_ASSERT_TEXT(text != nullptr, "m != NULL"))
        return;
    const size_t n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
    if (n == 0)
        return;
    runs.push_back(Run{std::string(text, n), context});
    invalidate();
}

void StyleLabelGump::clear() // STAND-IN
{
    runs.clear();
    invalidate();
}

void StyleLabelGump::fitToText(int marginW, int marginH) // STAND-IN
{
    int w = 0, h = 0;
    for (const Run& r : runs)
    {
        int rw = 0, rh = 0;
        measureText(r.text.c_str(), rw, rh, r.context);
        w += rw;
        h = std::max(h, rh);
    }
    setSize(float(w + marginW), float(h + marginH));
}

void StyleLabelGump::paint() // STAND-IN: runs side by side on their tops
{
    int x, y;
    screenPos(x, y);
    for (const Run& r : runs)
        x = ::drawText(r.text.c_str(), x, y, r.context);
}
