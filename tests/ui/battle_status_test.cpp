/// @file The lobby's side panel over the game's data set: the player list while the
/// local player sits in no battle; the battle's rows with ready boxes, the master's start
/// button (enabled only when everyone is ready and connected, sent once) and label; the
/// options that only the master cycles; the excluded list of eight lines and the picker.
#include "dataset_harness.h"

#include "display/fonts.h"
#include "ui/TextureGump.h"

#include "core/Kernel.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/state.h"
#include "net/battleStatus.h"
#include "net/lobbyLists.h"
#include "support/lobby_packets.h"
#include "ui/ButtonGump.h"
#include "ui/Markup.h"
#include "ui/StyleText.h"
#include "ui/gameOptions.h"

#include <cstring>

using namespace lobbytest;

namespace
{

/// The runs of a pane's completed lines, one text a line.
std::vector<std::string> paneLines(const StyleTextGump* pane)
{
    std::vector<std::string> out;
    // A pane that has no buffer yet counts as having no lines.
    if (!pane->buffer)
        return out;
    for (int i = 0; i < pane->buffer->lineCount(); ++i)
    {
        std::string text;
        // Elements of other kinds fail the cast and are passed over, so a line without text runs
        // gives an empty string and still counts as a line.
        for (const auto& e : pane->buffer->line(i))
            if (const auto* run = dynamic_cast<const TextRun*>(e.get()))
                text += run->text;
        // Newlines at the end are dropped so that tests can compare the bare text.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        out.push_back(text);
    }
    return out;
}

// Runs the real panel against a raw peer that stands in for the root server. Incoming packets skip
// the connection and go to the handlers through lobbyPacket; what the panel sends goes out through
// the transceivers and is read back with sent().
class BattleStatusTest : public uitest::DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        defaultPanelType = fortGumpType;
        defaultPanelFrame = 0;
        inMetamapMode = 1;
        playerIdKnown = 1;
        mySubId = static_cast<int>(MY_SUB);
        initKernel();
        clearContacts();
        resetChallengeState();
        // Set after the reset, so that the reset cannot undo it.
        setMyChalPlayerId(ME);
        peers = std::make_unique<nettest::RawPeers>(nettest::freeTcpPort());
        // The peer is added under the server's id, the same id from which sent() takes its bytes.
        peers->add(CHALLENGE_SERVER_ID);
        panel = createBattleStatusGump(200, 400);
        panel->flags |= GF_SHOWN;
        // The panel reaches from 440 to 640 across and from 40 to 440 down;
        // ThePanelAsThePlayerSeesIt samples inside these edges.
        panel->place(440, 40, rootGump, PLACE_NO_CLAMP);
    }
    void TearDown() override
    {
        // The connections are closed while the peers at their other end still exist.
        closeAllTransceivers();
        peers.reset();
        clearChalTables();
        clearContacts();
        initKernel();
        inMetamapMode = playerIdKnown = 0;
        defaultPanelType = 0;
        DataSetHarness::TearDown();
    }
    /// What the root server was sent since the last call.
    std::vector<std::vector<uint8_t>> sent()
    {
        // Without the flush a packet still buffered would turn up in a later call and spoil that
        // call's count.
        flushTransceivers();
        return nettest::splitPackets(peers->take(CHALLENGE_SERVER_ID));
    }
    /// Battle 3 with the local player in slot 0 (the master when asked) and Guest in 2.
    void seat(uint32_t myFlags, uint32_t guestFlags)
    {
        // The battle comes first because both players' arrivals refer to it by its id.
        lobbyPacket(battleAdd(3, 60, 50));
        Arrival me;
        me.flags = myFlags;
        me.battle = 3;
        lobbyPacket(playerAdd(me));
        Arrival guest;
        guest.id = 8, guest.subId = 2002, guest.name = "Guest", guest.flags = guestFlags;
        guest.battle = 3, guest.slot = 2;
        // What the seating itself sent is then taken and dropped, so that a test counts only the
        // packets it causes.
        lobbyPacket(playerAdd(guest));
        (void)sent();
    }
    // Acts as a click without the pointer: a toggle flips its state first, and the command then
    // carries the new state to the parents. The disabled flag is not looked at, so a test must
    // check that separately.
    static void press(ButtonGump* b)
    {
        if (b->buttonFlags & BMF_TOGGLE)
            b->setState(b->state ? 0 : 1);
        b->passEventUp(cmdButtonPress, b->uniqueHandle, b->state);
    }
    // Hidden rows are skipped whatever player id they hold. The result is null when the player has
    // no visible row.
    BattleSlotRow* rowOf(int playerId) const
    {
        for (BattleSlotRow* r : panel->rows)
            if ((r->flags & GF_SHOWN) && r->playerId == playerId)
                return r;
        return nullptr;
    }

    std::unique_ptr<nettest::RawPeers> peers;
    BattleStatusGump* panel = nullptr;
};

