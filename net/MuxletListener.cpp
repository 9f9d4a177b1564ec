/// @file The listener and the pending table.
#include "net/MuxletListener.h"

#include "core/clock.h"
#include "core/trace.h"

// Keeps accepted connections in one table shared by all listeners until they are moved on, closed
// or timed out. Slot k is known to callers as id -k, and occupied must change with every slot
// filled or emptied, because accept relies on it to decide whether to take more.
double pendingTimeoutSeconds = 30.0;

namespace
{

// The test is inclusive: with 30 pending one more is taken, which makes 31 and fills slots 1 to 31
// exactly.
constexpr int ACCEPT_WHILE_PENDING_AT_MOST = 30;

MuxletStream* pending[mxMAX_PENDING] = {};
int occupied = 0;

// Maps -5 to slot 5; 0, positive ids and -32 or below give 0, which callers treat as no slot.
int slotOf(int id)
{
    return id <= -1 && id > -mxMAX_PENDING ? -id : 0;
}

} // namespace

MuxletListener::MuxletListener(const char* addressText, int bufferSize) : acceptedBufferSize(bufferSize)
{
    SocketAddress address;
    if (parseSocketAddress(address, addressText) == mxeNO_ERROR)
        socket.openSocket(address);
    else
        socket.error = mxeUNABLE_TO_LOOKUP_NAME;
}

int MuxletListener::accept()
{
    int taken = 0;
    while (occupied <= ACCEPT_WHILE_PENDING_AT_MOST)
    {
        int r = socket.accept(1);
        if (r < 0)
        {
            trace(19, "listening socket shutdown\n");
            break;
        }
        if (r == 0)
            break;
        // The new stream adopts the connection just accepted, so it must be built before the next
        // accept. The negative id answered counts as true.
        if (addPending(new MuxletStream(*this, 0, acceptedBufferSize)))
            ++taken;
    }
    return taken;
}

int addPending(MuxletStream* stream)
{
    for (int k = 1; k < mxMAX_PENDING; ++k)
        if (!pending[k])
        {
            pending[k] = stream;
            ++occupied;
            stream->transceiverId = -k;
            return -k;
        }
    // closeStream can delete the stream, so a caller that gets 0 must not use it again.
    stream->closeStream();
    return 0;
}

void removePending(int id)
{
    int k = slotOf(id);
    if (k && pending[k])
    {
        pending[k] = nullptr;
        --occupied;
    }
}

void closePending(int id)
{
    int k = slotOf(id);
    if (!k || !pending[k])
        return;
    MuxletStream* stream = pending[k];
    // The slot is emptied before the close, so the table never holds a deleted stream.
    pending[k] = nullptr;
    --occupied;
    stream->closeStream();
}

void closeAllPending()
{
    for (int k = 1; k < mxMAX_PENDING; ++k)
        closePending(-k);
}

MuxletStream* getPendingStream(int id)
{
    int k = slotOf(id);
    return k ? pending[k] : nullptr;
}

int pendingCount()
{
    return occupied;
}

void readPendingStreams()
{
    for (int k = 1; k < mxMAX_PENDING; ++k)
    {
        MuxletStream* stream = pending[k];
        if (!stream)
            continue;
        // A connection that never logs in would hold its slot for ever, and thirty of
        // them would stop every further login.
        if (frameNow - stream->openedTime > pendingTimeoutSeconds)
        {
            trace(19, "pending connection %d from %s closed after %d s without login\n", -k,
                  formatSocketAddress(stream->peerAddress, 1, 0, 0), static_cast<int>(pendingTimeoutSeconds));
            closePending(-k);
            continue;
        }
        // Reading may delete the stream, so it is not touched after this call.
        stream->readPacket(1);
    }
}

void flushPendingStreams()
{
    for (int k = 1; k < mxMAX_PENDING; ++k)
        if (pending[k])
            pending[k]->flush();
}
