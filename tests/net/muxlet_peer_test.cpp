/// @file Two processes talk through packet streams on 127.0.0.1: over TCP and over
/// UDP the child sends typed packets (and some it must not), the parent validates
/// them and echoes the good ones, and the child checks every echo. A peer written in
/// Python sends a table of malformed packets to a real listening stream.
#include "net_test_support.h"

#include "net/socket.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace nettest;

namespace
{

constexpr int PACKETS = 40;

/// The packets the child sends: counted packets of growing size with a fixed one
/// in between, numbered in their first value.
std::vector<uint8_t> peerPacket(int i)
{
    if (i % 5 == 4)
        return fixedPacket(static_cast<uint32_t>(i));
    std::vector<uint8_t> b = countedPacket(i * 30, i * 30);
    packetPut<uint16_t>(MxPacket::at(b.data()), 4, static_cast<uint16_t>(i));
    return b;
}

int numberOf(const Received& r)
{
    const MxPacket* p = MxPacket::at(r.bytes.data());
    return r.type == FIXED_TYPE ? static_cast<int>(packetGet<uint32_t>(p, 4)) : packetGet<uint16_t>(p, 4);
}

/// The parent answers every good packet with the same bytes to its sender.
void echoPacket(int id, MuxletStream* stream, MxPacket* p)
{
    recordPacket(id, stream, p);
    std::vector<uint8_t> copy(p->bytes(), p->bytes() + p->length());
    if (stream->isStreamSocket())
        stream->writePacket(MxPacket::at(copy.data()));
    else
        stream->writeDatagram(MxPacket::at(copy.data()), stream->peerAddress);
}

void registerEcho()
{
    registerPacketHandler(FIXED_TYPE, echoPacket);
    registerPacketHandler(COUNTED_TYPE, echoPacket);
}

/// Child side: sends the packets with two refused ones among them and checks that
/// exactly the good ones come back, whole and in order. Answers the exit code.
int runChild(MuxletStream* stream, const SocketAddress* datagramTarget)
{
    registerPacketHandler(FIXED_TYPE, recordPacket);
    registerPacketHandler(COUNTED_TYPE, recordPacket);
    // Without the sender's fix-up the refused packets leave with the lengths they have.
    registerPacketFixup(COUNTED_TYPE, nullptr);
    received.clear();
    if (!stream->isOpen())
        return 10;
    for (int i = 0; i < PACKETS; ++i)
    {
        std::vector<uint8_t> b = peerPacket(i);
        MxPacket* p = MxPacket::at(b.data());
        int ok = datagramTarget ? stream->writeDatagram(p, *datagramTarget) : stream->writePacket(p);
        if (!ok)
            return 11;
        if (i == PACKETS / 2)
        {
            // Refused by the receiver: counts that do not fit the bytes; no handler.
            std::vector<uint8_t> bad = countedPacket(500, 3);
            std::vector<uint8_t> unknown(8, 0);
            initPacket(77, 8, 1, 8, unknown.data());
            if (datagramTarget)
            {
                stream->socket.writeTo(bad.data(), static_cast<int>(bad.size()), 1, *datagramTarget);
                stream->socket.writeTo(unknown.data(), 8, 1, *datagramTarget);
                stream->socket.writeTo("jk", 2, 1, *datagramTarget); // a stray datagram
            }
            else
            {
                stream->writePacket(MxPacket::at(bad.data()));
                stream->writePacket(MxPacket::at(unknown.data()));
            }
        }
        if (i % 8 == 7)
            stream->flush();
    }
    stream->flush();
    bool done = pumpUntil(
        [&] {
            updateFrameClock();
            while (MxPacket* p = stream->readPacket(1))
                if (p->length() == 0)
                    break;
            stream->flush();
        },
        [] { return received.size() >= PACKETS; }, 8000);
    if (!done)
        return 12;
    for (int i = 0; i < PACKETS; ++i)
        if (numberOf(received[i]) != i || received[i].bytes != peerPacket(i))
            return 13;
    return 0;
}

/// Runs the parent's frames until the child has exited; answers its exit code.
template <class Frame>
int serveUntilChildExits(pid_t child, Frame frame)
{
    int status = 0;
    bool exited = pumpUntil(
        [&] {
            updateFrameClock();
            frame();
        },
        [&] { return waitpid(child, &status, WNOHANG) == child; }, 15000);
    if (!exited)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

class MuxletPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setUpRegistry();
        registerEcho();
        useRealClock();
        useDefaultLatencyProfile();
    }
    void TearDown() override
    {
        closeAllPending();
        tearDownRegistry();
    }
};

