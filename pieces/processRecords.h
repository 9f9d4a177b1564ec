/// @file The client's handler of process-data records: a create record for a free form
/// sid starts the client's copy of the process, any other record updates the running
/// copy. Every record is checked against the tables before it touches anything.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// What the handler needs of one record type's process class.
struct ProcessRecordKind
{
    const char* name; ///< for the trace
    int processType;  ///< the type of the form squid
    /// The record length its flag byte implies.
    int (*recordLength)(uint8_t flags);
    /// A copy of the process, not registered, for the attached squid.
    BaseProcess* (*make)(int attachSid);
    /// Applies the record to the process; false when it is not one of this kind.
    bool (*read)(BaseProcess* process, const uint8_t* record, int length);
};

/// The checks and the create-or-update decision of every record handler.
void handleProcessRecordOf(const ProcessRecordKind& kind, int transceiverId, MxPacket* packet);

/// The handler of the records of process class P, whose block D is a ProcessData base
/// of P. P has a constructor P(ProcessRecordTag, int attachSid) that builds a copy
/// without registering it.
struct ProcessRecordTag
{
};

template <class P, class D, int ProcessType>
void handleProcessRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    static const ProcessRecordKind kind{
        P::RECORD_NAME,
        ProcessType,
        &D::recordLength,
        [](int attachSid) -> BaseProcess* { return new P(ProcessRecordTag{}, attachSid); },
        [](BaseProcess* process, const uint8_t* record, int length) {
            P* p = dynamic_cast<P*>(process);
            return p && static_cast<D*>(p)->read(record, length, nullptr);
        },
    };
    handleProcessRecordOf(kind, transceiverId, packet);
}

/// BaseProcess::writeData of a process with a block: the record carries the attach sid
/// when the form moves into a new parent, when it is full, and in the first record of
/// a block (whose start value sets the attach bit).
template <class D>
int writeProcessRecord(D& data, const BaseProcess& process, uint8_t* buffer, int capacity, int moving, int full)
{
    const bool withAttach = moving || full || (data.changeFlags() & PROCESS_DATA_ATTACH);
    const int attach = withAttach ? process.attachToSid : 0;
    return data.write(buffer, capacity, process.formSid, attach, full != 0);
}
