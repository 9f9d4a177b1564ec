/// @file The client's mirror of the game server's squids: full and compressed updates,
/// content and depend forms, destroys, provisional squids killed in a piece's cells,
/// destroy lists and the centred view. Every sid, type, owner and container a packet
/// names is checked against its table before anything changes.
#include "net/ClientBoard.h"

#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/squidCoder.h"
#include "world/CanonDecoder.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

/// Contained lists nest no deeper than this on any peer.
constexpr int kMaxContainerDepth = 16;

// Set only within applyUpdate(); 0 at other times, also while content and depend forms are
// applied.
int typeBeingApplied = 0;

/// Sets the type being applied for the length of one update.
class ApplyingType
{
public:
    // The destructor clears the type on every way out of the update. It sets 0, not the former
    // value, so two of these must not be nested.
    explicit ApplyingType(int typeNum) { typeBeingApplied = typeNum; }
    ~ApplyingType() { typeBeingApplied = 0; }
    // A copy would clear the type when it died, while the original update was still running.
    ApplyingType(const ApplyingType&) = delete;
    ApplyingType& operator=(const ApplyingType&) = delete;
};

bool validWorldType(int typeNum)
{
    // Types below firstObjectType are refused here, though a content form may name them as its
    // content.
    return typeNum >= firstObjectType && typeNum < numTypes;
}

/// A finite point; the pop moves a point off the board to its fallback place.
bool onBoard(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

/// A point on the 256 x 256 board (its tiles, not merely a number).
bool onTheTiles(float x, float y)
{
    return onBoard(x, y) && x >= 0.0f && x < 256.0f && y >= 0.0f && y < 256.0f;
}

/// A live squid that may hold a form, and that is not the form itself or held by it.
bool validContainer(int containerSid, int formSid)
{
    if (!isSidInTable(containerSid) || containerSid == formSid)
        return false;
    Squid& c = *getSquid(containerSid);
    if (c.isFree() || c.isDead())
        return false;
    // Walks up the chain of parents. Meeting the form itself means that putting it in would close
    // a ring. The count allows 16 steps and refuses at the 17th, which also ends the walk if the
    // chain already runs in a circle.
    int depth = 0;
    for (const Squid* s = &c; s->isContained(); s = &s->getParent())
    {
        if (s->getParentSid() == formSid || ++depth > kMaxContainerDepth)
            return false;
    }
    return true;
}

/// The status flags of a squid popped for the first time on this peer.
int firstPopFlags(Squid& s, bool justCreated, bool wasFree)
{
    // Later pops carry pfSERVER_POP alone. On the first one the status flags are added, and the
    // just-created mark is removed from the squid so that it does not stay in its list flags.
    if (!justCreated && !wasFree)
        return pfSERVER_POP;
    s.listFlags &= static_cast<uint8_t>(~xmitJustCreatedFlag);
    return pfSERVER_POP | s.getStatus();
}

bool checkUpdate(const SquidUpdate& u, const char* name)
{
    // The order of the tests matters: the type is checked against the table before getType() uses
    // it for the frame limit. A type with no frames accepts any frame number. The first test that
    // fails names the reason.
    const char* why = nullptr;
    if (!isServerMadeSid(u.sid))
        why = "sid outside the server's ranges";
    else if (!validWorldType(u.typeNum))
        why = "type outside the table";
    else if (u.listFlags & (lfFREE | lfDEAD | lfCONTAINED))
        why = "not a squid in the world";
    else if (u.owner >= MAX_PLAYERS)
        why = "owner outside 0..8";
    else if (!onBoard(u.x, u.y))
        why = "position not a number";
    else if (getType(u.typeNum)->numFrames > 0 && u.frame >= getType(u.typeNum)->numFrames)
        why = "frame outside the type's frames";
    if (why)
        refusePacket(GAME_SERVER_ID, name, why);
    return why == nullptr;
}

void applyUpdate(const SquidUpdate& u, const char* name)
{
    if (!checkUpdate(u, name))
        return;
    ApplyingType applying(u.typeNum);
    // Read before takeServerSid() takes over the slot, since firstPopFlags() needs the state from
    // before this update.
    const bool wasFree = getSquid(u.sid)->isFree();
    Squid* s = takeServerSid(u.typeNum, u.sid);
    // Null when the sid could not be taken or the squid is not a MainSquid; none of the packet's
    // values is stored then.
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return;
    // The position and its pixels are stored by the pop below.
    m->setQ(u.q);
    // lfVOID is set whatever the packet says. The just-created mark may still be in these flags;
    // firstPopFlags() removes it below.
    m->listFlags = static_cast<uint8_t>((u.listFlags & ~lfVOID) | lfVOID);
    m->setOwner(u.owner);
    m->depth = u.depth;
    m->frame = u.frame;
    m->stateFlags = u.stateFlags;
    // Types without TYPE_FLAG_HAS_HIT_POINTS ignore the packet's value.
    if (m->getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS)
        m->setHitPoints(u.hitPoints);
    // Has to follow the stores above: it reads the squid's status, and a later store of the list
    // flags would bring the just-created mark back.
    const int popFlags = firstPopFlags(*m, u.listFlags & xmitJustCreatedFlag, wasFree);
    m->popTo(u.x, u.y, popFlags);
}

} // namespace

