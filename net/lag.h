/// @file Lag sampling: a client measures the return time to the game server with
/// probes (packet 5) and derives the one-way lag and the offset of its clock from the
/// server's game time, which the game clock subtracts (clockOffsetMs); every other
/// peer echoes probes.
#pragma once

class MuxletStream;

/// Probe records kept while measuring.
constexpr int LAG_SAMPLES = 70;

/// The one-way lag in milliseconds of the last measurement.
extern int lagMs;

/// This peer answers probes.
void initLagSampling();
/// This peer measures over the stream (a client's connection to the game server):
/// one probe a second, at most 60, until stopLagSampling.
void startLagSampling(MuxletStream* stream);
/// Forgets the stream and the clock offset; an arriving probe is then taken as an
/// answer, not echoed.
void stopLagSampling();
/// Once per main-loop pass: sends the next probe when due and updates lagMs and the
/// clock offset from the faster half of the answers within 2 s.
void updateLag();
/// The stream is about to close: stop measuring over it.
void forgetLagStream(MuxletStream* stream);

/// The measuring side's counters, for the status display and tests.
int lagProbesSent();
int lagProbesReturned();
