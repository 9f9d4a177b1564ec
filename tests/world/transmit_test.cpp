/// @file Squid transmission: the bytes of the state, content, destroy and depend
/// records, which pops and destroys send them, the bounded writer, and the login send.
#include "core/options.h"
#include "squid_fixture.h"

#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "world/transmit.h"
#include "core/BaseProcess.h"
#include "core/state.h"
#include "net/MuxletListener.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/serverboard.h"
#include "net/socket.h"

#include <memory>

using namespace squidtest;

namespace
{

// A record starts with a marker byte, its type, and its length in two bytes, low byte first. The
// sid follows in the same order: 0x70, 0x17 is 0x1770, or 6000. Process records hold other data
// there, so sid() means nothing for them.
struct Sent
{
    int dest; ///< the player it went to; -1 for a broadcast (seen by player 8)
    std::vector<uint8_t> bytes;
    int type() const { return bytes.size() > 1 ? bytes[1] : -1; }
    int sid() const { return bytes.size() > 5 ? bytes[4] | bytes[5] << 8 : -1; }
};

/// Player connections 1..8 of the game server over the loopback; player 8 is logged in
/// and sees what goes to every player.
class PlayerLinks
{
public:
    static constexpr int WITNESS = 8;

    // Each connection is opened, accepted and handed over before the next one starts, so the
    // single pending stream surely belongs to the current id. Only the witness is logged in here,
    // so a broadcast shows up once and not eight times.
    void open()
    {
        listener = std::make_unique<MuxletListener>("mxlocal,*:7713,s", 65536);
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        {
            far[id].openSocket(SocketAddress("mxlocal,*:7713,c"));
            listener->accept();
            MuxletStream* near = getPendingStream(-1);
            removePending(-1);
            setTransceiver(id, near);
        }
        getPlayer(WITNESS)->flags |= PF_LOGGED_IN;
        // The links object is shared by all the tests, so records collected in an earlier one are
        // dropped here.
        records.clear();
    }
    void close()
    {
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        {
            closeTransceiver(id);
            far[id].close();
        }
        listener.reset();
    }
    /// Everything the players have been sent so far, in the order each got it.
    std::vector<Sent>& sent()
    {
        // The players are drained one after another, so the result is in sending order for each
        // player but not across players. Calling sent().clear() first collects what is under way
        // and then drops it, which is how the tests discard the records of their preparations.
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        {
            uint8_t chunk[4096];
            for (int n; (n = far[id].read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0;)
                waiting[id].insert(waiting[id].end(), chunk, chunk + n);
            std::vector<uint8_t>& w = waiting[id];
            // A read may end in the middle of a record. The four header bytes are needed to know
            // the length, which counts the header too, and an incomplete record stays in the
            // buffer until a later call.
            while (w.size() >= 4 && w.size() >= static_cast<size_t>(w[2] | w[3] << 8))
            {
                size_t length = static_cast<size_t>(w[2] | w[3] << 8);
                // The witness's records are labelled -1, so a record sent to player 8 alone would
                // look the same as a broadcast.
                records.push_back({id == WITNESS ? -1 : id, std::vector<uint8_t>(w.begin(), w.begin() + length)});
                w.erase(w.begin(), w.begin() + length);
            }
        }
        return records;
    }

private:
    std::unique_ptr<MuxletListener> listener;
    Socket far[END_REAL_PLAYERS];
    std::vector<uint8_t> waiting[END_REAL_PLAYERS];
    std::vector<Sent> records;
};
PlayerLinks links;

std::vector<Sent>& sent()
{
    return links.sent();
}

using Bytes = std::vector<uint8_t>;

class TransmitTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        links.open();
        sendingBoard = 0;
        // The records as the squids write them; the compressed form has tests of its own.
        csOption = 0;
    }
    // The player flags are cleared here because open() and several tests log players in, and a
    // login left over would add receivers to the next test. The options changed in SetUp also go
    // back to their values.
    void TearDown() override
    {
        initKernel();
        links.close();
        for (int player = 1; player <= 8; ++player)
            getPlayer(player)->flags = 0;
        sendingBoard = 0;
        csOption = 1;
        SquidTest::TearDown();
    }