// Sid 0 stands for no squid and is never in the table.
bool isSidInTable(int sid)
{
    return sid > 0 && sid < numSquids;
}

bool isServerMadeSid(int sid)
{
    // FIRST_PREDICTABLE_SID lies inside the span but is left out, so no packet can update or
    // destroy that one.
    return sid >= FIRST_SERVER_SID && sid < numSquids && sid != FIRST_PREDICTABLE_SID;
}

int stateRecordTypeBeingApplied()
{
    return typeBeingApplied;
}

void handleSquidUpdate(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxSquidUpdate"))
        return;
    const SquidUpdate u = SquidUpdate::from(MxSquidUpdate(packet));
    // While a sid is being verified the record goes to verifyUpdate() and is not applied, so
    // checkUpdate() does not run on it either.
    if (verifyingSid())
        verifyUpdate(u);
    else
        applyUpdate(u, "MxSquidUpdate");
}

void handleCompressedUpdate(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxCompressedUpdate"))
        return;
    SquidUpdate u;
    // A record that cannot be decompressed is dropped whole; one that can takes the same path as a
    // full update.
    if (!decompressSquidUpdate(MxCompressedUpdate(packet), u))
        return;
    if (verifyingSid())
        verifyUpdate(u);
    else
        applyUpdate(u, "MxCompressedUpdate");
}

void handleContentFormUpdate(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxContentFormUpdate"))
        return;
    MxContentFormUpdate c(packet);
    // All three ids are judged before takeServerSid() below, so a refused packet leaves the slot
    // as it was.
    const int sid = c.sid(), container = c.containerSid(), contentType = c.contentType();
    const char* why = nullptr;
    if (!isServerMadeSid(sid))
        why = "sid outside the server's ranges";
    else if (contentType <= 0 || contentType >= numTypes)
        why = "content type outside the table";
    else if (!validContainer(container, sid))
        why = "no container for it";
    if (why)
    {
        refusePacket(transceiverId, "MxContentFormUpdate", why);
        return;
    }
    const bool wasFree = getSquid(sid)->isFree();
    ContentForm* f = dynamic_cast<ContentForm*>(takeServerSid(contentFormType, sid));
    if (!f)
        return;
    f->setQ(c.q());
    f->contentType = static_cast<uint16_t>(contentType);
    f->contentFlags = c.contentFlags();
    f->aux = c.aux();
    f->slot = c.value();
    const uint8_t flags = c.listFlags();
    // The form leaves its old container before its list flags are overwritten, because the new
    // flags have lfCONTAINED masked out. putInto() then places it in the container the packet
    // names.
    if (f->isContained())
        f->removeFromParent();
    f->listFlags = static_cast<uint8_t>((flags & ~(lfFREE | lfDEAD | lfCONTAINED)) | lfVOID);
    int popFlags = pfSERVER_POP;
    // The same rule as in firstPopFlags(): a form marked as just created, or one whose slot was
    // free, is popped with its status flags as well.
    if ((flags & xmitJustCreatedFlag) || wasFree)
    {
        f->listFlags &= static_cast<uint8_t>(~xmitJustCreatedFlag);
        popFlags |= f->getStatus();
    }
    f->putInto(container, popFlags);
}

void handleDependFormUpdate(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxDependFormUpdate"))
        return;
    MxDependFormUpdate d(packet);
    const int sid = d.sid(), holder = d.holderSid();
    // 0 means no partner and is accepted for either. Any other value must be a server sid and must
    // not be the form itself.
    const int watcher = d.partnerSid(), watched = d.partnerHolderSid();
    const char* why = nullptr;
    if (!isServerMadeSid(sid))
        why = "sid outside the server's ranges";
    else if ((watcher && !isServerMadeSid(watcher)) || (watched && !isServerMadeSid(watched)) || watcher == sid ||
             watched == sid)
        why = "partner outside the server's ranges";
    else if (!validContainer(holder, sid))
        why = "no holder for it";
    if (why)
    {
        refusePacket(transceiverId, "MxDependFormUpdate", why);
        return;
    }
    DependForm* f = dynamic_cast<DependForm*>(takeServerSid(dependFormType, sid));
    if (!f)
        return;
    f->watcherFid = static_cast<uint16_t>(watcher);
    f->watchedFid = static_cast<uint16_t>(watched);
    if (f->isContained())
        f->removeFromParent();
    // Unlike a content form, the just-created mark is dropped here without adding status flags to
    // the pop.
    f->listFlags = static_cast<uint8_t>((d.listFlags() & ~(lfFREE | lfDEAD | lfCONTAINED | xmitJustCreatedFlag)) |
                                        lfVOID);
    f->attach(holder, pfSERVER_POP);
}

