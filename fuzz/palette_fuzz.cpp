/// @file Fuzz target: a palette file loaded and applied (the named colours, the colour
/// analysis and the translation tables computed from it), and the same bytes as the
/// stored translation tables.
#include "game_support.h"

#include "display/ColorSort.h"
#include "display/palette.h"
#include "display/playerColors.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    loadPalette(fuzzgame::writeInput("d\\fuzz.col", data, size));
    findNearestColor(data && size ? data[0] : 0, size > 1 ? data[1] : 0, size > 2 ? data[2] : 0);
    initColorSort();
    buildColorTables();
    fuzzgame::writeInput((std::string("d\\") + COLOR_DATA_FILE).c_str(), data, size);
    readColorData();
    return 0;
}
