/// @file A listening socket that accepts connections into the table of pending
/// streams: accepted but not yet given a transceiver, with ids -1..-31.
#pragma once

#include "net/MuxletStream.h"
#include "net/socket.h"

constexpr int mxMAX_PENDING = 32; ///< slot 0 is never used

/// How long an accepted connection may stay pending before it is closed.
extern double pendingTimeoutSeconds;

class MuxletListener
{
public:
    MuxletListener(const char* addressText, int acceptedBufferSize);
    MuxletListener(const MuxletListener&) = delete;
    MuxletListener& operator=(const MuxletListener&) = delete;

    /// Accepts every waiting connection into the pending table while at most 30 are
    /// pending; answers how many were taken.
    int accept();
    bool isOpen() const { return socket.isOpen(); }

    Socket socket;
    int acceptedBufferSize = 0;
};

/// Puts a stream into the first free slot 1..31 and gives it the id -slot; 0 (and
/// the stream closed) when the table is full.
int addPending(MuxletStream* stream);
/// Forgets a slot without closing its stream (it moves to a transceiver).
void removePending(int id);
/// Closes the stream of id -31..-1 and frees its slot.
void closePending(int id);
void closeAllPending();
/// The stream of a pending id, or null.
MuxletStream* getPendingStream(int id);
int pendingCount();

/// Reads and dispatches every pending stream, after closing those that have waited
/// longer than pendingTimeoutSeconds.
void readPendingStreams();
void flushPendingStreams();