TEST_F(BattleStatusTest, OutsideABattleThePanelListsTheZonesPlayers)
{
    Arrival me;
    lobbyPacket(playerAdd(me));
    Arrival other;
    // The tildes would start markup escapes, so the list has to show them as underscores.
    other.id = 12, other.subId = 2012, other.name = "Other ~r~Ered";
    lobbyPacket(playerAdd(other));
    EXPECT_TRUE(panel->playerList->flags & GF_SHOWN);
    EXPECT_EQ(paneLines(panel->playerList), (std::vector<std::string>{"Lobbyist", "Other _r_Ered"}))
        << "the escapes of a handle play nothing";
    for (BattleSlotRow* r : panel->rows)
        EXPECT_FALSE(r->flags & GF_SHOWN);
    EXPECT_STREQ(panel->getHelpName(), "playerListView");
}

TEST_F(BattleStatusTest, TheMastersStartWaitsForEveryoneReadyAndConnectedAndGoesOnce)
{
    // The master is not ready and neither player is connected, so the start has more than one
    // reason to be disabled; the steps below remove them in turn.
    seat(CPF_VALID | CPF_MASTER, CPF_VALID | CPF_READY);
    BattleSlotRow* mine = rowOf(ME);
    BattleSlotRow* guest = rowOf(8);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(panel->rows[0], mine) << "the master's row comes first";
    EXPECT_TRUE(mine->start->flags & GF_SHOWN);
    EXPECT_FALSE(guest->start->flags & GF_SHOWN);
    EXPECT_TRUE(mine->start->buttonFlags & BMF_DISABLED) << "nobody is ready and connected yet";
    EXPECT_TRUE(guest->ready->buttonFlags & BMF_DISABLED) << "only the own ready box takes clicks";
    EXPECT_EQ(guest->ready->state, 1);
    EXPECT_STREQ(panel->getHelpName(), "battleStatusView");

    // A ready player not connected to the master keeps the start disabled.
    press(mine->ready);
    auto got = sent();
    // Checked with ASSERT because the next line reads the first packet, which must exist.
    ASSERT_EQ(got.size(), 1u);
    MxChalPlayerState ready(MxPacket::at(got[0].data()));
    EXPECT_EQ(ready.subscriberId(), int32_t(MY_SUB));
    EXPECT_EQ(ready.chalFlags(), CPF_VALID | CPF_MASTER | CPF_READY) << "the whole flags word";
    // Plays the server's answer to the ready box and connects the master too. Guest is ready but
    // not connected, and that alone now keeps the start disabled.
    lobbyPacket(playerUpdate(ME, CPF_VALID | CPF_MASTER | CPF_READY | CPF_CONNECTED_TO_MASTER, 0, 0, 3, 0));
    // The row is looked up again after each update instead of relying on the old pointer still
    // being this player's row.
    mine = rowOf(ME);
    EXPECT_TRUE(mine->start->buttonFlags & BMF_DISABLED);

    lobbyPacket(playerUpdate(8, CPF_VALID | CPF_READY | CPF_CONNECTED_TO_MASTER, 0, 0, 3, 2));
    mine = rowOf(ME);
    EXPECT_FALSE(mine->start->buttonFlags & BMF_DISABLED);
    EXPECT_EQ(rowOf(8)->ready->alternateTick, 1) << "the second tick: connected to the master";
    press(mine->start);
    // The press helper ignores the button's state, so the second command really reaches the panel,
    // which has to hold it back itself.
    press(mine->start);
    got = sent();
    ASSERT_EQ(got.size(), 1u) << "pressing start twice sends one start";
    MxChalPlayerState start(MxPacket::at(got[0].data()));
    // The flags field carries a request here instead of the player's flags.
    EXPECT_EQ(start.chalFlags(), CHAL_STATE_START_BATTLE);
    refreshBattleStatusGump();
    press(rowOf(ME)->start);
    EXPECT_TRUE(sent().empty()) << "a refresh keeps the row's start sent";
}

