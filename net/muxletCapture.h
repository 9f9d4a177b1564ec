/// @file The packet capture file: one record for every packet sent and dispatched.
/// Record: uint8 direction (0 received, 1 sent), float64 frame clock, int32 frame
/// number, the 4 bytes of the peer's IPv4 address, int32 transceiver id, the packet.
#pragma once

#include "net/MxPacket.h"
#include "net/SocketAddress.h"

constexpr int CAPTURE_RECORD_HEADER = 21;

/// Closes any capture file and starts a new one; 1 when the file was opened.
int openPacketCapture(const char* fileName);
void closePacketCapture();

/// Whether a capture file is open; every packet sent and dispatched asks, so inline.
extern bool packetCaptureOn;
inline bool isPacketCaptureOn()
{
    return packetCaptureOn;
}

/// The record of one packet, written at once; only while capture is on.
void writeCaptureRecord(int direction, const SocketAddress& peer, int transceiverId, const MxPacket* packet);

/// Appends one record while capture is on; each record reaches the file at once.
inline void capturePacket(int direction, const SocketAddress& peer, int transceiverId, const MxPacket* packet)
{
    if (packetCaptureOn && packet)
        writeCaptureRecord(direction, peer, transceiverId, packet);
}
