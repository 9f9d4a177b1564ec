/// @file The meta world over the game's data set: the zone rings for no, one and many
/// zones and for layouts that leave no room; the islands of the lobby's battles and
/// players with their slot markers, name tags and labels; clicks on a battle's slot
/// grid, an incompatible battle and an island that is still zooming.
#include "dataset_harness.h"

#include "core/Kernel.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/state.h"
#include "display/animator3d.h"
#include "display/ShapeTable.h"
#include "display/fonts.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "support/lobby_packets.h"
#include "ui/StyleText.h"
#include "ui/TextureGump.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <cmath>

using namespace lobbytest;

namespace
{

constexpr float PI = 3.14159265f;

// Checks how zones are split over two rings: the first takes what it can hold, the second takes
// the rest, whatever its own room. At radius 22 the circumference is about 138, so 34 zones of
// size 2 get a little over 4 each, and 40 zones split into 34 and 6.
TEST(ZoneRings, RingsHoldWhatTheirCircumferenceHoldsAndNoZoneIsLost)
{
    MetaLayout none;
    MetaLayout one;
    // The layouts marked this way supply their own centre and radii. The unmarked one falls back
    // to radius 22, or 60 with parallax, and to the middle of the 100 wide area, which is the 50
    // in the table.
    one.fromServer = true;
    one.centre[0] = 40, one.centre[1] = 30;
    one.radius[0] = 10, one.radius[1] = 26.6274f;
    MetaLayout tiny = one;
    // Both radii are smaller than an island of size 3, so each ring has a capacity of one. Five
    // zones still have to go somewhere: one on the first ring and four on the second, beyond its
    // capacity.
    tiny.radius[0] = 1.5f, tiny.radius[1] = 0.0f;
    struct Case
    {
        const char* what;
        int zones;
        float size;
        const MetaLayout* layout;
        bool parallax;
        int ring0, ring1;
        float radius0, centreX;
    };
    const Case cases[] = {
        {"no zone", 0, 2, &none, false, 0, 0, 22, 50},
        {"one zone", 1, 2, &none, false, 1, 0, 22, 50},
        {"eleven zones of size 2", 11, 2, &none, false, 11, 0, 22, 50},
        {"forty zones: 34 on the first ring", 40, 2, &none, false, 34, 6, 22, 50},
        {"a layout of radius 10 for size 3", 12, 3, &one, false, 10, 2, 10, 40},
        {"parallax widens the layout's radii", 3, 3, &one, true, 3, 0, 10 * 60.0f / 22, 40},
        {"parallax without a layout", 3, 2, &none, true, 3, 0, 60, 50},
        {"rings too small for an island take one each, the rest the outer", 5, 3, &tiny, false, 1, 4, 1.5f, 40},
    };
    for (const Case& c : cases)
    {
        const ZoneRings r = layoutZoneRings(c.zones, c.size, *c.layout, 100, 80, c.parallax);
        EXPECT_EQ(r.count[0], c.ring0) << c.what;
        EXPECT_EQ(r.count[1], c.ring1) << c.what;
        // A capacity that cut off the second ring would pass the two checks above in small cases
        // but lose zones here.
        EXPECT_EQ(r.count[0] + r.count[1], c.zones) << c.what << ": every zone has a place";
        EXPECT_FLOAT_EQ(r.radius[0], c.radius0) << c.what;
        EXPECT_FLOAT_EQ(r.centre[0], c.centreX) << c.what;
    }
    EXPECT_EQ(zoneRingCapacity(2, 22), 34);
    EXPECT_EQ(zoneRingCapacity(3, 10), 10);
    // A radius below the island's size counts as room for one, and so do zero, negative and NaN
    // radii. NaN compares false with everything, so a plain "radius less than size" test would let
    // it through.
    for (float radius : {0.0f, -4.0f, 2.0f, std::nanf("")})
        EXPECT_EQ(zoneRingCapacity(3, radius), 1) << radius;
}

// Sets up a lobby with two battles, the player and a guest, fed in as packets, so the islands come
// from the same handlers the tests rely on. Much of the state is global, so whatever SetUp()
// changes has to be undone in TearDown().
class MetaDisplayTest : public uitest::DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        defaultPanelType = fortGumpType;
        registerMetaSquidClasses();
        inMetamapMode = 1;
        playerIdKnown = 1;
        mySubId = static_cast<int>(MY_SUB);
        // Game time starts at a fixed value and moves on only through run(), which keeps the
        // animations independent of the real clock.
        frameGameTime = 100.0;
        metaCamera = Camera3D();
        initKernel();
        clearContacts();
        for (ZoneRecord& z : zoneTable)
            z = ZoneRecord{};
        resetChallengeState();
        setMyChalPlayerId(ME);
        // Zone 3 is the current zone in every test here, which is why the zone tests expect one
        // island fewer than the zones they list when 3 is among them.
        setLobbyZone(3);
        // The world in view: rings around (20, 22), battles left and right of it.
        lobbyPacket(zoneInfo({20, 22, 14, 8}));
        // Battle 3 is the one the click tests use; battle 5 stays empty until the incompatible
        // player joins it.
        lobbyPacket(battleAdd(3, 12, 16));
        lobbyPacket(battleAdd(5, 30, 16));
        Arrival me;
        me.x = 5, me.y = 40;
        me.flags = CPF_VALID | CPF_NO_RISE_IN;
        lobbyPacket(playerAdd(me));
        Arrival guest;
        guest.id = 8, guest.subId = 2002, guest.name = "Guest";
        guest.flags = CPF_VALID | CPF_MASTER | CPF_NO_RISE_IN;
        // The guest fills slot 1 of battle 3, which is the taken slot in the slot grid test.
        guest.battle = 3, guest.slot = 1;
        lobbyPacket(playerAdd(guest));
        // Let the camera's rise end before looking.
        run(10.0);
        // Events left over from the setup would otherwise show up in posted() as if a click had
        // caused them.
        clearInputEvents();
    }
    void TearDown() override
    {
        clearMetaSquids();
        clearChalTables();
        clearContacts();
        initKernel();
        metaCamera = Camera3D();
        inMetamapMode = playerIdKnown = 0;
        defaultPanelType = 0;
        DataSetHarness::TearDown();
    }
    // Advances time in steps of a thirtieth of a second and runs the processes after each, so
    // animations see small steps and not one jump. Ten seconds are about 300 passes; the sum is in
    // floating point, so a test should not rely on the exact number.
    static void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 30)
        {
            frameGameTime += 1.0 / 30;
            runProcesses();
        }
    }
    // Replaces the zone table without laying out the islands; the tests trigger that themselves.
    // The old islands are removed while their records still hold their sids, and only then are the
    // records wiped. Entries start at index 1, where zoneSquids() starts looking.
    static void zones(std::initializer_list<int> ids)
    {
        clearZoneSquids();
        for (ZoneRecord& z : zoneTable)
            z = ZoneRecord{};
        int i = 1;
        for (int id : ids)
        {
            zoneTable[i].zoneId = id;
            zoneTable[i].values[0] = id;
            zoneTable[i].values[1] = 2;
            ++i;
        }
    }
    // Returns the living zone islands in table order, which the ring test needs to match islands
    // with angles. A record may have no sid, or one whose squid is already free; both are passed
    // over.
    static std::vector<MainSquid*> zoneSquids()
    {
        std::vector<MainSquid*> out;
        for (int k = 1; k < NUM_ZONE_RECORDS; ++k)
            if (MainSquid* s = zoneTable[k].sid ? getMainSquid(zoneTable[k].sid) : nullptr; s && !s->isFree())
                out.push_back(s);
        return out;
    }
    /// The screen point of a battle picture's cell of the 3 x 3 grid.
    static InputEvent cellClick(int battle, int column, int row, int32_t button = IE_LEFT_BUTTON)
    {
        const MainSquid& s = *getMainSquid(getChalBattle(battle)->sid);
        FrameHeader h;
        s.getRiftType()->getFrameHeader(0, h);
        ScreenPos at;
        at.fromBoard(s.x, s.y);
        // Taking the frame's hot spot from the screen point gives the picture's top left corner.
        // From there it is whole thirds to the cell and a sixth to its middle: with a width of 60,
        // column 2 gives 40 + 10 = 50.
        return InputEvent{button, at.x - h.hx + h.w * column / 3 + h.w / 6, at.y - h.hy + h.h * row / 3 + h.h / 6};
    }
    // Drains the queue up to the first event with code 0. Since nothing stays behind, each case of
    // a loop sees only the events of its own click.
    static std::vector<InputEvent> posted()
    {
        std::vector<InputEvent> out;
        for (InputEvent e = getNextEvent(false); e.code; e = getNextEvent(false))
            out.push_back(e);
        return out;
    }
};

