/// @file Process-data blocks: the fields of a kernel process that every peer needs, with
/// the change bit of each, and the record the game server writes of them and a client
/// reads back.
#pragma once

#include "net/MxPacket.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

/// Record header: version (1), packet type (1), length (2), form sid (4), flag byte (1).
inline constexpr int PROCESS_RECORD_HEADER = 9;
inline constexpr int PROCESS_RECORD_VERSION = 1;
/// The flag byte of a new block, and of a create record.
inline constexpr uint8_t PROCESS_DATA_CREATE = 0xFF;
/// Bit 0 of the flag byte: the attach field (4 bytes, signed) comes first.
inline constexpr uint8_t PROCESS_DATA_ATTACH = 0x01;
inline constexpr int PROCESS_DATA_ATTACH_SIZE = 4;

/// The replicated block of a process: own fields in declaration order take the bits 1
/// up of the flag byte. Fields are integers of 1, 2 or 4 bytes, floats or doubles; the
/// record carries them little-endian, the floating fields as their IEEE bytes.
template <int RecordType, class... Fields>
class ProcessData
{
    static_assert(sizeof...(Fields) >= 1 && sizeof...(Fields) <= 7, "bits 1..7 of the flag byte");
    static_assert(((std::is_integral_v<Fields> || std::is_floating_point_v<Fields>) && ...),
                  "fields are integers, floats or doubles");

public:
    static constexpr int RECORD_TYPE = RecordType;
    static constexpr int FIELD_COUNT = sizeof...(Fields);
    /// A create record: every field and the attach field.
    static constexpr int FULL_LENGTH = PROCESS_RECORD_HEADER + PROCESS_DATA_ATTACH_SIZE + int((sizeof(Fields) + ...));

    ProcessData() = default;
    virtual ~ProcessData() = default;

    template <int I>
    const auto& field() const
    {
        return std::get<I>(fields_);
    }
    /// Stores a field and marks it changed.
    template <int I, class V>
    void setField(V value)
    {
        std::get<I>(fields_) = static_cast<std::tuple_element_t<I, std::tuple<Fields...>>>(value);
        flags_ |= static_cast<uint8_t>(1u << (I + 1));
    }
    uint8_t changeFlags() const { return flags_; }

    /// The length of a record whose flag byte is flags; the bits above the own fields
    /// carry nothing (a create record sets them all).
    static int recordLength(uint8_t flags)
    {
        int length = PROCESS_RECORD_HEADER + ((flags & PROCESS_DATA_ATTACH) ? PROCESS_DATA_ATTACH_SIZE : 0);
        int bit = 1;
        ((length += (flags & (1u << bit++)) ? int(sizeof(Fields)) : 0), ...);
        return length;
    }

    /// Writes the record into out (capacity bytes): with full set every field; the
    /// attach field when attachSid is not 0; the changed fields otherwise. Clears the
    /// change bits and answers the length, 0 when the record does not fit (the bits
    /// stay then).
    int write(uint8_t* out, int capacity, int formSid, int attachSid, bool full)
    {
        uint8_t flags = full ? PROCESS_DATA_CREATE : flags_;
        flags = static_cast<uint8_t>(attachSid != 0 ? (flags | PROCESS_DATA_ATTACH) : (flags & ~PROCESS_DATA_ATTACH));
        const int length = recordLength(flags);
        if (!out || length > capacity)
            return 0;
        MxPacket* p = MxPacket::at(out);
        p->setVersion(PROCESS_RECORD_VERSION);
        p->setType(RecordType);
        p->setLength(length);
        packetPut<int32_t>(p, 4, formSid);
        out[8] = flags;
        int at = PROCESS_RECORD_HEADER;
        if (flags & PROCESS_DATA_ATTACH)
        {
            packetPut<int32_t>(p, at, attachSid);
            at += PROCESS_DATA_ATTACH_SIZE;
        }
        std::apply(
            [&](const Fields&... f) {
                int bit = 1;
                ((void)((flags & (1u << bit++)) ? (packetPut(p, at, f), at += int(sizeof(Fields))) : at), ...);
            },
            fields_);
        flags_ = 0;
        return length;
    }

    /// Applies a record of length bytes: answers false, changing nothing, when the
    /// length is not the one its flag byte implies. attachSid is the attach field, or 0.
    bool read(const uint8_t* record, int length, int* attachSid)
    {
        if (!record || length < PROCESS_RECORD_HEADER || length != recordLength(record[8]))
            return false;
        const MxPacket* p = MxPacket::at(record);
        if (p->length() != length)
            return false;
        const uint8_t flags = record[8];
        int at = PROCESS_RECORD_HEADER;
        int attach = 0;
        if (flags & PROCESS_DATA_ATTACH)
        {
            attach = packetGet<int32_t>(p, at);
            at += PROCESS_DATA_ATTACH_SIZE;
        }
        if (attachSid)
            *attachSid = attach;
        onFieldsChanged(flags, true);
        std::apply(
            [&](Fields&... f) {
                int bit = 1;
                ((void)((flags & (1u << bit++)) ? (f = packetGet<Fields>(p, at), at += int(sizeof(Fields))) : at), ...);
            },
            fields_);
        onFieldsChanged(flags, false);
        return true;
    }

protected:
    /// Around the copy of a record's fields: once with before set, once after.
    virtual void onFieldsChanged(int flags, bool before) {}

private:
    std::tuple<Fields...> fields_{};
    uint8_t flags_ = PROCESS_DATA_CREATE;
};

/// The gun's block (record 58): timer (the game time before which the gun waits),
/// target sid, state, and the group of the gun's type.
class GunProcessData : public ProcessData<58, double, uint16_t, int32_t, int32_t>
{
public:
    enum
    {
        TIMER,
        TARGET,
        STATE,
        GROUP
    };
};

/// The sun and rain aviaries' blocks (records 56 and 115): timer and state.
template <int RecordType>
class AviaryProcessData : public ProcessData<RecordType, double, int32_t>
{
public:
    enum
    {
        TIMER,
        STATE
    };
};
using SunAviaryProcessData = AviaryProcessData<56>;
using RainAviaryProcessData = AviaryProcessData<115>;

/// The wind aviary's block (record 116): timer, state, the time of the next spin frame,
/// the time of the last launch and the sid of the whirlwind growing on it (0 none).
class WindAviaryProcessData : public ProcessData<116, double, int32_t, double, double, int32_t>
{
public:
    enum
    {
        TIMER,
        STATE,
        SPIN_TIME,
        LAUNCH_TIME,
        GROWING_FLYER
    };
};

/// The flyer's block (record 57): its aviary, its target (0 none), speed in tiles per
/// second, arrival distance, a reserved word, the time of the last flight step and the
/// time the sun flyer turns home (0 none).
class FlyerProcessData : public ProcessData<57, uint16_t, uint16_t, float, float, int32_t, double, double>
{
public:
    enum
    {
        AVIARY,
        TARGET,
        SPEED,
        ARRIVAL,
        RESERVED,
        LAST_STEP,
        RETURN_TIME
    };
};

/// The dais's block (record 106): a clock time, now + 1 s when the process is made.
class DaisProcessData : public ProcessData<106, double>
{
public:
    enum
    {
        CLOCK
    };
};
