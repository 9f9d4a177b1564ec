/// @file Helpers of the tests that speak the whole catalogue: a valid packet of any
/// type, the game's registration with every handler replaced by a recorder, and raw
/// peers in connection slots of the transceiver table.
#pragma once

#include <fstream>
#include <string>

#include "net_test_support.h"

#include "core/mxassert.h"
#include "net/Player.h"
#include "core/state.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packets.h"
#include "net/socket.h"

#include <algorithm>
#include <map>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace nettest
{

/// A packet of the type that the receiver must accept as well-formed: the fixed part
/// filled with a pattern, each variable part `count` elements (an open part 5 bytes).
inline std::vector<uint8_t> validPacket(int type, int count = 2)
{
    const PacketLayout* layout = packetLayout(type);
    std::vector<uint8_t> b(4096);
    MxPacket* p = initPacket(type, layout->fixedSize, 1, static_cast<int>(b.size()), b.data());
    for (int i = MX_HEADER_SIZE; i < layout->fixedSize; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 29 + type);
    PacketView v(p, static_cast<int>(b.size()), layout->tails);
    for (const TailLayout* t = layout->tails; t->kind == TailLayout::COUNTED; ++t)
        std::fill_n(b.begin() + t->countOffset, t->countWidth, 0xFF);
    int k = 0;
    for (const TailLayout* t = layout->tails; t->kind != TailLayout::END; ++t, ++k)
    {
        if (t->kind == TailLayout::REST)
        {
            p->setLength(layout->fixedSize + 5);
            continue;
        }
        EXPECT_TRUE(v.resizeTail(k, count)) << type;
    }
    for (int i = layout->fixedSize; i < p->length(); ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 13 + 1);
    b.resize(static_cast<size_t>(p->length()));
    return b;
}

/// The game's registration (fix-ups, versions, the sender check, the stream events),
/// with a recorder as the handler of every type that a peer may send.
inline void registerCatalogueRecorders()
{
    setUpRegistry();
    registerPackets();
    initTransceivers();
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
        if ((*s)->type > MX_LAST_STREAM_TYPE || (*s)->type == MX_LAG_PROBE)
            registerPacketHandler((*s)->type, recordPacket);
    setLatencyProfile(nullptr);
}

/// Ends every connection and listener of the table and the registry.
inline void closeCatalogueRecorders()
{
    closeAllTransceivers();
    closeAllPendingTransceivers();
    initTransceivers();
    setPacketSenderCheck(nullptr);
    for (int id = 0; id <= 8; ++id)
        getPlayer(id)->flags = 0;
    server = boss = 0;
    tearDownRegistry();
}

/// The catalogue as the hostile peer reads it: one line a type, "type fixed senders
/// tails", tails "kind:countOffset:countWidth:signed:size" joined by commas, or "-".
inline void writeCatalogue(const char* path)
{
    std::ofstream out(path);
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        out << (*s)->type << ' ' << (*s)->fixedSize << ' ' << int((*s)->senders) << ' ';
        std::string tails;
        for (const TailLayout* t = (*s)->tails; t->kind != TailLayout::END; ++t)
            tails += (tails.empty() ? "" : ",") + std::to_string(t->kind) + ":" + std::to_string(t->countOffset) +
                     ":" + std::to_string(t->countWidth) + ":" + std::to_string(t->countSigned ? 1 : 0) + ":" +
                     std::to_string(t->elementSize);
        out << (tails.empty() ? "-" : tails) << '\n';
    }
}

/// A TCP port that was free a moment ago.
inline int freeTcpPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

/// Raw loopback peers whose accepted ends sit in connection slots (or stay pending).
class RawPeers
{
public:
    explicit RawPeers(int port) : listener("mxlocal,*:" + std::to_string(port) + ",s"), port_(port) {}

    /// A peer on connection id; a negative id leaves it pending (answers its id).
    int add(int id)
    {
        auto raw = std::make_unique<Socket>();
        raw->openSocket(SocketAddress(("mxlocal,*:" + std::to_string(port_) + ",c").c_str()));
        listener.accept();
        int got = id;
        for (int p = -1; p > MIN_TRANSCEIVER_ID; --p)
            if (MuxletStream* s = getPendingStream(p); s && !taken(s))
            {
                if (id >= 0)
                {
                    removePending(p);
                    setTransceiver(id, s);
                }
                else
                    got = p;
                streams.push_back(s);
                break;
            }
        peers[got] = std::move(raw);
        return got;
    }
    void send(int id, const std::vector<uint8_t>& bytes)
    {
        peers[id]->write(bytes.data(), static_cast<int>(bytes.size()), 1);
    }
    /// What the peer of id has been sent, as raw bytes.
    std::vector<uint8_t> take(int id)
    {
        std::vector<uint8_t> all;
        uint8_t chunk[4096];
        for (int n; (n = peers[id]->read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0;)
            all.insert(all.end(), chunk, chunk + n);
        return all;
    }

private:
    struct Listener
    {
        explicit Listener(const std::string& text) : l(text.c_str(), 65536) {}
        void accept() { l.accept(); }
        MuxletListener l;
    } listener;
    bool taken(MuxletStream* s) const
    {
        return std::find(streams.begin(), streams.end(), s) != streams.end();
    }
    int port_;
    std::map<int, std::unique_ptr<Socket>> peers;
    std::vector<MuxletStream*> streams;
};

/// A packet of the type in a buffer of its own, built by fill.
template <class P, class F>
inline std::vector<uint8_t> build(int extra, F fill)
{
    std::vector<uint8_t> buffer(P::FIXED_SIZE + extra);
    P p(buffer.data(), static_cast<int>(buffer.size()));
    fill(p);
    buffer.resize(static_cast<size_t>(p.length()));
    return buffer;
}

/// Splits bytes of a stream into its top-level packets (containers opened up).
inline std::vector<std::vector<uint8_t>> splitPackets(const std::vector<uint8_t>& bytes)
{
    std::vector<std::vector<uint8_t>> out;
    for (size_t at = 0; at + 4 <= bytes.size();)
    {
        size_t length = bytes[at + 2] | bytes[at + 3] << 8;
        if (length < 4 || at + length > bytes.size())
            break;
        if (bytes[at + 1] == MX_CONTAINER)
        {
            auto inner = splitPackets(std::vector<uint8_t>(bytes.begin() + static_cast<long>(at) + 4,
                                                           bytes.begin() + static_cast<long>(at + length)));
            out.insert(out.end(), inner.begin(), inner.end());
        }
        else
            out.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
    }
    return out;
}

} // namespace nettest
