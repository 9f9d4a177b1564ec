/// @file The parameters of drawing one text: font slot, style, colour and the optional
/// drop shadow or one-pixel outline.
#pragma once

#include <cstdint>

/// Flag bits of TextContext::flags.
enum : uint8_t
{
    TEXT_SHADOW = 2,  ///< a copy offset by (shadowDx, shadowDy) in the shadow colour, under the text
    TEXT_OUTLINE = 4, ///< four copies one pixel up, right, down and left in the shadow colour
};

/// Styles of TextContext::style, which are also the record numbers of a font slot.
enum : int
{
    TEXT_NORMAL = 0,
    TEXT_ITALIC = 1,
    TEXT_BOLD = 2,
};

struct TextContext
{
    uint8_t flags = 0;
    int32_t font = 0;  ///< slot 0 .. FT_NUM_FONTS - 1
    int32_t color = 0; ///< palette index
    int32_t style = TEXT_NORMAL;
    int32_t userWord = 0; ///< kept for the styled text; text drawing does not read it
    int32_t shadowColor = 0;
    int32_t shadowDx = 0;
    int32_t shadowDy = 0;
};
