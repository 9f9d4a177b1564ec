/// @file The write queue over real TCP on 127.0.0.1: a peer that reads slowly gets
/// every packet, a queue past its limit or a packet too large for any container ends
/// the stream, and containers never exceed their 16-bit length.
#include "net_test_support.h"

#include "net/packetCatalogue.h"

#include <algorithm>
#include <string>

using namespace nettest;

namespace
{

class MuxletWriteTest : public NetStreamTest
{
protected:
    void SetUp() override
    {
        start("tcp,127.0.0.1:0,s", 65536, false);
        int port = listener->socket.localAddress().port();
        client = new MuxletStream(("tcp,127.0.0.1:" + std::to_string(port) + ",cnb").c_str(), 9, 65536);
        ASSERT_TRUE(client->isOpen());
        client->setBuffered(1);
        ASSERT_TRUE(pumpUntil([&] { listener->accept(); }, [] { return getPendingStream(-1) != nullptr; }));
        server = getPendingStream(-1);
        ASSERT_TRUE(pumpUntil(
            [&] {
                client->readPacket(1);
                server->readPacket(1);
            },
            [] { return connected.size() == 2; }));
    }
    /// A counted packet of about 60 KB whose values start at first.
    static std::vector<uint8_t> bigPacket(int first)
    {
        std::vector<uint8_t> b = countedPacket(30000, 30000);
        MxPacket* p = MxPacket::at(b.data());
        packetPut<uint16_t>(p, 10, static_cast<uint16_t>(first));
        return b;
    }

    MuxletStream* server = nullptr;
};

TEST_F(MuxletWriteTest, SlowPeerGetsEveryPacketInOrder)
{
    constexpr int PACKETS = 100; // about 6 MB, more than the sockets hold
    int mostQueued = 0;
    for (int i = 0; i < PACKETS; ++i)
    {
        std::vector<uint8_t> b = bigPacket(i);
        ASSERT_EQ(client->writePacket(MxPacket::at(b.data())), 1);
        if (i % 4 == 3)
        {
            ASSERT_EQ(client->flush(), 1); // one frame
        }
        mostQueued = std::max(mostQueued, client->queuedBytes());
    }
    ASSERT_EQ(client->flush(), 1);
    EXPECT_GT(mostQueued, 0);
    EXPECT_TRUE(terminated.empty());

    // The peer now reads; the flushes of later frames send the rest.
    ASSERT_TRUE(pumpUntil(
        [&] {
            client->flush();
            for (int i = 0; i < 50; ++i)
                server->readPacket(1);
        },
        [&] { return received.size() == PACKETS; }, 20000));
    for (int i = 0; i < PACKETS; ++i)
    {
        ASSERT_EQ(received[i].bytes.size(), 60010u);
        EXPECT_EQ(packetGet<uint16_t>(MxPacket::at(received[i].bytes.data()), 10), i);
    }
    EXPECT_EQ(client->queuedBytes(), 0);
    EXPECT_TRUE(terminated.empty());
}

TEST_F(MuxletWriteTest, QueuePastItsLimitEndsTheStream)
{
    int written = 0;
    for (int i = 0; i < 400 && terminated.empty(); ++i)
    {
        std::vector<uint8_t> b = bigPacket(i);
        written += client->writePacket(MxPacket::at(b.data()));
        client->flush();
    }
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_EQ(terminated[0].first, 9);
    EXPECT_TRUE(traced("write buffer overflow from 127.0.0.1:"));
    EXPECT_LE(client->queuedBytes(), MX_WRITE_QUEUE_LIMIT);
    EXPECT_GT(written, MX_WRITE_QUEUE_LIMIT / 60010);
    // An ended stream sends nothing more.
    std::vector<uint8_t> b = fixedPacket(1);
    EXPECT_EQ(client->writePacket(MxPacket::at(b.data())), 0);
}

TEST_F(MuxletWriteTest, PacketTooLargeForAContainerEndsTheStream)
{
    std::vector<uint8_t> b = countedPacket(32762, 32762); // 65534 bytes
    EXPECT_EQ(client->writePacket(MxPacket::at(b.data())), 0);
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_TRUE(traced("write buffer overflow"));
}

TEST_F(MuxletWriteTest, EachWriteAnswersAsTheCatalogsFixupDoes)
{
    // The game registers the catalogue's fix-up for the counted type (the test's layout):
    // a write sends the length the counts call for, or refuses the packet and the stream
    // goes on.
    registerPacketFixup(COUNTED_TYPE, catalogueFixupOf(COUNTED_TYPE));
    struct Case
    {
        const char* name;
        int32_t count;
        int values;
        int headerLength;
    } cases[] = {
        {"length from the count", 3, 5, -1}, {"no values", 0, 0, 10},
        {"count left unset", -1, 1, 12},     {"negative count", -5, 1, 12},
        {"too many for a packet", 40000, 1, 12}, {"header cutting the count", 3, 3, 8},
        {"a long packet", 100, 100, -1},
    };
    std::vector<int> sent;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = countedPacket(c.count, c.values, c.headerLength);
        std::vector<uint8_t> copy = b;
        const int expected = catalogueFixup(MxPacket::at(copy.data()), 1);
        EXPECT_EQ(client->writePacket(MxPacket::at(b.data())), expected >= 0 ? 1 : 0);
        if (expected >= 0)
        {
            EXPECT_EQ(MxPacket::at(b.data())->length(), expected);
            sent.push_back(expected);
        }
    }
    EXPECT_EQ(sent.size(), 3u);
    ASSERT_EQ(client->flush(), 1);
    ASSERT_TRUE(pumpUntil(
        [&] {
            client->flush();
            server->readPacket(1);
        },
        [&] { return received.size() == sent.size(); }));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(static_cast<int>(received[i].bytes.size()), sent[i]);
    EXPECT_TRUE(terminated.empty());
}

TEST_F(MuxletWriteTest, ContainersStayWithinSixteenBits)
{
    // Two 40 KB packets cannot share one container; each goes in its own.
    std::vector<uint8_t> a = countedPacket(20000, 20000), b = countedPacket(20000, 20000);
    ASSERT_EQ(client->writePacket(MxPacket::at(a.data())), 1);
    ASSERT_EQ(client->writePacket(MxPacket::at(b.data())), 1);
    ASSERT_EQ(client->flush(), 1);
    ASSERT_TRUE(pumpUntil(
        [&] {
            client->flush();
            server->readPacket(1);
        },
        [] { return received.size() == 2; }));
    EXPECT_EQ(received[0].bytes, a);
    EXPECT_EQ(received[1].bytes, b);
}

} // namespace
