/// @file The records a squid writes about itself: state (44), destroy (46), content (45)
/// and depend (101). Each writer answers the record's length, 0 when nothing may go out.
#include "core/mxassert.h"
#include "core/pending.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/transmit.h"

int Squid::writeStatePacket(uint8_t* buffer, int full)
{
    RecordWriter w(buffer, TRANSMIT_BUFFER_SIZE);
    if (!w.begin(MX_SQUID_STATE, SQUID_STATE_SIZE))
        return 0;
    w.put<uint16_t>(4, static_cast<uint16_t>(getSid()));
    if (isContained())
    {
        w.put<uint16_t>(6, parentSid);
        w.put<uint16_t>(8, prevSid);
    }
    else
    {
        w.put<float>(6, x);
    }
    w.put<float>(10, y);
    w.put<int16_t>(14, q);
    w.put<uint8_t>(16, typeNum);
    w.put<uint8_t>(17, listFlags);
    w.put<uint8_t>(18, owner);
    w.put<int16_t>(19, hitPoints);
    w.put<int8_t>(21, depth);
    w.put<uint8_t>(22, frame);
    w.put<uint8_t>(23, stateFlags);
    return w.length();
}

int Squid::writeDestroyPacket(uint8_t* buffer, int arg, int popFlags)
{
    // A client-range sid would destroy the receiver's own squid of that sid.
    if (!MX_ASSERT_TEXT(!isClientSid(), "!isClientSid()"))
        return 0;
    RecordWriter w(buffer, TRANSMIT_BUFFER_SIZE);
    if (!w.begin(MX_SQUID_DESTROY, SQUID_DESTROY_SIZE))
        return 0;
    const int sid = getSid();
    const int word = ((popFlags >> 16) & 0xFFF0) | (takeDestroyReason(sid) & 0x0F);
    w.put<uint16_t>(4, static_cast<uint16_t>(sid));
    w.put<uint16_t>(6, static_cast<uint16_t>(word));
    return w.length();
}

int ContentForm::writeStatePacket(uint8_t* buffer, int full)
{
    if (!MX_ASSERT_TEXT(!getParent().isClientSid(), "!getParent().isClientSid()"))
        return 0;
    RecordWriter w(buffer, TRANSMIT_BUFFER_SIZE);
    if (!w.begin(MX_SQUID_CONTENT, SQUID_CONTENT_SIZE))
        return 0;
    w.put<uint16_t>(4, static_cast<uint16_t>(getSid()));
    w.put<int16_t>(6, q);
    w.put<uint16_t>(8, contentType);
    w.put<uint16_t>(10, contentFlags);
    w.put<uint16_t>(12, aux);
    w.put<uint16_t>(14, parentSid);
    w.put<uint8_t>(16, slot);
    w.put<uint8_t>(17, listFlags);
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
    RecordWriter w(buffer, TRANSMIT_BUFFER_SIZE);
    if (!w.begin(MX_SQUID_DEPEND, SQUID_DEPEND_SIZE))
        return 0;
    w.put<uint16_t>(4, static_cast<uint16_t>(getSid()));
    w.put<uint16_t>(6, parentSid);
    w.put<uint8_t>(8, listFlags);
    w.put<uint16_t>(9, watcherFid);
    w.put<uint16_t>(11, watchedFid);
    return w.length();
}
