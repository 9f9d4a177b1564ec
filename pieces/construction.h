/// @file The construction of a laid piece: its hit points raised from 0 to the
/// maximum over the build time with a looping build sound and the build effect, and
/// the game server's finish that sends the built piece to every peer.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"

struct ProcessRecordTag;
class MuxletStream;
struct MxPacket;

/// The default build time, and the setback of a hit while building, in seconds.
inline constexpr double DEFAULT_BUILD_SECONDS = 10.0;
/// Builds this short or shorter play no build sound.
inline constexpr double SILENT_BUILD_SECONDS = 1.0;

/// Record 55: start time, end time and a spare byte.
class ConstructionProcessData : public ProcessData<55, double, double, uint8_t>
{
public:
    enum
    {
        START,
        END,
        SPARE
    };
};

class ConstructionProcess : public ConstructionProcessData, public BaseProcess
{
public:
    static constexpr const char* RECORD_NAME = "construction record";

    /// The construction of the piece; buildTime 0 means the default.
    ConstructionProcess(int sid, double buildTime);
    /// A copy built from a record (Part of the record handler's pattern).
    ConstructionProcess(ProcessRecordTag, int attachSid);

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void tick() override;
    void onKill(int popFlags) override;
    /// A hit while building: the piece finishes 10 s from now.
    void delay();
};

/// Creates a construction process on the squid; duration 0 means 10 s.
void startConstruction(int sid, float duration);
/// The process held by the process form: its end moves to now + 10 s (the damage does
/// not enter it).
void delayConstruction(int formSid, int damage);
/// Handler of record 55 (no peer sends it: the form has a client sid).
void handleConstructionRecord(int transceiverId, MuxletStream* stream, MxPacket* packet);
