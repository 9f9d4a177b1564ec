/// @file Sockets on 127.0.0.1 and the loopback transport: connecting, accepting,
/// partial reads, orderly close, failed connects, datagrams.
#include "net/socket.h"
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

/// Repeats f until it answers non-zero or two seconds pass; answers the last result.
template <class F>
int within2s(F f)
{
    // The wait runs on the real clock and calls f at least once. A negative answer is non-zero
    // too, so a failure such as -1 comes back at once, while 0 means the two seconds ran out.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int r = f();
    while (!r && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r = f();
    }
    return r;
}

// The format must hold exactly one %d for the port. Text past 63 characters would be cut off
// without notice, which the short addresses used here stay well below.
std::string text(const char* format, int port)
{
    char b[64];
    std::snprintf(b, sizeof b, format, port);
    return b;
}

/// A listener on 127.0.0.1 and a connected client and server end.
struct TcpPair
{
    Socket listener, client, server;

    // The ASSERT macros return from this function only, so it has to be void, and a test that
    // calls it goes on after a failure here.
    void connect()
    {
        // Port 0 lets the system pick a free port; localAddress() then tells which one it was, so
        // the client can be pointed at it.
        ASSERT_EQ(listener.openSocket(SocketAddress("tcp,127.0.0.1:0,s")), 1);
        int port = listener.localAddress().port();
        ASSERT_GT(port, 0);
        ASSERT_EQ(client.openSocket(SocketAddress(text("tcp,127.0.0.1:%d,cnb", port).c_str())), 1);
        // The client's connect may still be under way, so accept() is polled: 0 means that nobody
        // waits yet.
        const int handle = within2s([&] { return listener.accept(1); });
        ASSERT_GT(handle, 0) << "the new connection's handle";
        ASSERT_EQ(handle, listener.accepted);
        // accept() leaves the new handle in listener.accepted, and adopt() takes it from there
        // into the server end.
        server.adopt(listener);
        ASSERT_TRUE(server.isOpen());
        ASSERT_EQ(server.handle, handle);
        // An open client is not yet a connected one. Waiting for 1 here lets the tests write
        // straight away.
        ASSERT_EQ(within2s([&] { return client.isWritable(); }), 1);
    }
};

TEST(SocketTest, AcceptAnswersEachNewConnectionsOwnHandleNeverZero)
{
    Socket listener, first, second;
    ASSERT_EQ(listener.openSocket(SocketAddress("tcp,127.0.0.1:0,s")), 1);
    const std::string address = text("tcp,127.0.0.1:%d,cnb", listener.localAddress().port());
    ASSERT_EQ(first.openSocket(SocketAddress(address.c_str())), 1);
    const int a = within2s([&] { return listener.accept(1); });
    Socket firstServer;
    firstServer.adopt(listener);
    // With standard input closed the system hands out handle 0 next; it must not read
    // as "nothing waiting".
    ASSERT_EQ(second.openSocket(SocketAddress(address.c_str())), 1);
    // A copy of standard input is kept so that it can be put back after handle 0 has been freed.
    // POSIX gives out the lowest free descriptor, which makes the next accepted connection a
    // candidate for 0.
    const int savedInput = dup(0);
    close(0);
    const int b = within2s([&] { return listener.accept(1); });
    // dup2 closes whatever sits on handle 0 before it restores standard input there. A connection
    // left on 0 would be lost at this point, one more reason why b must be above 0.
    dup2(savedInput, 0);
    close(savedInput);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(listener.accepted, b);
    EXPECT_EQ(firstServer.handle, a);
}

TEST(SocketTest, TcpConnectExchangeAndPartialReads)
{
    TcpPair t;
    t.connect();
    EXPECT_EQ(t.server.peerAddress().ip(), 0x7F000001u);
    EXPECT_EQ(t.server.peerAddress().port(), t.client.localAddress().port());

    char b[16] = {};
    EXPECT_EQ(t.server.read(b, sizeof b, SOCKET_READ_POLL), 0); // nothing waiting
    EXPECT_EQ(t.client.write("hello", 5, 1), 5);
    // TCP is a byte stream, so a read of 2 takes "he" out of "hello" and leaves "llo" queued for
    // the next read.
    EXPECT_EQ(within2s([&] { return t.server.read(b, 2, SOCKET_READ_POLL); }), 2);
    EXPECT_EQ(std::string(b, 2), "he");
    EXPECT_EQ(t.server.read(b, 3, SOCKET_READ_POLL | SOCKET_READ_ALL), 3);
    EXPECT_EQ(std::string(b, 3), "llo");
}

