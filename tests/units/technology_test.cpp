/// @file Technologies over the generated data set: each granted once and announced with
/// its name and picture, themes that batteries alone do not give, the cheats that give
/// a theme or the "coolFort" list, and the overview's rows of small menus.
#include "pieces/piece_board.h"

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "display/Screen.h"
#include "ui/MenuGump.h"
#include "ui/TellGump.h"
#include "ui/ui.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Extends the piece-board fixture with a mission path and player 1 as the local player, whose
// squid holds technologies as contained forms. The tests act through the game's own functions and
// read the outcome back from that squid, the configuration and the open tell.
class TechnologyTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        theConfiguration.append("missionSpec = d\\missions\\{local.1}.cfg");
        setMyPlayerId(1, 1);
        // The squid must exist before a test body runs, because forms() dereferences
        // getSquid(getMySid()) without a check. A fatal failure here makes the framework skip the
        // body.
        ASSERT_NE(createPlayerSquid(1), 0);
    }
    void TearDown() override
    {
        // The configuration is shared by the whole program, so lines a test appended, such as
        // coolFort, would otherwise reach the next test.
        theConfiguration.clear();
        PieceBoardTest::TearDown();
    }
    /// Technology forms of the type the local player's squid holds.
    static int forms(int type)
    {
        return getSquid(getMySid())->countContainedType(CFF_TECHNOLOGY, type);
    }
    // Checks the gump's type tag before the static cast. No tell and a tell with empty text both
    // answer an empty string.
    static std::string shownTell()
    {
        const Gump* g = findGump(openTellGumpHandle());
        return g && g->gumpType == GUMP_TYPE_TELL ? static_cast<const TellGump*>(g)->text : "";
    }
    // Asks about every type from firstObjectType up to numTypes - 1, so comparing sets shows a
    // wrongly granted type as well as a missing one.
    static std::set<int> held()
    {
        std::set<int> out;
        for (int t = firstObjectType; t < numTypes; ++t)
            if (hasTechnology(t))
                out.insert(t);
        return out;
    }
};

TEST_F(TechnologyTest, ATechnologyIsGrantedOnceNeverSentAndAnnouncedWithItsNameAndPicture)
{
    const int first = giveTechnology(rainCannonType);
    ASSERT_NE(first, 0);
    EXPECT_TRUE(isClientSid(first)) << "every peer keeps its own player's technologies";
    EXPECT_EQ(getContentForm(first)->contentFlags, CFF_TECHNOLOGY | CFF_PRODUCT);
    // Ensuring a technology already held answers the sid of the existing form and adds none, hence
    // the count of one on the next line.
    EXPECT_EQ(ensureTechnology(rainCannonType), first);
    EXPECT_EQ(forms(rainCannonType), 1);

    // The thunder archer was not given beforehand, so the announcement itself has to grant it.
    announceNewTechnology(thunderArcherType);
    EXPECT_EQ(forms(thunderArcherType), 1);
    EXPECT_STREQ(getConfigString("global.newTechName"), getType(thunderArcherType)->getDescription());
    const std::string picture = getConfigString("global.newTechPic");
    EXPECT_EQ(picture, "<!`\"" + std::to_string(int(thunderArcherType)) + ".*`\">");
    const std::string text = shownTell();
    EXPECT_NE(text.find(getType(thunderArcherType)->getDescription()), std::string::npos) << text;

    // The command's value may come from a tell: numbers that are no learnable type.
    const std::set<int> before = held();
    // numTypes is one past the last index and 70000 lies far beyond it, while contentFormType and
    // islandType are named types that must still be turned down.
    for (int bad : {-1, 0, 5, int(contentFormType), int(numTypes), 70000, int(islandType)})
    {
        SCOPED_TRACE(bad);
        onGetTechnology(bad);
        EXPECT_EQ(held(), before);
    }
    EXPECT_NE(traced().find("GetTechnology: 70000 is no type"), std::string::npos);
    // A valid number through the same handler shows that it does grant, so the unchanged sets
    // above are refusals.
    onGetTechnology(sunArcherType);
    EXPECT_EQ(forms(sunArcherType), 1);
}

