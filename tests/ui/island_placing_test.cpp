/// @file The island placing dialog in fort mode over the game's data set: one dialog at
/// a time, a palette of 21 islands, an island dropped where it does not fit staying on
/// the pointer, one dropped where it fits built into the fort and gone from the palette.
#include "dataset_harness.h"

#include "core/commands.h"
#include "core/fortBoard.h"
#include "core/state.h"
#include "display/fonts.h"
#include "net/Player.h"
#include "net/islandPlacing.h"
#include "ui/TextureGump.h"
#include "world/ChunkMap.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/template.h"

#include <filesystem>

namespace
{

class IslandPlacingTest : public uitest::DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        defaultPanelType = fortGumpType;
        inFortMode = 1;
        server = boss = 1;
        setMyPlayerId(1, 1);
        theChunkMap.clear();
        islandList.clear();
        std::filesystem::create_directories("d");
        Template& fort = myTemplate();
        fort.close();
        fort.create("d/Placing.fort", true);
        Terr list[NUM_TERRITORIES];
        list[0].setShape(1, 0);
        list[0].setChunkCoords(0, 0);
        list[0].flags = TERR_IN_USE | TERR_OWN;
        list[0].tag[0] = 7;
        fort.writeTerrList(list);
        buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    }
    void TearDown() override
    {
        myTemplate().close();
        // The fort's islands leave the board with the squids, so that no later test walks
        // chunk cells whose chains name squids that are gone.
        theChunkMap.clear();
        islandList.clear();
        SquidHash::reinit();
        setMyPlayerId(INVALID_PLAYER_ID, 0);
        playerIdKnown = 0;
        inFortMode = server = boss = 0;
        defaultPanelType = 0;
        DataSetHarness::TearDown();
    }
    static int territoriesInUse()
    {
        Terr list[NUM_TERRITORIES];
        myTemplate().readTerrList(list);
        int n = 0;
        for (const Terr& t : list)
            n += t.isInUse() ? 1 : 0;
        return n;
    }
    /// The pointer point that puts the dragged island on a cell of the map.
    static void pointOfCell(IslandPlacingGump& g, int cx, int cy, int& px, int& py)
    {
        int mx = 0, my = 0;
        g.mapPicture->screenPos(mx, my);
        const Gump* drag = findGump(g.dragHandle);
        px = mx + cx * PLACING_CELL + static_cast<int>(drag->width) / 2 + 1;
        py = my + cy * PLACING_CELL + static_cast<int>(drag->height) / 2 + 1;
    }
};

TEST_F(IslandPlacingTest, OneDialogAtATime)
{
    Gump* first = createIslandPlacingGump();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(createIslandPlacingGump(), first) << "a second request brings the open dialog forward";
    int dialogs = 0;
    for (int id = 1; id < MAX_GUMPS; ++id)
        if (Gump* g = getGump(id); g && !g->isDead() && g->gumpType == GUMP_TYPE_ISLAND_PLACING)
            ++dialogs;
    EXPECT_EQ(dialogs, 1);
    first->kill();
    flushGumpKillList();
    EXPECT_NE(createIslandPlacingGump(), nullptr) << "a closed dialog opens again";
}

TEST_F(IslandPlacingTest, AnIslandThatFitsIsBuiltIntoTheFortAndLeavesThePalette)
{
    auto* g = static_cast<IslandPlacingGump*>(createIslandPlacingGump());
    g->idle();
    ASSERT_EQ(g->palette->count(), IML_MAX_SLOTS);
    ASSERT_NE(g->mapPicture, nullptr);
    const int slot = g->palette->value(2);
    g->handleEvent(InputEvent{cmdImageSlotClicked, 2, 1}, 100, 100);
    ASSERT_NE(findGump(g->dragHandle), nullptr) << "the island is on the pointer";

    // The home island's cell is taken: the island stays on the pointer.
    int px = 0, py = 0;
    pointOfCell(*g, 0, 0, px, py);
    EXPECT_FALSE(g->buildIsland(slot, 0, 0, false));
    g->handleEvent(InputEvent{IE_LEFT_BUTTON, px, py}, px, py);
    EXPECT_NE(findGump(g->dragHandle), nullptr);
    EXPECT_EQ(territoriesInUse(), 1);

    int cx = -1, cy = -1;
    for (int y = PLACING_MAP_CELLS - 1; y >= 0 && cx < 0; --y)
        for (int x = PLACING_MAP_CELLS - 1; x >= 0 && cx < 0; --x)
            if (g->buildIsland(slot, x, y, false))
                cx = x, cy = y;
    ASSERT_GE(cx, 0) << "somewhere on the map the island fits";
    const int placedBefore = placedIslandCount(), islandsBefore = islandList.getTotal();
    pointOfCell(*g, cx, cy, px, py);
    g->trackPointer(InputEvent{0, px, py}, px, py);
    EXPECT_FALSE(static_cast<IslandPictureGump*>(findGump(g->dragHandle))->invalid);
    g->handleEvent(InputEvent{IE_LEFT_BUTTON, px, py}, px, py);
    EXPECT_EQ(findGump(g->dragHandle), nullptr) << "the dropped island left the pointer";
    EXPECT_EQ(g->palette->count(), IML_MAX_SLOTS - 1) << "after a drop the palette shows 20 islands";
    EXPECT_EQ(territoriesInUse(), 2) << "the fort holds the new territory";
    EXPECT_EQ(islandList.getTotal(), islandsBefore + 1) << "and its island on the board";
    EXPECT_EQ(placedIslandCount(), placedBefore + 1);

    // The next idle refills the palette from the fort.
    g->idle();
    EXPECT_EQ(g->palette->count(), IML_MAX_SLOTS);
    fullFrame();
    writeScreen("ui", "island_placing");
}

} // namespace