TEST(SocketTest, OrderlyCloseIsAFailureAndWritesRaiseNoSignal)
{
    TcpPair t;
    t.connect();
    t.client.close();
    char b[8];
    // The close has to read as -1, because 0 already means that nothing is waiting and a caller
    // would go on polling for ever.
    EXPECT_EQ(within2s([&] { return t.server.read(b, sizeof b, SOCKET_READ_POLL); }), -1);
    EXPECT_TRUE(t.server.flags & SA_FAILED);

    // Writing to the closed peer fails (EPIPE) instead of ending the process.
    std::string block(4096, 'x');
    // The first write after the peer's close can still succeed, since the peer's reset has to
    // travel back first. The lambda therefore answers 0 for a write that worked, to keep the loop
    // going, and 1 for the failure it waits for.
    int r = within2s([&] { return t.server.write(block.data(), static_cast<int>(block.size()), 1) < 0 ? 1 : 0; });
    EXPECT_EQ(r, 1);
}

TEST(SocketTest, RefusedConnectIsReportedByTheWritableTest)
{
    int port;
    {
        // The probe goes out of scope before the client opens, which leaves a port number that was
        // valid a moment ago and now has nobody listening.
        Socket probe;
        ASSERT_EQ(probe.openSocket(SocketAddress("tcp,127.0.0.1:0,s")), 1);
        port = probe.localAddress().port();
    }
    Socket c;
    // Opening answers 1 although nobody listens: the connect has merely been started, and its
    // outcome shows up later in isWritable().
    ASSERT_EQ(c.openSocket(SocketAddress(text("tcp,127.0.0.1:%d,cb", port).c_str())), 1);
    EXPECT_EQ(within2s([&] { return c.isWritable(); }), -1);
    // The failed test has also closed the socket, but systemError outlives the close so that the
    // cause can still be read.
    EXPECT_FALSE(c.isOpen());
    EXPECT_NE(c.systemError, 0);
    EXPECT_EQ(c.isWritable(), 0); // closed sockets answer 0
}

TEST(SocketTest, BindRetryAndItsRefusal)
{
    Socket a;
    ASSERT_EQ(a.openSocket(SocketAddress("udp,127.0.0.1:0,s")), 1);
    int port = a.localAddress().port();
    Socket b;
    // Socket a stays open and holds the port, so b cannot bind. The answer is 0 and the reason is
    // left in error.
    EXPECT_EQ(b.openSocket(SocketAddress(text("udp,127.0.0.1:%d,sr", port).c_str())), 0);
    EXPECT_EQ(b.error, mxeUNABLE_TO_BIND);
}

TEST(SocketTest, UdpDatagramsCarryTheirSource)
{
    Socket a, b;
    ASSERT_EQ(a.openSocket(SocketAddress("udp,127.0.0.1:0,s")), 1);
    ASSERT_EQ(b.openSocket(SocketAddress("udp,127.0.0.1:0,s")), 1);
    // A UDP socket may send to a broadcast address only with the broadcast option set; opening it
    // has already done so.
    EXPECT_EQ(platformGetBroadcast(a.handle), 1);
    SocketAddress toB = b.localAddress();

    char buffer[8];
    SocketAddress from;
    EXPECT_EQ(b.readFrom(buffer, sizeof buffer, 1, &from), 0);
    EXPECT_EQ(a.writeTo("datagram!!", 10, 1, toB), 10);
    // A datagram larger than the buffer answers its full size.
    EXPECT_EQ(within2s([&] { return b.readFrom(buffer, sizeof buffer, 1, &from); }), 10);
    // Only 8 of the 10 bytes fit, so "!!" is gone. A caller must compare the answer with its
    // buffer size before it uses that many bytes.
    EXPECT_EQ(std::string(buffer, 8), "datagram");
    EXPECT_EQ(from.family, SA_FAMILY_IPV4);
    EXPECT_EQ(from.ip(), 0x7F000001u);
    EXPECT_EQ(from.port(), a.localAddress().port());

    Socket tcp;
    EXPECT_EQ(tcp.readFrom(buffer, sizeof buffer, 1, &from), 0); // not a datagram socket
}

