/// @file The record handler shared by every replicated process: the checks of the form
/// sid, the length against the flag bits and the attach sid, then the create or the
/// update of the client's copy.
#include "pieces/processRecords.h"

#include "core/Kernel.h"
#include "net/MxPacket.h"
#include "net/packetSource.h"
#include "world/Squid.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// A squid a process may work on: in the table, live, and not the form itself.
bool validAttach(int attachSid, int formSid)
{
    if (attachSid <= 0 || attachSid >= numSquids || attachSid == formSid)
        return false;
    const Squid& s = *getSquid(attachSid);
    return !s.isFree() && !s.isDead() && s.isValid();
}

void createCopy(const ProcessRecordKind& kind, int transceiverId, MxPacket* packet, int formSid)
{
    const uint8_t* record = packet->bytes();
    const int length = packet->length();
    if (record[8] != PROCESS_DATA_CREATE)
    {
        // A block filled only partly would run with made-up fields: nothing is built.
        refusePacket(transceiverId, kind.name, "an update for a process this peer does not have");
        return;
    }
    const int attachSid = packetGet<int32_t>(packet, PROCESS_RECORD_HEADER);
    if (!validAttach(attachSid, formSid))
    {
        refusePacket(transceiverId, kind.name, "attach sid is not a live squid");
        return;
    }
    BaseProcess* process = kind.make(attachSid);
    if (!process || !kind.read(process, record, length))
    {
        delete process;
        refusePacket(transceiverId, kind.name, "record does not fit its process");
        return;
    }
    // The form is built at the server's sid; a client sends nothing back. A process the
    // kernel refuses is deleted by the kernel.
    process->initProcess(kind.processType, attachSid, formSid, pfCLIENT_POP);
}

void updateCopy(const ProcessRecordKind& kind, int transceiverId, const uint8_t* record, int length, int formSid)
{
    ProcessForm* form = getProcessForm(formSid);
    BaseProcess* process = form && !form->isFree() && !form->isDead() && form->getType() == kind.processType
                               ? form->getProcess()
                               : nullptr;
    if (!process || process->isKilled())
    {
        refusePacket(transceiverId, kind.name, "form sid holds no running process of its type");
        return;
    }
    if (record[8] & PROCESS_DATA_ATTACH)
        // A running copy keeps its parent; the rest of the record still applies.
        refusePacket(transceiverId, kind.name, "attach field for a running process (applied without it)");
    if (!kind.read(process, record, length))
        refusePacket(transceiverId, kind.name, "record does not fit its process");
}

} // namespace

void handleProcessRecordOf(const ProcessRecordKind& kind, int transceiverId, MxPacket* packet)
{
    if (!fromMyGameServer(transceiverId, kind.name))
        return;
    const uint8_t* record = packet->bytes();
    const int length = packet->length();
    if (length < PROCESS_RECORD_HEADER || length != kind.recordLength(record[8]))
    {
        refusePacket(transceiverId, kind.name, "length does not match the fields its flag byte names");
        return;
    }
    const int formSid = packetGet<int32_t>(packet, 4);
    if (formSid < FIRST_SERVER_SID || formSid >= numSquids)
    {
        refusePacket(transceiverId, kind.name, "form sid outside the server's ranges");
        return;
    }
    if (getSquid(formSid)->isFree())
        createCopy(kind, transceiverId, packet, formSid);
    else
        updateCopy(kind, transceiverId, record, length, formSid);
}
