/// @file Workshops over the generated data set: product slots by level with each type
/// counted once, provisional products replaced by the game server's, the research menu
/// of the workshop's weather, the upgrade packet refused unless its sender may send it,
/// and an upgrade that builds its ghost picture and finishes on the owner's money alone.
#include "pieces/piece_board.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "net/MxPacket.h"
#include "net/packetCatalogue.h"
#include "pieces/Mana.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "pieces/workshop.h"
#include "ui/MenuGump.h"
#include "ui/cursor.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "net/mxtrans.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/template.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

// Fixture in which the local player is number 1, owns a squid and starts with 5000 money. The
// tests build workshops through workshop(), read their contents through products() and hand
// packets straight to the handler through receive(), so no network connection is involved.
class WorkshopTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        theConfiguration.append("missionSpec = d\\missions\\{local.1}.cfg");
        setMyPlayerId(1, 1);
        ASSERT_NE(createPlayerSquid(1), 0);
        // Player 4 is left out on purpose: the refusal table further down uses it as the sender
        // who is not logged in.
        for (int id : {1, 2, 3})
            getPlayer(id)->flags |= PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        // The money checks below compare with this 5000 less the cost of a type, so a test that
        // changes the amount has to set it back before such a check.
        setMoney(5000);
        getDeck(1)->clear();
        getDeck(2)->clear();
    }
    void TearDown() override
    {
        // The cursor, outposts, decks and configuration are cleared before the base class tears
        // down, so that nothing from one test reaches the next.
        clearCursorSid();
        outpostList.clear();
        getDeck(1)->clear();
        getDeck(2)->clear();
        theConfiguration.clear();
        PieceBoardTest::TearDown();
    }
    // Places a building at the fixed height y = 40, so x alone decides whether two workshops share
    // a tile. The result is null when the placed piece is not a Workshop, and the callers use it
    // unchecked. Level 0 leaves the piece as it was placed.
    static Workshop* workshop(int type, float x, int owner, int level = 0)
    {
        Workshop* w = dynamic_cast<Workshop*>(place(type, x, 40.0f, owner));
        if (w && level)
        {
            w->setLevel(level);
            // The level was set directly and not through an upgrade, so the picture is brought
            // into line with it here; the first test compares the base frame with firstFrameOf for
            // the level.
            w->showLevelFrame();
        }
        return w;
    }
    // Collects the product types in the order the workshop holds them, asking for the n-th form
    // until the search returns 0. A form with a client sid, which is a provisional product, is
    // given as a negative type, so one vector comparison checks type, order and origin together.
    static std::vector<int> products(const Squid& s)
    {
        std::vector<int> out;
        for (int n = 0;; ++n)
            if (const int f = s.findContainedType(CFF_PRODUCT, 0, n))
                out.push_back(isClientSid(f) ? -getContentForm(f)->contentType : getContentForm(f)->contentType);
            else
                return out;
    }
    /// Packet 88 as a connection sends it; length 0 keeps the right one.
    static void receive(int from, int sid, int kind, int research, double time, int length = 0)
    {
        // The four spare bytes leave room for the case that claims a length of FIXED_SIZE + 1, so
        // that the claimed length still lies inside this array.
        uint8_t bytes[MxUpgrade::FIXED_SIZE + 4] = {};
        MxUpgrade p(bytes, MxUpgrade::FIXED_SIZE);
        p.workshopSid(uint16_t(sid));
        p.kind(uint8_t(kind));
        p.researchType(uint8_t(research));
        p.time(time);
        // The length is changed last and on its own, so a packet of the wrong length still carries
        // valid fields and can be refused for its length alone.
        if (length)
            p.packet()->setLength(length);
        handleUpgrade(from, nullptr, p.packet());
    }
};