TEST_F(BattleStatusTest, AMasterAloneMayStartOnlyWhenSinglePlayerBattlesAreAllowed)
{
    // Both settings run in one test, so each round begins by clearing the tables and setting the
    // local player's id again.
    for (bool allowed : {false, true})
    {
        clearChalTables();
        setMyChalPlayerId(ME);
        theConfiguration.clear();
        theConfiguration.append(allowed ? "allowSinglePlayerBattle = 1" : "allowSinglePlayerBattle = 0");
        lobbyPacket(battleAdd(3, 60, 50));
        Arrival me;
        // Every other condition for a start is met, which leaves the setting alone to decide.
        me.flags = CPF_VALID | CPF_MASTER | CPF_READY | CPF_CONNECTED_TO_MASTER;
        me.battle = 3;
        lobbyPacket(playerAdd(me));
        ASSERT_NE(rowOf(ME), nullptr);
        EXPECT_EQ((rowOf(ME)->start->buttonFlags & BMF_DISABLED) == 0, allowed) << allowed;
        initSquids(0);
        SquidHash::init();
        initKernel();
    }
}

TEST_F(BattleStatusTest, OnlyTheMasterChangesOptionsAndTheExcludedListKeepsEightLines)
{
    // The roles are swapped here: Guest is the master and the local player is not.
    seat(CPF_VALID, CPF_VALID | CPF_MASTER);
    BattleOptionsView* view = panel->optionsView;
    ASSERT_TRUE(view->flags & GF_SHOWN);
    EXPECT_FALSE(view->master);
    const std::vector<std::string> free = paneLines(view->excluded);
    // The numbered lines are there even with nothing excluded, from "1)" to "8)".
    EXPECT_EQ(free.size(), 8u);
    EXPECT_EQ(free.front().substr(0, 2), "1)");
    EXPECT_EQ(free.back().substr(0, 2), "8)");
    const uint8_t before = getChalBattle(3)->options[0];
    // The value 1 stands for the first option, options[0]; the same click changes that byte once
    // the local player is the master.
    view->options->passEventUp(cmdSTGTextLeftClicked, view->options->uniqueHandle, 1);
    EXPECT_EQ(getChalBattle(3)->options[0], before) << "a player who is not the master changes nothing";
    EXPECT_TRUE(sent().empty());

    // The local player becomes the master: defaults go out, then its own changes.
    lobbyPacket(playerUpdate(8, CPF_VALID, 0, 0, 0, 0));
    // Guest has just lost the master flag and left for battle 0, so the local player takes over as
    // the only master.
    lobbyPacket(playerUpdate(ME, CPF_VALID | CPF_MASTER, 0, 0, 3, 0));
    ASSERT_EQ(sent().size(), 1u) << "the new master's defaults";
    view = panel->optionsView;
    ASSERT_TRUE(view->master);
    const uint8_t first = getChalBattle(3)->options[0];
    view->options->passEventUp(cmdSTGTextLeftClicked, view->options->uniqueHandle, 1);
    // The option wraps after its highest value: with a highest value of 2 it would go 0, 1, 2 and
    // back to 0.
    EXPECT_EQ(getChalBattle(3)->options[0], (first + 1) % (gameOptionHighest(0) + 1));
    auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    // The other 7 of the 23 bytes come before the options.
    EXPECT_EQ(got[0].size(), 23u) << "the 16 option bytes";

    const std::vector<int> offered = excludableTypes(getChalBattle(3)->options);
    // The list must not be empty, since its first type is used for the edits below.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), int(priestType)), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), int(sunWalkerType)), 0);
    view->handleEvent(InputEvent{cmdExcludeTypeFromBattle, 0, offered[0]}, 0, 0);
    // The same type again: the list must stay at one entry, but the options are sent a second
    // time.
    view->handleEvent(InputEvent{cmdExcludeTypeFromBattle, 0, offered[0]}, 0, 0);
    GameOptions o;
    // The battle keeps plain bytes; copying them into a GameOptions gives access to its count of
    // excluded types.
    std::memcpy(o.bytes, getChalBattle(3)->options, GAME_OPTIONS_SIZE);
    EXPECT_EQ(o.excludedCount(), 1) << "a type excluded twice is listed once";
    EXPECT_EQ(sent().size(), 2u) << "each edit sends the options, whatever its outcome";
    const std::vector<int> after = excludableTypes(getChalBattle(3)->options);
    EXPECT_EQ(std::count(after.begin(), after.end(), offered[0]), 0) << "the picker leaves excluded types out";
    const std::vector<std::string> lines = paneLines(panel->optionsView->excluded);
    // An excluded type fills one of the eight lines and does not add a ninth.
    EXPECT_EQ(lines.size(), 8u);
    view->handleEvent(InputEvent{cmdUnExcludeTypeFromBattle, 0, offered[0]}, 0, 0);
    std::memcpy(o.bytes, getChalBattle(3)->options, GAME_OPTIONS_SIZE);
    EXPECT_EQ(o.excludedCount(), 0);
}