TEST(SocketTest, LoopbackConnectsByPortAndDeliversEarlyWrites)
{
    Socket listener, other, client, server;
    ASSERT_EQ(listener.openSocket(SocketAddress("mxlocal,*:7001,s")), 1);
    ASSERT_EQ(other.openSocket(SocketAddress("mxlocal,*:7002,s")), 1);
    // The loopback client opens at once but stays unwritable until a listener on the same port
    // accepts it. A write is taken even so, and waits for the server end.
    ASSERT_EQ(client.openSocket(SocketAddress("mxlocal,*:7001,c")), 1);
    EXPECT_EQ(client.isWritable(), 0);
    char b[32] = {};
    EXPECT_EQ(client.read(b, sizeof b, SOCKET_READ_POLL), 0);
    EXPECT_EQ(client.write("early", 5, 1), 5);

    EXPECT_EQ(other.accept(1), 0); // another port's listener does not take it
    // The loopback has no system handle to give, so success is plain 1 here, unlike the handle
    // that a TCP accept answers. The second call finds nobody left and answers 0.
    EXPECT_EQ(listener.accept(1), 1);
    EXPECT_EQ(listener.accept(1), 0);
    server.adopt(listener);
    EXPECT_EQ(client.isWritable(), 1);
    EXPECT_EQ(server.read(b, 3, SOCKET_READ_POLL), 3);
    EXPECT_EQ(server.read(b + 3, sizeof b, SOCKET_READ_POLL), 2);
    EXPECT_EQ(std::string(b, 5), "early");
    EXPECT_STREQ(formatSocketAddress(server.peerAddress(), 1, 1, 0), "mxlocal,*:7001");

    // What was written before a close still arrives; then reads and writes fail.
    EXPECT_EQ(server.write("bye", 3, 1), 3);
    server.close();
    EXPECT_EQ(client.read(b, sizeof b, SOCKET_READ_POLL), 3);
    EXPECT_EQ(client.read(b, sizeof b, SOCKET_READ_POLL), -1);
    EXPECT_TRUE(client.flags & SA_FAILED);
    EXPECT_EQ(client.write("x", 1, 1), -1);
}

TEST(SocketTest, LoopbackRegistryHoldsTenWaitingSockets)
{
    std::unique_ptr<Socket> waiting[MXLOCAL_REGISTRY_SLOTS];
    for (auto& s : waiting)
    {
        // The sockets live on the heap so that a single one can be destroyed later while the rest
        // keep waiting in the registry.
        s = std::make_unique<Socket>();
        ASSERT_EQ(s->openSocket(SocketAddress("mxlocal,*:7100,c")), 1);
    }
    Socket eleventh;
    EXPECT_EQ(eleventh.openSocket(SocketAddress("mxlocal,*:7100,c")), 0);
    EXPECT_EQ(eleventh.error, mxeUNABLE_TO_CONNECT);

    // A closed waiting socket frees its slot; one taken but never adopted sees its
    // peer gone once the listener closes.
    waiting[3].reset();
    EXPECT_EQ(eleventh.openSocket(SocketAddress("mxlocal,*:7100,c")), 1);
    Socket listener;
    ASSERT_EQ(listener.openSocket(SocketAddress("mxlocal,*:7100,s")), 1);
    // The accepted socket is never adopted. It turns out to be waiting[0], the first one opened,
    // which therefore sees itself connected and then finds its peer gone.
    ASSERT_EQ(listener.accept(1), 1);
    listener.close();
    char b[4];
    EXPECT_EQ(waiting[0]->isWritable(), 1);
    EXPECT_EQ(waiting[0]->read(b, sizeof b, SOCKET_READ_POLL), -1);
}

} // namespace