    std::vector<int> typesSent() const
    {
        std::vector<int> out;
        for (const Sent& s : sent())
            out.push_back(s.type());
        return out;
    }
};

TEST_F(TransmitTest, AStateRecordCarriesTheCreationMarkerOnTheFirstPopOnly)
{
    MainSquid* s = make(tResidence);
    // The expected bytes below spell out this sid, so a different one stops the test here.
    ASSERT_EQ(s->getSid(), 6000);
    s->q = -2;
    s->owner = 3;
    s->hitPoints = 300;
    s->depth = -5;
    s->frame = 2;
    s->popTo(20.5f, 30.25f, 0);
    const Bytes first = {
        0x01, 44,   24,   0,    // header
        0x70, 0x17,             // sid 6000
        0,    0,    0xA4, 0x41, // x 20.5f
        0,    0,    0xF2, 0x41, // y 30.25f
        0xFE, 0xFF,             // q -2
        residenceType,
        0x10, // list flags: just created
        3,    // owner
        0x2C, 0x01, // hit points 300
        0xFB,       // depth -5
        2,          // frame
        0x80,       // state flags: in the world
    };
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].dest, -1);
    EXPECT_EQ(sent()[0].bytes, first);
    EXPECT_EQ(s->listFlags & xmitJustCreatedFlag, 0) << "the marker lives only while the record is written";

    // The depop sends nothing, so the second record comes from the pop that follows. It repeats
    // the first except for byte 17, the list flags, where the creation marker 0x10 is gone.
    s->depop(0);
    s->pop(0);
    ASSERT_EQ(sent().size(), 2u);
    Bytes again = first;
    again[17] = 0;
    EXPECT_EQ(sent()[1].bytes, again);
    EXPECT_EQ(reports(), 0);
}

TEST_F(TransmitTest, AContainedSquidNamesItsParentAndPreviousSibling)
{
    MainSquid* holder = popNew(tDude, 10.5f, 10.5f);
    Squid* player = createSquid(playerSquidType, allocSERVER);
    ASSERT_NE(player, nullptr);
    // This drops the holder's own record, so that only the insertion is counted.
    sent().clear();
    player->insertInto(holder->getSid(), 0);
    ASSERT_EQ(sent().size(), 1u);
    const Bytes& r = sent()[0].bytes;
    ASSERT_EQ(r.size(), 24u);
    EXPECT_EQ(sent()[0].sid(), player->getSid());
    // In a contained squid the four bytes that hold x in the world carry two sids instead, parent
    // and previous sibling. The parent is again 6000, and zero stands for no sibling.
    EXPECT_EQ(Bytes(r.begin() + 6, r.begin() + 14), (Bytes{0x70, 0x17, 0, 0, 0, 0, 0, 0}))
        << "parent 6000, no previous sibling, then y";
    EXPECT_EQ(r[16], playerSquidType);
    EXPECT_EQ(r[17], lfCONTAINED);
}