// The rows give two slots at level 0, three at level 1 and four at level 2. In the second row the
// archer is given twice but held once, which leaves 2 - 1 = 1 slot free; in the third the battery
// finds no slot and is dropped.
TEST_F(WorkshopTest, EachLevelAddsASlotAndEachProductTypeTakesOne)
{
    struct Case
    {
        int level;
        std::vector<int> give; ///< products added in order
        std::vector<int> held; ///< what the workshop then holds
        int free;
    } cases[] = {
        {0, {}, {}, 2},
        {0, {windArcherType, windArcherType}, {windArcherType}, 1},
        {0, {windArcherType, windBlockerType, windBatteryType}, {windArcherType, windBlockerType}, 0},
        {1, {windArcherType, windBlockerType, windBatteryType}, {windArcherType, windBlockerType, windBatteryType}, 0},
        {2, {windArcherType}, {windArcherType}, 3},
    };
    // Raised by 8 before each placing, giving 28, 36, 44 and so on. Workshops of one type must
    // stand on different tiles, because the game server destroys the extra one.
    float x = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Workshop* w = workshop(windFactoryType, x += 8, 1, c.level);
        for (int t : c.give)
            w->addProduct(t, 0);
        EXPECT_EQ(products(*w), c.held);
        EXPECT_EQ(w->listProducts(0), c.free);
        EXPECT_EQ(w->productSlots(), workshopSlots(c.level));
        EXPECT_EQ(w->getBaseFrame(), getType(windFactoryType)->firstFrameOf[c.level]);
    }
    // Two forms of one type made some other way still count once.
    Workshop* w = workshop(windFactoryType, 80, 1, 2);
    // addContainedType goes past the duplicate check of addProduct, so the workshop really holds
    // two archer forms. Slots are counted by distinct type: 4 - 1 = 3 remain.
    w->addContainedType(windArcherType, 0, CFF_PRODUCT, 0, 0);
    w->addContainedType(windArcherType, 0, CFF_PRODUCT, 0, 0);
    EXPECT_EQ(w->listProducts(0), 3);

    // A provisional product gives way to the game server's.
    Workshop* v = workshop(windFactoryType, 90, 1);
    v->addProduct(windArcherType, addCLIENT);
    EXPECT_EQ(products(*v), (std::vector<int>{-int(windArcherType)}));
    // Without addCLIENT the new form gets a server sid. It must push out the provisional form of
    // the same type, or the list would hold both the negative and the positive entry.
    v->addContainedType(windArcherType, 0, CFF_PRODUCT, 0, 0);
    EXPECT_EQ(products(*v), (std::vector<int>{int(windArcherType)}));
    EXPECT_TRUE(getDeck(1)->hasPower(windArcherType)) << "the owner's deck offers it";

    // The level command steps through the three levels and back.
    for (int expected : {1, 2, 0})
    {
        // The event carries the command first and the sid of the workshop last. The workshop
        // starts at level 0, so three commands lead through 1 and 2 back to 0.
        v->doMenuCommand(InputEvent{int32_t(cmdFactoryLevel), 0, v->getSid()});
        EXPECT_EQ(v->getLevel(), expected);
        EXPECT_EQ(v->getFrame(), getType(windFactoryType)->firstFrameOf[expected]);
    }
}

