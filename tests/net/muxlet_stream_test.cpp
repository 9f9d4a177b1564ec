/// @file Packet streams in one process over the loopback transport: delivery, the
/// latency queue, containers, keep-alive times, handlers that close their stream,
/// the pending table and its time-out.
#include "net_test_support.h"

#include "core/options.h"
#include "net/muxletCapture.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <set>

using namespace nettest;

namespace
{

class MuxletStreamTest : public NetStreamTest
{
protected:
    void SetUp() override { start("mxlocal,*:7300,s", 65536, true); }

    /// A client stream (transceiver 9) and the server's pending end, both connected.
    void connect(bool buffered = true)
    {
        client = new MuxletStream("mxlocal,*:7300,c", 9, 65536);
        ASSERT_TRUE(client->isOpen());
        if (buffered)
            client->setBuffered(1);
        ASSERT_EQ(listener->accept(), 1);
        server = getPendingStream(-1);
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->transceiverId, -1);
        // With a latency profile the events wait in the queue like packets.
        for (int i = 0; i < 100 && connected.size() < 2; ++i)
        {
            client->readPacket(1);
            server->readPacket(1);
            advanceMs(10);
        }
        ASSERT_EQ(connected.size(), 2u);
        connected.clear();
    }

    /// Frames of 10 ms, each reading everything waiting on the server end.
    void runFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            advanceMs(10);
            client->flush();
            readPendingStreams();
        }
    }

    void send(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> copy = bytes;
        client->writePacket(MxPacket::at(copy.data()));
    }

    MuxletStream* server = nullptr;
};

TEST_F(MuxletStreamTest, PacketsArriveWholeAndInOrderWithTheSendersId)
{
    connect();
    for (uint32_t tag = 1; tag <= 3; ++tag)
        send(fixedPacket(tag));
    send(countedPacket(5, 5));
    runFrames(1);
    ASSERT_EQ(received.size(), 4u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(received[i].id, -1);
        EXPECT_EQ(received[i].type, FIXED_TYPE);
        EXPECT_EQ(tagOf(received[i]), i + 1);
    }
    EXPECT_EQ(received[3].bytes, countedPacket(5, 5));
    EXPECT_TRUE(traceLines.empty());
}

TEST_F(MuxletStreamTest, BurstsArriveWholeAndInOrderWhateverTheBufferAndTheReader)
{
    // A burst of separately written packets is read from the socket in as few reads as
    // the buffer allows; packets cut at the buffer's end wait for their rest. A reader
    // that reads until nothing is whole gets the burst in one frame, one that reads
    // once a frame gets one packet every frame and never waits a frame for nothing.
    struct Case
    {
        int bufferSize;
        bool untilEmpty;
        int frames;
    };
    const Case cases[] = {{16, true, 1}, {40, true, 1}, {65536, true, 1},
                          {16, false, 20}, {40, false, 20}, {65536, false, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bufferSize * 10 + c.untilEmpty);
        TearDown();
        start("mxlocal,*:7300,s", c.bufferSize, true);
        connect(false);
        received.clear();
        for (uint32_t tag = 1; tag <= 20; ++tag)
            send(fixedPacket(tag));
        int frames = 0;
        while (received.size() < 20 && frames < 100)
        {
            advanceMs(10);
            ++frames;
            for (MxPacket* p = server->readPacket(1); c.untilEmpty && p && p->length() > 0;)
                p = server->readPacket(1);
        }
        EXPECT_EQ(frames, c.frames);
        ASSERT_EQ(received.size(), 20u);
        for (uint32_t i = 0; i < 20; ++i)
        {
            EXPECT_EQ(received[i].bytes.size(), static_cast<size_t>(FIXED_LENGTH));
            EXPECT_EQ(tagOf(received[i]), i + 1);
        }
        // What is sent after a read that emptied the socket arrives in the next frame.
        send(fixedPacket(21));
        advanceMs(10);
        server->readPacket(1);
        ASSERT_EQ(received.size(), 21u);
        EXPECT_EQ(tagOf(received.back()), 21u);
        EXPECT_TRUE(traceLines.empty());
    }
}