TEST_F(TechnologyTest, AThemeComesFromItsPiecesNotFromItsBatteryAndTheCheatsGiveWholeLists)
{
    struct Case
    {
        const char* what;
        std::vector<int> give;
        int theme;
        bool has;
    } cases[] = {
        {"nothing held", {}, themeRAIN, false},
        {"a rain battery alone", {rainBatteryType}, themeRAIN, false},
        {"a rain cannon", {rainBatteryType, rainCannonType}, themeRAIN, true},
        {"a cannon of another weather", {sunCannonType}, themeRAIN, false},
        {"a sun cannon", {sunCannonType}, themeSUN, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All rows share one squid. Without emptying it, the rain cannon of the third row would
        // still give themeRAIN in the fourth, which expects false.
        Squid::destroyContents(getMySid(), 0xFFFF);
        for (int t : c.give)
            giveTechnology(t);
        EXPECT_EQ(hasTechTheme(c.theme), c.has);
    }

    Squid::destroyContents(getMySid(), 0xFFFF);
    giveAllTechnologies(themeTHUNDER);
    std::set<int> wanted;
    // The expected set is worked out from the type table, by theme and by having a group, so it
    // follows the data when pieces are added.
    for (int t = firstObjectType; t < numTypes; ++t)
        if (getType(t)->theme == themeTHUNDER && getType(t)->group != NO_GROUP)
            wanted.insert(t);
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(held(), wanted) << "every thunder type that is a technology, nothing else";
    // Neither themeNONE nor a negative theme may grant anything, so the thunder set has to survive
    // both calls unchanged.
    giveAllTechnologies(themeNONE);
    giveAllTechnologies(-3);
    EXPECT_EQ(held(), wanted);

    // An unknown name in the middle of the list leaves the others.
    Squid::destroyContents(getMySid(), 0xFFFF);
    // Two of the entries name real types, one is unknown and one is empty, so the call below must
    // answer 2 and still reach windArcher behind the bad ones.
    theConfiguration.append("coolFort = sunCannon;noSuchPiece;;windArcher");
    EXPECT_EQ(getConfigValueItem("coolFort", 1), "noSuchPiece");
    EXPECT_EQ(getConfigValueItem("coolFort", 4), "");
    EXPECT_EQ(getConfigValueItem("noSuchKey", 0), "");
    EXPECT_EQ(giveCoolFortTechnologies(), 2);
    EXPECT_EQ(held(), (std::set<int>{sunCannonType, windArcherType}));
    EXPECT_NE(traced().find("coolFort: no type \"noSuchPiece\""), std::string::npos);
}

TEST_F(TechnologyTest, TheOverviewLaysOutFourRowsOfSmallMenusByTheme)
{
    // Exactly one technology is held, which is why the end of the test expects exactly one enabled
    // picture.
    giveTechnology(sunCannonType);
    showTechnologyMenu();
    // Every menu under the root by its row, in the order they stand.
    std::map<int, std::vector<const MenuGump*>> rows;
    int count = 0;
    for (Gump* g = rootGump->child; g; g = g->next)
        if (auto* m = dynamic_cast<const MenuGump*>(g); m && (m->flags & GF_SHOWN))
        {
            ++count;
            // Turns the height back into a row number: a menu at TECH_ROW_TOP is row 0, one pitch
            // lower is row 1. A fraction would mean the menu stands between rows, which the
            // comparison with the truncated value catches.
            const float row = (m->y - TECH_ROW_TOP) / TECH_ROW_PITCH;
            EXPECT_FLOAT_EQ(row, float(int(row))) << m->y;
            rows[int(row)].push_back(m);
        }
    int candidates = 0;
    std::map<int, int> perRow;
    for (int t = firstObjectType; t < numTypes; ++t)
    {
        const RiftType* type = getType(t);
        // Priests, the sun walker and types without a proper theme get no menu, so they are left
        // out of the expected count.
        if (type->group != NO_GROUP && !(type->genus & gPRIEST) && t != sunWalkerType && type->theme < themeNONE)
            ++candidates, ++perRow[technologyRow(type->theme)];
    }
    // Four theme headers plus one menu for each candidate type.
    EXPECT_EQ(count, 4 + candidates);
    ASSERT_EQ(rows.size(), 4u);
    float firstColumn = -1;
    for (auto& [row, menus] : rows)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(int(menus.size()), 1 + perRow[row]) << "the theme's header and its types";
        std::vector<const MenuGump*> byX(menus.begin(), menus.end());
        // The order of the child list need not be the order on the screen, and the spacing checks
        // below compare neighbours.
        std::sort(byX.begin(), byX.end(), [](const MenuGump* a, const MenuGump* b) { return a->x < b->x; });
        if (firstColumn < 0)
            firstColumn = byX.front()->x;
        EXPECT_EQ(byX.front()->x, firstColumn) << "every row starts in one column";
        for (size_t i = 1; i < byX.size(); ++i)
        {
            // The step is measured with the left neighbour's own width, so a header wider than the
            // type cells still passes.
            EXPECT_FLOAT_EQ(byX[i]->x - byX[i - 1]->x, byX[i - 1]->width + TECH_GAP);
            EXPECT_EQ(byX[i]->width, byX[1]->width) << "the types' cells are alike";
        }
    }
    EXPECT_EQ(technologyRow(themeSUN), 0);
    EXPECT_EQ(technologyRow(themeWIND), 1);
    EXPECT_EQ(technologyRow(themeTHUNDER), 3);

    // A held type's picture item leads to its help; one not held is disabled.
    int enabledPictures = 0, pictures = 0;
    for (auto& [row, menus] : rows)
        for (const MenuGump* m : menus)
            if (m->numItems > 0 && m->items[0].command == cmdForceHelp && m->items[0].value >= firstObjectType &&
                m->items[0].value < numTypes)
            {
                ++pictures;
                if (!(m->items[0].flags & MF_DISABLED))
                {
                    ++enabledPictures;
                    EXPECT_EQ(m->items[0].value, int(sunCannonType));
                }
            }
    // Headers fail the item test above, so the number of pictures must equal the number of types
    // alone.
    EXPECT_EQ(pictures, candidates);
    EXPECT_EQ(enabledPictures, 1);
}