TEST_F(MetaDisplayTest, ZonesGoOnTheRingAroundTheLayoutsCentreAndTheCurrentZoneStaysOut)
{
    struct Case
    {
        const char* what;
        std::vector<int> ids;
        size_t islands;
    };
    const std::vector<Case> cases = {
        {"no zone", {}, 0},
        {"only the current zone", {3}, 0},
        {"four zones, one of them the current", {3, 7, 9, 11}, 3},
    };
    for (const Case& c : cases)
    {
        zones({});
        int i = 1;
        for (int id : c.ids)
            zoneTable[i].zoneId = id, zoneTable[i].values[0] = 1, ++i;
        updateMetaDisplay();
        const std::vector<MainSquid*> shown = zoneSquids();
        ASSERT_EQ(shown.size(), c.islands) << c.what;
        for (size_t k = 0; k < shown.size(); ++k)
        {
            // The squid's Q is the index of its zone in the table, which leads from the island
            // back to the position laid out for it.
            const ZoneRecord& z = zoneTable[shown[k]->getQ()];
            EXPECT_NEAR(std::hypot(z.pos[0] - 20, z.pos[1] - 22), 14, 1e-3) << c.what;
            // Three islands stand 120 degrees apart, the first at angle 0. atan2 answers between
            // -PI and PI, so remainder() folds the third one's 240 degrees to -120. The fixed 3
            // fits because only the last case shows islands.
            EXPECT_NEAR(std::atan2(z.pos[1] - 22, z.pos[0] - 20), std::remainder(2 * PI / 3 * k, 2 * PI), 1e-3)
                << c.what << " " << k;
            EXPECT_EQ(shown[k]->getType(), challengeIslandType);
        }
    }
}

