/// @file Address texts: parsing, the record's bytes, writing back, protocol changes.
#include "net/SocketAddress.h"
#include "net/socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

int fakeLookup(const char* name, uint32_t* ip)
{
    if (std::strcmp(name, "server.lan") == 0)
    {
        *ip = 0x7F000005;
        return 1;
    }
    return 0;
}

class SocketAddressTest : public ::testing::Test
{
protected:
    // No test asks a real name server.
    void SetUp() override { setHostLookup(fakeLookup); }
    // The lookup hook is shared by the whole program, so the fake is taken out again after each
    // test.
    void TearDown() override { setHostLookup(nullptr); }
};

struct ParseCase
{
    const char* text;
    // Used when the text gives port 0, as in the second case, where 6799 comes from here.
    int portArgument;
    uint16_t family;
    int port;
    uint32_t ip;
    uint32_t flags;
};

TEST_F(SocketAddressTest, ParsesEveryFormOfText)
{
    // The flags are sums that can be checked against each other: tcp is 0x10, udp 0x20 and c 0x04,
    // so "tcp,...,c" is 0x14; s adds 0x82 and n 0x100, so "tcp,...,sn" is 0x192. A text with * and
    // no protocol word, or an empty one, is read as mxlocal, while a dotted address without a word
    // gets no protocol flag. Port 70000 is cut to 16 bits, which leaves 4464.
    const ParseCase cases[] = {
        {"tcp,*:6799,sn", 0, SA_FAMILY_IPV4, 6799, 0, 0x0192},
        {"tcp,*:0,sn", 6799, SA_FAMILY_IPV4, 6799, 0, 0x0192},
        {"mxlocal,*:6799,c", 0, SA_FAMILY_MXLOCAL, 6799, 0, 0x000C},
        {"*:6799", 0, SA_FAMILY_MXLOCAL, 6799, 0, 0x0008},
        {",*:6799,c", 0, SA_FAMILY_MXLOCAL, 6799, 0, 0x000C},
        {"udp,127.0.0.1:5000,c", 0, SA_FAMILY_IPV4, 5000, 0x7F000001, 0x0024},
        {"tcp,10.1.2.3:80,cnbr", 0, SA_FAMILY_IPV4, 80, 0x0A010203, 0x0915},
        {"spx,*:6799,sn", 0, SA_FAMILY_IPX, 6799, 0, 0x0582},
        {"127.0.0.1:77", 0, SA_FAMILY_IPV4, 77, 0x7F000001, 0},
        // A host name with one dot stays a host name in a TCP text.
        {"tcp,server.lan:6799,c", 0, SA_FAMILY_IPV4, 6799, 0x7F000005, 0x0014},
        {"udp,*:70000,s", 0, SA_FAMILY_IPV4, 70000 & 0xFFFF, 0, 0x00A2},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        SocketAddress a;
        EXPECT_EQ(parseSocketAddress(a, c.text, c.portArgument), mxeNO_ERROR);
        EXPECT_EQ(a.family, c.family);
        EXPECT_EQ(a.port(), c.port);
        // An IPX address has a network and a node instead of an IPv4 number, so ip() is not
        // compared for it.
        if (c.family != SA_FAMILY_IPX)
        {
            EXPECT_EQ(a.ip(), c.ip);
        }
        EXPECT_EQ(a.flags, c.flags);
    }
}

