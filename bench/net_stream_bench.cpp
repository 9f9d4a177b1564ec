/// @file Throughput of a packet stream over TCP on 127.0.0.1 against plain TCP sends
/// and receives of the same bytes: packets and bytes per second, and their ratio.
#include "core/clock.h"
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packets.h"
#include "net/socket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{

/// Packets of the game's type 95, of which the game server sends one for each bomb
/// that goes off: a count and that many sids, so every packet runs the catalogue's
/// length fix-up on both sides and the sender check on receipt, as in the game.
constexpr int COUNTED_TYPE = MxBombHits::TYPE;
constexpr int PACKETS = 4000;
constexpr int PER_FRAME = 50;

int64_t receivedPackets = 0;
int64_t receivedBytes = 0;

void countPacket(int, MuxletStream*, MxPacket* p)
{
    ++receivedPackets;
    receivedBytes += p->length();
}

std::vector<uint8_t> makePacket(int length)
{
    std::vector<uint8_t> b(static_cast<size_t>(length));
    MxBombHits hits(b.data(), length);
    hits.sidsResize((length - MxBombHits::FIXED_SIZE) / 2);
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

/// The same bytes with plain sends and receives and the same work around them: the
/// sender copies each packet into the frame and sends it once, the receiver splits what
/// arrives at the packets' lengths and hands each packet to the handler.
double runRaw(Socket& client, Socket& server, const std::vector<uint8_t>& packet)
{
    receivedPackets = receivedBytes = 0;
    const size_t size = packet.size();
    std::vector<uint8_t> frame(size * PER_FRAME);
    std::vector<uint8_t> in(65536);
    size_t held = 0, pending = 0, framed = 0;
    int sent = 0;
    auto start = std::chrono::steady_clock::now();
    while (sent < PACKETS || receivedPackets < PACKETS)
    {
        if (pending == 0 && sent < PACKETS)
        {
            framed = 0;
            for (int i = 0; i < PER_FRAME && sent < PACKETS; ++i, ++sent, framed += size)
                std::memcpy(frame.data() + framed, packet.data(), size);
            pending = framed;
        }
        if (pending)
        {
            int n = client.write(frame.data() + framed - pending, static_cast<int>(pending), 1);
            if (n > 0)
                pending -= static_cast<size_t>(n);
        }
        // Reads until one leaves room in the buffer, as the stream does: the socket is
        // empty then.
        for (int room = 0, n = 0; n == room;)
        {
            room = static_cast<int>(in.size() - held);
            n = server.read(in.data() + held, room, SOCKET_READ_POLL);
            if (n <= 0)
                break;
            held += static_cast<size_t>(n);
            size_t at = 0;
            while (held - at >= MX_HEADER_SIZE)
            {
                MxPacket* p = MxPacket::at(in.data() + at);
                if (static_cast<size_t>(p->length()) > held - at)
                    break;
                at += static_cast<size_t>(p->length());
                countPacket(0, nullptr, p);
            }
            std::memmove(in.data(), in.data() + at, held - at);
            held -= at;
        }
    }
    return seconds(start);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The client of a buffered stream to the listener and the stream the listener
/// accepted, once both are connected; server null when they did not connect.
MuxletStream* connectPair(MuxletListener& listener, const std::string& clientAddress, MuxletStream*& server)
{
    auto* client = new MuxletStream(clientAddress.c_str(), 9, 65536);
    client->setBuffered(1);
    server = nullptr;
    for (int i = 0; i < 100000 && (!server || ((client->flags | server->flags) & MX_CONNECT_PENDING)); ++i)
    {
        listener.accept();
        if (!server)
            server = getPendingStream(-1);
        client->readPacket(1);
        if (server)
            server->readPacket(1);
    }
    // The receiver is a player's stream to the game server.
    if (server)
        server->transceiverId = GAME_SERVER_ID;
    return client;
}

/// The game's registration of every type, with the counting handler for the one sent.
void registerCountedPackets()
{
    initPacketTables();
    registerPackets();
    registerPacketHandler(COUNTED_TYPE, countPacket);
}

void unregisterPackets()
{
    setPacketSenderCheck(nullptr);
    initPacketTables();
}

void BM_MuxletStreamAgainstRawTcp(benchmark::State& state)
{
    registerCountedPackets();
    std::vector<uint8_t> packet = makePacket(static_cast<int>(state.range(0)));

    MuxletListener listener("tcp,127.0.0.1:0,s", 65536);
    std::string port = std::to_string(listener.socket.localAddress().port());
    MuxletStream* server = nullptr;
    MuxletStream* client = connectPair(listener, "tcp,127.0.0.1:" + port + ",cnb", server);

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

    // The two run by turns, each first every other time; the ratio is that of the
    // medians, so a run the system interrupted moves neither.
    std::vector<double> muxletTimes, rawTimes;
    bool muxletFirst = true;
    for (auto _ : state)
    {
        if (muxletFirst)
            muxletTimes.push_back(runMuxlet(client, server, packet));
        rawTimes.push_back(runRaw(rawClient, rawServer, packet));
        if (!muxletFirst)
            muxletTimes.push_back(runMuxlet(client, server, packet));
        muxletFirst = !muxletFirst;
    }
    double muxletTime = median(muxletTimes), rawTime = median(rawTimes);
    double bytes = static_cast<double>(PACKETS) * static_cast<double>(packet.size());
    state.counters["packets_per_s"] = PACKETS / muxletTime;
    state.counters["bytes_per_s"] = bytes / muxletTime;
    state.counters["raw_bytes_per_s"] = bytes / rawTime;
    state.counters["muxlet_to_raw"] = rawTime / muxletTime;

    closeAllPending();
    client->closeStream();
    unregisterPackets();
}

/// The stream's own work a packet, without the system: the same frames over the
/// in-process loopback, whose reads and writes are copies.
void BM_MuxletStreamWorkPerPacket(benchmark::State& state)
{
    registerCountedPackets();
    std::vector<uint8_t> packet = makePacket(static_cast<int>(state.range(0)));
    MuxletListener listener("mxlocal,*:7990,s", 65536);
    MuxletStream* server = nullptr;
    MuxletStream* client = connectPair(listener, "mxlocal,*:7990,c", server);
    if (!server)
    {
        state.SkipWithError("no in-process connection");
        return;
    }
    for (auto _ : state)
        runMuxlet(client, server, packet);
    state.SetItemsProcessed(state.iterations() * PACKETS);
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PACKETS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    closeAllPending();
    client->closeStream();
    unregisterPackets();
}

} // namespace

BENCHMARK(BM_MuxletStreamAgainstRawTcp)->Arg(24)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuxletStreamWorkPerPacket)->Arg(24)->Arg(256)->Unit(benchmark::kMicrosecond);
