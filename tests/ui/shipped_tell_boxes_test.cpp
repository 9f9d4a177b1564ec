/// @file Every tell of the generated data set shown in its box with the real fonts: the
/// box opens, stands inside the screen, and holds its text and buttons side by side
/// without one overlapping another.
#include "widget_fixture.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "ui/ButtonGump.h"
#include "ui/StyleText.h"
#include "ui/TellGump.h"
#include "ui/ui.h"

#include <fstream>
#include <regex>
#include <set>
#include <string>

using namespace uitest;

namespace
{

class ShippedTellBoxes : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        setBasePath(CIRROVEX_BINARY_DIR);
        theConfiguration.append("missionSpec = d\\missions\\{local.1}.cfg");
    }
    void TearDown() override
    {
        setBasePath("");
        WidgetFixture::TearDown();
    }

    /// The tell names of the tells file (its keys).
    static std::set<std::string> tellNames()
    {
        std::set<std::string> names;
        std::ifstream in(std::string(CIRROVEX_BINARY_DIR) + "/d/missions/tell.cfg", std::ios::binary);
        static const std::regex key(R"(^\s*([A-Za-z][^=\s]*)\s*=)");
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, key))
                names.insert(m[1].str());
        return names;
    }
};

struct Box
{
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

Box boxOf(const Gump& g, float ox = 0, float oy = 0)
{
    return Box{ox + g.x, oy + g.y, ox + g.x + g.width, oy + g.y + g.height};
}

} // namespace

TEST_F(ShippedTellBoxes, EveryTellOpensInsideTheScreenWithItsTextAndButtonsApart)
{
    const auto names = tellNames();
    ASSERT_GT(names.size(), 60u);
    const Box screen{0, 0, float(SCREEN_WIDTH), float(SCREEN_HEIGHT)};
    for (const std::string& name : names)
    {
        // Tells of menus built from the board need squids; their texts are checked as
        // texts elsewhere.
        if (name == "OkButton" || name == "SacrificeMenu" || name == "SacrificeThemedMenu")
            continue;
        SCOPED_TRACE(name);
        Gump* shown = showTell(name.c_str());
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->gumpType, GUMP_TYPE_TELL);
        auto* tell = static_cast<TellGump*>(shown);
        const Box box = boxOf(*tell);
        EXPECT_TRUE(box.inside(screen)) << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
        ASSERT_NE(tell->textGump, nullptr);
        const Box text = boxOf(*tell->textGump, box.x0, box.y0);
        EXPECT_TRUE(text.inside(box));
        EXPECT_GE(tell->numButtons + tell->menuCount + (tell->menuRowHeight > 0), 1) << "a way to close it";
        for (int i = 0; i < tell->numButtons; ++i)
        {
            const Box b = boxOf(*tell->buttons[i].gump, box.x0, box.y0);
            EXPECT_TRUE(b.inside(box)) << "button " << i;
            EXPECT_FALSE(b.overlaps(text)) << "button " << i;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(b.overlaps(boxOf(*tell->buttons[j].gump, box.x0, box.y0))) << i << " and " << j;
        }
        tell->kill();
        flushGumpKillList();
    }
}
