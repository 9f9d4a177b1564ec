/// @file Lag sampling against a real echo peer: a second process echoes probes over
/// TCP, and a proxy in Python between the two holds the probes back by 40, 60, 80
/// and 500 ms in turn.
#include "catalogue_support.h"

#include "net/lag.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

using namespace nettest;

namespace
{

/// The echoing peer: serves the port and answers probes for at most 20 s.
[[noreturn]] void runEchoer(int port)
{
    initTransceivers();
    serveOnPort(port);
    initLagSampling();
    for (int i = 0; i < 20000; ++i)
    {
        updateFrameClock();
        pumpTransceivers();
        flushTransceivers();
        usleep(1000);
    }
    _exit(0);
}

class LagPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerCatalogueRecorders();
        useRealClock();
    }
    void TearDown() override
    {
        stopLagSampling();
        if (echoer > 0)
        {
            kill(echoer, SIGKILL);
            waitpid(echoer, nullptr, 0);
        }
        if (proxy)
            pclose(proxy);
        closeCatalogueRecorders();
        lagMs = 0;
    }
    pid_t echoer = -1;
    FILE* proxy = nullptr;
};

TEST_F(LagPeerTest, ProbesThroughADelayingProxyGiveTheLagOfTheFasterHalf)
{
    if (std::system("python3 -c 'import selectors' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const int port = freeTcpPort();
    echoer = fork();
    ASSERT_GE(echoer, 0);
    if (echoer == 0)
        runEchoer(port);

    std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/net/lag_proxy.py";
    // The echoer needs a moment to listen before the proxy links to it.
    usleep(200000);
    std::string command = "python3 " + script + " " + std::to_string(port) + " 40 60 80 500";
    proxy = popen(command.c_str(), "r");
    ASSERT_NE(proxy, nullptr);
    int proxyPort = 0;
    ASSERT_EQ(std::fscanf(proxy, "%d", &proxyPort), 1);

    std::string target = "tcp,127.0.0.1:" + std::to_string(proxyPort);
    ASSERT_EQ(connectTransceiver(GAME_SERVER_ID, target.c_str(), 0, nullptr), 1);
    auto frame = [] {
        updateFrameClock();
        updateLag();
        flushTransceivers();
        pumpTransceivers();
    };
    ASSERT_TRUE(pumpUntil(frame, [] { return isTransceiverWritable(GAME_SERVER_ID) > 0; }, 3000));
    startLagSampling(getTransceiver(GAME_SERVER_ID));
    ASSERT_TRUE(pumpUntil(frame, [] { return lagProbesReturned() >= 4; }, 10000))
        << lagProbesReturned() << " answers of " << lagProbesSent();
    frame();
    RecordProperty("lagMs", lagMs);
    // (40 + 60) / 2 / 2 = 25, plus what the pumps and the loopback add; with the slow
    // half counted it would be far above.
    EXPECT_GE(lagMs, 25);
    EXPECT_LE(lagMs, 40);
    // Both clocks are this machine's; only the echoer's game time can differ from it.
    EXPECT_LT(std::abs(clockOffsetMs), 100000);
}

} // namespace
