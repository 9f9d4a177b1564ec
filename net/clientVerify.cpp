/// @file The verification of the client's mirror against the game server's table: the
/// server names each sid it has something to say of (packet 75), then sends its state
/// (44 or 122) or its free slot's type (74); the sids it skipped must be free or forms
/// here too.
#include "net/ClientBoard.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/squidCoder.h"
#include "world/squidTable.h"

namespace
{

int sidToVerify = 0;
int lastVerifiedSid = 0;
int differences = 0;

void check(int sid, const char* what, int expected, int found)
{
    if (expected == found)
        return;
    ++differences;
    trace(29, "VERIFY %d (client type=%s): %s %d != %d\n", sid, getSquid(sid)->getTypeName(), what, expected, found);
}

/// A sid the server had nothing to report of.
void checkSkipped(int sid)
{
    Squid& s = *getSquid(sid);
    check(sid, "on server is free||form, but not on client", 1, s.isFree() || s.isForm());
    if (s.isFree())
        check(sid, "server type != client type", 0, s.getType());
}

/// The sids after the last one verified up to the one named, which the server had
/// nothing to report of.
void walkTo(int target)
{
    int sid = lastVerifiedSid ? lastVerifiedSid : target;
    // At most one lap of the server's ranges.
    for (int guard = numSquids; sid != target && guard > 0; --guard)
    {
        sid = sid + 1 >= numSquids ? FIRST_SERVER_SID : sid + 1;
        if (sid == target)
            break;
        checkSkipped(sid);
    }
    lastVerifiedSid = target;
}

bool takeTarget(int transceiverId, const char* name, int sid)
{
    if (!fromMyGameServer(transceiverId, name))
        return false;
    if (!isServerMadeSid(sid))
    {
        refusePacket(transceiverId, name, "sid outside the server's ranges");
        return false;
    }
    return true;
}

} // namespace

bool verifyingSid()
{
    return sidToVerify != 0;
}

int verifyDifferences()
{
    return differences;
}

void endVerificationLap()
{
    // The sids past the last one named were skipped in this lap, as the board stood
    // then; squids made there after the lap are the next lap's to name.
    for (int sid = lastVerifiedSid + 1; lastVerifiedSid != 0 && sid < numSquids; ++sid)
        checkSkipped(sid);
    lastVerifiedSid = 0;
}

void resetVerification()
{
    sidToVerify = 0;
    lastVerifiedSid = 0;
    differences = 0;
}

void handleVerifyNext(int transceiverId, MuxletStream*, MxPacket* packet)
{
    const int sid = MxVerifyNext(packet).sid();
    if (!takeTarget(transceiverId, "MxVerifyNext", sid))
        return;
    // A state that never came leaves the earlier sid pending: it is reported, not kept.
    MX_ASSERT_TEXT(!sidToVerify, "!sidToVerify");
    sidToVerify = sid;
    walkTo(sid);
}

void handleVerifyFreeSid(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxVerifyFreeSid v(packet);
    const int sid = v.sid();
    if (!takeTarget(transceiverId, "MxVerifyFreeSid", sid))
        return;
    sidToVerify = sid;
    Squid& s = *getSquid(sid);
    check(sid, "isFree", 1, s.isFree() ? 1 : 0);
    // A slot this peer never used holds no type: the one the server's slot kept is the
    // type of a squid that came and went before this player joined.
    if (s.getType() != 0)
        check(sid, "freeType", v.typeNum(), s.getType());
    walkTo(sid);
    sidToVerify = 0;
}

void verifyUpdate(const SquidUpdate& u)
{
    if (!MX_ASSERT_TEXT(u.sid == sidToVerify, "mxus->sid == sidToVerify"))
    {
        sidToVerify = 0;
        return;
    }
    Squid& s = *getSquid(u.sid);
    check(u.sid, "type", u.typeNum, s.getType());
    check(u.sid, "playerId", u.owner, s.owner);
    check(u.sid, "freeFlag", (u.listFlags & lfFREE) != 0, s.isFree());
    check(u.sid, "deadFlag", (u.listFlags & lfDEAD) != 0, s.isDead());
    check(u.sid, "containedFlag", (u.listFlags & lfCONTAINED) != 0, s.isContained());
    sidToVerify = 0;
}
