/// @file Fuzz target: bytes from any kind of peer through a packet stream into the
/// dispatcher of the whole catalogue (validation, length fix-ups, the sender check),
/// whose handler reads every field and variable part of the packet it gets through
/// the catalogue's accessors, from an exact copy so that a read past the packet is
/// caught; then builds the same packet again as a sender would.
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/muxletLatency.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"

#include "core/clock.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

volatile uint64_t sink = 0;

template <class T>
void mix(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (uint8_t b : bytes)
        sink = sink * 31 + b;
}

void mixBytes(const uint8_t* p, int n)
{
    for (int i = 0; p && i < n; ++i)
        sink = sink * 31 + p[i];
}

void mixText(const char* t)
{
    for (; *t; ++t)
        sink = sink * 31 + static_cast<uint8_t>(*t);
}

/// Every accessor of the packet's class, generated from the one description.
void readEveryField(MxPacket* p)
{
    switch (p->type())
    {
#define PACKET(type_, Name, senders_)                                                                                \
    case type_:                                                                                                      \
    {                                                                                                                \
        Name v(p);
#define FIELD(T, name) mix(v.name());
#define BYTES(name, n) mixBytes(v.name(), n);
#define TEXT(name, n)                                                                                                \
    {                                                                                                                \
        char t[64];                                                                                                  \
        v.name##Text(t, sizeof t);                                                                                   \
        mixText(t);                                                                                                  \
    }
#define TAIL(T, name, count)                                                                                         \
    for (int i = 0, n = v.name##Count(); i <= n && i < 70000; ++i)                                                   \
        mix(v.name(i));                                                                                              \
    mixBytes(v.name##Data(), v.name##Count() * int(sizeof(T)));
#define TEXT_TAIL(name, count)                                                                                       \
    {                                                                                                                \
        char t[300];                                                                                                 \
        v.name##Text(t, sizeof t);                                                                                   \
        mixText(t);                                                                                                  \
    }
#define RECORDS(name, count, size)                                                                                   \
    for (int i = 0, n = v.name##Count(); i <= n && i < 70000; ++i)                                                   \
        mixBytes(v.bytesAt(v.name##Offset(i), size), size);
#define REST(name) mixBytes(v.bytesAt(v.name##Offset(), v.name##Size()), v.name##Size());
#define END_PACKET()                                                                                                 \
    break;                                                                                                           \
    }
#include "net/packetCatalogue.def"
#include "net/packetCatalogueEnd.h"
    default: break;
    }
}

/// A sender's copy: the same counts sized in order into a fresh packet, finalized.
void rebuild(const MxPacket* p)
{
    const PacketLayout* layout = packetLayout(p->type());
    if (!layout || !layout->isVariable() || layout->hasRest())
        return;
    std::vector<uint8_t> buffer(MX_MAX_PACKET_LENGTH + 1);
    initPacket(p->type(), layout->fixedSize, p->version(), static_cast<int>(buffer.size()), buffer.data());
    std::memcpy(buffer.data() + MX_HEADER_SIZE, p->bytes() + MX_HEADER_SIZE, layout->fixedSize - MX_HEADER_SIZE);
    PacketView out(MxPacket::at(buffer.data()), static_cast<int>(buffer.size()), layout->tails);
    PacketView in(const_cast<MxPacket*>(p), p->length(), layout->tails);
    for (int k = 0; layout->tails[k].kind == TailLayout::COUNTED; ++k)
    {
        const TailLayout& t = layout->tails[k];
        // A count of all ones is a real count to a receiver but "unset" to a sender.
        if (t.countWidth < 4 && in.tailCount(k) == (1 << (8 * t.countWidth)) - 1)
            return;
    }
    for (int k = 0; layout->tails[k].kind == TailLayout::COUNTED; ++k)
        if (!out.putTail(k, in.bytesAt(in.tailOffset(k), in.tailCount(k) * layout->tails[k].elementSize), in.tailCount(k)))
            __builtin_trap(); // a packet the receiver took must be one a sender can build
    MxPacket* copy = finalizePacket(MxPacket::at(buffer.data()), 0, nullptr);
    // Byte 0 may carry a bit 7 that senders never write.
    if (!copy || copy->length() != p->length() || copy->version() != p->version() ||
        std::memcmp(copy->bytes() + 1, p->bytes() + 1, p->length() - 1) != 0)
        __builtin_trap();
    freePacket(copy);
}

void onPacket(int, MuxletStream*, MxPacket* p)
{
    std::vector<uint8_t> exact(p->bytes(), p->bytes() + p->length());
    readEveryField(MxPacket::at(exact.data()));
    rebuild(MxPacket::at(exact.data()));
}

bool streamGone = false;

void onTerminated(int, MuxletStream* stream, MxPacket*)
{
    streamGone = true;
    stream->closeStream();
}

const int kIds[] = {-1, 3, GAME_SERVER_ID, ROOT_SERVER_ID, CHALLENGE_SERVER_ID, UDP_BROADCAST_ID, 14, 0};
const uint8_t kProfile[] = {1, 1, 0xFF};

int noLookup(const char*, uint32_t*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        initPacketTables();
        for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
        {
            int type = (*s)->type;
            if (type > MX_LAST_STREAM_TYPE || type == MX_LAG_PROBE)
            {
                registerPacketHandler(type, onPacket);
                registerPacketVersion(type, 1, 0);
            }
            if ((*s)->isVariable())
                registerPacketFixup(type, catalogueFixup);
        }
        registerPacketHandler(MX_TERMINATED, onTerminated);
        setPacketSenderCheck(mayReceivePacket);
        setHostLookup(noLookup);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;

    // The first byte chooses the peer's connection and whether packets wait.
    const int id = kIds[data[0] & 7];
    setLatencyProfile(data[0] & 8 ? kProfile : nullptr);
    MuxletListener listener("mxlocal,*:9100,s", 65536);
    Socket peer;
    peer.openSocket(SocketAddress("mxlocal,*:9100,c"));
    listener.accept();
    MuxletStream* stream = getPendingStream(-1);
    if (!stream)
        return 0;
    removePending(-1);
    stream->transceiverId = id;
    streamGone = false;
    peer.write(data + 1, static_cast<int>(size - 1), 1);
    for (int i = 0; i < 300; ++i)
    {
        frameNow += 0.05;
        MxPacket* p = stream->readPacket(1);
        if (streamGone) // ended, closed and deleted
            return 0;
        if (!p) // failed: its end may still wait in the queue
            break;
        if (p->length() == 0 && stream->queuedPackets() == 0 && i > 2)
            break;
    }
    stream->closeStream();
    return 0;
}
