/// @file Measuring and drawing text: glyph after glyph through one translation table
/// that turns the glyphs' ink into the text's colour.
#include "core/mxassert.h"
#include "core/trace.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/fontsState.h"

#include <cstring>

namespace
{

// drawRun rewrites only the GLYPH_COLOR entry; the others keep the zero they start with.
uint8_t textTranslation[256];

bool validSlot(const TextContext& c)
{
    return MX_ASSERT_TEXT(0 <= c.font && c.font < FT_NUM_FONTS, "0 <= context.font && context.font < FT_NUM_FONTS");
}

// A negative length means the whole string. Otherwise it is a cap that still stops at the
// terminator: "abc" counts 3 with length 10 and 2 with length 2. Null text counts 0.
int textLength(const char* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? int(std::strlen(text)) : int(strnlen(text, size_t(length)));
}

int drawRun(const FontRecord& r, const char* text, int n, int x, int y, int colour)
{
    textTranslation[GLYPH_COLOR] = uint8_t(colour);
    setTranslationTable(textTranslation);
    for (int i = 0; i < n; ++i)
    {
        // char may be signed, so without the cast a code such as 0xE9 could become a negative
        // index.
        const uint8_t code = uint8_t(text[i]);
        // A code without a glyph draws nothing and leaves x where it is.
        if (r.glyphs[code].empty())
            continue;
        drawShapeTranslated(r.glyphs[code].data(), 0, x, y);
        x += r.advances[code];
    }
    return x;
}

} // namespace

// Null comes back only for a slot out of range, so callers that passed validSlot dereference the
// result directly. An illegal style yields the normal record of slot 0, not of the font asked for.
const FontRecord* fontRecordFor(const TextContext& c)
{
    if (c.font < 0 || c.font >= FT_NUM_FONTS)
        return nullptr;
    if (c.style < TEXT_NORMAL || c.style > TEXT_BOLD)
    {
        trace(29, "ERROR: Illegal font.\n");
        return &fontSlots[0].records[TEXT_NORMAL];
    }
    const FontSlot& slot = fontSlots[c.font];
    // A style the slot was not built with falls back to its normal record.
    return slot.records[c.style].built ? &slot.records[c.style] : &slot.records[TEXT_NORMAL];
}

void measureText(const char* text, int& outWidth, int& outHeight, const TextContext& c, int length)
{
    outWidth = outHeight = 0;
    if (!validSlot(c))
        return;
    const FontRecord& r = *fontRecordFor(c);
    const int n = textLength(text, length);
    for (int i = 0; i < n; ++i)
        outWidth += r.widths[uint8_t(text[i])];
    // The height belongs to the slot and is the same for all three styles, while the widths come
    // from the style's own record.
    outHeight = fontSlots[c.font].height;
    if (c.flags & TEXT_SHADOW)
    {
        outWidth += c.shadowDx;
        outHeight += c.shadowDy;
    }
}

void getFontMetrics(int& outHeight, int& outAscent, int& outDescent, const TextContext& c)
{
    outHeight = outAscent = outDescent = 0;
    if (!validSlot(c))
        return;
    const FontRecord& r = *fontRecordFor(c);
    outHeight = r.height;
    outAscent = r.ascent;
    outDescent = r.descent;
}

// The order matters: shadow, then outline, then the text over both. The returned x comes from the
// last run alone, so the shadow and outline offsets do not shift it.
int drawText(const char* text, int x, int y, const TextContext& c, int length)
{
    if (!validSlot(c))
        return x;
    const FontRecord& r = *fontRecordFor(c);
    const int n = textLength(text, length);
    if (c.flags & TEXT_SHADOW)
        drawRun(r, text, n, x + c.shadowDx, y + c.shadowDy, c.shadowColor);
    if (c.flags & TEXT_OUTLINE)
    {
        const int around[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto& d : around)
            drawRun(r, text, n, x + d[0], y + d[1], c.shadowColor);
    }
    return drawRun(r, text, n, x, y, c.color);
}

void measureTextInFont(const char* text, int& outWidth, int& outHeight, int font, int length)
{
    TextContext c;
    c.font = font;
    measureText(text, outWidth, outHeight, c, length);
}

int drawTextInFont(const char* text, int x, int y, int font, int colour, int length)
{
    TextContext c;
    c.font = font;
    c.color = colour;
    return drawText(text, x, y, c, length);
}
