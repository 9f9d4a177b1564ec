/// @file The sacrifice's packets over the generated data set: the dais process's record
/// (its bytes, the copy a client builds from it, and its updates) and the reward order,
/// which the game server takes only from the dais's owner for a reward the dais offers.
#include "pieces/piece_board.h"

#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/dais.h"
#include "pieces/sacrifice.h"
#include "support/trace_capture.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"

#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Sets up a game server whose own player is 1, with players 1 to 3 logged in. Player 4 stays
// logged out for the refusal that needs one, and the tests call the packet handlers directly
// without a connection.
class SacrificePacketTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        setMyPlayerId(1, 1);
        for (int id : {1, 2, 3})
            getPlayer(id)->flags |= PF_LOGGED_IN | PF_EVER_LOGGED_IN;
    }

    /// Packet 107 as a connection sends it; length 0 keeps the right one.
    static void order(int from, int sid, int reward, int length = 0)
    {
        // Four bytes more than the packet needs, so a case that claims one byte too many still
        // lies inside the buffer.
        uint8_t bytes[MxPacket107::FIXED_SIZE + 4] = {};
        MxPacket107 p(bytes, MxPacket107::FIXED_SIZE);
        p.daisSid(static_cast<uint16_t>(sid));
        p.rewardType(reward);
        // Changes the length in the header alone; the contents stay those of a valid order.
        if (length)
            p.packet()->setLength(length);
        handleRewardOrder(from, nullptr, p.packet());
    }
    /// The reward orders the dais holds, by content type.
    static std::vector<int> orders(int daisSid)
    {
        // Asks for the contained forms one by one, n = 0, 1, 2 and so on, until 0 says there are
        // no more. A dais without an order gives an empty list.
        std::vector<int> out;
        for (int n = 0;; ++n)
            if (const int f = getSquid(daisSid)->findContainedType(CFF_TECHNOLOGY, 0, n))
                out.push_back(getContentForm(f)->contentType);
            else
                return out;
    }
    static MainSquid* dais(float x, int owner) { return place(daisType, x, 40.0f, owner); }
};

// The block writes the records and the handler reads them back into a client's copy, so both
// directions are held to the same bytes.
TEST_F(SacrificePacketTest, TheDaisRecordIsTwentyOneBytesAndAClientBuildsAndUpdatesItsCopy)
{
    MainSquid* d = dais(30.5f, 2);
    DaisProcess made(d->getSid());
    EXPECT_DOUBLE_EQ(made.clock(), now() + 1.0) << "a new process reads one second ahead";

    // A block without a form or a squid, used just to produce records for form sid 7000.
    DaisProcess block{ProcessRecordTag{}, 0};
    block.setField<DaisProcessData::CLOCK>(2.5);
    uint8_t out[64];
    // 9 bytes of header, 4 of attach sid and 8 of clock make 21.
    ASSERT_EQ(block.DaisProcessData::write(out, sizeof out, 7000, d->getSid(), true), 21);
    // 7000 is 0x1B58, so the form sid reads 0x58, 0x1B. The last eight bytes are 2.5 as a double,
    // lowest byte first.
    const Bytes expected{1, 106, 21, 0, 0x58, 0x1B, 0, 0, 0xFF,                            //
                         uint8_t(d->getSid() & 0xFF), uint8_t(d->getSid() >> 8), 0, 0, //
                         0, 0, 0, 0, 0, 0, 0x04, 0x40};
    EXPECT_EQ(Bytes(out, out + 21), expected);

    // The client's side: the create record builds a copy on the dais at the server's sid.
    server = boss = 0;
    TraceCapture trace;
    handleDaisRecord(GAME_SERVER_ID, nullptr, MxPacket::at(out));
    ProcessForm* form = getProcessForm(7000);
    ASSERT_NE(form, nullptr) << trace.text();
    auto* copy = dynamic_cast<DaisProcess*>(form->getProcess());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->attachToSid, d->getSid());
    EXPECT_DOUBLE_EQ(copy->clock(), 2.5);

    // A change of the clock alone: 17 bytes, and the copy follows.
    block.setField<DaisProcessData::CLOCK>(-1.0);
    // The complete write cleared the change bits, so the clock alone is left: 9 + 8 = 17 bytes.
    ASSERT_EQ(block.DaisProcessData::write(out, sizeof out, 7000, 0, false), 17);
    EXPECT_EQ(out[8], 0x02);
    handleDaisRecord(GAME_SERVER_ID, nullptr, MxPacket::at(out));
    EXPECT_DOUBLE_EQ(copy->clock(), -1.0);

    // Records that do not hold change nothing.
    out[2] = 16;
    // The header now says 16 while the clock's bit asks for 17, so the handler must refuse the
    // record before it reads the clock.
    handleDaisRecord(GAME_SERVER_ID, nullptr, MxPacket::at(out));
    EXPECT_NE(trace.text().find("MxDaisData from 9 refused: length"), std::string::npos) << trace.text();
    EXPECT_DOUBLE_EQ(copy->clock(), -1.0);
    // The right length is put back, which leaves the sender as the one thing wrong with the next
    // record.
    out[2] = 17;
    handleDaisRecord(3, nullptr, MxPacket::at(out));
    EXPECT_NE(trace.text().find("MxDaisData from 3 refused: not from the game server"), std::string::npos);
    EXPECT_DOUBLE_EQ(copy->clock(), -1.0);
}

