/// @file The records a squid writes about itself: state (44), destroy (46), content (45)
/// and depend (101). Each writer answers the record's length, 0 when nothing may go out.
#include "core/mxassert.h"
#include "core/state.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/transmit.h"
#include "net/packetCatalogue.h"

int Squid::writeStatePacket(uint8_t* buffer, int full)
{
    MxSquidUpdate w(buffer, MxSquidUpdate::FIXED_SIZE);
    w.sid(static_cast<uint16_t>(getSid()));
    if (isContained())
    {
        // A contained squid has no position: its container and the squid before it
        // in the contained list travel in the bytes of x.
        w.put<uint16_t>(MxSquidUpdate::xOffset, parentSid);
        w.put<uint16_t>(MxSquidUpdate::xOffset + 2, prevSid);
    }
    else
    {
        w.x(x);
    }
    w.y(y);
    w.q(q);
    w.typeNum(static_cast<uint8_t>(typeNum));
    w.listFlags(listFlags);
    w.owner(owner);
    w.hitPoints(hitPoints);
    w.depth(depth);
    w.frame(frame);
    w.stateFlags(stateFlags);
    return w.length();
}

int Squid::writeDestroyPacket(uint8_t* buffer, int arg, int popFlags)
{
    // A client-range sid would destroy the receiver's own squid of that sid.
    if (!MX_ASSERT_TEXT(!isClientSid(), "!isClientSid()"))
        return 0;
    MxSquidDestroy w(buffer, MxSquidDestroy::FIXED_SIZE);
    const int sid = getSid();
    const int word = ((popFlags >> 16) & 0xFFF0) | (takeDestroyReason(sid) & 0x0F);
    w.sid(static_cast<uint16_t>(sid));
    w.destroyFlags(static_cast<uint16_t>(word));
    return w.length();
}

int ContentForm::writeStatePacket(uint8_t* buffer, int full)
{
    if (!MX_ASSERT_TEXT(!getParent().isClientSid(), "!getParent().isClientSid()"))
        return 0;
    MxContentFormUpdate w(buffer, MxContentFormUpdate::FIXED_SIZE);
    w.sid(static_cast<uint16_t>(getSid()));
    w.q(q);
    w.contentType(contentType);
    w.contentFlags(contentFlags);
    w.aux(aux);
    w.containerSid(parentSid);
    w.value(slot);
    w.listFlags(listFlags);
    return w.length();
}

namespace
{

/// A partner form and its parent may be named to the clients: neither is a client sid.
bool partnerMayTravel(int formSid, const char* formText, const char* parentText)
{
    if (formSid == 0)
        return true;
    Squid& form = *getSquid(formSid);
    bool ok = MX_ASSERT_TEXT(!form.isClientSid(), formText);
    return MX_ASSERT_TEXT(!form.getParent().isClientSid(), parentText) && ok;
}

} // namespace

int DependForm::writeStatePacket(uint8_t* buffer, int full)
{
    bool ok = MX_ASSERT_TEXT(server, "server");
    ok = MX_ASSERT_TEXT(!getParent().isClientSid(), "!getParent().isClientSid()") && ok;
    ok = partnerMayTravel(watcherFid, "!watcherForm.isClientSid()", "!watcherFormParent.isClientSid()") && ok;
    ok = partnerMayTravel(watchedFid, "!watchedForm.isClientSid()", "!watchedFormParent.isClientSid()") && ok;
    if (!ok)
        return 0;
    MxDependFormUpdate w(buffer, MxDependFormUpdate::FIXED_SIZE);
    w.sid(static_cast<uint16_t>(getSid()));
    w.holderSid(parentSid);
    w.listFlags(listFlags);
    w.partnerSid(watcherFid);
    w.partnerHolderSid(watchedFid);
    return w.length();
}