TEST_F(TransmitTest, OnlyServerSquidsOutsideTheClientRangeSendTheirPopsAndDestroys)
{
    // Two records mean one for the pop and one for the destroy. The cases vary who runs the code,
    // which range the sid comes from and which flags the calls get; each of these can silence both
    // records on its own.
    struct Case
    {
        const char* name;
        int serverFlag;
        int allocFlags;
        int popFlags;
        int destroyFlags;
        int records;
    };
    const Case cases[] = {
        {"a server squid", 1, allocSERVER, 0, 0, 2},
        {"popped without transmission", 1, allocSERVER, pfDONT_TRANSMIT, pfDONT_TRANSMIT, 0},
        {"a client pop and destroy", 1, allocSERVER, pfCLIENT_POP, pfCLIENT_POP, 0},
        {"a client sid", 1, allocCLIENT, 0, 0, 0},
        {"a predictable sid", 1, allocPREDICTABLE, 0, 0, 2},
        {"not the game server", 0, allocCLIENT, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        server = c.serverFlag;
        // Clearing at the start of each case keeps the counts of the cases apart.
        sent().clear();
        MainSquid* s = make(tDude, c.allocFlags);
        ASSERT_NE(s, nullptr);
        s->popTo(40.5f, 40.5f, c.popFlags);
        s->destroySquid(c.destroyFlags);
        EXPECT_EQ(static_cast<int>(sent().size()), c.records);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(TransmitTest, AFatalHitSendsItsAttackerOnceInTheDestroyRecord)
{
    MainSquid* victim = popNew(tResidence, 20.5f, 20.5f);
    MainSquid* other = popNew(tDude, 30.5f, 30.5f);
    victim->hitPoints = 50;
    sent().clear();
    // A hit of 100 against 50 hit points is fatal, and the destroy record is the only one sent: no
    // state record with lower hit points precedes it. The flag 0x100000 shifted down by 16 is
    // 0x10, and with attacker 3 this makes 0x13.
    EXPECT_EQ(victim->takeDamage(100, 3, 0), 0);
    ASSERT_EQ(sent().size(), 1u);
    // Bits 4..15 carry pop flag bits 20..31 (0x100000: destroyed by damage), bits 0..3
    // the attacking player.
    EXPECT_EQ(sent()[0].bytes, (Bytes{0x01, 46, 8, 0, 0x70, 0x17, 0x13, 0x00}));

    // The reason is stored for the sid after the one destroyed next. That destroy must neither use
    // it nor consume it, which the first take below confirms by still returning 5.
    setDestroyReason(other->getSid() + 1, 5);
    other->destroySquid(0);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].bytes[6] & 0x0F, 0) << "the stored reason belongs to another sid";
    EXPECT_EQ(takeDestroyReason(other->getSid() + 1), 5);
    EXPECT_EQ(takeDestroyReason(other->getSid() + 1), 0) << "taken once";
}

TEST_F(TransmitTest, DestroyingAContainerSendsOneRecordForEverythingInIt)
{
    MainSquid* carrier = popNew(tDude, 20.5f, 20.5f);
    carrier->addContainedType(tIsle, 0, CFF_CARGO, 0, 0);
    carrier->addContainedType(tBridge, 0, CFF_CARGO, 0, 0);
    Squid* player = createSquid(playerSquidType, allocSERVER);
    player->insertInto(carrier->getSid(), 0);
    sent().clear();
    // The two pieces of cargo and the player squid go with the carrier without records of their
    // own, so a receiver has to remove the contents of a destroyed squid itself.
    carrier->destroySquid(0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].type(), MX_SQUID_DESTROY);
    EXPECT_EQ(sent()[0].sid(), carrier->getSid());
}