TEST_F(SocketAddressTest, RecordBytesKeepTheirPlaces)
{
    uint8_t b[SOCKET_ADDRESS_SIZE];
    SocketAddress("tcp,192.168.1.7:6799,sn").toBytes(b);
    // Family and flags are stored low byte first, the port high byte first: 0x1A, 0x8F is 6799,
    // and 0x92, 0x01 is 0x0192. In the IPX record below, network and node come before the port,
    // which moves to bytes 12 and 13, where 0x23, 0x28 is 9000.
    const uint8_t ipv4[SOCKET_ADDRESS_SIZE] = {2, 0, 0x1A, 0x8F, 192, 168, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0x92, 0x01, 0, 0};
    EXPECT_EQ(0, std::memcmp(b, ipv4, sizeof b));

    SocketAddress("ipx,1A2B3C4D.0123456789ab:9000,s").toBytes(b);
    const uint8_t ipx[SOCKET_ADDRESS_SIZE] = {6,    0,    0x1A, 0x2B, 0x3C, 0x4D, 0x01, 0x23, 0x45, 0x67,
                                              0x89, 0xAB, 0x23, 0x28, 0,    0,    0x82, 0x02, 0,    0};
    EXPECT_EQ(0, std::memcmp(b, ipx, sizeof b));
    EXPECT_EQ(SocketAddress::fromBytes(b), SocketAddress("ipx,1A2B3C4D.0123456789ab:9000,s"));

    // Without a protocol word a well-formed IPX host is IPX.
    SocketAddress broadcast("0.ffffffffffff:9000");
    EXPECT_EQ(broadcast.family, SA_FAMILY_IPX);
    EXPECT_EQ(broadcast.ipxNetwork(), 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(broadcast.ipxNode()[i], 0xFF);
    EXPECT_EQ(broadcast.port(), 9000);
}

TEST_F(SocketAddressTest, WrittenTextReadsBackTheSameRecord)
{
    // These texts are already in the form the writer produces, with hex digits in capitals, since
    // the result is compared letter by letter. Lower case is accepted on reading but would not
    // come back the same.
    const char* texts[] = {"tcp,*:6799,sn", "mxlocal,*:6799,c", "ipx,1A2B3C4D.0123456789AB:9000,s",
                           "udp,127.0.0.1:5000,c", "tcp,10.1.2.3:80,cnbr", "spx,0.FFFFFFFFFFFF:1,c"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        SocketAddress a(text);
        std::string written = formatSocketAddress(a, 1, 1, 1);
        EXPECT_EQ(written, text);
        EXPECT_EQ(SocketAddress(written.c_str()), a);
    }
    SocketAddress a("tcp,10.1.2.3:80,cnbr");
    EXPECT_STREQ(formatSocketAddress(a, 0, 0, 0), "10.1.2.3");
    EXPECT_STREQ(formatSocketAddress(a, 1, 0, 0), "10.1.2.3:80");
    EXPECT_STREQ(formatSocketAddress(SocketAddress(), 1, 1, 1), "*:0");
}

TEST_F(SocketAddressTest, FiveTextsStayValidAndTheLongestIsWhole)
{
    SocketAddress longest;
    // The family comes before the port because the port's place depends on it. The ten bytes
    // filled with 0xFF are the four of the network and the six of the node. An IPX address with
    // the mxlocal flag is an odd mix, chosen for its length: the text has 41 characters.
    longest.family = SA_FAMILY_IPX;
    std::memset(longest.data, 0xFF, 10);
    longest.setPort(65535);
    longest.flags = SA_MXLOCAL | SA_CLIENT | SA_SERVER | SA_NO_DELAY | SA_NON_BLOCKING | SA_NO_REUSE_RETRY;

    const char* kept[5];
    // The address is a temporary that is gone after this statement, so the text must live
    // elsewhere. All five pointers are collected before any is read, which fails if a later call
    // writes over an earlier text.
    for (int i = 0; i < 4; ++i)
        kept[i] = formatSocketAddress(SocketAddress(("tcp,*:" + std::to_string(i + 1)).c_str()), 1, 0, 0);
    kept[4] = formatSocketAddress(longest, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(kept[i]), "*:" + std::to_string(i + 1));
    EXPECT_STREQ(kept[4], "mxlocal,FFFFFFFF.FFFFFFFFFFFF:65535,csnbr");
}

TEST_F(SocketAddressTest, FailedLookUpIsAnErrorAndNeverConnects)
{
    SocketAddress a;
    // A failed lookup leaves the ip at 0, the same as for *. The socket then refuses the client
    // with mxeBAD_IP_ADDRESS before it has a handle.
    EXPECT_EQ(parseSocketAddress(a, "tcp,nosuchhost:6799,c"), mxeUNABLE_TO_LOOKUP_NAME);
    EXPECT_EQ(a.ip(), 0u);
    Socket s;
    EXPECT_EQ(s.openSocket(a), 0);
    EXPECT_EQ(s.error, mxeBAD_IP_ADDRESS);
    EXPECT_EQ(s.handle, -1);
}

TEST_F(SocketAddressTest, ProtocolChangesAndLetters)
{
    struct Case
    {
        const char* text;
        bool stream;
        uint32_t protocol;
    } cases[] = {
        {"udp,127.0.0.1:1", true, SA_TCP},  {"tcp,127.0.0.1:1", false, SA_UDP},
        {"ipx,0.ffffffffffff:1", true, SA_SPX}, {"spx,0.ffffffffffff:1", false, SA_IPX},
        {"mxlocal,*:1", true, SA_MXLOCAL},  {"mxlocal,*:1", false, SA_MXLOCAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SocketAddress a(c.text);
        // Set to show that a protocol change replaces only the protocol bits. The change stays
        // within a family: udp and tcp swap, ipx and spx swap, and mxlocal serves both ways.
        a.flags |= SA_CLIENT;
        if (c.stream)
            a.forceStreamProtocol();
        else
            a.forceDatagramProtocol();
        EXPECT_EQ(a.flags & SA_PROTOCOLS, c.protocol);
        EXPECT_TRUE(a.flags & SA_CLIENT);
    }
    SocketAddress a;
    // The letters x and z mean nothing here and are skipped; n and c around them still take
    // effect.
    a.addFlagLetters("xnzc");
    EXPECT_EQ(a.flags, SA_NO_DELAY | SA_CLIENT);
}

TEST_F(SocketAddressTest, OpeningRefusesWhatItCannotDo)
{
    struct Case
    {
        const char* text;
        int error;
    } cases[] = {
        {"tcp,127.0.0.1:1", mxeBAD_CLIENT_SERVER_OPTION}, {"tcp,127.0.0.1:1,cs", mxeBAD_CLIENT_SERVER_OPTION},
        {"mxlocal,*:5,cs", mxeBAD_CLIENT_SERVER_OPTION},  {"udp,*:5", mxeBAD_CLIENT_SERVER_OPTION},
        {"ipx,*:0,s", mxeUNABLE_TO_OPEN_SOCKET},         {"spx,*:0,s", mxeUNABLE_TO_OPEN_SOCKET},
        {"spx,0.ffffffffffff:5,c", mxeUNABLE_TO_OPEN_SOCKET}, {"tcp,*:6799,c", mxeBAD_IP_ADDRESS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Socket s;
        EXPECT_EQ(s.openSocket(SocketAddress(c.text)), 0);
        EXPECT_EQ(s.error, c.error);
        EXPECT_FALSE(s.isOpen());
        EXPECT_EQ(s.handle, -1);
    }
    EXPECT_EQ(canOpenUdp(), 1);
    EXPECT_EQ(canOpenIpx(), 0);
    // Starts from a filled IPv4 address to show that the failing call clears the record instead of
    // leaving the old address in it.
    SocketAddress spx("tcp,1.2.3.4:5");
    EXPECT_EQ(localSpxAddress(spx), 0);
    EXPECT_EQ(spx.family, SA_FAMILY_NONE);
}

TEST_F(SocketAddressTest, DottedTexts)
{
    EXPECT_EQ(ipv4FromText("127.0.0.1"), 0x7F000001u);
    // Text that is no address gives all bits set, not 0, since 0 is already the ip of *.
    EXPECT_EQ(ipv4FromText("nonsense"), 0xFFFFFFFFu);
    EXPECT_STREQ(ipv4ToText(0xC0A80107), "192.168.1.7");
    SocketAddress lan;
    // Whether a LAN address exists depends on the machine, so both outcomes pass. If one is found
    // it must not be loopback, whose top byte is 127; if not, the record must be empty.
    if (localIpv4Address(lan))
    {
        EXPECT_EQ(lan.family, SA_FAMILY_IPV4);
        EXPECT_NE(lan.ip() >> 24, 127u);
    }
    else
        EXPECT_EQ(lan.family, SA_FAMILY_NONE);
}

} // namespace
