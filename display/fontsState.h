/// @file The font slots shared by the font sources.
#pragma once

#include "display/fonts.h"

struct FontSlot
{
    int height = 0;
    FontRecord records[3]; ///< by style: normal, italic, bold
};

extern FontSlot fontSlots[FT_NUM_FONTS];
extern std::string fontFaceName;
