/// @file The named colours: palette indices found again by nearest colour after every
/// palette load, with the debug and mood colour lists.
#include "display/palette.h"

// Matches fixed RGB values to palette indices, so that drawing code can name a colour whatever
// palette is loaded. computeNamedColors walks NAMED in order, stores each result through the
// entry's pointer, copies the leading results to the debug list, fills the mood list on the way
// and then resolves the two meta tables. Everything here is 0 until its first run and keeps the
// former palette's indices until the next one.
int colorBlack, colorRed, colorGreen, colorBlue, colorMagenta, colorYellow, colorOrange, colorWhite, colorGrey,
    colorTan, colorLeafGreen, colorPaleCyan, colorCream, colorSand, colorPaleYellow, colorPaleGrey, colorDarkGrey,
    colorIvory, colorCharcoal, colorStone, colorPanelWhite, colorDarkBrown, colorSlate;
int metaDarkColors[NUM_META_COLORS];
int metaLightColors[NUM_META_COLORS];
int debugColors[NUM_DEBUG_COLORS];
int moodBackgroundColors[NUM_MOOD_COLORS];

namespace
{

struct NamedColor
{
    // The global that receives the index. Entries may share a colour: colorWhite and
    // colorPanelWhite both ask for 255, 255, 255 and so get the same index.
    int* index;
    int red, green, blue;
};

/// In the order they are computed; the first nine are also the debug colours.
const NamedColor NAMED[] = {
    {&colorBlack, 0, 0, 0},          {&colorRed, 255, 22, 22},        {&colorGreen, 22, 255, 22},
    {&colorBlue, 22, 22, 255},       {&colorMagenta, 255, 22, 255},   {&colorYellow, 255, 255, 22},
    {&colorOrange, 240, 61, 0},      {&colorWhite, 255, 255, 255},    {&colorGrey, 128, 128, 128},
    {&colorTan, 181, 140, 111},      {&colorLeafGreen, 95, 188, 92},  {&colorPaleCyan, 151, 215, 210},
    {&colorCream, 233, 214, 186},    {&colorSand, 200, 175, 144},     {&colorPaleYellow, 249, 233, 145},
    {&colorPaleGrey, 219, 213, 203}, {&colorDarkGrey, 114, 106, 103}, {&colorIvory, 250, 248, 238},
    {&colorCharcoal, 84, 80, 81},    {&colorStone, 206, 193, 178},    {&colorPanelWhite, 255, 255, 255},
    {&colorDarkBrown, 47, 24, 17},   {&colorSlate, 55, 51, 54},
};

const int META_DARK[NUM_META_COLORS][3] = {{54, 100, 130}, {191, 75, 71},  {204, 193, 180}, {91, 129, 50},
                                           {127, 113, 182}, {226, 185, 82}, {53, 122, 112},  {238, 126, 40}};
const int META_LIGHT[NUM_META_COLORS][3] = {{146, 168, 186}, {223, 133, 116}, {249, 247, 239}, {118, 173, 105},
                                            {178, 172, 215}, {223, 206, 108}, {129, 192, 185}, {238, 144, 41}};

} // namespace

void computeNamedColors()
{
    int n = 0;
    for (const NamedColor& c : NAMED)
    {
        *c.index = findNearestColor(c.red, c.green, c.blue);
        // n is the position in NAMED, so an entry inserted before colorGrey would shift the debug
        // colours.
        if (n < NUM_DEBUG_COLORS)
            debugColors[n] = *c.index;
        ++n;
        // The mood list needs five results, and colorPaleGrey is the last of them in NAMED. Moving
        // colorYellow, colorBlue, colorRed or colorTan behind it would copy that colour's index
        // from the run before.
        if (c.index == &colorPaleGrey)
        {
            // Not static: the globals must be read again on each run.
            const int mood[NUM_MOOD_COLORS] = {colorYellow, colorBlue, colorRed, colorTan, colorPaleGrey};
            for (int i = 0; i < NUM_MOOD_COLORS; ++i)
                moodBackgroundColors[i] = mood[i];
        }
    }
    for (int i = 0; i < NUM_META_COLORS; ++i)
    {
        metaDarkColors[i] = findNearestColor(META_DARK[i][0], META_DARK[i][1], META_DARK[i][2]);
        metaLightColors[i] = findNearestColor(META_LIGHT[i][0], META_LIGHT[i][1], META_LIGHT[i][2]);
    }
}