TEST_F(MetaDisplayTest, TheCamerasLandingLaysTheWorldOutAgain)
{
    zones({3, 7, 9});
    // With both requests cleared, only the rebuild counter raised below can bring the islands
    // about. The check for an empty list proves that none were there before.
    metaDisplayRequest = metaIslandsRequest = 0;
    EXPECT_TRUE(zoneSquids().empty());
    ++metaRebuild;
    updateState();
    EXPECT_EQ(zoneSquids().size(), 2u) << "the current zone stays out";
    EXPECT_EQ(metaRebuild, 0);
    EXPECT_EQ(metaDisplayRequest, 0);
}

TEST_F(MetaDisplayTest, APlayerWhoLeavesKeepsItsPictureWhileItsIslandSinks)
{
    const int wanderer = 9;
    Arrival leaving;
    leaving.id = wanderer, leaving.subId = 3009, leaving.name = "Leaving", leaving.x = 30, leaving.y = 36;
    leaving.flags = CPF_VALID | CPF_NO_RISE_IN;
    lobbyPacket(playerAdd(leaving));
    // The sid is copied now because the record is invalid as soon as the player is deleted, while
    // the island lives on under that sid.
    const int goingSid = getChalPlayer(wanderer)->sid;
    ASSERT_NE(goingSid, 0);
    lobbyPacket(playerDel({uint8_t(wanderer)}));
    EXPECT_FALSE(getChalPlayer(wanderer)->isValid()) << "the record goes at once";
    MainSquid& going = *getMainSquid(goingSid);
    ASSERT_FALSE(going.isFree()) << "its island sinks away first";
    // Long enough for the island to have started sinking, short enough for part of it to be still
    // visible.
    run(0.3);
    fullFrame();
    // Counts the pixels near the island's point that differ from the background, skipping those
    // off the 640 by 480 screen. A low threshold instead of an exact count keeps the test free of
    // the precise stage of the animation.
    int drawn = 0;
    ScreenPos at;
    at.fromBoard(going.x, going.y);
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx)
            if (at.x + dx >= 0 && at.x + dx < 640 && at.y + dy >= 0 && at.y + dy < 480)
                drawn += pixel(at.x + dx, at.y + dy) != BACKGROUND ? 1 : 0;
    EXPECT_GT(drawn, 20) << "the animator's copy of the picture is drawn";
    run(10.0);
    // Looked up afresh by sid, and either state will do: the squid may be dead but not yet freed.
    EXPECT_TRUE(getSquid(goingSid)->isFree() || getSquid(goingSid)->isDead()) << "and the island is gone at the end";
}

