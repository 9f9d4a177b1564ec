/// @file Shared helpers of the network tests: a clock the test moves, trace lines kept
/// for inspection, a recording packet handler and packet builders.
#pragma once

#include "core/clock.h"
#include "core/trace.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/muxletLatency.h"
#include "net/muxletRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace nettest
{

/// Test packet types: a fixed-length one, a variable one whose length follows from
/// its count field, and one that may echo.
constexpr int FIXED_TYPE = 30;    ///< 14 bytes
constexpr int COUNTED_TYPE = 95;  ///< int32 count at 6; length 2 x count + 10
constexpr int FIXED_LENGTH = 14;

inline uint64_t fakeMs = 1000000;
inline uint64_t fakeTicks()
{
    return fakeMs;
}
inline int64_t fakeWall()
{
    return 900000000;
}

/// Runs the clock from the test: each step moves it and takes a new frame.
inline void useFakeClock()
{
    setClockSources(fakeTicks, fakeWall);
    calibrateClockNow();
}
inline void advanceMs(int ms)
{
    fakeMs += static_cast<uint64_t>(ms);
    updateFrameClock();
}
inline void useRealClock()
{
    setClockSources(nullptr, nullptr);
    calibrateClockNow();
}

inline std::vector<std::string> traceLines;
inline void keepTraceLine(const char* line)
{
    traceLines.emplace_back(line);
}
inline bool traced(const std::string& part)
{
    for (const std::string& l : traceLines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

struct Received
{
    int id;
    int type;
    std::vector<uint8_t> bytes;
    double at; ///< frame clock of the delivery
    MuxletStream* stream;
};
inline std::vector<Received> received;
inline std::vector<std::pair<int, MuxletStream*>> terminated;
inline std::vector<std::pair<int, MuxletStream*>> connected;

inline void recordPacket(int id, MuxletStream* stream, MxPacket* p)
{
    received.push_back({id, p->type(), std::vector<uint8_t>(p->bytes(), p->bytes() + p->length()), frameNow, stream});
}
inline void recordTermination(int id, MuxletStream* stream, MxPacket*)
{
    terminated.emplace_back(id, stream);
}
inline void recordConnected(int id, MuxletStream* stream, MxPacket*)
{
    connected.emplace_back(id, stream);
}

inline int countedFixup(MxPacket* p, int direction)
{
    if (!packetFits(p, 6, 4))
        return -1;
    int64_t count = packetGet<int32_t>(p, 6);
    int64_t total = 2 * count + 10;
    int result = total >= 0 && total <= MX_MAX_PACKET_LENGTH ? static_cast<int>(total) : -1;
    if (direction == 1 && result > 0)
        p->setLength(result);
    return result;
}

/// Registers the test types and the stream events; traces go to a file and the list.
inline void setUpRegistry()
{
    initPacketTables();
    registerPacketHandler(FIXED_TYPE, recordPacket);
    registerPacketHandler(COUNTED_TYPE, recordPacket);
    registerPacketFixup(COUNTED_TYPE, countedFixup);
    registerPacketHandler(MX_TERMINATED, recordTermination);
    registerPacketHandler(MX_CONNECTED, recordConnected);
    received.clear();
    terminated.clear();
    connected.clear();
    traceLines.clear();
    traceMirror = keepTraceLine;
    openTraceFile("net_trace.txt");
}

inline void tearDownRegistry()
{
    traceMirror = nullptr;
    closeTraceFile();
    setLatencyProfile(nullptr);
    initPacketTables();
}

/// A fixed-length test packet carrying a tag.
inline std::vector<uint8_t> fixedPacket(uint32_t tag)
{
    std::vector<uint8_t> b(FIXED_LENGTH);
    MxPacket* p = initPacket(FIXED_TYPE, FIXED_LENGTH, 1, static_cast<int>(b.size()), b.data());
    packetPut<uint32_t>(p, 4, tag);
    return b;
}

/// A counted test packet of count 16-bit values; length is normally computed.
inline std::vector<uint8_t> countedPacket(int32_t count, int values, int length = -1)
{
    int size = 10 + 2 * values;
    std::vector<uint8_t> b(static_cast<size_t>(size));
    MxPacket* p = initPacket(COUNTED_TYPE, size, 1, size, b.data());
    packetPut<uint16_t>(p, 4, 0x1234);
    packetPut<int32_t>(p, 6, count);
    for (int i = 0; i < values; ++i)
        packetPut<uint16_t>(p, 10 + 2 * i, static_cast<uint16_t>(i * 7));
    if (length >= 0)
        p->setLength(length);
    return b;
}

inline std::vector<uint8_t> container(const std::vector<std::vector<uint8_t>>& inner, int lengthAdjust = 0)
{
    std::vector<uint8_t> b(4);
    for (const auto& i : inner)
        b.insert(b.end(), i.begin(), i.end());
    MxPacket* p = MxPacket::at(b.data());
    p->setVersion(1);
    p->setType(MX_CONTAINER);
    p->setLength(static_cast<int>(b.size()) + lengthAdjust);
    return b;
}

inline uint32_t tagOf(const Received& r)
{
    return packetGet<uint32_t>(MxPacket::at(r.bytes.data()), 4);
}

/// A listener, an optional client stream and the registry of the test types; all
/// closed again after the test.
class NetStreamTest : public ::testing::Test
{
protected:
    void start(const char* listenerText, int acceptedBufferSize, bool fakeClock)
    {
        setUpRegistry();
        if (fakeClock)
            useFakeClock();
        else
            useRealClock();
        listener = std::make_unique<MuxletListener>(listenerText, acceptedBufferSize);
        ASSERT_TRUE(listener->isOpen());
    }
    void TearDown() override
    {
        closeAllPending();
        if (client)
            client->closeStream();
        client = nullptr;
        listener.reset();
        tearDownRegistry();
        useRealClock();
    }
    /// Connects a raw loopback socket to the listener; answers the accepted stream.
    MuxletStream* acceptRaw(Socket& raw, const char* text)
    {
        EXPECT_EQ(raw.openSocket(SocketAddress(text)), 1);
        EXPECT_EQ(listener->accept(), 1);
        return getPendingStream(-1);
    }

    std::unique_ptr<MuxletListener> listener;
    MuxletStream* client = nullptr;
};

/// Repeats step (a short sleep between) until done() or the time runs out.
template <class Step, class Done>
bool pumpUntil(Step step, Done done, int timeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

} // namespace nettest