TEST_F(TechnologyTest, TheOverviewStandsOnTheScreenInCellsThatHoldTheirTextAndNeverOverlap)
{
    showTechnologyMenu();
    struct Cell
    {
        float left, top, right, bottom;
    };
    std::vector<Cell> cells;
    for (Gump* g = rootGump->child; g; g = g->next)
        if (auto* m = dynamic_cast<const MenuGump*>(g); m && (m->flags & GF_SHOWN))
        {
            // A frame around a menu is part of what the cell covers.
            Cell c{m->x, m->y, m->x + m->width, m->y + m->height};
            // The frame's position is relative to its menu, so the menu's own position is added to
            // get screen coordinates.
            if (const Gump* f = m->titleFrame)
                c = {m->x + f->x, m->y + f->y, m->x + f->x + f->width, m->y + f->y + f->height};
            SCOPED_TRACE(::testing::Message() << "cell at " << c.left << ", " << c.top);
            EXPECT_GE(c.left, 0);
            EXPECT_GE(c.top, 0);
            EXPECT_LE(c.right, float(SCREEN_WIDTH));
            EXPECT_LE(c.bottom, float(SCREEN_HEIGHT));
            // Every heading, picture and name line fits the cell, none clipped.
            EXPECT_LE(m->totalWidth, m->width);
            EXPECT_LE(m->totalHeight, m->height);
            cells.push_back(c);
        }
    // Makes sure there is more than a header per row to compare, otherwise the pair loop would
    // prove little.
    ASSERT_GT(cells.size(), 4u);
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
        {
            const Cell &a = cells[i], &b = cells[j];
            // The comparisons are strict, so cells that merely share an edge do not overlap: spans
            // 0 to 10 and 10 to 20 fail 10 < 10.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << "cells at " << a.left << ", " << a.top << " and " << b.left << ", " << b.top << " overlap";
        }
}

TEST(TechnologyColumns, RowsThatFitKeepTheStandardColumnsAndLongerOnesAreSqueezedOntoTheScreen)
{
    struct Case
    {
        int types;
        float heading;
    };
    for (const Case& c : {Case{4, 40}, Case{7, 60}, Case{7, 80}, Case{8, 75}, Case{12, 75}})
    {
        SCOPED_TRACE(c.types);
        const TechnologyColumns col = technologyColumns(c.types, c.heading);
        // The heading column is never narrower than a standard type cell, even for a short heading
        // such as 40.
        EXPECT_EQ(col.headingWidth, std::max(c.heading, TECH_MENU_WIDTH));
        // Right edge of the row: each type cell adds its width and the gap before it to the
        // heading column.
        const float right = col.left + col.headingWidth + float(c.types) * (col.width + TECH_GAP);
        EXPECT_LE(right, float(SCREEN_WIDTH));
        EXPECT_GE(col.left, 0);
        // Works out whether the standard columns would fit. If they do, they must be used
        // unchanged; if not, the squeezed row must still come close to the right edge, within two
        // screen edges plus one unit per type and one more, which is 13 units for 12 types.
        if (TECH_FIRST_X + col.headingWidth + float(c.types) * (TECH_MENU_WIDTH + TECH_GAP) <= float(SCREEN_WIDTH))
        {
            EXPECT_EQ(col.left, TECH_FIRST_X);
            EXPECT_EQ(col.width, TECH_MENU_WIDTH);
        }
        else
            EXPECT_GT(right, float(SCREEN_WIDTH) - 2 * TECH_SCREEN_EDGE - float(c.types) - 1) << "no room wasted";
    }
}

} // namespace