TEST_F(MuxletPeerTest, TwoProcessesOverTcp)
{
    MuxletListener listener("tcp,127.0.0.1:0,s", 65536);
    ASSERT_TRUE(listener.isOpen());
    std::string target = "tcp,127.0.0.1:" + std::to_string(listener.socket.localAddress().port()) + ",cnb";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        auto* stream = new MuxletStream(target.c_str(), 9, 65536);
        stream->setBuffered(1);
        _exit(runChild(stream, nullptr));
    }
    int code = serveUntilChildExits(child, [&] {
        listener.accept();
        if (MuxletStream* s = getPendingStream(-1))
        {
            s->setBuffered(1);
            for (int i = 0; i < 20; ++i)
                if (MxPacket* p = s->readPacket(1); !p || p->length() == 0)
                    break;
            if (getPendingStream(-1))
                s->flush();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(static_cast<int>(received.size()), PACKETS);
    EXPECT_TRUE(traced("type 95 failed count validation"));
    EXPECT_TRUE(traced("type 77 failed handler validation"));
}

TEST_F(MuxletPeerTest, TwoProcessesOverUdp)
{
    auto* stream = new MuxletStream("udp,127.0.0.1:0,s", 12, 4096);
    ASSERT_TRUE(stream->isOpen());
    SocketAddress target = stream->socket.localAddress();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(runChild(new MuxletStream("udp,127.0.0.1:0,s", 12, 4096), &target));
    int code = serveUntilChildExits(child, [&] {
        for (int i = 0; i < 20; ++i)
            if (MxPacket* p = stream->readPacket(1); !p || p->length() == 0)
                break;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(static_cast<int>(received.size()), PACKETS);
    EXPECT_TRUE(traced("udp packet size underflow 127.0.0.1"));
    EXPECT_TRUE(terminated.empty()); // the stray datagram did not end the stream
    EXPECT_TRUE(stream->isOpen());
    stream->closeStream();
}

/// The receiver of the Python peer ends a stream as the program's own stream
/// handler would: by closing it.
void closeTerminated(int id, MuxletStream* stream, MxPacket* p)
{
    recordTermination(id, stream, p);
    closePending(id);
}

TEST_F(MuxletPeerTest, PythonPeerSendsMalformedPackets)
{
    std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/net/malformed_peer.py";
    if (std::system("python3 -c 'import socket' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    setLatencyProfile(nullptr);
    registerPacketHandler(MX_TERMINATED, closeTerminated);
    MuxletListener listener("tcp,127.0.0.1:0,s", 4096);
    ASSERT_TRUE(listener.isOpen());
    std::string port = std::to_string(listener.socket.localAddress().port());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execlp("python3", "python3", script.c_str(), port.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int code = serveUntilChildExits(child, [&] {
        listener.accept();
        for (int id = -1; id > -mxMAX_PENDING; --id)
            if (MuxletStream* s = getPendingStream(id))
                s->setBuffered(1);
        readPendingStreams();
        flushPendingStreams();
    });
    EXPECT_EQ(code, 0);
    for (const char* line : {"packet overflow from 127.0.0.1:", "failed type validation", "failed handler validation",
                             "failed length validation", "failed count validation", "version mismatch"})
        EXPECT_TRUE(traced(line)) << line;
}

} // namespace
