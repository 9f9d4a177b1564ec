/// @file The nine general translation tables: computed from the colour analysis, or
/// read from and written to the colour data file.
#include "display/playerColors.h"

#include "core/BaseFile.h"
#include "core/exceptions.h"
#include "core/path.h"
#include "core/trace.h"
#include "display/ColorSort.h"
#include "display/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Maps palette indices to other palette indices, so that a picture is recoloured by one lookup per
// pixel. initColorTables builds the player tables first; the general tables then come from the
// colour data file if its length is right, otherwise from a nearest-colour search whose result is
// saved for the next start. Both ways fill these arrays in place, so the pointers the header makes
// to them stay good. Until then static storage leaves every entry 0, in the identity table too.
uint8_t redBoostTable[256];
uint8_t shadowTable[256];
uint8_t abstractTable[256];
uint8_t ghostTable[256];
uint8_t identityTable[256];
uint8_t blackTable[256];
uint8_t redTable[256];
uint8_t brightTable[256];
uint8_t darkTable[256];

namespace
{

/// The tables in the order of the colour data file.
uint8_t* const fileOrder[9] = {redBoostTable, shadowTable, abstractTable, ghostTable, identityTable,
                               blackTable,    redTable,    brightTable,   darkTable};

// Factors stored in single precision and widened; the others are doubles.
const double DARKEN = double(0.6f);
const double BRIGHTEN = double(1.6f);
const double DARK_LIFT = double(0.2f);

double squared(double a)
{
    return a * a;
}

const char* colorDataPath()
{
    return buildPath(FS_DIR, "d", FS_NAME, COLOR_DATA_FILE, 0);
}

} // namespace

// Computes a target colour per table for each source index, then searches the whole palette for
// the entry nearest to it. The colour analysis and colorRed must be filled beforehand.
int buildColorTables()
{
    std::memset(blackTable, 0, sizeof blackTable);
    std::memset(redTable, colorRed, sizeof redTable);
    for (int i = 0; i < 256; ++i)
    {
        const ColorInfo& s = colorInfoTable[i];
        // Raises red alone and caps it at 1: 0.4 becomes 0.84, while 0.5 would give 1.05 and
        // becomes 1.
        const double boostR = std::min(2.1 * s.red, 1.0);
        const double darkR = DARKEN * s.red, darkG = DARKEN * s.green, darkB = DARKEN * s.blue;
        const double brightR = BRIGHTEN * s.red, brightG = BRIGHTEN * s.green, brightB = BRIGHTEN * s.blue;
        const double ghostR = std::min(1.5 * s.red, 1.0), ghostG = std::min(1.5 * s.green, 1.0),
                     ghostB = std::min(1.5 * s.blue, 1.0);
        // Pulls the lightness towards 0.1: 0.7 becomes 0.3, 0.1 stays, and 0 rises to about 0.067.
        // The dark table matches on lightness alone, so the hue may change.
        const double darkL = (s.lightness + DARK_LIFT) / 3;

        // Kept as floats but compared with double distances: when the stored best was rounded up,
        // a later entry at the same distance still wins. Widening these to double could therefore
        // change the tables. bestDark is a double, so there the first of equals stays.
        float bestBoost = 1000000, bestAbstract = 1000000, bestShadow = 1000000, bestBright = 1000000,
              bestGhost = 1000000;
        double bestDark = 1000000;
        int boost = 0, abstractJ = 0, shadow = 0, bright = 0, ghost = 0, dark = 0;
        for (int j = 0; j < 256; ++j)
        {
            const ColorInfo& c = colorInfoTable[j];
            const double mBoost = squared(c.red - boostR) + squared(c.green - s.green) + squared(c.blue - s.blue);
            if (mBoost < bestBoost)
                bestBoost = float(mBoost), boost = j;
            const double mAbstract = std::fabs(c.red - darkR) + std::fabs(c.green - darkG) + std::fabs(c.blue - darkB);
            if (mAbstract < bestAbstract)
                bestAbstract = float(mAbstract), abstractJ = j;
            const double mShadow = squared(c.red - darkR) + squared(c.green - darkG) + squared(c.blue - darkB);
            if (mShadow < bestShadow)
                bestShadow = float(mShadow), shadow = j;
            const double mBright =
                std::fabs(c.red - brightR) + std::fabs(c.green - brightG) + std::fabs(c.blue - brightB);
            if (mBright < bestBright)
                bestBright = float(mBright), bright = j;
            // No source maps to a ramp index in the ghost table; a source that is itself in the
            // ramp gets an entry outside it.
            if (!isRampIndex(j))
            {
                const double mGhost =
                    std::fabs(c.red - ghostR) + std::fabs(c.green - ghostG) + std::fabs(c.blue - ghostB);
                if (mGhost < bestGhost)
                    bestGhost = float(mGhost), ghost = j;
            }
            const double mDark = std::fabs(darkL - c.lightness);
            if (mDark < bestDark)
                bestDark = mDark, dark = j;
        }
        redBoostTable[i] = uint8_t(boost);
        abstractTable[i] = uint8_t(abstractJ);
        shadowTable[i] = uint8_t(shadow);
        brightTable[i] = uint8_t(bright);
        ghostTable[i] = uint8_t(ghost);
        darkTable[i] = uint8_t(dark);
        identityTable[i] = uint8_t(i);
    }
    // Player colours pass through these two tables unchanged. This must follow the search, which
    // has just filled the same entries.
    for (int i = PLAYER_COLOR_LOW; i <= PLAYER_COLOR_HIGH; ++i)
        shadowTable[i] = brightTable[i] = uint8_t(i);
    for (int i : {254, 255})
        shadowTable[i] = brightTable[i] = darkTable[i] = uint8_t(i);
    return 1;
}

bool readColorData()
{
    uint8_t data[COLOR_DATA_SIZE + 1];
    int64_t got = 0;
    try
    {
        BaseFile file;
        file.open(colorDataPath(), BF_READ);
        // One byte more than expected tells a longer file from a complete one.
        got = file.read(data, sizeof data, 0);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        return false;
    }
    // The length is the only test, and it comes before the first copy, so a rejected file leaves
    // the tables as they were.
    if (got != COLOR_DATA_SIZE)
    {
        trace(19, "%s has %d bytes instead of %d; computing the colour tables\n", COLOR_DATA_FILE, int(got),
              COLOR_DATA_SIZE);
        return false;
    }
    for (int t = 0; t < 9; ++t)
        std::memcpy(fileOrder[t], data + 256 * t, 256);
    return true;
}

bool writeColorData()
{
    uint8_t data[COLOR_DATA_SIZE];
    for (int t = 0; t < 9; ++t)
        std::memcpy(data + 256 * t, fileOrder[t], 256);
    try
    {
        return saveWholeFile(colorDataPath(), data, sizeof data) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE& e)
    {
        trace(19, "Cannot write %s\n", e.what());
        return false;
    }
}

void initColorTables()
{
    buildPlayerTables();
    // A file of the right length wins over the code: a changed formula in buildColorTables shows
    // only once that file is gone.
    if (readColorData())
        return;
    buildColorTables();
    // A failed write is only traced; the tables in memory are complete, and the next start
    // computes them again.
    writeColorData();
}
