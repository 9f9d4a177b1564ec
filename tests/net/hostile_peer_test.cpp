/// @file A hostile peer written in Python against a listening game server: every
/// type with a short, a long and a lying length, and from a peer that may not send
/// it, first before and then after its login. Only the well-formed packets of the
/// right sender reach a handler, and the connection survives all of it.
#include "catalogue_support.h"

#include <fstream>
#include <sys/wait.h>

using namespace nettest;

namespace
{

/// The login of the test: the pending connection becomes player 3, who is told so.
void takeLogin(int id, MuxletStream* stream, MxPacket* p)
{
    recordPacket(id, stream, p);
    if (id >= 0 || acceptPendingTransceiver(id, 3) != 3)
        return;
    getPlayer(3)->flags |= PF_LOGGED_IN;
    uint8_t buffer[64];
    MxLoginReply reply(buffer, sizeof buffer);
    reply.playerId(3);
    reply.accepted(1);
    sendToTransceiver(3, reply.packet());
}

class HostilePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useRealClock();
        registerCatalogueRecorders();
        registerPacketHandler(MxLoginRequest::TYPE, takeLogin);
        server = boss = 1;
    }
    void TearDown() override { closeCatalogueRecorders(); }
};

TEST_F(HostilePeerTest, OnlyWellFormedPacketsOfTheRightSenderReachAHandler)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const int port = freeTcpPort();
    serveOnPort(port);
    writeCatalogue("catalogue.txt");
    std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/net/hostile_peer.py";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execlp("python3", "python3", script.c_str(), std::to_string(port).c_str(), "catalogue.txt",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool exited = pumpUntil(
        [] {
            updateFrameClock();
            for (int i = 0; i < 50; ++i)
                pumpTransceivers();
            flushTransceivers();
        },
        [&] { return waitpid(child, &status, WNOHANG) == child; }, 20000);
    if (!exited)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(exited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < 20; ++i)
        pumpTransceivers();

    // What the peer's roles may send, in the order it sent the well-formed packets.
    std::vector<std::pair<int, int>> expected, got;
    for (int role : {FROM_PENDING, FROM_CLIENT})
    {
        for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
        {
            int t = (*s)->type;
            if (t > MX_TERMINATED && t != MX_CONTAINER && t != MX_KEEP_ALIVE && t != MxLoginRequest::TYPE &&
                ((*s)->senders & role))
                expected.push_back({role == FROM_PENDING ? -1 : 3, t});
        }
        if (role == FROM_PENDING)
            expected.push_back({-1, MxLoginRequest::TYPE});
    }
    for (const Received& r : received)
        got.push_back({r.id, r.type});
    EXPECT_EQ(got, expected);
    for (const Received& r : received)
        EXPECT_EQ(r.bytes, validPacket(r.type)) << r.type;
    EXPECT_TRUE(traced("failed length validation"));
    EXPECT_TRUE(traced("failed count validation"));
    EXPECT_TRUE(traced("refused: that peer may not send it"));
    EXPECT_FALSE(traced("packet overflow")) << "no framing error: every bad packet is refused alone";
}

} // namespace
