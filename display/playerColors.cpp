/// @file Colour slots, the per-type player colour rows and the banner switch.
#include "display/playerColors.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "display/ColorSort.h"
#include "display/Renderer.h"
#include "display/ShapeToBuffer.h"
#include "world/MainSquid.h"
#include "world/islandTile.h"
#include "world/squidTable.h"

#include <cmath>
#include <memory>

// Recolours pieces by owner through rows of 256 palette indices, one row per colour slot and one
// block of rows per type. colorSlots turns an owner into a slot, and ownerColorRow picks the row;
// buildPlayerTables installs that function as the drawing hook. Each block starts as an identity
// map, then makeRampTables or remapByLightness overwrites some indices. setBannerMode adds or
// drops the blocks of the isle and island types, and has no effect until buildPlayerTables has
// run.
int colorSlots[NUM_COLOR_SLOTS] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

const uint8_t selectionColors[NUM_COLOR_SLOTS] = {84, 84, 249, 184, 140, 150, 112, 156, 222};

// Order matters: makeRampTables takes entries by position, and remapByLightness prefers the
// earlier of two equally close ones.
const uint8_t slotRamps[NUM_COLOR_SLOTS][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {81, 80, 76, 145, 146, 147, 4, 10},
    {94, 100, 170, 169, 204, 249, 217, 227},
    {195, 93, 185, 35, 31, 149, 70, 15},
    {207, 131, 133, 128, 136, 2, 142, 143},
    {189, 190, 253, 150, 148, 70, 14, 10},
    {113, 218, 219, 3, 52, 59, 67, 213},
    {9, 85, 155, 156, 6, 72, 144, 143},
    {220, 221, 222, 223, 224, 63, 227, 213},
};

bool tablesBuilt = false;
// Holds -1 for a moment in buildPlayerTables, to differ from both real settings.
int bannerMode = 1;

// Slot 0 counts with its selection colour 84 only; searching its row of zeros would make index 0 a
// player colour.
bool isPlayerColorIndex(int index)
{
    for (int s = 0; s < NUM_COLOR_SLOTS; ++s)
    {
        if (selectionColors[s] == index)
            return true;
        // Slot 0 has no ramp.
        for (int e = 0; s > 0 && e < 8; ++e)
            if (slotRamps[s][e] == index)
                return true;
    }
    return false;
}

namespace
{

// Owns the tables. A pointer from playerColorTables or ownerColorRow dangles once its type is
// rebuilt or freed.
std::unique_ptr<PlayerColorBlock> blocks[numTypes];

bool isTypeNumber(int typeNum)
{
    return 0 <= typeNum && typeNum < numTypes;
}

/// Island colours re-tinted by lightness while banners are off.
constexpr uint8_t islandList[] = {44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,
                                  56,  57,  58,  59,  60,  61,  62,  63,  64,  3,   177, 200,
                                  203, 224, 220, 221, 222, 223, 114, 201, 226, 255};
// The closing 255 stops the loop in remapByLightness, so each list needs it and index 255 itself
// can't be remapped.
constexpr uint8_t SUN_BALLOON_LIST[] = {86, 188, 85, 247, 84, 31, 34,  75,  82, 74, 83,
                                      156, 153, 70, 72, 71, 73, 152, 13, 144, 255};
constexpr uint8_t WIND_BALLOON_LIST[] = {87, 88, 85,  86, 84, 156, 75, 82,  153, 74, 73,
                                       83, 155, 72, 71, 44, 152, 154, 70, 13, 144, 255};
constexpr uint8_t WIND_WALKER_LIST[] = {218, 219, 220, 52, 53,  54,  55, 56, 57, 58,
                                      59,  66,  161, 210, 19, 21, 214, 141, 18, 255};
/// Per-slot lightness offsets of the isle type (slot 0 unused).
constexpr double ISLE_OFFSETS[NUM_COLOR_SLOTS] = {0, -0.1, -0.17, 0.15, 0, 0, 0.05, -0.2, 0};

} // namespace

const PlayerColorBlock* playerColorTables(int typeNum)
{
    return isTypeNumber(typeNum) ? blocks[typeNum].get() : nullptr;
}

const uint8_t* ownerColorRow(int typeNum, int owner)
{
    // Owners above 8 (meta display squids) have no colour slot.
    const PlayerColorBlock* block = playerColorTables(typeNum);
    // Owner 0 gets no row either, so row 0 is used only when a player's slot is set to 0.
    if (!block || owner <= 0 || owner >= NUM_COLOR_SLOTS)
        return nullptr;
    const int slot = colorSlots[owner];
    return 0 <= slot && slot < NUM_COLOR_SLOTS ? block->rows[slot] : nullptr;
}

// Changes the table alone; unlike setPlayerColorSlot it leaves the frames of island squids as they
// are.
void resetPlayerColorSlots()
{
    for (int n = 0; n < NUM_COLOR_SLOTS; ++n)
        colorSlots[n] = n;
}