// Two effects of adding a product are checked apart: the change counter of the economy and the
// entry in the owner's deck. An abstract workshop, one still being built, has the first effect
// without the second.
TEST_F(WorkshopTest, AProductCountsForTheEconomyOutsideLoadsAndForTheDeckOnlyWhenBuilt)
{
    Workshop* built = workshop(rainFactoryType, 30, 1);
    Workshop* abstract = workshop(rainFactoryType, 50, 1);
    abstract->stateFlags |= sfABSTRACT;
    struct Case
    {
        const char* what;
        Workshop* w;
        int loading;
        int type;
        bool counts, deck;
    } cases[] = {
        {"built", built, 0, rainFenceType, true, true},
        {"while a template loads", built, 1, rainCannonType, false, false},
        {"under construction", abstract, 0, rainBatteryType, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = economyChangeCount;
        // Emptied for each row, so that a type found in the deck afterwards can only come from the
        // product added in that row.
        getDeck(1)->clear();
        // A depth above 0 stands for a template being read. It goes back to 0 right after the add,
        // so the checks and the next row run outside a load.
        templateReadDepth = c.loading;
        c.w->addContainedType(c.type, 0, CFF_PRODUCT, 0, 0);
        templateReadDepth = 0;
        EXPECT_EQ(economyChangeCount != before, c.counts);
        EXPECT_EQ(getDeck(1)->contains(c.type), c.deck);
    }
}

// The technologies given first span several weathers, so each row also shows what is left out: the
// rain cannon is in none of the three menus, and the sun walker is not offered by the sun
// workshop.
TEST_F(WorkshopTest, TheResearchMenuOffersTheWeathersTechnologiesNotInTheDeck)
{
    for (int t : {int(windArcherType), int(windBlockerType), int(windBatteryType), int(rainCannonType),
                  int(sunWalkerType), int(thunderBatteryType), int(sunArcherType)})
        giveTechnology(t);
    struct Case
    {
        const char* what;
        int type;
        std::set<int> offered;
        int level;
    } cases[] = {
        {"wind", windFactoryType, {windArcherType, windBlockerType, windBatteryType}, 0},
        {"sun: its own and every battery", sunFactoryType, {sunArcherType, windBatteryType, thunderBatteryType}, 1},
        {"thunder: its battery", thunderFactoryType, {thunderBatteryType}, 2},
    };
    float x = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Workshop* w = workshop(c.type, x += 10, 1, c.level);
        // buildMenu fills the menu pushed here, so the push has to come first, and each round pops
        // and kills its menu before the next workshop is shown.
        MenuGump* m = pushFancyMenu();
        w->buildMenu();
        // Products, research, then the upgrade below the highest level.
        const MenuGump* research = nullptr;
        bool upgrade = false;
        for (int i = 0; i < m->numItems; ++i)
        {
            // The research submenu is known by the command of its first item and not by its
            // position. cmdDoNothing counts too, since that is the item shown when nothing is left
            // to research.
            if (m->childOf(i) && m->childOf(i)->numItems > 0 &&
                (m->childOf(i)->items[0].command == cmdResearch || m->childOf(i)->items[0].command == cmdDoNothing))
                research = m->childOf(i);
            upgrade = upgrade || m->items[i].command == cmdUpgrade;
        }
        ASSERT_NE(research, nullptr);
        std::set<int> offered;
        for (int i = 0; i < research->numItems; ++i)
            if (research->items[i].command == cmdResearch)
            {
                // An item's value packs the type into the upper 16 bits and the workshop's sid
                // into the lower 16. Type 3 in workshop 40 would be 3 * 65536 + 40 = 196648.
                offered.insert(research->items[i].value >> 16);
                EXPECT_EQ(research->items[i].value & 0xFFFF, w->getSid());
            }
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(upgrade, c.level < WORKSHOP_MAX_LEVEL);
        popMenu()->kill();
    }

    // A type the deck has already is not offered, and a full workshop offers disabled
    // items; a workshop whose every technology is in the deck says so.
    workshop(windFactoryType, 70, 1)->addProduct(windArcherType, 0);
    workshop(rainFactoryType, 80, 1)->addProduct(rainCannonType, 0);
    ASSERT_TRUE(hasDeckEntry(windArcherType));
    Workshop* w = workshop(windFactoryType, 90, 1);
    // The walker and the blocker fill both slots of a level 0 workshop, and the blocker enters the
    // deck as well. Of the three wind technologies given above only the battery is left to offer,
    // and it is disabled for want of a slot.
    w->addProduct(windWalkerType, 0);
    w->addProduct(windBlockerType, 0);
    // This workshop has free slots, but the rain cannon was the only rain technology given and is
    // in the deck already, so its menu shows a single disabled cmdDoNothing item.
    Workshop* rain = workshop(rainFactoryType, 100, 1);
    for (Workshop* shown : {w, rain})
    {
        MenuGump* m = pushFancyMenu();
        shown->buildMenu();
        int items = 0;
        for (int i = 0; i < m->numItems; ++i)
            if (const MenuGump* child = m->childOf(i);
                child && (child->items[0].command == cmdResearch || child->items[0].command == cmdDoNothing))
                for (int k = 0; k < child->numItems; ++k, ++items)
                {
                    EXPECT_NE(child->items[k].value >> 16, int(windArcherType));
                    EXPECT_TRUE(child->items[k].flags & MF_DISABLED) << "no slot free, or nothing left";
                    EXPECT_EQ(child->items[k].command, shown == rain ? int(cmdDoNothing) : int(cmdResearch));
                }
        EXPECT_EQ(items, 1) << "the battery (the blocker is in the deck now); or all used";
        popMenu()->kill();
    }
}

