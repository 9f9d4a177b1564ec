/// @file Process forms: the link between a kernel process and its squid.
#include "world/forms.h"

#include "core/mxassert.h"
#include "core/BaseProcess.h"
#include "core/Kernel.h"
#include "core/state.h"
#include "net/mxtrans.h"
#include "core/trace.h"
#include "world/squidTable.h"

// Ties a kernel process to a squid through its pid and turns what happens to the form into calls
// on the process: destruction kills it, while the container's end and watched events are passed
// on. Each caller handles a null answer, so a form without a process simply does nothing at those
// points. On the server, attach sends the process record itself.
BaseProcess* ProcessForm::getProcess() const
{
    return pid ? ::getProcess(pid) : nullptr;
}

void ProcessForm::setProcessType(int processType)
{
    if (!MX_ASSERT(firstProcessType <= processType && processType < endProcessTypes))
        return;
    typeNum = static_cast<uint8_t>(processType);
}

void ProcessForm::onDestroy(int popFlags)
{
    if (BaseProcess* process = getProcess())
    {
        // The process hears of its end before killProcess is given the pid.
        process->onKill(popFlags);
        killProcess(pid);
    }
    FormSquid::onDestroy(popFlags);
}

void ProcessForm::onContainerDestroy(int containerSid)
{
    if (BaseProcess* process = getProcess())
        process->onParentDestroy(containerSid);
}

void ProcessForm::onWatchedEvent(int watchedSid, int dependFormSid)
{
    // Watched events reach the process on the server only.
    if (!server)
        return;
    if (BaseProcess* process = getProcess())
        process->notify(2, dependFormSid, watchedSid);
}

int ProcessForm::writeStatePacket(uint8_t* buffer, int full)
{
    MX_ASSERT_TEXT(!getParent().isClientSid(), "!getParent().isClientSid()");
    BaseProcess* process = getProcess();
    return process ? process->writeData(buffer, TRANSMIT_BUFFER_SIZE, 0, full) : 0;
}

void ProcessForm::dump()
{
    dumpBaseLine();
    squidDumpLine("~1     Process #~w%03d~n\n", pid);
}

void ProcessForm::attach(int intoSid, int popFlags)
{
    // Attaching again to the same parent does not count as a move, so writeData is then told 0.
    const bool moving = isContained() && parentSid != intoSid;
    if (moving)
        MX_ASSERT_TEXT(popFlags & pfPROCESS_DEBUG, "popFlags & pfPROCESS_DEBUG");
    if (server && !(popFlags & (pfCLIENT_POP | pfDONT_TRANSMIT)))
    {
        if (BaseProcess* process = getProcess())
        {
            // The writer is bounded by the buffer: a record that does not fit is dropped
            // rather than sent cut short.
            uint8_t buffer[TRANSMIT_BUFFER_SIZE];
            int transmitSize = process->writeData(buffer, TRANSMIT_BUFFER_SIZE, moving ? 1 : 0, 0);
            MX_ASSERT_TEXT(transmitSize != 0, "transmitSize!=0");
            // A size equal to the buffer is refused too, so 2047 bytes is the largest record sent.
            if (transmitSize > 0 && MX_ASSERT_TEXT(transmitSize < TRANSMIT_BUFFER_SIZE, "transmitSize < TRANSMIT_BUFFER_SIZE"))
                broadcastToPlayers(MxPacket::at(buffer));
        }
        // The record above already stands for this insertion, so insertInto must not transmit it a
        // second time.
        popFlags |= pfDONT_TRANSMIT;
    }
    insertInto(intoSid, popFlags);
}