TEST_F(BattleStatusTest, OnlyTheMasterKicksOffAPlayerOfItsOwnBattle)
{
    seat(CPF_VALID | CPF_MASTER, CPF_VALID);
    Arrival stranger;
    stranger.id = 20, stranger.subId = 4020, stranger.name = "Stranger";
    // The stranger keeps the default battle 0, so it is known to the lobby but sits outside the
    // master's battle.
    lobbyPacket(playerAdd(stranger));
    (void)sent();
    struct Case
    {
        const char* what;
        int playerId;
        bool sent;
    };
    // Only the first case may send anything. The others each break one condition: another battle,
    // the player itself, no player, and an id the table does not hold.
    const Case cases[] = {
        {"a player of the battle", 8, true},
        {"a player of no battle", 20, false},
        {"the master itself", ME, false},
        {"nobody", 0, false},
        {"an id outside the table", 77, false},
    };
    for (const Case& c : cases)
    {
        // The event's value is the challenge player id of the one to remove.
        panel->handleEvent(InputEvent{cmdKickoffPlayer, 0, c.playerId}, 0, 0);
        auto got = sent();
        ASSERT_EQ(got.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent)
        {
            MxChalPlayerState kick(MxPacket::at(got[0].data()));
            // The request names the player by subscriber id, so the panel has to turn player 8
            // into 2002.
            EXPECT_EQ(kick.subscriberId(), 2002);
            EXPECT_EQ(kick.chalFlags(), CHAL_STATE_KICK_OFF);
        }
    }
}

TEST_F(BattleStatusTest, ThePanelAsThePlayerSeesIt)
{
    seat(CPF_VALID | CPF_MASTER | CPF_READY | CPF_CONNECTED_TO_MASTER, CPF_VALID | CPF_READY);
    fullFrame();
    writeScreen("ui", "battle_status");
    // The panel's frame covers its rectangle: no background left inside it.
    int background = 0;
    // Samples every fifth pixel, 5 pixels in from the panel's edges: 38 columns by 78 rows, 2964
    // points in all. A gap narrower than the step can slip between them.
    for (int y = 45; y < 435; y += 5)
        for (int x = 445; x < 635; x += 5)
            background += pixel(x, y) == BACKGROUND ? 1 : 0;
    EXPECT_EQ(background, 0);
}

} // namespace