void setPlayerColorSlot(int player, int slot)
{
    if (!MX_ASSERT(0 <= player && player < NUM_COLOR_SLOTS) || !MX_ASSERT(0 <= slot && slot < NUM_COLOR_SLOTS))
        return;
    colorSlots[player] = slot;
    // Runs after the slot is stored and sets the frame of every island and stalag squid again,
    // whoever owns it.
    for (int sid = 2; sid < numSquids; ++sid)
    {
        MainSquid* s = getMainSquid(sid);
        if (!s || s->isFree() || (s->getType() != islandType && s->getType() != islandStalagType))
            continue;
        s->setFrame(getIslandTileFrame(s->getOwner()), 0);
    }
}

PlayerColorBlock* newPlayerTables(int typeNum)
{
    if (!MX_ASSERT(isTypeNumber(typeNum)))
        return nullptr;
    auto block = std::make_unique<PlayerColorBlock>();
    // Indices that no builder touches afterwards must map to themselves.
    for (auto& row : block->rows)
        for (int i = 0; i < 256; ++i)
            row[i] = uint8_t(i);
    // The assignment frees the type's former block, so a rebuild starts from identity and never
    // adds to older changes.
    blocks[typeNum] = std::move(block);
    return blocks[typeNum].get();
}

void freePlayerTables(int typeNum)
{
    if (isTypeNumber(typeNum))
        blocks[typeNum].reset();
}

void makeRampTables(int typeNum)
{
    PlayerColorBlock* block = newPlayerTables(typeNum);
    if (!block)
        return;
    for (int s = 1; s < NUM_COLOR_SLOTS; ++s)
    {
        // Indices up to 237 share ramp entry 0, and from 238 the ramp runs backwards: 238 takes
        // entry 7 and 245 entry 0. In slot 1 that is 10 for 238 and 81 for 245. An index above 245
        // would read before the ramp. For the bridge the loop below then puts 204 (slot 2) or 156
        // (slot 7) over 238 and up.
        for (int i = PLAYER_COLOR_LOW; i <= PLAYER_COLOR_HIGH; ++i)
            block->rows[s][i] = i <= 237 ? slotRamps[s][0] : slotRamps[s][245 - i];
        // The bridge keeps one flat colour in the two slots whose ramps show stripes.
        if (typeNum == bridgeType && (s == 2 || s == 7))
            for (int i = 238; i <= PLAYER_COLOR_HIGH; ++i)
                block->rows[s][i] = s == 2 ? slotRamps[2][4] : slotRamps[7][3];
    }
}

// Maps each listed index, slot by slot, to the ramp colour whose lightness is closest to its own
// plus an offset. The result rests on colorInfoTable as it stands at the call. A null list still
// leaves the type with an identity block.
void remapByLightness(int typeNum, double offset, const uint8_t* list)
{
    PlayerColorBlock* block = newPlayerTables(typeNum);
    if (!block || !list)
        return;
    for (const uint8_t* idx = list; *idx != 255; ++idx)
        for (int s = 1; s < NUM_COLOR_SLOTS; ++s)
        {
            // The isle type ignores the offset argument. In slot 1 a lightness of 0.5 looks for
            // 0.4, in slot 3 for 0.65.
            const double slotOffset = typeNum == isleType ? ISLE_OFFSETS[s] : offset;
            const double target = colorInfoTable[*idx].lightness + slotOffset;
            int bestJ = 0;
            double best = 99.0;
            for (int j = 0; j < 8; ++j)
            {
                const double d = std::fabs(target - colorInfoTable[slotRamps[s][j]].lightness);
                if (d < best)
                {
                    best = d;
                    bestJ = j;
                }
            }
            block->rows[s][*idx] = slotRamps[s][bestJ];
        }
}

void buildPlayerTables()
{
    // Must be set before setBannerMode is called, which otherwise returns at once.
    tablesBuilt = true;
    shapeToBufferHooks.ownerColours = ownerColorRow;
    const int mode = bannerMode;
    // Without this, passing the present mode would count as no change and the isle and island
    // tables would not be built.
    bannerMode = -1;
    setBannerMode(mode);
    // With buildOnEnemyBridge set, the two bridge types keep whatever tables they had.
    if (!buildOnEnemyBridge)
    {
        makeRampTables(bridgeType);
        makeRampTables(bridgeConnectorType);
    }
    remapByLightness(sunBalloonType, 0, SUN_BALLOON_LIST);
    // The float literal widens to about -0.150000006, which can decide a near tie differently from
    // -0.15.
    remapByLightness(windBalloonType, double(-0.15f), WIND_BALLOON_LIST);
    for (int t : {priestType, altarType, bulfType, sunWalkerType})
        makeRampTables(t);
    remapByLightness(windWalkerType, 0, WIND_WALKER_LIST);
    for (int t : {rainWalkerType, sunFlyerType, rainBalloonType, rainFlyerType, outpostType})
        makeRampTables(t);
}

void setBannerMode(int on)
{
    // A call made before the tables exist is dropped, not remembered.
    if (!tablesBuilt || on == bannerMode)
        return;
    bannerMode = on;
    invalidateAll();
    if (on)
    {
        // Without a block, ownerColorRow answers null for these types.
        freePlayerTables(isleType);
        freePlayerTables(islandType);
    }
    else
    {
        // The 0 counts only for the island type.
        remapByLightness(isleType, 0, islandList);
        remapByLightness(islandType, 0, islandList);
    }
}