// The workshops belong to player 2 while the local player is 1, so the money check also shows that
// the host is not charged for others. Kind 1 asks for an upgrade and kind 0 for research.
TEST_F(WorkshopTest, TheGameServerTakesAnUpgradeOrResearchOnlyFromTheOwnerForWhatItMayDo)
{
    Workshop* mine = workshop(windFactoryType, 20, 2);
    Workshop* top = workshop(windFactoryType, 30, 2, 2);
    Workshop* outpost = workshop(outpostType, 40, 2);
    MainSquid* gun = place(sunCannonType, 50, 40, 2);
    // A valid finish time, shared by the refused rows and the accepted requests, so that a row is
    // refused for the fault it names and not for its time.
    const double later = now() + UPGRADE_SECONDS;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int from, sid, kind, research;
        double time;
        int length;
        const char* reason;
    } cases[] = {
        {"cut short", 2, mine->getSid(), 1, 0, later, MxUpgrade::FIXED_SIZE - 1, "wrong length"},
        {"too long", 2, mine->getSid(), 1, 0, later, MxUpgrade::FIXED_SIZE + 1, "wrong length"},
        {"no squid", 2, 0, 1, 0, later, 0, "no workshop"},
        {"a sid past the table", 2, 0xFFFF, 1, 0, later, 0, "no workshop"},
        {"a gun", 2, gun->getSid(), 1, 0, later, 0, "no workshop"},
        {"another player's", 3, mine->getSid(), 1, 0, later, 0, "the workshop is another player's"},
        {"a player not logged in", 4, mine->getSid(), 1, 0, later, 0, "not a logged-in player"},
        {"connection 9", 9, mine->getSid(), 1, 0, later, 0, "not a logged-in player"},
        {"at the highest level", 2, top->getSid(), 1, 0, later, 0, "the workshop is at its highest level"},
        {"an outpost", 2, outpost->getSid(), 1, 0, later, 0, "an outpost has no upgrade"},
        {"an unknown kind", 2, mine->getSid(), 7, 0, later, 0, "unknown kind"},
        {"a kind 1 naming a type", 2, mine->getSid(), 1, windArcherType, later, 0, "unknown kind"},
        {"no time", 2, mine->getSid(), 1, 0, nan, 0, "the time is no number"},
        {"research of another weather", 2, mine->getSid(), 0, rainCannonType, later, 0, "not a type the workshop"},
        {"research of no type", 2, mine->getSid(), 0, 255, later, 0, "not a type the workshop"},
        {"research of a form's type", 2, mine->getSid(), 0, contentFormType, later, 0, "not a type the workshop"},
        {"research in another's workshop", 3, mine->getSid(), 0, windArcherType, later, 0, "the workshop is another player's"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        receive(c.from, c.sid, c.kind, c.research, c.time, c.length);
        EXPECT_NE(traced().find(std::string("refused: ") + c.reason), std::string::npos) << traced();
        // A refusal must leave no trace on the workshop: these checks run after each row, so a row
        // that slipped through would show up at once.
        EXPECT_FALSE(mine->isUpgrading());
        EXPECT_TRUE(products(*mine).empty());
        EXPECT_FLOAT_EQ(getMoney(), 5000);
    }

    // The owner's research and upgrade are taken; a second upgrade while one runs is not.
    receive(2, mine->getSid(), 0, windArcherType, now());
    EXPECT_EQ(products(*mine), (std::vector<int>{int(windArcherType)})) << "a product with a server sid";
    receive(2, mine->getSid(), 1, 0, later);
    EXPECT_TRUE(mine->isUpgrading());
    receive(2, mine->getSid(), 1, 0, later);
    EXPECT_NE(traced().find("refused: an upgrade is running"), std::string::npos);
    EXPECT_FLOAT_EQ(getMoney(), 5000) << "the host's player does not pay for another's workshop";

    // The host's own player pays for its own, once.
    Workshop* own = workshop(windFactoryType, 60, 1);
    receive(1, own->getSid(), 1, 0, later);
    EXPECT_FLOAT_EQ(getMoney(), 5000 - getTypeCost(windFactoryType));
}