TEST_F(TransmitTest, ContentAndDependRecordsHaveTheirLayouts)
{
    MainSquid* watched = popNew(tDude, 20.5f, 20.5f); // 6000
    MainSquid* watcher = popNew(tDude, 21.5f, 20.5f); // 6001
    sent().clear();
    const int content = watched->addContainedType(tIsle, -3, CFF_CARGO, 0, 0);
    ASSERT_EQ(content, 6002);
    // The record was written when the content was added, so the aux set here is not in the bytes
    // checked next, which still hold zero at positions 12 and 13. It appears only when the content
    // is put in again.
    getContentForm(content)->aux = 0xBEEF;
    ASSERT_EQ(sent().size(), 1u);
    // The amount -3 is sent as 0xFD, 0xFF, and the parent's sid stands at bytes 14 and 15, near
    // the end of the record, unlike in a state record.
    EXPECT_EQ(sent()[0].bytes, (Bytes{0x01, 45, 18, 0, 0x72, 0x17, 0xFD, 0xFF, tIsle, 0, CFF_CARGO, 0, 0, 0,
                                    0x70, 0x17, 0, lfCONTAINED}));
    sent().clear();
    getSquid(content)->depop(0);
    getSquid(content)->putInto(watched->getSid(), 0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(Bytes(sent()[0].bytes.begin() + 12, sent()[0].bytes.begin() + 14), (Bytes{0xEF, 0xBE})) << "aux";

    sent().clear();
    addDepend(watched->getSid(), watcher->getSid());
    // Form 6003 in the watcher names its partner 6004 in the watched squid, and back.
    ASSERT_EQ(sent().size(), 2u);
    // Bytes 4 to 7 name the form and the squid it sits in. Of the two slots at the end, the first
    // belongs to the watcher's form and the second to the watched squid's; a form leaves its own
    // slot zero and fills in its partner.
    EXPECT_EQ(sent()[0].bytes, (Bytes{0x01, 101, 13, 0, 0x73, 0x17, 0x71, 0x17, lfCONTAINED, 0, 0, 0x74, 0x17}));
    EXPECT_EQ(sent()[1].bytes, (Bytes{0x01, 101, 13, 0, 0x74, 0x17, 0x70, 0x17, lfCONTAINED, 0x73, 0x17, 0, 0}));
    EXPECT_EQ(reports(), 0);
}

TEST_F(TransmitTest, ARecordGoesOnlyToALoggedInPlayer)
{
    MainSquid* s = popNew(tDude, 20.5f, 20.5f);
    sent().clear();
    // The first argument is the receiving player. The same call sends nothing before the login and
    // one record after it, and player 4, who never logs in, adds none.
    s->transmit(3, 0, 0, 0);
    EXPECT_TRUE(sent().empty());
    getPlayer(3)->flags |= PF_LOGGED_IN;
    s->transmit(3, 0, 0, 0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].dest, 3);
    s->transmit(4, 0, 0, 0);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(TransmitTest, TheWriterRefusesARecordThatDoesNotFitBeforeWritingIt)
{
    uint8_t buffer[TRANSMIT_BUFFER_SIZE + 8];
    // The filler shows which bytes the writer touched: a refused record must leave even the first
    // one as it was.
    std::fill(std::begin(buffer), std::end(buffer), 0xAB);
    RecordWriter big(buffer, sizeof buffer);
    // The buffer is 8 bytes larger than the limit, so the refusal comes from the limit and not
    // from the capacity. A record of exactly TRANSMIT_BUFFER_SIZE is already too long.
    EXPECT_FALSE(big.begin(90, TRANSMIT_BUFFER_SIZE)) << "the transmit buffer's size is the limit";
    RecordWriter small(buffer, 20);
    EXPECT_FALSE(small.begin(90, 21));
    EXPECT_EQ(small.length(), 0);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(reports(), 2);

    ASSERT_TRUE(small.begin(90, 8));
    small.put<uint32_t>(4, 0x01020304);
    // Four bytes from offset 6 would end at 10 in a record of 8. The whole value is refused and
    // not cut short, so bytes 6 and 7 keep the 2 and 1 of the first value and byte 8 keeps its
    // filler.
    small.put<uint32_t>(6, 0xFFFFFFFF); // would reach past the record
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{0x01, 90, 8, 0, 4, 3, 2, 1, 0xAB}));
    EXPECT_EQ(reports(), 3);
}

/// A process whose creation record is too long for the transmit buffer.
class OversizedProcess : public BaseProcess
{
public:
    // The call runs in this class's constructor body, so a writeData call made during the
    // attachment already reaches the override below.
    explicit OversizedProcess(int attachTo) { initProcess(gunProcessType, attachTo, 0, 0); }
    int writeData(uint8_t* buffer, int capacity, int, int) override
    {
        RecordWriter w(buffer, capacity);
        // A refused record gives length 0, which tells the caller that there is nothing to send.
        return w.begin(90, TRANSMIT_BUFFER_SIZE) ? w.length() : 0;
    }
};

TEST_F(TransmitTest, AProcessRecordThatDoesNotFitIsNotSent)
{
    MainSquid* s = popNew(tDude, 20.5f, 20.5f);
    sent().clear();
    new OversizedProcess(s->getSid());
    // Nothing at all goes out, not even a plain record for the form that attaches the process to
    // the squid.
    EXPECT_TRUE(sent().empty());
    EXPECT_GE(reports(), 1);
}

/// A game server process with a creation record of its own (type 90, its kind).
class RecordedProcess : public BaseProcess
{
public:
    explicit RecordedProcess(int attachTo) { initProcess(gunProcessType, attachTo, 0, 0); }
    int writeData(uint8_t* buffer, int capacity, int moving, int) override
    {
        RecordWriter w(buffer, capacity);
        if (!w.begin(90, 6))
            return 0;
        // Only byte 4 is filled in after the header. Byte 5 is left alone here and arrives as
        // 0xFF, which the test below expects.
        w.put<uint8_t>(4, static_cast<uint8_t>(moving));
        return w.length();
    }
};

