/// @file The shared transmit buffer, Squid::transmit, the destroy reason store and the
/// login send of the whole board.
#include "world/transmit.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "net/squidCoder.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/serverboard.h"
#include "core/trace.h"
#include "net/muxletRegistry.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// The one buffer every squid record is written into; never held across a call that
/// could write another record.
uint8_t transmitBuffer[TRANSMIT_BUFFER_SIZE];
bool transmitBufferInUse = false;

struct DestroyReason
{
    int sid = 0;
    int player = 0;
} destroyReason;

/// Contained lists nest a few levels (a carrier, its cargo, their forms).
constexpr int MAX_CONTENT_DEPTH = 8;

bool isProcessFormType(int typeNum)
{
    return firstProcessType <= typeNum && typeNum < endProcessTypes;
}

/// Sets sendingBoard for the length of a login send.
class SendingBoard
{
public:
    SendingBoard() : saved_(sendingBoard) { sendingBoard = 1; }
    ~SendingBoard() { sendingBoard = saved_; }
    SendingBoard(const SendingBoard&) = delete;
    SendingBoard& operator=(const SendingBoard&) = delete;

private:
    int saved_;
};

int levelCode(const Squid& s)
{
    if (s.isAstral())
        return 4;
    return s.isAbstract() ? 2 : 1;
}

void sendWithContents(int player, Squid& s, int level, int depth)
{
    s.transmit(player, xmitBOARD, level, 0);
    if (!MX_ASSERT_TEXT(depth < MAX_CONTENT_DEPTH, "contained lists nest too deep"))
        return;
    int guard = numSquids;
    for (int c = s.head; c != 0 && guard-- > 0;)
    {
        Squid& k = *getSquid(c);
        const int following = k.next;
        if (isServerSid(c))
            sendWithContents(player, k, 1, depth + 1);
        else if (isClientSid(c) && isProcessFormType(k.typeNum))
            k.transmit(player, xmitBOARD, 1, 0); // a record that names no sid of this machine
        c = following;
    }
}

} // namespace

bool RecordWriter::begin(int type, int length)
{
    packet_ = nullptr;
    if (!MX_ASSERT_TEXT(length < TRANSMIT_BUFFER_SIZE && length <= capacity_ && length >= MX_HEADER_SIZE,
                        "transmitSize < TRANSMIT_BUFFER_SIZE"))
        return false;
    packet_ = initPacket(type, length, 1, length, buffer_);
    return packet_ != nullptr;
}

void RecordWriter::reportOutside(int offset)
{
    MX_ASSERT_TEXT(false, "field inside the record");
    trace(9, "record field at %d lies outside the record\n", offset);
}

void setDestroyReason(int sid, int player)
{
    destroyReason.sid = sid;
    destroyReason.player = player;
}

int takeDestroyReason(int sid)
{
    if (sid == 0 || destroyReason.sid != sid)
        return 0;
    int player = destroyReason.player;
    destroyReason = DestroyReason();
    return player;
}

void Squid::transmit(int dest, int kind, int arg, int popFlags)
{
    // A client-range sid means another squid on the receiver. Only the process forms of
    // the login send go out: their record names no sid of this machine.
    if (isClientSid() && !(sendingBoard && isProcessFormType(typeNum)))
    {
        MX_ASSERT_TEXT(false, "!isClientSid()");
        return;
    }
    if (!MX_ASSERT_TEXT(!transmitBufferInUse, "transmit buffer free"))
        return;
    transmitBufferInUse = true;
    int length = kind == xmitDESTROY ? writeDestroyPacket(transmitBuffer, arg, popFlags)
                                      : writeStatePacket(transmitBuffer, arg);
    if (length > 0 && MX_ASSERT_TEXT(length < TRANSMIT_BUFFER_SIZE, "transmitSize < TRANSMIT_BUFFER_SIZE"))
    {
        MxPacket* record = MxPacket::at(transmitBuffer);
        // With "cs" a full update of a world squid goes out in its compressed form.
        uint8_t compressed[MAX_COMPRESSED_UPDATE];
        if (csOption && record->type() == MX_SQUID_STATE && !isContained())
            if (compressSquidUpdate(compressed, SquidUpdate::from(MxSquidUpdate(record))) > 0)
                record = MxPacket::at(compressed);
        if (dest == -1)
            broadcastToPlayers(record);
        else if (isLoggedIn(dest))
            sendToTransceiver(dest, record);
    }
    transmitBufferInUse = false;
}

void transmitWithContents(int player, int sid)
{
    Squid& s = *getSquid(sid);
    if (!s.isValid() || s.isFree() || s.isDead())
        return;
    SendingBoard board;
    sendWithContents(player, s, levelCode(s), 0);
}

void transmitBoardSquids(int player)
{
    SendingBoard board;
    const int last = LAST_SERVER_SID < numSquids ? LAST_SERVER_SID : numSquids - 1;
    for (int surfacePass = 1; surfacePass >= 0; --surfacePass)
        for (int sid = FIRST_SERVER_SID; sid <= last; ++sid)
        {
            Squid& s = *getSquid(sid);
            // A contained squid goes right after its container, which its record names.
            if (s.isFree() || s.isDead() || s.isForm() || s.isContained())
                continue;
            if (((s.getTypeFlags() & TYPE_FLAG_SURFACE) != 0) != (surfacePass == 1))
                continue;
            sendWithContents(player, s, levelCode(s), 0);
        }
}

void sendVerify(int sid)
{
    Squid& s = *getSquid(sid);
    if (!s.isValid() || !server)
        return;
    const bool freeWithType = s.isFree() && s.getType() != 0;
    const bool worldSquid = !s.isFree() && !s.isForm();
    if (!freeWithType && !worldSquid)
        return;
    uint8_t buffer[MxVerifyFreeSid::FIXED_SIZE];
    MxVerifyNext next(buffer, MxVerifyNext::FIXED_SIZE);
    next.sid(static_cast<uint16_t>(sid));
    broadcastToPlayers(next.packet());
    if (freeWithType)
    {
        MxVerifyFreeSid free(buffer, sizeof buffer);
        free.sid(static_cast<uint16_t>(sid));
        free.typeNum(static_cast<uint8_t>(s.getType()));
        broadcastToPlayers(free.packet());
        return;
    }
    s.transmit(-1, 0, 1, 0);
}
