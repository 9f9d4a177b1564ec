/// @file Throughput of a packet stream over TCP on 127.0.0.1 against plain TCP sends
/// and receives of the same bytes: packets and bytes per second, and their ratio.
#include "core/clock.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/muxletRegistry.h"
#include "net/socket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

constexpr int COUNTED_TYPE = 95;    ///< counted packets: length 2 x count + 10
constexpr int PACKETS = 4000;
constexpr int PER_FRAME = 50;

int64_t receivedPackets = 0;
int64_t receivedBytes = 0;

void countPacket(int, MuxletStream*, MxPacket* p)
{
    ++receivedPackets;
    receivedBytes += p->length();
}

int countedLength(MxPacket* p, int direction)
{
    int length = 2 * packetGet<int32_t>(p, 6) + 10;
    if (direction == 1)
        p->setLength(length);
    return length;
}

std::vector<uint8_t> makePacket(int length)
{
    std::vector<uint8_t> b(static_cast<size_t>(length));
    MxPacket* p = initPacket(COUNTED_TYPE, length, 1, length, b.data());
    packetPut<int32_t>(p, 6, (length - 10) / 2);
    return b;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// PACKETS packets in frames of PER_FRAME: buffered writes and one flush a frame,
/// the receiver dispatching every packet to its handler.
double runMuxlet(MuxletStream* client, MuxletStream* server, std::vector<uint8_t>& packet)
{
    receivedPackets = receivedBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int sent = 0; sent < PACKETS || receivedPackets < PACKETS;)
    {
        for (int i = 0; i < PER_FRAME && sent < PACKETS; ++i, ++sent)
            client->writePacket(MxPacket::at(packet.data()));
        client->flush();
        while (MxPacket* p = server->readPacket(1))
            if (p->length() == 0)
                break;
    }
    return seconds(start);
}

/// The same bytes with one plain send a frame and receives until all have arrived.
double runRaw(Socket& client, Socket& server, const std::vector<uint8_t>& packet)
{
    std::vector<uint8_t> frame;
    for (int i = 0; i < PER_FRAME; ++i)
        frame.insert(frame.end(), packet.begin(), packet.end());
    std::vector<uint8_t> in(65536);
    int64_t total = static_cast<int64_t>(packet.size()) * PACKETS, got = 0, sent = 0;
    size_t pending = 0;
    auto start = std::chrono::steady_clock::now();
    while (got < total)
    {
        if (pending == 0 && sent < total)
            pending = frame.size();
        if (pending)
        {
            int n = client.write(frame.data() + frame.size() - pending, static_cast<int>(pending), 1);
            if (n > 0)
            {
                pending -= static_cast<size_t>(n);
                sent += n;
            }
        }
        int n = server.read(in.data(), static_cast<int>(in.size()), SOCKET_READ_POLL);
        if (n > 0)
            got += n;
    }
    return seconds(start);
}

void BM_MuxletStreamAgainstRawTcp(benchmark::State& state)
{
    initPacketTables();
    registerPacketHandler(COUNTED_TYPE, countPacket);
    registerPacketFixup(COUNTED_TYPE, countedLength);
    std::vector<uint8_t> packet = makePacket(static_cast<int>(state.range(0)));

    MuxletListener listener("tcp,127.0.0.1:0,s", 65536);
    std::string port = std::to_string(listener.socket.localAddress().port());
    auto* client = new MuxletStream(("tcp,127.0.0.1:" + port + ",cnb").c_str(), 9, 65536);
    client->setBuffered(1);
    MuxletStream* server = nullptr;
    for (int i = 0; i < 100000 && (!server || ((client->flags | server->flags) & MX_CONNECT_PENDING)); ++i)
    {
        listener.accept();
        server = getPendingStream(-1);
        client->readPacket(1);
        if (server)
            server->readPacket(1);
    }

    Socket rawListener, rawClient, rawServer;
    rawListener.openSocket(SocketAddress("tcp,127.0.0.1:0,s"));
    std::string rawPort = std::to_string(rawListener.localAddress().port());
    rawClient.openSocket(SocketAddress(("tcp,127.0.0.1:" + rawPort + ",cn").c_str()));
    for (int i = 0; i < 100000 && rawListener.accept(1) <= 0; ++i)
    {
    }
    rawServer.adopt(rawListener);
    if (!server || !rawServer.isOpen())
    {
        state.SkipWithError("no connection on 127.0.0.1");
        return;
    }

    double muxletTime = 0, rawTime = 0;
    for (auto _ : state)
    {
        muxletTime += runMuxlet(client, server, packet);
        rawTime += runRaw(rawClient, rawServer, packet);
    }
    double packets = static_cast<double>(PACKETS) * static_cast<double>(state.iterations());
    double bytes = packets * static_cast<double>(packet.size());
    state.counters["packets_per_s"] = packets / muxletTime;
    state.counters["bytes_per_s"] = bytes / muxletTime;
    state.counters["raw_bytes_per_s"] = bytes / rawTime;
    state.counters["muxlet_to_raw"] = rawTime / muxletTime;

    closeAllPending();
    client->closeStream();
    initPacketTables();
}

} // namespace

BENCHMARK(BM_MuxletStreamAgainstRawTcp)->Arg(24)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