TEST_F(TransmitTest, AServerProcessSendsItsRecordWhenAttachedAndWhenItsFormIsPutBack)
{
    MainSquid* s = popNew(tDude, 20.5f, 20.5f);
    sent().clear();
    auto* p = new RecordedProcess(s->getSid());
    ASSERT_GT(p->getPid(), 0);
    EXPECT_FALSE(isClientSid(p->formSid));
    ASSERT_EQ(sent().size(), 1u) << "the process record instead of the form's own";
    EXPECT_EQ(sent()[0].bytes, (Bytes{0x01, 90, 6, 0, 0, 0xFF}));

    // The cargo gives the parent a second content, so the later check that the form is back at the
    // head of the list is not true merely because it is alone.
    s->addContainedType(tIsle, 0, CFF_CARGO, 0, 0);
    sent().clear();
    p->repopParent();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].type(), 90);
    EXPECT_EQ(s->head, p->formSid) << "back in its parent, at the head";
    EXPECT_EQ(p->isValid(), 1);
    EXPECT_EQ(reports(), 0);

    sent().clear();
    // The pid is read before the kill so that the lookup afterwards does not have to touch the
    // process.
    const int pid = p->getPid();
    p->kill(0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].type(), MX_SQUID_DESTROY);
    EXPECT_EQ(getProcess(pid), nullptr);
}

TEST_F(TransmitTest, TheLoginSendGivesSurfacesFirstAndContainersBeforeTheirContents)
{
    // The residence is popped before the isle, yet the isle is expected first, so the order
    // checked below cannot come from the order of creation.
    MainSquid* residence = popNew(tResidence, 30.5f, 30.5f);
    MainSquid* isle = popNew(tIsle, 50.5f, 50.5f);
    MainSquid* astral = make(tDude);
    astral->stateFlags |= sfASTRAL;
    astral->popTo(60.5f, 60.5f, 0);
    popNew(tDude, 61.5f, 60.5f, allocCLIENT);      // a provisional squid of this machine
    popNew(tIsle, 62.5f, 60.5f, allocPREDICTABLE); // every peer builds these itself
    const int cargo = residence->addContainedType(tBridge, 0, CFF_CARGO, 0, 0);
    // Cargo added with addCLIENT stays on this machine and must be missing from the send, unlike
    // the piece added just before it.
    residence->addContainedType(tBridge, 0, CFF_CARGO, addCLIENT, 0);
    new SharedRegularProcess(9, residence->getSid(), 1.0f);
    new RegularProcess(8, residence->getSid(), 1.0f); // local: writes nothing
    MainSquid* dead = popNew(tDude, 63.5f, 60.5f);
    // The dead mark is set by hand so that the squid is still in the world while the send has to
    // pass over it. It is taken off again right after the send.
    dead->listFlags |= lfDEAD;

    getPlayer(2)->flags |= PF_LOGGED_IN;
    // The pops above were broadcast as they happened; dropping those records leaves just what the
    // login send itself produces.
    sent().clear();
    transmitBoardSquids(2);
    dead->listFlags &= ~lfDEAD;

    EXPECT_EQ(sendingBoard, 0) << "the flag holds only during the send";
    std::vector<std::pair<int, int>> got; // (type, sid or -1 for the process record)
    for (const Sent& s : sent())
    {
        EXPECT_EQ(s.dest, 2);
        got.push_back({s.type(), s.type() == MxSharedRegularProcess::TYPE ? -1 : s.sid()});
    }
    // The process forms sit at the head of the list, in front of the cargo.
    const std::vector<std::pair<int, int>> expected = {
        {MX_SQUID_STATE, isle->getSid()},
        {MX_SQUID_STATE, residence->getSid()},
        {MxSharedRegularProcess::TYPE, -1},
        {MX_SQUID_CONTENT, cargo},
        {MX_SQUID_STATE, astral->getSid()},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(reports(), 0);
}

} // namespace