// Clicks cells of the 3 by 3 grid and reads the posted request. Cells do not map to slots in
// reading order: the top left one is slot 4, the right one slot 3, the bottom one slot 0. The
// centre belongs to no slot, and the top middle one is held by the guest.
TEST_F(MetaDisplayTest, ALeftClickOnABattleAsksForTheSlotOfItsCell)
{
    MainSquid& battle = *getMainSquid(getChalBattle(3)->sid);
    struct Case
    {
        const char* what;
        int column, row;
        int slot; ///< -1: nothing asked
    };
    const Case cases[] = {
        {"the top-left cell", 0, 0, 4}, {"the centre", 1, 1, -1},   {"the bottom cell", 1, 2, 0},
        {"the right cell", 2, 1, 3},     {"a taken slot", 1, 0, -1},
    };
    for (const Case& c : cases)
    {
        battle.onClick(cellClick(3, c.column, c.row));
        const std::vector<InputEvent> got = posted();
        if (c.slot < 0)
            EXPECT_TRUE(got.empty()) << c.what;
        else
        {
            // Fatal on purpose, as the next lines index the first event.
            ASSERT_EQ(got.size(), 1u) << c.what;
            // The mask drops the top six bits of the code, so that only the command itself is
            // compared.
            EXPECT_EQ(got[0].code & 0x03FFFFFF, cmdChalSailJoinBattle) << c.what;
            // The battle's id sits above the low eight bits and the slot within them: battle 3 and
            // slot 4 give 3 * 256 + 4 = 772.
            EXPECT_EQ(got[0].y, (3 << 8) | c.slot) << c.what;
        }
    }
}

TEST_F(MetaDisplayTest, AnIncompatibleBattleAndAZoomingIslandTakeNoClick)
{
    Arrival future;
    future.id = 9, future.subId = 3009, future.name = "Future", future.oldest = 38, future.minor = 39;
    future.flags = CPF_VALID | CPF_NO_RISE_IN;
    // Joining battle 5 is what makes it incompatible: the battle takes on the version needs of the
    // players in it.
    future.battle = 5, future.slot = 1;
    lobbyPacket(playerAdd(future));
    EXPECT_TRUE(getChalBattle(5)->isIncompatible());
    MainSquid& incompatible = *getMainSquid(getChalBattle(5)->sid);
    // The top left cell is a free slot here, so a missing request comes from the incompatibility
    // and not from a taken slot.
    incompatible.onClick(cellClick(5, 0, 0));
    EXPECT_TRUE(posted().empty()) << "a battle whose players need version 38 takes nobody of 37";

    MainSquid& zooming = *getMainSquid(getChalBattle(3)->sid);
    // The zoom is set by hand instead of being animated. The same click on battle 3 asks for slot
    // 4 while the island is at rest, so the silence below is due to these two fields.
    zooming.r = int16_t(0x8000); // 1.5
    zooming.hitPoints = 1;
    zooming.onClick(cellClick(3, 0, 0));
    EXPECT_TRUE(posted().empty()) << "a click while the island zooms is ignored";
}

TEST_F(MetaDisplayTest, TheLobbyAsThePlayerSeesIt)
{
    // Five zones with the current one among them, so four islands are laid out.
    zones({3, 7, 9, 11, 12});
    lobbyPacket(description(3, "Storm at dawn"));
    metaCenterRequest = 0;
    theRenderer->resetView();
    updateMetaDisplay();
    fullFrame();
    fullFrame();
    // The picture is written for people to look at; the checks below read the screen itself.
    writeScreen("ui", "meta_world");
    // Every island shows: the zones', the battles' and the players' pictures differ from
    // the background at their points.
    auto drawnAround = [&](int sid) {
        const MainSquid& s = *getMainSquid(sid);
        ScreenPos at;
        at.fromBoard(s.x, s.y);
        int n = 0;
        for (int dy = -12; dy <= 2; ++dy)
            for (int dx = -20; dx <= 2; ++dx)
                if (at.x + dx >= 0 && at.x + dx < 640 && at.y + dy >= 0 && at.y + dy < 480)
                    n += pixel(at.x + dx, at.y + dy) != BACKGROUND ? 1 : 0;
        return n;
    };
    for (MainSquid* z : zoneSquids())
        EXPECT_GT(drawnAround(z->getSid()), 20) << "zone " << zoneTable[z->getQ()].zoneId;
    EXPECT_GT(drawnAround(getChalBattle(3)->sid), 20);
    EXPECT_GT(drawnAround(getChalPlayer(ME)->sid), 20);
    EXPECT_GT(drawnAround(getChalPlayer(8)->sid), 20);
    // The cast gives null for a missing gump as well as for one of another type, so the assertion
    // covers both before the flags are read.
    const auto* tag = dynamic_cast<const StyleTextGump*>(findGump(getChalPlayer(8)->tagHandle));
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->flags & GF_SHOWN) << "a tag shows while its island is at rest";
}

} // namespace