TEST_F(WorkshopTest, AnUpgradeShowsItsGhostAndFinishesOnEveryPeerWhileOnlyTheOwnerPays)
{
    // A client: the game server's relay is the only source it takes.
    Workshop* mine = workshop(thunderFactoryType, 20, 1);
    Workshop* theirs = workshop(thunderFactoryType, 40, 2);
    // Switched only after both workshops are placed. From here on this peer acts as a client, and
    // the handler accepts GAME_SERVER_ID as the sender but not another player.
    server = boss = 0;
    receive(3, mine->getSid(), 1, 0, now() + UPGRADE_SECONDS);
    EXPECT_NE(traced().find("MxUpgrade from 3 refused: not from the game server"), std::string::npos);
    receive(GAME_SERVER_ID, mine->getSid(), 0, thunderArcherType, now());
    EXPECT_TRUE(products(*mine).empty()) << "research reaches a client as the product";
    EXPECT_FALSE(mine->isUpgrading());

    for (Workshop* w : {mine, theirs})
        receive(GAME_SERVER_ID, w->getSid(), 1, 0, now() + UPGRADE_SECONDS);
    EXPECT_FLOAT_EQ(getMoney(), 5000 - getTypeCost(thunderFactoryType)) << "only the owner's peer pays";
    // Counts pieces by their properties and not by their place: same type as w, astral, abstract
    // and one level above w's present level. Two workshops of one type and level therefore share
    // the count, which is why asking about one of them gives 2.
    auto ghosts = [](Workshop& w) {
        int n = 0;
        for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            n += m && !m->isFree() && m->getType() == w.getType() && m->isAstral() && m->isAbstract() &&
                 m->getLevel() == w.getLevel() + 1;
        }
        return n;
    };
    run(1.0);
    EXPECT_EQ(ghosts(*mine), 2) << "a ghost picture one level up over each workshop";
    // Together with the second already run this passes the finish time, which was set
    // UPGRADE_SECONDS ahead when the packets were received.
    run(UPGRADE_SECONDS);
    for (Workshop* w : {mine, theirs})
    {
        EXPECT_EQ(w->getLevel(), 1);
        EXPECT_EQ(w->getHitPoints(), w->getMaxHitPoints());
        EXPECT_FALSE(w->isUpgrading());
        EXPECT_EQ(w->getFrame(), getType(thunderFactoryType)->firstFrameOf[1]);
    }
    EXPECT_EQ(ghosts(*mine) + ghosts(*theirs), 0) << "the ghosts go with the finish";
    EXPECT_FLOAT_EQ(getMoney(), 5000 - getTypeCost(thunderFactoryType)) << "paid once";

    // A late relay still runs a second; a far one no longer than an upgrade.
    receive(GAME_SERVER_ID, mine->getSid(), 1, 0, now() - 100.0);
    run(1.5);
    EXPECT_EQ(mine->getLevel(), 2);
    receive(GAME_SERVER_ID, theirs->getSid(), 1, 0, now() + 1e9);
    run(UPGRADE_SECONDS + 1.0);
    EXPECT_EQ(theirs->getLevel(), 2);
}

