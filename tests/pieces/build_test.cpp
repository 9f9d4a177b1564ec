/// @file Building from menus over the generated data set: the build entries' labels and
/// prices (red when the player cannot pay), entries left out or disabled by the battle's
/// options, the priest's menu, and the checks before a ghost goes on the pointer.
#include "pieces/piece_board.h"

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/format.h"
#include "pieces/build.h"
#include "pieces/money.h"
#include "ui/MenuGump.h"
#include "ui/TellGump.h"
#include "ui/cursor.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/typeCounts.h"

#include <string>

namespace
{

// Acts as player 1 with money and a player squid. The tests change globals such as the pointer,
// the battle's options, the type exclusions and the edit mode, so each has to be put back.
class BuildTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        registerPriestClass();
        theConfiguration.append("missionSpec = d\\missions\\{local.1}.cfg");
        setMyPlayerId(1, 1);
        // Comes before the money and the dais level are set. A failure here ends the set-up early.
        ASSERT_NE(createPlayerSquid(1), 0);
        setMoney(5000);
        myCoreData()->daisLevel = 0;
    }
    void TearDown() override
    {
        clearCursorSid();
        globalBattleOptions = GameOptions{};
        // Here 1 means the type is available again. The entries test passes 0 to have a type left
        // out of the menu.
        for (int t = 1; t < numTypes; ++t)
            setTypeExcluded(t, 1);
        theConfiguration.clear();
        priestList.clear();
        // Runs last, after the state this fixture added has been cleared.
        PieceBoardTest::TearDown();
    }
    /// A priest of the player: in a battle its home player is its owner.
    static MainSquid* priestOf(int owner, float x)
    {
        MainSquid* m = createSquid(priestType, allocSERVER)->asMainSquid();
        // Home player and owner are both set, and the hit points filled, before popTo puts the
        // priest on the board.
        m->setQ(owner);
        m->setOwner(owner);
        m->setHitPoints(getType(priestType)->getMaxHitPoints());
        m->popTo(x, 40.0f, pfCREATE);
        return m;
    }
    /// The text of the tell opened since the handle before, "" when none was.
    static std::string tellSince(int before)
    {
        // The handle must have changed and still lead to a gump of the tell type; only then is the
        // cast valid. An older tell that is still open therefore reads as none.
        const Gump* g = findGump(openTellGumpHandle());
        return openTellGumpHandle() != before && g && g->gumpType == GUMP_TYPE_TELL
                   ? static_cast<const TellGump*>(g)->text
                   : "";
    }
    // The red mark stands directly before the number: a cost of 300 in red gives "~r300", in plain
    // "300".
    static std::string price(int cost, bool red)
    {
        return formatString(" за  %s%d~[IfortGump.3]", red ? "~r" : "", cost);
    }
};

