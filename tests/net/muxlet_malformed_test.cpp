/// @file What a stream does with bytes that are not well-formed packets: which end
/// the stream, which are dropped while it goes on, and the line each one leaves.
#include "net_test_support.h"

#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"

#include <utility>

using namespace nettest;

namespace
{

using Bytes = std::vector<uint8_t>;

// The length goes out low byte first, so 5000 (0x1388) becomes 0x88, 0x13. It stands for the whole
// packet with its four header bytes, and nothing here compares it with the bytes that follow, so a
// case can claim any size.
Bytes header(int version, int type, int length)
{
    return {static_cast<uint8_t>(version), static_cast<uint8_t>(type), static_cast<uint8_t>(length),
            static_cast<uint8_t>(length >> 8)};
}

// The body is zero-filled and bodyBytes leaves the header out: a packet of length 14 that is meant
// to be consistent takes a body of 10.
Bytes withBody(Bytes head, size_t bodyBytes)
{
    head.resize(head.size() + bodyBytes, 0);
    return head;
}

// Joins the parts as they are. No length is adjusted, so a container built this way holds exactly
// what its header() call claims, right or wrong.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct MalformedCase
{
    const char* name;
    Bytes bytes;
    const char* line; ///< part of the trace line it must leave
    bool ends;        ///< the stream ends; otherwise the next packet still arrives
};

// A bad type, count or handler still leaves a usable length, so the reader can step over that
// packet and go on. A length below the header or beyond the buffer gives no next boundary, and a
// container whose inner packets do not fill it exactly is treated as just as hopeless: those cases
// end the stream.
std::vector<MalformedCase> malformedCases()
{
    Bytes twoFixed = cat({fixedPacket(1), fixedPacket(2)});
    // The header says 31 and, after the pop, 31 bytes are sent, so the outer packet is consistent.
    // The fault shows only inside: the first fixed packet takes 14 of the 27 content bytes and the
    // second claims 14 where 13 are left.
    Bytes shortContainer = cat({header(1, MX_CONTAINER, 4 + 28 - 1), twoFixed});
    shortContainer.pop_back();
    return {
        {"zero length", header(1, FIXED_TYPE, 0), "packet overflow from", true},
        {"length below the header", header(1, FIXED_TYPE, 3), "packet overflow from", true},
        {"length beyond the buffer", header(1, COUNTED_TYPE, 5000), "packet overflow from", true},
        {"type 0", withBody(header(1, 0, 14), 10), "type 0 failed type validation", false},
        {"type 127", withBody(header(1, 127, 14), 10), "type 127 failed type validation", false},
        {"spoofed termination", header(1, MX_TERMINATED, 4), "type 2 failed type validation", false},
        {"spoofed connection", header(1, MX_CONNECTED, 4), "type 1 failed type validation", false},
        {"no handler", withBody(header(1, 50, 32), 28), "type 50 failed handler validation", false},
        {"wrong fixed length", withBody(header(1, FIXED_TYPE, 15), 11), "type 30 failed length validation", false},
        {"count beyond the bytes", countedPacket(100, 2), "type 95 failed count validation", false},
        {"count short of the bytes", countedPacket(1, 5), "type 95 failed count validation", false},
        {"huge count", countedPacket(0x7FFFFFFF, 1), "type 95 failed count validation", false},
        {"count left unset", countedPacket(-1, 1), "type 95 failed count validation", false},
        {"too short for its count", withBody(header(1, COUNTED_TYPE, 6), 2), "type 95 failed count validation",
         false},
        {"container one byte short", shortContainer, "version mismatch", true},
        {"container one byte long", cat({header(1, MX_CONTAINER, 4 + 28 + 1), twoFixed, Bytes{0}}),
         "version mismatch", true},
        {"container with a 2-byte packet", cat({header(1, MX_CONTAINER, 8), header(1, FIXED_TYPE, 2)}),
         "version mismatch", true},
        {"container with a bad packet inside",
         container({withBody(header(1, 127, 8), 4)}), "type 127 failed type validation", false},
    };
}

class MalformedTest : public NetStreamTest
{
protected:
    // The 4096-byte buffer is part of the test data: the cases that claim a length of 5000
    // overflow only because it is smaller than that.
    void SetUp() override { start("mxlocal,*:7400,s", 4096, true); }

