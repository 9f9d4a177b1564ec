/// @file Lag sampling: probes out and back, and the lag and clock offset taken from
/// the faster half of the answers.
#include "net/lag.h"

#include "core/clock.h"
#include "core/trace.h"
#include "net/MuxletStream.h"
#include "net/muxletRegistry.h"
#include "net/packetCatalogue.h"

#include <algorithm>
#include <cmath>

int lagMs = 0;

namespace
{

/// One probe as it went out and came back; sent 0 marks a free record.
struct Sample
{
    double sent = 0.0;
    double echoed = 0.0;   ///< the echoing peer's game time
    double returned = 0.0; ///< when the answer arrived
};

constexpr double ANSWER_WITHIN = 2.0;   ///< seconds; slower answers do not count
constexpr double FORGET_AFTER = 30.0;   ///< seconds; unanswered records are reused
constexpr double PROBE_INTERVAL = 1.0;
constexpr int MAX_PROBES = 60;
constexpr int GIVE_UP_AFTER = 30;        ///< probes without a single answer

int echoMode = 0;
MuxletStream* measuredStream = nullptr;
Sample samples[LAG_SAMPLES];
int probesSent = 0;
int probesReturned = 0;
double nextProbeTime = 0.0;

/// A time of a peer's probe that may enter the arithmetic: a finite clock reading.
bool plausibleTime(double t)
{
    return std::isfinite(t) && t > 0.0 && t < 1.0e10;
}

int toMs(double seconds)
{
    double ms = std::clamp(seconds * 1000.0, -2.0e9, 2.0e9);
    return static_cast<int>(ms);
}

void handleLagProbe(int, MuxletStream* stream, MxPacket* packet)
{
    MxLagProbe probe(packet);
    if (echoMode)
    {
        probe.timeEchoed(gameTime());
        if (stream->isStreamSocket())
            stream->writePacket(packet);
        else
            stream->writeDatagram(packet, stream->peerAddress);
        return;
    }
    double sent = probe.timeSent();
    double echoed = probe.timeEchoed();
    if (sent == 0.0 || !plausibleTime(echoed))
        return;
    for (Sample& s : samples)
        if (s.sent == sent && s.returned == 0.0)
        {
            s.echoed = echoed;
            s.returned = now();
            ++probesReturned;
            return;
        }
}

void registerProbeHandler()
{
    registerPacketHandler(MxLagProbe::TYPE, handleLagProbe);
}

void sendProbe(double t)
{
    for (Sample& s : samples)
        if (s.sent != 0.0 && t - s.sent > FORGET_AFTER)
            s = Sample();
    for (Sample& s : samples)
        if (s.sent == 0.0)
        {
            uint8_t buffer[MxLagProbe::FIXED_SIZE];
            MxLagProbe probe(buffer, sizeof buffer);
            probe.timeSent(t);
            probe.timeEchoed(0.0);
            probe.timeReturned(0.0);
            s.sent = t;
            measuredStream->writePacket(probe.packet());
            ++probesSent;
            return;
        }
}

} // namespace

void initLagSampling()
{
    registerProbeHandler();
    probesSent = probesReturned = 0;
    echoMode = 1;
}

void startLagSampling(MuxletStream* stream)
{
    registerProbeHandler();
    std::fill(std::begin(samples), std::end(samples), Sample());
    nextProbeTime = now();
    probesSent = probesReturned = 0;
    echoMode = 0;
    measuredStream = stream;
}

void stopLagSampling()
{
    measuredStream = nullptr;
    echoMode = 0;
    clockOffsetMs = 0;
}

void forgetLagStream(MuxletStream* stream)
{
    if (stream && stream == measuredStream)
        measuredStream = nullptr;
}

int lagProbesSent()
{
    return probesSent;
}

int lagProbesReturned()
{
    return probesReturned;
}

void updateLag()
{
    if (echoMode || !measuredStream)
        return;
    const double t = now();

    struct Pair
    {
        double offset; ///< returned - echoed
        double trip;   ///< returned - sent
    } pairs[LAG_SAMPLES];
    int count = 0;
    for (Sample& s : samples)
    {
        if (s.sent == 0.0)
            continue;
        if (s.returned == 0.0)
        {
            if (t - s.sent > ANSWER_WITHIN)
                s = Sample();
            continue;
        }
        double trip = s.returned - s.sent;
        if (trip < ANSWER_WITHIN)
            pairs[count++] = {s.returned - s.echoed, trip};
        else
            s = Sample();
    }
    if (count > 0)
    {
        std::sort(pairs, pairs + count, [](const Pair& a, const Pair& b) { return a.trip < b.trip; });
        int m = std::max(1, count / 2);
        double trips = 0.0, offsets = 0.0;
        for (int i = 0; i < m; ++i)
        {
            trips += pairs[i].trip;
            offsets += pairs[i].offset;
        }
        double meanTrip = trips / m;
        lagMs = toMs(meanTrip * 0.5);
        clockOffsetMs = toMs(offsets / m - meanTrip * 0.5);
    }

    if (probesSent > GIVE_UP_AFTER && probesReturned == 0)
    {
        nextProbeTime = 0.0; // the peer does not answer: probing stops for good
        return;
    }
    if (nextProbeTime != 0.0 && nextProbeTime <= t)
    {
        sendProbe(t);
        nextProbeTime = probesSent < MAX_PROBES ? t + PROBE_INTERVAL : 0.0;
    }
}