TEST_F(BuildTest, EntriesNameTheTypeWithItsPriceRedWhenItCannotBePaid)
{
    const int priest = priestOf(1, 40)->getSid();
    // Holds the rain workshop's description, in spite of the variable's name.
    const std::string cannon = getType(rainFactoryType)->getDescription();
    const std::string dais = getType(daisType)->getDescription();
    const int factoryCost = int(getTypeCost(rainFactoryType)), daisCost = int(getTypeCost(daisType));
    // Money equal to the price still counts as enough, and one less turns it red. The dais label
    // names the level after the current one, so level 1 gives 2 and level 0 gives 1.
    struct Case
    {
        const char* what;
        int type;
        float money;
        int daisLevel;
        std::string label;
    } cases[] = {
        {"affordable", rainFactoryType, 5000, 0, "Построить " + cannon + price(factoryCost, false)},
        {"just affordable", rainFactoryType, float(factoryCost), 0, "Построить " + cannon + price(factoryCost, false)},
        {"one short", rainFactoryType, float(factoryCost - 1), 0, "Построить " + cannon + price(factoryCost, true)},
        {"a dais names the next level", daisType, 5000, 1, "Постр. Урв. 2 " + dais + price(daisCost, false)},
        {"a first dais", daisType, 0, 0, "Постр. Урв. 1 " + dais + price(daisCost, true)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMoney(c.money);
        myCoreData()->daisLevel = uint8_t(c.daisLevel);
        EXPECT_EQ(buildEntryLabel(c.type), c.label);
    }
    // A type that costs nothing has no price.
    const float kept = getType(outpostType)->cost;
    // The type table is shared by all tests, so the cost is put back right after the check.
    getType(outpostType)->cost = 0;
    EXPECT_EQ(buildEntryLabel(outpostType), "Построить " + std::string(getType(outpostType)->getDescription()));
    getType(outpostType)->cost = kept;

    // In a menu: the command and value, enabled even when it cannot be paid, disabled
    // when asked or excluded by the battle's options, left out when not allowed.
    setMoney(0);
    // The entries below go into the menu pushed here without being handed it. The second argument
    // of addBuildMenuEntry asks for a disabled entry.
    MenuGump* m = pushMenu(0);
    addBuildMenuEntry(rainFactoryType, 0, priest);
    addBuildMenuEntry(windFactoryType, 1, priest);
    globalBattleOptions.exclude(thunderFactoryType);
    addBuildMenuEntry(thunderFactoryType, 0, priest);
    setTypeExcluded(sunFactoryType, 0);
    addBuildMenuEntry(sunFactoryType, 0, priest);
    // Four calls but three entries: the type excluded by the options stays as a disabled entry,
    // while the one marked 0 is missing. The check stops the test before a missing item is read.
    ASSERT_EQ(m->numItems, 3);
    EXPECT_EQ(m->items[0].command, cmdBuildFortPiece);
    // The type number sits above bit 16 and the builder's sid below it: type 5 with sid 6001 gives
    // 5 x 65536 + 6001 = 333681.
    EXPECT_EQ(m->items[0].value, (int(rainFactoryType) << 16) | priest);
    EXPECT_FALSE(m->items[0].flags & MF_DISABLED) << "a price it cannot pay is only red";
    EXPECT_TRUE(m->items[1].flags & MF_DISABLED);
    EXPECT_TRUE(m->items[2].flags & MF_DISABLED);
    popMenu()->kill();
}

TEST_F(BuildTest, APieceGoesOnThePointerOnlyWithItsThemeAndTheMoneyAndIsNotPaidYet)
{
    MainSquid* priest = priestOf(1, 40);
    MainSquid* enemy = priestOf(2, 60);
    const int sid = priest->getSid();
    // Each row starts from a clean pointer, money and technology. A null tell means that no
    // message may open, which also holds for the refusals of a bad builder or type.
    struct Case
    {
        const char* what;
        int type, builder;
        float money;
        bool theme, editor;
        const char* tell; ///< a word of the tell shown, or null
        bool carried;
    } cases[] = {
        {"a workshop without its theme", rainFactoryType, sid, 5000, false, false, "стихии", false},
        {"in the editor the theme is not asked", rainFactoryType, sid, 5000, false, true, nullptr, true},
        {"a workshop with its theme", rainFactoryType, sid, 5000, true, false, nullptr, true},
        {"not enough money", rainFactoryType, sid, 10, true, false, "Не хватает", false},
        {"an outpost needs no theme", outpostType, sid, 5000, false, false, nullptr, true},
        {"an enemy's priest builds nothing here", outpostType, enemy->getSid(), 5000, false, false, nullptr, false},
        {"no squid", outpostType, 0, 5000, false, false, nullptr, false},
        {"a sid past the table", outpostType, 0xFFFF, 5000, false, false, nullptr, false},
        {"a type number past the table", 4000, sid, 5000, false, false, nullptr, false},
        {"a form's type", contentFormType, sid, 5000, false, false, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearCursorSid();
        const int before = openTellGumpHandle();
        // Takes away technology given in an earlier row; otherwise a row without the theme would
        // still have it.
        Squid::destroyContents(getMySid(), 0xFFFF);
        if (c.theme)
            giveTechnology(rainCannonType);
        // Set only around the one call, so that the checks and the next row run outside the
        // editor.
        inEditMode = c.editor;
        setMoney(c.money);
        // Read back after setting, as the amount that must be unchanged while the piece is only
        // carried.
        const float had = getMoney();
        buildFortPiece(c.type, c.builder);
        inEditMode = 0;
        const std::string tell = tellSince(before);
        if (c.tell)
            EXPECT_NE(tell.find(c.tell), std::string::npos) << tell;
        else
            EXPECT_EQ(tell, "");
        const ContentForm* carried = getContentForm(cursorSid());
        ASSERT_EQ(carried != nullptr, c.carried);
        if (carried)
        {
            EXPECT_EQ(carried->contentType, c.type);
            // The carried form has a client's sid: it exists only on the pointer so far.
            EXPECT_TRUE(isClientSid(carried->getSid()));
            // Only the bits inside the mask are compared, so other pointer flags may change
            // without breaking this.
            EXPECT_EQ(cursorFlags() & 0x1E0, CUR_MUST_CONNECT | CUR_PAY_ON_DROP | CUR_THROWAWAY);
            EXPECT_FLOAT_EQ(getMoney(), had) << "paid on the drop";
        }
    }
    // The traces are read after the loop; 65535 is the 0xFFFF of the row with a sid past the
    // table.
    EXPECT_NE(traced().find("BuildFortPiece: sid 65535 is no builder"), std::string::npos);
    EXPECT_NE(traced().find("BuildFortPiece: 4000 is no type"), std::string::npos);
}

TEST_F(BuildTest, ThePriestsMenuOffersTemplesWorkshopsByThemeAndTheDais)
{
    MainSquid* priest = priestOf(1, 40);
    // Gives the wind theme only, so of the four workshops just the wind one may be enabled.
    giveTechnology(windArcherType);
    struct Case
    {
        const char* what;
        // The sids 7000 and 7001 belong to no squid made here; for the menu it is enough that they
        // are not 0.
        int temple, altar;
    } cases[] = {{"nothing built", 0, 0}, {"a temple and an altar", 7000, 7001}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        getPlayer(1)->setFirstTempleSid(c.temple);
        getPlayer(1)->setFirstAltarSid(c.altar);
        MenuGump* m = pushFancyMenu();
        priest->buildMenu();
        // Temples, workshops, outpost, dais, prayer, overview, separator.
        ASSERT_GE(m->numItems, 6);
        // The first two items open submenus, fetched here by item position. Inserting an entry
        // before them shifts every index below.
        const MenuGump* temples = m->childOf(0);
        const MenuGump* workshops = m->childOf(1);
        ASSERT_TRUE(temples && workshops);
        ASSERT_EQ(temples->numItems, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bool(temples->items[i].flags & MF_DISABLED), c.temple != 0);
        ASSERT_EQ(workshops->numItems, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bool(workshops->items[i].flags & MF_DISABLED),
                      (workshops->items[i].value >> 16) != int(windFactoryType))
                << "only the wind workshop, whose theme the player holds";
        EXPECT_EQ(m->items[2].value >> 16, int(outpostType));
        EXPECT_EQ(m->items[3].value >> 16, int(daisType));
        // The dais depends on the altar alone, as the temples depend on the temple: once the
        // player has one, the entry is disabled.
        EXPECT_EQ(bool(m->items[3].flags & MF_DISABLED), c.altar != 0);
        // The prayer only for a priest that can move; the overview always.
        const bool mobile = !static_cast<Priest*>(priest)->cannotMove();
        // Without the prayer the overview moves up from item 5 to item 4.
        EXPECT_EQ(m->items[4].command, mobile ? int(cmdPray) : int(cmdShowTechnology));
        if (mobile)
            EXPECT_EQ(m->items[5].command, cmdShowTechnology);
        popMenu()->kill();
    }
}

} // namespace
