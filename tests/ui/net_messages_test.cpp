/// @file The network status lines: they stack down the right edge, one per kind and
/// players, passing kinds go 10 s after they came on the fake clock, a full column takes
/// no more, and a player's name from the network shows its "~" as it stands.
#include "widget_fixture.h"

#include "core/state.h"
#include "net/Player.h"
#include "ui/netMessages.h"
#include "ui/ui.h"
#include "units/mission.h"

#include <cstring>

using namespace uitest;

namespace
{

// Fixture with two named players. Dana's name is plain, while Eve's holds sequences that the label
// would read as markup, so each text with her name shows whether its "~" was doubled. The lines
// and the mission flags are global and are cleared after each test.
class NetMessages : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (int id = 1; id <= 8; ++id)
            *getPlayer(id) = Player{};
        std::strcpy(getPlayer(2)->name, "Dana");
        std::strcpy(getPlayer(3)->name, "Eve~[Wboom.wav]~r");
    }
    void TearDown() override
    {
        clearNetMessages();
        inSingle = inMission = 0;
        WidgetFixture::TearDown();
    }
    /// The texts of the slots from the top ("" a free slot), up to the last used one.
    static std::vector<std::string> column()
    {
        std::vector<std::string> texts;
        for (int slot = 0; slot < NET_MESSAGE_SLOTS; ++slot)
        {
            const NetMessageLine* line = netMessageLine(slot);
            texts.push_back(line ? line->text : "");
        }
        // Free slots at the end are dropped, but those between used lines stay as "", so a
        // comparison also checks which slot a line holds.
        while (!texts.empty() && texts.back().empty())
            texts.pop_back();
        return texts;
    }
    using Texts = std::vector<std::string>;
};

TEST_F(NetMessages, LinesStackAtTheRightEdgeOncePerKindAndPlayers)
{
    // The arguments are the kind, the player, 1 to show or 0 to remove, and a second player for
    // kinds that name two. The repeated call for player 2 matches a line already there, so four
    // calls give three lines.
    showNetMessage(NET_MESSAGE_SERVER_SILENT, 0, 1, 0);
    showNetMessage(NET_MESSAGE_PLAYER_SILENT, 2, 1, 0);
    showNetMessage(NET_MESSAGE_PLAYER_SILENT, 2, 1, 0);
    showNetMessage(NET_MESSAGE_ALLIANCE_MADE, 2, 1, 3);
    EXPECT_EQ(column(), (Texts{"~wСервер не отвечает", "~wDana не отвечает",
                               "~wDana и Eve~~[Wboom.wav]~~r теперь Союзники"}));
    for (int slot = 0; slot < 3; ++slot)
    {
        const NetMessageLine* line = netMessageLine(slot);
        // Each line is as wide as its text, so the left edge varies and the sum reaches the right
        // edge at 640. Rows are 12 pixels apart.
        EXPECT_EQ(line->x + line->width, 640) << slot;
        EXPECT_EQ(line->y, 12 * slot) << slot;
        EXPECT_GT(line->width, 0) << slot;
    }

    showNetMessage(NET_MESSAGE_PLAYER_SILENT, 2, 0, 0);
    showNetMessage(NET_MESSAGE_PLAYER_SILENT, 4, 0, 0);
    EXPECT_EQ(column(), (Texts{"~wСервер не отвечает", "", "~wDana и Eve~~[Wboom.wav]~~r теперь Союзники"}))
        << "removing frees the slot; removing a line that is not there does nothing";
    showNetMessage(NET_MESSAGE_DRAW_OFFERED, 3, 1, 0);
    EXPECT_EQ(column()[1], "~wEve~~[Wboom.wav]~~r желает объявить ничью") << "a new line takes the first free slot";
}

TEST_F(NetMessages, PassingLinesGoAfterTenSecondsAndTheOthersStay)
{
    showNetMessage(NET_MESSAGE_PLAYER_LEFT, 2, 1, 0);
    showNetMessage(NET_MESSAGE_PAUSE, 0, 1, 0);
    // Each line keeps its own time. The first came at 0 and is still there at 9.9 s but gone at
    // 10.1 s. The start line came at 5 s, so it outlives that and is gone at 15.1 s.
    frame(5.0);
    showNetMessage(NET_MESSAGE_GAME_STARTED, 0, 1, 0);
    frame(4.9);
    EXPECT_EQ(column(), (Texts{"~wDana отсоединился", "~wПауза!", "~wИгру начали!"}));
    frame(0.2);
    EXPECT_EQ(column(), (Texts{"", "~wПауза!", "~wИгру начали!"})) << "10 s after it came";
    frame(5.0);
    EXPECT_EQ(column(), (Texts{"", "~wПауза!"}));
    frame(60.0);
    EXPECT_EQ(column(), (Texts{"", "~wПауза!"})) << "the pause line stays until removed";
    showNetMessage(NET_MESSAGE_PAUSE, 0, 0, 0);
    EXPECT_EQ(column(), Texts{});
}

TEST_F(NetMessages, AFullColumnTakesNoMoreAndASinglePlayerMissionOnlyThePause)
{
    // Different ids keep the lines from merging into one. The last slot still holds the player
    // that filled it, so the three extra calls neither replaced a line nor moved the column.
    for (int id = 0; id < NET_MESSAGE_SLOTS + 3; ++id)
        showNetMessage(NET_MESSAGE_PLAYER_BACK, id, 1, 0);
    EXPECT_EQ(column().size(), size_t(NET_MESSAGE_SLOTS));
    EXPECT_EQ(netMessageLine(NET_MESSAGE_SLOTS - 1)->playerId, NET_MESSAGE_SLOTS - 1);
    clearNetMessages();

    // Both flags mark a single player mission. Of the four calls below only the pause leaves a
    // line; the kinds 12 and -1 add nothing either.
    inSingle = inMission = 1;
    showNetMessage(NET_MESSAGE_SERVER_SILENT, 0, 1, 0);
    showNetMessage(NET_MESSAGE_PAUSE, 0, 1, 0);
    showNetMessage(12, 0, 1, 0);
    showNetMessage(-1, 0, 1, 0);
    EXPECT_EQ(column(), Texts{"~wПауза!"});
}

} // namespace
