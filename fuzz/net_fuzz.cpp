/// @file Fuzz target: bytes from a peer through a packet stream's reader (headers,
/// validation, count checks, containers, the latency queue, echoes written back), and
/// the same bytes as an address text. Nothing may read or write outside its buffers.
#include "net/MuxletListener.h"
#include "net/MuxletStream.h"
#include "net/SocketAddress.h"
#include "net/muxletLatency.h"
#include "net/muxletRegistry.h"
#include "net/socket.h"

#include "core/clock.h"

#include <cstdint>
#include <string>

namespace
{

constexpr int FIXED = 30;   ///< 14 bytes
constexpr int COUNTED_TYPE = 95; ///< int32 count at 6, length 2 x count + 10
const uint8_t kProfile[] = {1, 2, 1, 0xFF};

volatile unsigned sink = 0;

/// Reads every byte the packet claims, then answers counted packets with a copy.
void onPacket(int, MuxletStream* stream, MxPacket* p)
{
    for (int i = 0; i < p->length(); ++i)
        sink = sink + p->bytes()[i];
    if (p->type() == COUNTED_TYPE && p->length() <= 512)
    {
        uint8_t copy[512];
        for (int i = 0; i < p->length(); ++i)
            copy[i] = p->bytes()[i];
        stream->writePacket(MxPacket::at(copy));
    }
}

void onTerminated(int id, MuxletStream*, MxPacket*)
{
    closePending(id);
}

int countedLength(MxPacket* p, int direction)
{
    if (!packetFits(p, 6, 4))
        return -1;
    int64_t total = 2 * static_cast<int64_t>(packetGet<int32_t>(p, 6)) + 10;
    int length = total >= 4 && total <= 0xFFFF ? static_cast<int>(total) : -1;
    if (direction == 1 && length > 0)
        p->setLength(length);
    return length;
}

int noLookup(const char*, uint32_t*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        initPacketTables();
        registerPacketHandler(FIXED, onPacket);
        registerPacketHandler(COUNTED_TYPE, onPacket);
        registerPacketFixup(COUNTED_TYPE, countedLength);
        registerPacketHandler(MX_TERMINATED, onTerminated);
        registerPacketVersion(FIXED, 1, MX_CLOSE_NEWER);
        setHostLookup(noLookup);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;

    std::string text(reinterpret_cast<const char*>(data), size < 100 ? size : 100);
    SocketAddress address;
    parseSocketAddress(address, text.c_str());
    formatSocketAddress(address, 1, 1, 1);

    // The first byte chooses the buffer size and whether packets wait in the queue.
    int bufferSize = 64 << (data[0] & 7);
    setLatencyProfile(data[0] & 8 ? kProfile : nullptr);
    {
        MuxletListener listener("mxlocal,*:9000,s", bufferSize);
        Socket peer;
        peer.openSocket(SocketAddress("mxlocal,*:9000,c"));
        listener.accept();
        MuxletStream* stream = getPendingStream(-1);
        stream->setBuffered(1);
        peer.write(data + 1, static_cast<int>(size - 1), 1);
        for (int i = 0; i < 200 && getPendingStream(-1); ++i)
        {
            frameNow += 0.05;
            MxPacket* p = stream->readPacket(1);
            if (!p || getPendingStream(-1) != stream) // ended, closed and deleted
                break;
            if (p->length() == 0 && stream->queuedPackets() == 0 && i > 2)
                break;
            stream->flush();
        }
        closeAllPending();
    }
    return 0;
}