void handleSquidDestroy(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxSquidDestroy"))
        return;
    MxSquidDestroy d(packet);
    const int sid = d.sid();
    if (!isServerMadeSid(sid))
    {
        refusePacket(transceiverId, "MxSquidDestroy", "sid outside the server's ranges");
        return;
    }
    Squid& s = *getSquid(sid);
    trace(29, "destroying %s\n", s.getTypeName());
    // Destroying a free slot changes nothing. It is traced as a double destroy, except when the
    // slot last held a depend form.
    if (s.isFree())
    {
        if (s.getType() != dependFormType)
            trace(29, "~rdouble destroy\n");
        return;
    }
    if (s.isDead())
        return;
    const int flags = d.destroyFlags();
    // Salvage comes before the destroy, while the squid and its owner can still be read. Forms are
    // never salvaged.
    if (!s.isForm() && (flags & 0x20))
        salvageSquid(sid, s.owner, 1);
    // The packet's flags travel in the bits above the low 16, apart from the pop flags: 0x20
    // becomes 0x200000 before pfSERVER_POP is added.
    s.destroySquid((flags << 16) + pfSERVER_POP);
}

void removeProvisionalPiece(int typeNum, int frame, int rotation, float x, float y)
{
    // A frame the type lacks (a record may carry any) decodes as the type's default.
    for (CanonDecoder cell = pieceDecoder(typeNum, frame, rotation, x, y); cell.isValid(); cell.next())
    {
        // The test below is written as "not >= 0" so that a bound that is not a number also skips
        // the cell.
        const BoardRect r = cell.getBounds();
        // A cell beyond the board's near edges holds nothing; -1 would mean the far edge.
        if (!(r.x1 >= 0.0f && r.y1 >= 0.0f))
            continue;
        SquidFinder f;
        for (f.init(static_cast<int>(r.x0), static_cast<int>(r.y0), static_cast<int>(r.x1), static_cast<int>(r.y1));
             f.current; f.next())
        {
            Squid& s = *getSquid(f.current);
            // Only abstract squids of the piece's own type or of noIslandType go; whatever else
            // stands in the cell stays.
            if (s.isAbstract() && (s.getType() == typeNum || s.getType() == noIslandType))
                s.destroySquid(pfSERVER_POP);
        }
    }
}

void handleKillInRects(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxKillInRects"))
        return;
    MxKillInRects k(packet);
    const int typeNum = k.typeNum(), rotation = k.rotation();
    // Rotations come in steps of two: 0, 2, 4 and 6 pass, 3 is odd and 8 too large. The point must
    // lie on the tiles, which is stricter than the finite position asked of an update.
    if (!validWorldType(typeNum) || rotation > 6 || (rotation & 1) || !onTheTiles(k.x(), k.y()))
    {
        refusePacket(transceiverId, "MxKillInRects", "type, rotation or point outside their ranges");
        return;
    }
    removeProvisionalPiece(typeNum, k.frame(), rotation, k.x(), k.y());
}

void handleDestroyList(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxDestroyList"))
        return;
    MxDestroyList d(packet);
    for (int i = 0; i < d.sidsCount(); ++i)
    {
        const int sid = d.sids(i);
        if (!isServerMadeSid(sid))
        {
            // A bad sid costs only its own entry; the rest of the list is still carried out.
            refusePacket(transceiverId, "MxDestroyList", "sid outside the server's ranges");
            continue;
        }
        Squid& s = *getSquid(sid);
        if (!s.isFree() && !s.isDead())
            s.destroySquid(pfSERVER_POP);
    }
}

void handleCentreView(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, "MxCentreView"))
        return;
    MxCentreView c(packet);
    // The upper edge is exclusive: 255.5 is accepted and 256 refused. A refused packet leaves the
    // view where it is.
    if (!onTheTiles(c.x(), c.y()))
    {
        refusePacket(transceiverId, "MxCentreView", "point off the board");
        return;
    }
    centerViewOn(c.x(), c.y());
}