// Each refused order breaks one rule and is otherwise valid, so the reason in the trace shows
// which check stopped it. The accepted orders follow on the same dais.
TEST_F(SacrificePacketTest, TheGameServerTakesARewardOrderOnlyFromTheOwnerOfABuiltDaisForARewardItOffers)
{
    MainSquid* theirs = dais(30.5f, 2);
    MainSquid* mine = dais(50.5f, 1);
    MainSquid* house = place(residenceType, 70.5f, 40.0f, 2);
    MainSquid* building = dais(90.5f, 2);
    // The dais is taken off the board, marked as under construction and popped again, so it enters
    // the board in that state.
    building->depop(0);
    building->stateFlags |= sfABSTRACT;
    building->pop(0);
    MainSquid* gone = dais(110.5f, 2);
    // The sid is read first, because the squid is destroyed on the next line and the case needs
    // its old number.
    const int goneSid = gone->getSid();
    gone->destroySquid(0);
    const int t = theirs->getSid();

    struct Case
    {
        // Player 1 is the host here and is refused for player 2's dais, since that owner is human;
        // further down the same sender is accepted for a computer player's dais.
        const char* what;
        int from, sid, reward, length;
        const char* reason;
    } cases[] = {
        {"one byte short", 2, t, windArcherType, MxPacket107::FIXED_SIZE - 1, "wrong length"},
        {"one byte more", 2, t, windArcherType, MxPacket107::FIXED_SIZE + 1, "wrong length"},
        {"a player not logged in", 4, t, windArcherType, 0, "not a logged-in player"},
        {"another player's dais", 2, mine->getSid(), windArcherType, 0, "the dais is another player's"},
        {"the host for a human's dais", 1, t, windArcherType, 0, "the dais is another player's"},
        {"sid 0", 2, 0, windArcherType, 0, "no built dais"},
        {"a sid past the table", 2, 65535, windArcherType, 0, "no built dais"},
        {"a house", 2, house->getSid(), windArcherType, 0, "no built dais"},
        {"a dais under construction", 2, building->getSid(), windArcherType, 0, "no built dais"},
        {"a destroyed dais", 2, goneSid, windArcherType, 0, "no built dais"},
        {"no type", 2, t, 0, 0, "not a reward"},
        {"a negative type", 2, t, -5, 0, "not a reward"},
        {"past the type table", 2, t, 0x10000, 0, "not a reward"},
        {"a form type", 2, t, contentFormType, 0, "not a reward"},
        {"a type that is no technology", 2, t, residenceType, 0, "not a reward"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        order(c.from, c.sid, c.reward, c.length);
        EXPECT_NE(trace.text().find(std::string("MxPacket107 from ") + std::to_string(c.from) + " refused: " + c.reason),
                  std::string::npos)
            << trace.text();
        // A bad order from a peer is traced but does not count as a failed invariant.
        EXPECT_EQ(trace.reports(), 0);
        for (const MainSquid* d : {theirs, mine, house, building})
            EXPECT_TRUE(orders(d->getSid()).empty());
    }

    // The owner's orders: a new one replaces the older, whatever its kind.
    for (int reward : {int(windArcherType), int(nuggetType), int(iconType), int(daisType)})
    {
        order(2, t, reward);
        // Exactly one entry must remain, so an order that was added beside the older one would
        // fail here. The dais's own type is the order for an upgrade.
        EXPECT_EQ(orders(t), std::vector<int>{reward});
    }
    // The host speaks for a computer player's dais.
    getPlayer(3)->flags |= PF_IS_AI;
    // The dais changes hands after player 3 is marked as a computer player, so the host's order
    // below meets an owner it may speak for.
    theirs->setOwner(3);
    order(1, t, sunArcherType);
    EXPECT_EQ(orders(t), std::vector<int>{sunArcherType});

    // A client never takes one.
    server = boss = 0;
    TraceCapture trace;
    // The refused order names another type than the one held, so the check below would notice if
    // it had been taken.
    order(GAME_SERVER_ID, t, windArcherType);
    EXPECT_NE(trace.text().find("only the game server takes it"), std::string::npos);
    EXPECT_EQ(orders(t), std::vector<int>{sunArcherType});
}

TEST_F(SacrificePacketTest, ADaisAtItsHighestLevelOffersNoUpgrade)
{
    MainSquid* d = dais(30.5f, 2);
    for (int level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        // The level is read from the frame, so setting the level's base frame is enough to make
        // this a dais of that level.
        d->setFrame(daisLevelBaseFrame(level), 0);
        TraceCapture trace;
        order(2, d->getSid(), daisType);
        // Levels 1 and 2 hold the order afterwards; level 3 holds none and the trace names the
        // highest level.
        EXPECT_EQ(orders(d->getSid()).size(), level < 3 ? 1u : 0u);
        EXPECT_EQ(trace.text().find("highest level") != std::string::npos, level == 3) << trace.text();
        // Removes the order before the next level, or level 3 would still show the one accepted at
        // level 2.
        Squid::destroyContents(d->getSid(), CFF_TECHNOLOGY);
    }
}

} // namespace
