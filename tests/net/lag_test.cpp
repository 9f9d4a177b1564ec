/// @file Lag sampling: the lag and clock offset from the faster half of the answers,
/// answers too late or too short, echoing, giving up on a silent peer, and forgetting
/// a closed connection. The clock is the test's.
#include "catalogue_support.h"

#include "net/lag.h"

#include <limits>

using namespace nettest;

namespace
{

// The tests move a fake clock by hand and play the server through a raw peer, so round trips are
// exact and nothing waits. A probe goes out in a frame, is taken from the peer's side with
// probes(), stamped and sent back, and a later frame takes it into account.
class LagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useFakeClock();
        registerCatalogueRecorders();
        peers = std::make_unique<RawPeers>(7820);
        peers->add(GAME_SERVER_ID);
    }
    void TearDown() override
    {
        // Sampling ends while its connection still exists, and only then do the peers go. The real
        // clock and a zero lagMs are put back because later tests share them.
        stopLagSampling();
        peers.reset();
        closeCatalogueRecorders();
        useRealClock();
        lagMs = 0;
    }
    /// One main-loop pass after ms milliseconds.
    void frame(int ms)
    {
        // The order carries a probe out in the same pass: time moves, updateLag may queue a probe,
        // and the flush sends it. Receiving comes last, so updateLag first runs after an answer in
        // the following frame, hence the extra frame(1) in some tests.
        advanceMs(ms);
        updateLag();
        flushTransceivers();
        pumpTransceivers();
    }
    /// The probes the server side has been sent since the last call.
    std::vector<std::vector<uint8_t>> probes() { return splitPackets(peers->take(GAME_SERVER_ID)); }
    /// Answers a probe as a server whose game time runs `behind` seconds late would.
    void answer(std::vector<uint8_t> probe, double behind, int afterMs)
    {
        frame(afterMs);
        // p works on the bytes of probe, which is a copy of the caller's, so stamping it changes
        // what is sent below. The stamp is set after all of afterMs has passed; the way back takes
        // no time.
        MxLagProbe p(MxPacket::at(probe.data()));
        p.timeEchoed(now() - behind);
        peers->send(GAME_SERVER_ID, probe);
        frame(0);
    }

    // Held by pointer so that TearDown can end the connections before it closes the recorders.
    std::unique_ptr<RawPeers> peers;
};

TEST_F(LagTest, TheFasterHalfOfTheAnswersGivesLagAndOffset)
{
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    int elapsed = 0;
    for (int trip : {40, 60, 80, 500})
    {
        // The time already spent on the last trip is taken off, so probes leave exactly a second
        // apart: after the 40 ms trip this frame is 960 ms long.
        frame(1000 - elapsed);
        std::vector<std::vector<uint8_t>> sent = probes();
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].size(), 32u);
        // The server stamps its time half way: the return time splits evenly.
        frame(trip / 2);
        MxLagProbe p(MxPacket::at(sent[0].data()));
        p.timeEchoed(now() - 3.0);
        frame(trip - trip / 2);
        peers->send(GAME_SERVER_ID, sent[0]);
        frame(0);
        elapsed = trip;
    }
    // One more pass lets updateLag work with the fourth answer. The lag is half the mean trip of
    // the faster two: (40 + 60) / 2 / 2 = 25 ms. The stamps were 3 s behind the local clock at
    // mid-trip, hence the offset of 3000.
    frame(1);
    EXPECT_EQ(lagProbesReturned(), 4);
    EXPECT_NEAR(lagMs, 25, 1) << "only the answers of 40 and 60 ms count";
    EXPECT_NEAR(clockOffsetMs, 3000, 1);
}

TEST_F(LagTest, AnAnswerAfterMoreThanTwoSecondsDoesNotCount)
{
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    // The first probe leaves at once, without any time passing.
    frame(0);
    std::vector<uint8_t> late = probes().at(0);
    answer(late, 0.0, 2500);
    EXPECT_EQ(lagMs, 0);
    frame(1000);
    std::vector<std::vector<uint8_t>> next = probes();
    ASSERT_FALSE(next.empty());
    // Further probes may have gone out during the long wait, so the newest is answered. Its trip
    // of 40 ms gives a lag of 20, which shows that the late answer left nothing behind.
    answer(next.back(), 0.0, 40);
    frame(1);
    EXPECT_NEAR(lagMs, 20, 1);
}

TEST_F(LagTest, AnEchoerAnswersWholeProbesOnlyAndAStoppedMeasurerDoesNotEcho)
{
    peers->add(3);
    // This side now echoes probes without sending its own; connection 3 plays the one that
    // measures.
    initLagSampling();
    struct Case
    {
        const char* name;
        int length;
        bool echoed;
    } cases[] = {{"a whole probe", 32, true}, {"the bare header", 4, false}, {"a short probe", 20, false},
                 {"a long probe", 40, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        traceLines.clear();
        std::vector<uint8_t> probe = validPacket(MxLagProbe::TYPE);
        // The value at offset 8 is the sender's time. 77.25 has an exact binary form, so it can be
        // compared for equality when it comes back.
        packetPut<double>(MxPacket::at(probe.data()), 8, 77.25);
        probe.resize(static_cast<size_t>(c.length), 0);
        // The length field follows the real size, so the packet stream stays in step and only the
        // size check for this type can refuse the packet.
        MxPacket::at(probe.data())->setLength(c.length);
        peers->send(3, probe);
        frame(10);
        std::vector<std::vector<uint8_t>> back = splitPackets(peers->take(3));
        ASSERT_EQ(back.size(), c.echoed ? 1u : 0u);
        if (c.echoed)
        {
            MxLagProbe answer(MxPacket::at(back[0].data()));
            EXPECT_EQ(answer.timeSent(), 77.25);
            EXPECT_DOUBLE_EQ(answer.timeEchoed(), gameTime());
        }
        else
            EXPECT_TRUE(traced("type 5 failed length validation"));
    }
    stopLagSampling();
    peers->send(3, validPacket(MxLagProbe::TYPE));
    frame(10);
    EXPECT_TRUE(peers->take(3).empty()) << "after stopping, a probe is an answer";
}

TEST_F(LagTest, ProbingStopsForASilentPeerAndForAClosedConnection)
{
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    for (int s = 0; s < 45; ++s)
        frame(1000);
    // Probing gives up by itself: 45 seconds pass, but only 31 probes go out, and the peer's side
    // has received just as many.
    EXPECT_EQ(lagProbesSent(), 31);
    EXPECT_EQ(probes().size(), 31u);

    // Starting again resets the count, so one second later it is 1 and not 32.
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    frame(1000);
    EXPECT_EQ(lagProbesSent(), 1);
    closeTransceiver(GAME_SERVER_ID);
    for (int s = 0; s < 3; ++s)
        frame(1000);
    EXPECT_EQ(lagProbesSent(), 1) << "nothing goes out on a closed connection";
}

TEST_F(LagTest, AnAnswerWithAnImpossibleTimeIsIgnored)
{
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    frame(0);
    std::vector<uint8_t> probe = probes().at(0);
    frame(40);
    // NaN is neither above nor below any limit, so a check that only looks for values out of range
    // would let it through. The trip of 40 ms is normal, which leaves the time as the only reason
    // to ignore the answer.
    packetPut<double>(MxPacket::at(probe.data()), 16, std::numeric_limits<double>::quiet_NaN());
    peers->send(GAME_SERVER_ID, probe);
    frame(0);
    EXPECT_EQ(lagProbesReturned(), 0);
    EXPECT_EQ(clockOffsetMs, 0);
}

} // namespace