    /// Sends the bytes on a fresh connection, then one good packet; answers whether
    /// the stream ended, after checking that the good packet arrived if it did not,
    /// after the fixed packets of the bytes tagged as in before.
    bool survives(const Bytes& bytes, const std::vector<uint32_t>& before = {})
    {
        Socket raw;
        MuxletStream* server = acceptRaw(raw, "mxlocal,*:7400,c");
        received.clear();
        terminated.clear();
        raw.write(bytes.data(), static_cast<int>(bytes.size()), 1);
        // No case uses tag 99, so it cannot be confused with a packet from the bytes under test.
        // Written directly behind them, it is found only if the reader resumes at the right byte.
        Bytes good = fixedPacket(99);
        raw.write(good.data(), static_cast<int>(good.size()), 1);
        // One read need not deliver everything that waits, so several frames are run. Reading goes
        // on after a termination too, so that a packet wrongly delivered afterwards would show up
        // in received.
        for (int i = 0; i < 8; ++i)
        {
            advanceMs(10);
            server->readPacket(1);
        }
        bool ended = !terminated.empty();
        if (ended)
        {
            EXPECT_TRUE(received.empty()); // nothing more is read from an ended stream
        }
        else
        {
            std::vector<uint32_t> tags;
            for (const Received& r : received)
                tags.push_back(tagOf(r));
            // With before = {1, 2} the tags must be exactly {1, 2, 99}. Comparing whole vectors
            // also catches duplicates, extra packets and a changed order.
            std::vector<uint32_t> expected = before;
            expected.push_back(99);
            EXPECT_EQ(tags, expected);
        }
        // Gives up pending slot -1, the one each case works with, before the next connection is
        // made.
        closePending(-1);
        return !ended;
    }
};

TEST_F(MalformedTest, EachMalformedPacketEndsTheStreamOrIsDropped)
{
    for (const MalformedCase& c : malformedCases())
    {
        SCOPED_TRACE(c.name);
        traceLines.clear();
        EXPECT_EQ(survives(c.bytes), !c.ends);
        EXPECT_TRUE(traced(c.line));
        // Together with the check above, this means the expected line is the only one: neither a
        // second complaint about the same packet nor one about the good packet behind it.
        EXPECT_EQ(traceLines.size(), 1u);
    }
}

TEST_F(MalformedTest, APacketDroppedInsideAContainerLeavesTheSameLineAndItsNeighboursArrive)
{
    // With the test's fix-up of the counted type and with the catalogue's, which the
    // game registers (the same layout).
    for (PacketFixup fixup : {countedFixup, catalogueFixupOf(COUNTED_TYPE)})
        for (const MalformedCase& c : malformedCases())
        {
            // Cases that end the stream have no neighbours left to check. The container test skips
            // the one remaining container case, so that no container is put inside another.
            if (c.ends || MxPacket::at(c.bytes.data())->type() == MX_CONTAINER)
                continue;
            SCOPED_TRACE(c.name);
            registerPacketFixup(COUNTED_TYPE, fixup);
            traceLines.clear();
            // The container yields 1 and 2, then survives() adds its own 99, which shows that the
            // stream also goes on after the container.
            EXPECT_TRUE(survives(container({fixedPacket(1), c.bytes, fixedPacket(2)}), {1, 2}));
            EXPECT_TRUE(traced(c.line));
            EXPECT_EQ(traceLines.size(), 1u);
        }
}

/// The game's own sender check in the test: the counted type from the game server only.
bool countedFromTheServer(int type, int transceiverId)
{
    return type != COUNTED_TYPE || transceiverId == GAME_SERVER_ID;
}

/// The id a stream takes after the first packet handed to recordAndSwitch, as a login
/// answer makes a pending connection a player's; 0 for none.
int switchedId = 0;
void recordAndSwitch(int id, MuxletStream* stream, MxPacket* p)
{
    recordPacket(id, stream, p);
    // The packet is recorded before the id changes, and exchange clears switchedId, so the switch
    // happens once and affects only the packets after this one.
    if (switchedId)
        stream->transceiverId = std::exchange(switchedId, 0);
}

TEST_F(MalformedTest, InsideAContainerEachPacketMeetsTheSenderCheckWithTheStreamsIdOfTheMoment)
{
    // The catalogue lets the game server alone send the counted type, and nobody the
    // fixed one. The container holds a counted, a fixed and a counted packet.
    struct Case
    {
        const char* name;
        PacketSenderCheck check;
        int id;
        // A refused packet never reaches the handler and so cannot trigger the switch. With the
        // game's own check and a player becoming the server, the first counted packet is refused
        // as from id 3, the fixed one is delivered and switches the id, and the last counted one
        // then passes.
        int switchTo;
        std::vector<int> types; ///< what reaches the handlers, in order
        // Each of the three packets is either delivered or refused with one line, so types.size()
        // + refusals is 3 in every case.
        size_t refusals;
    } cases[] = {
        {"no check", nullptr, 3, 0, {COUNTED_TYPE, FIXED_TYPE, COUNTED_TYPE}, 0},
        {"the catalogue's, from a player", mayReceivePacket, 3, 0, {}, 3},
        {"the catalogue's, from the server", mayReceivePacket, GAME_SERVER_ID, 0, {COUNTED_TYPE, COUNTED_TYPE}, 1},
        {"the catalogue's, the server becoming a player", mayReceivePacket, GAME_SERVER_ID, 3, {COUNTED_TYPE}, 2},
        {"the game's own, from a player", countedFromTheServer, 3, 0, {FIXED_TYPE}, 2},
        {"the game's own, a player becoming the server", countedFromTheServer, 3, GAME_SERVER_ID,
         {FIXED_TYPE, COUNTED_TYPE}, 1},
    };
    for (PacketFixup fixup : {countedFixup, catalogueFixupOf(COUNTED_TYPE)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            setPacketSenderCheck(c.check);
            registerPacketFixup(COUNTED_TYPE, fixup);
            registerPacketHandler(FIXED_TYPE, recordAndSwitch);
            registerPacketHandler(COUNTED_TYPE, recordAndSwitch);
            Socket raw;
            MuxletStream* server = acceptRaw(raw, "mxlocal,*:7400,c");
            ASSERT_NE(server, nullptr);
            // Set before anything is written, so the first packet in the container already meets
            // the check with this id.
            server->transceiverId = c.id;
            switchedId = c.switchTo;
            received.clear();
            traceLines.clear();
            Bytes bytes = container({countedPacket(2, 2), fixedPacket(1), countedPacket(1, 1)});
            raw.write(bytes.data(), static_cast<int>(bytes.size()), 1);
            server->readPacket(1);
            server->readPacket(1);
            std::vector<int> types;
            for (const Received& r : received)
                types.push_back(r.type);
            EXPECT_EQ(types, c.types);
            EXPECT_EQ(traceLines.size(), c.refusals);
            for (const std::string& line : traceLines)
                EXPECT_NE(line.find("refused: that peer may not send it"), std::string::npos) << line;
            // Names the pending slot, not the id the stream carries by now, which may be 3 or
            // GAME_SERVER_ID.
            closePending(-1);
        }
    // The check and switchedId outlive the test object, so they are put back for the tests that
    // follow.
    setPacketSenderCheck(nullptr);
    switchedId = 0;
}

TEST_F(MalformedTest, VersionPolicyDropsOrEndsAsRegistered)
{
    struct Case
    {
        // Applied against the registered version 2. The flags combine with |, and each acts on its
        // own side only: MX_DROP_OLDER lets version 3 through, and an equal version passes even
        // with both sides restricted.
        int policy;
        int version;
        bool delivered;
        bool ends;
    } cases[] = {
        {0, 3, true, false},
        {MX_DROP_NEWER, 3, false, false},
        {MX_DROP_OLDER, 1, false, false},
        {MX_DROP_OLDER, 3, true, false},
        {MX_CLOSE_NEWER, 3, false, true},
        {MX_CLOSE_OLDER, 1, false, true},
        {MX_CLOSE_OLDER | MX_DROP_NEWER, 2, true, false},
    };
    for (const Case& c : cases)
    {
        // Folds both values into one number for the failure message; policy 0 with version 3 shows
        // as 3.
        SCOPED_TRACE(c.policy * 10 + c.version);
        registerPacketVersion(FIXED_TYPE, 2, c.policy);
        Socket raw;
        MuxletStream* server = acceptRaw(raw, "mxlocal,*:7400,c");
        ASSERT_NE(server, nullptr);
        received.clear();
        terminated.clear();
        traceLines.clear();
        Bytes p = fixedPacket(5);
        // Changes only the version of an otherwise good packet, so the policy alone decides its
        // fate.
        MxPacket::at(p.data())->setVersion(c.version);
        raw.write(p.data(), static_cast<int>(p.size()), 1);
        server->readPacket(1);
        server->readPacket(1);
        EXPECT_EQ(received.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(terminated.size(), c.ends ? 1u : 0u);
        if (c.ends)
        {
            EXPECT_TRUE(traced("version mismatch *:7400"));
            EXPECT_TRUE(traced("incoming = " + std::to_string(c.version) + ", should be 2"));
        }
        closePending(-1);
    }
}

TEST_F(MalformedTest, GoodPacketsAroundTheDamagedOnesStillArrive)
{
    // A header split over several reads waits for its rest.
    Socket raw;
    MuxletStream* server = acceptRaw(raw, "mxlocal,*:7400,c");
    ASSERT_NE(server, nullptr);
    Bytes p = fixedPacket(5);
    // Two bytes hold the version and type but not yet the length. A returned packet of length 0
    // means that nothing whole is there yet.
    raw.write(p.data(), 2, 1);
    EXPECT_EQ(server->readPacket(1)->length(), 0);
    // Seven bytes are in now: the header is complete and claims 14, but half of the packet is
    // still to come.
    raw.write(p.data() + 2, 5, 1);
    EXPECT_EQ(server->readPacket(1)->length(), 0);
    raw.write(p.data() + 7, static_cast<int>(p.size()) - 7, 1);
    EXPECT_EQ(server->readPacket(1)->length(), FIXED_LENGTH);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(tagOf(received[0]), 5u);
    EXPECT_TRUE(traceLines.empty());
}

TEST_F(MalformedTest, DatagramStreamSurvivesStrayDatagrams)
{
    MuxletStream* stream = new MuxletStream("udp,127.0.0.1:0,s", 12, 4096);
    ASSERT_TRUE(stream->isOpen());
    // Port 0 lets the system choose a free port, so the real address has to be read back before
    // anything can be sent to it.
    SocketAddress to = stream->socket.localAddress();
    Socket sender;
    ASSERT_EQ(sender.openSocket(SocketAddress("udp,127.0.0.1:0,s")), 1);

    struct Stray
    {
        const char* name;
        Bytes bytes;
        const char* line;
    } strays[] = {
        {"too short for a header", Bytes{1, 30}, "udp packet size underflow 127.0.0.1"},
        {"shorter than its header", withBody(header(1, FIXED_TYPE, 14), 4), "udp packet size underflow"},
        {"longer than its header", withBody(header(1, FIXED_TYPE, 14), 20), "udp packet size underflow"},
        {"zero length", withBody(header(1, FIXED_TYPE, 0), 10), "packet overflow from 127.0.0.1:"},
        {"larger than the buffer", withBody(header(1, COUNTED_TYPE, 5000), 4996), "packet overflow from"},
        {"damaged container", cat({header(1, MX_CONTAINER, 8), header(1, FIXED_TYPE, 2)}), "version mismatch"},
    };
    // Each datagram carries its own boundary, so a bad length spoils only that datagram. Zero
    // length, an oversized packet and a damaged container, which end a byte stream, are merely
    // dropped here.
    for (const Stray& s : strays)
    {
        SCOPED_TRACE(s.name);
        traceLines.clear();
        received.clear();
        ASSERT_EQ(sender.writeTo(s.bytes.data(), static_cast<int>(s.bytes.size()), 1, to),
                  static_cast<int>(s.bytes.size()));
        Bytes good = fixedPacket(42);
        ASSERT_EQ(sender.writeTo(good.data(), static_cast<int>(good.size()), 1, to), FIXED_LENGTH);
        // The good datagram is sent after the stray one, so its arrival is the sign that the stray
        // has been dealt with and its trace line can be checked. The wait gives up after 2000 ms.
        pumpUntil([&] { stream->readPacket(1); }, [&] { return !received.empty(); }, 2000);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(tagOf(received[0]), 42u);
        EXPECT_EQ(received[0].id, 12);
        EXPECT_TRUE(traced(s.line));
    }
    // Checked once after the loop, as terminated is not cleared between strays and would still
    // hold an ending caused by an earlier one.
    EXPECT_TRUE(terminated.empty());
    EXPECT_TRUE(stream->isOpen());
    stream->closeStream();
}

} // namespace