TEST_F(MuxletStreamTest, LatencyProfilesHoldPacketsBack)
{
    struct Case
    {
        const uint8_t* profile;
        int earliestMs, latestMs;
    } cases[] = {{plainLagPattern, 10, 110}, {lagPattern2, 400, 510}, {lagPattern3, 700, 810}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.earliestMs);
        setLatencyProfile(c.profile);
        connect();
        received.clear();
        send(fixedPacket(1));
        send(fixedPacket(2));
        send(fixedPacket(3));
        client->flush();
        double arrived = frameNow;
        readPendingStreams();
        EXPECT_TRUE(received.empty()); // never in the frame that received it
        for (int i = 0; i < 100 && received.size() < 3; ++i)
            runFrames(1);
        ASSERT_EQ(received.size(), 3u);
        // One container: one shared delay, the order kept.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(tagOf(received[i]), static_cast<uint32_t>(i + 1));
            EXPECT_EQ(received[i].at, received[0].at);
        }
        int delayMs = static_cast<int>((received[0].at - arrived) * 1000.0 + 0.5);
        EXPECT_GE(delayMs, c.earliestMs);
        EXPECT_LE(delayMs, c.latestMs);
        closeAllPending();
        client->closeStream();
        client = nullptr;
        setLatencyProfile(nullptr);
    }
}

TEST_F(MuxletStreamTest, KeepAlivesAndDataHaveTheirOwnTimes)
{
    connect();
    int start = server->lastDataTime;
    advanceMs(5000);
    client->sendKeepAlive();
    runFrames(1);
    EXPECT_EQ(server->lastKeepAliveTime, start + 5);
    EXPECT_EQ(server->lastDataTime, start);
    advanceMs(3000);
    send(fixedPacket(1));
    runFrames(1);
    EXPECT_EQ(server->lastDataTime, start + 8);
    EXPECT_EQ(server->lastKeepAliveTime, start + 5);
}

/// Closes the stream it is called for; later packets of the stream must not arrive.
void closeOwnStream(int id, MuxletStream* stream, MxPacket* p)
{
    recordPacket(id, stream, p);
    if (id < 0)
        closePending(id);
    else
        stream->closeStream();
}

TEST_F(MuxletStreamTest, HandlerMayCloseItsOwnStream)
{
    for (bool queued : {false, true})
    {
        SCOPED_TRACE(queued);
        if (queued)
            useDefaultLatencyProfile();
        registerPacketHandler(FIXED_TYPE, closeOwnStream);
        connect();
        received.clear();
        send(fixedPacket(1));
        send(fixedPacket(2));
        runFrames(20);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(getPendingStream(-1), nullptr);
        EXPECT_EQ(pendingCount(), 0);
        // The client sees the server end gone.
        client->readPacket(1);
        runFrames(20);
        client->readPacket(1);
        ASSERT_EQ(terminated.size(), 1u);
        EXPECT_EQ(terminated[0].first, 9);
        terminated.clear();
        client->closeStream();
        client = nullptr;
        setLatencyProfile(nullptr);
    }
}

TEST_F(MuxletStreamTest, QueuedPacketsReachTheStreamsCurrentId)
{
    useDefaultLatencyProfile();
    connect();
    send(fixedPacket(1));
    client->flush();
    readPendingStreams(); // read and queued while still pending
    removePending(-1);
    server->transceiverId = 3;
    for (int i = 0; i < 20 && received.empty(); ++i)
    {
        advanceMs(10);
        server->readPacket(1);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, 3);
    server->closeStream();
}