// No answer is fed back in this test, so it shows the asking side alone: a request sets a
// temporary marker, costs nothing and lapses after UPGRADE_REQUEST_SECONDS.
TEST_F(WorkshopTest, TheMenuAsksTheServerAndRefusesWithoutMoneyOrWhileUpgrading)
{
    Workshop* w = workshop(sunFactoryType, 20, 1);
    const int sid = w->getSid();
    setMoney(10);
    // A changed handle is the sign that a new message window was opened; the text of the message
    // is not checked.
    const int before = openTellGumpHandle();
    w->doMenuCommand(InputEvent{int32_t(cmdUpgrade), 0, sid});
    EXPECT_NE(openTellGumpHandle(), before) << "upgradeNoBucks";
    EXPECT_FALSE(w->isUpgrading());
    setMoney(5000);
    w->doMenuCommand(InputEvent{int32_t(cmdUpgrade), 0, sid});
    EXPECT_TRUE(w->isUpgrading()) << "the request's marker";
    EXPECT_FLOAT_EQ(getMoney(), 5000) << "nothing paid before the game server answers";
    const int marked = openTellGumpHandle();
    w->doMenuCommand(InputEvent{int32_t(cmdUpgrade), 0, sid});
    EXPECT_NE(openTellGumpHandle(), marked) << "alreadyUpgrading";
    run(UPGRADE_REQUEST_SECONDS + 1.0);
    EXPECT_FALSE(w->isUpgrading()) << "the marker ends when no answer came";

    // Research: a provisional product at once, none without a free slot.
    w->doMenuCommand(InputEvent{int32_t(cmdResearch), 0, (int(sunArcherType) << 16) | sid});
    EXPECT_EQ(products(*w), (std::vector<int>{-int(sunArcherType)}));
    // The provisional archer already takes one of the two slots and the cannon takes the other, so
    // the battery asked for next must not be added and the count stays at 2.
    w->addProduct(sunCannonType, 0);
    w->doMenuCommand(InputEvent{int32_t(cmdResearch), 0, (int(windBatteryType) << 16) | sid});
    EXPECT_EQ(products(*w).size(), 2u);
}

// The newcomer stays and the one that stood there goes. The check accepts a first workshop that is
// either freed or dead, so it does not depend on how far its removal has got.
TEST_F(WorkshopTest, TheGameServerRemovesASecondWorkshopOfATypeOnOneTile)
{
    Workshop* first = workshop(rainFactoryType, 20, 1);
    Workshop* second = workshop(rainFactoryType, 20, 1);
    EXPECT_TRUE(first->isFree() || first->isDead());
    EXPECT_FALSE(second->isFree());
    EXPECT_NE(traced().find("WARNING!  Extra workshop destroyed at (20,40)"), std::string::npos);
    Workshop* other = workshop(sunFactoryType, 20, 1);
    EXPECT_FALSE(other->isFree()) << "another type may stand there";
}

TEST_F(WorkshopTest, RejectChargesOnlyForThePieceOnThePointer)
{
    MainSquid* holder = place(dudeType, 20, 20, 1);
    // Both pieces are whole forms inside the same holder with client sids, so only the pointer
    // tells them apart.
    const int carried = holder->addContainedType(sunCannonType, 0, CFF_WHOLE, addCLIENT, 0);
    const int other = holder->addContainedType(rainCannonType, 0, CFF_WHOLE, addCLIENT, 0);
    setCursorSid(carried, 0);
    // No sid, a piece that is not on the pointer, the holder itself and the largest 16-bit sid
    // must each leave the money alone. The last of them appears in the trace as 65535.
    for (int bad : {0, other, holder->getSid(), 0xFFFF})
        rejectPiece(bad);
    EXPECT_FLOAT_EQ(getMoney(), 5000);
    EXPECT_NE(traced().find("Reject: sid 65535 is not the piece on the pointer"), std::string::npos);
    // The matching reject does three things: it charges the piece's cost, frees the piece and
    // empties the pointer.
    rejectPiece(carried);
    EXPECT_FLOAT_EQ(getMoney(), 5000 - getTypeCost(sunCannonType));
    EXPECT_TRUE(getSquid(carried)->isFree());
    EXPECT_EQ(cursorSid(), 0);
}

} // namespace