TEST_F(MuxletStreamTest, PendingTableGivesIdsAndTimesOut)
{
    std::vector<MuxletStream*> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(new MuxletStream("mxlocal,*:7300,c", 9, 4096));
    EXPECT_EQ(listener->accept(), 3);
    EXPECT_EQ(pendingCount(), 3);
    std::set<int> ids;
    for (int id = -1; id >= -3; --id)
        if (MuxletStream* s = getPendingStream(id))
            ids.insert(s->transceiverId);
    EXPECT_EQ(ids, (std::set<int>{-1, -2, -3}));

    closePending(-2);
    EXPECT_EQ(getPendingStream(-2), nullptr);
    clients.push_back(new MuxletStream("mxlocal,*:7300,c", 9, 4096));
    EXPECT_EQ(listener->accept(), 1);
    EXPECT_NE(getPendingStream(-2), nullptr); // the freed slot is used again

    advanceMs(static_cast<int>(pendingTimeoutSeconds * 1000) + 1000);
    readPendingStreams();
    EXPECT_EQ(pendingCount(), 0);
    EXPECT_TRUE(traced("without login"));
    for (MuxletStream* c : clients)
        c->closeStream();
}

TEST_F(MuxletStreamTest, AcceptStopsWhenThePendingTableIsFull)
{
    std::vector<MuxletStream*> clients;
    int taken = 0;
    for (int i = 0; i < 40; ++i)
    {
        clients.push_back(new MuxletStream("mxlocal,*:7300,c", 9, 4096));
        taken += listener->accept();
    }
    EXPECT_EQ(taken, mxMAX_PENDING - 1);
    EXPECT_EQ(pendingCount(), mxMAX_PENDING - 1);
    closeAllPending();
    EXPECT_EQ(pendingCount(), 0);
    for (MuxletStream* c : clients)
        c->closeStream();
}

struct CaptureRecord
{
    int direction;
    double time;
    int frame;
    uint32_t peer;
    int id;
    std::vector<uint8_t> packet;
};

std::vector<CaptureRecord> readCapture(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(b[at + i]) << (8 * i);
        return v;
    };
    std::vector<CaptureRecord> records;
    for (size_t at = 0; at + CAPTURE_RECORD_HEADER + 4 <= b.size();)
    {
        CaptureRecord r;
        r.direction = b[at];
        r.time = std::bit_cast<double>(le(at + 1, 8));
        r.frame = static_cast<int>(le(at + 9, 4));
        r.peer = static_cast<uint32_t>(b[at + 13]) << 24 | b[at + 14] << 16 | b[at + 15] << 8 | b[at + 16];
        r.id = static_cast<int32_t>(le(at + 17, 4));
        size_t length = le(at + 23, 2);
        r.packet.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 21),
                        b.begin() + static_cast<std::ptrdiff_t>(at + 21 + length));
        records.push_back(r);
        at += CAPTURE_RECORD_HEADER + length;
    }
    return records;
}

TEST_F(MuxletStreamTest, CaptureFileRecordsSentAndDispatchedPackets)
{
    connect();
    ASSERT_EQ(openPacketCapture("capture.dat"), 1);
    advanceMs(10);
    send(fixedPacket(1));
    client->sendKeepAlive();
    send(countedPacket(3, 3));
    double sentAt = frameNow;
    int sentFrame = frameCount;
    runFrames(1);
    // A keep-alive outside a container is not recorded when it arrives.
    std::vector<uint8_t> alone(4);
    initPacket(MX_KEEP_ALIVE, 4, 1, 4, alone.data());
    client->setBuffered(0);
    client->writePacket(MxPacket::at(alone.data()));
    runFrames(1);
    closePacketCapture();
    EXPECT_FALSE(isPacketCaptureOn());

    std::vector<CaptureRecord> r = readCapture("capture.dat");
    ASSERT_EQ(r.size(), 7u);
    const std::vector<uint8_t> sent[] = {fixedPacket(1), alone, countedPacket(3, 3)};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].direction, 1);
        EXPECT_EQ(r[i].id, 9);
        EXPECT_EQ(r[i].time, sentAt);
        EXPECT_EQ(r[i].frame, sentFrame);
        EXPECT_EQ(r[i].packet, sent[i]);
        EXPECT_EQ(r[i + 3].direction, 0);
        EXPECT_EQ(r[i + 3].id, -1);
        EXPECT_EQ(r[i + 3].packet, sent[i]);
        EXPECT_GT(r[i + 3].frame, sentFrame);
    }
    EXPECT_EQ(r[6].direction, 1); // the lone keep-alive, sent but not recorded on arrival
    EXPECT_EQ(r[6].packet, alone);
}

} // namespace
