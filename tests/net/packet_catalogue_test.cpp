/// @file The catalogue against the protocol's tables: the fixed length of every type,
/// the length of every variable type from its counts (at zero, in the middle and at
/// the limits of its fields), the accessors that stay inside a packet, and the counts
/// a sender must not leave unset.
#include "net_test_support.h"

#include "core/mxassert.h"
#include "net/packetCatalogue.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace nettest;

namespace
{

/// The protocol's fixed lengths, as its tables give them.
const std::map<int, std::vector<int>> kFixedLengths = {
    {4, {1, 2, 6}},
    {5, {36, 82, 90, 100, 104}},
    {6, {75, 83, 91, 92, 109, 111, 118, 119, 120, 121}},
    {7, {74}},
    {8, {16, 37, 46, 80, 81, 84, 96, 99, 110}},
    {9, {61, 79}},
    {10, {77, 107}},
    {11, {97, 108}},
    {12, {17, 18, 31, 52, 66, 102}},
    {13, {29, 101}},
    {14, {23, 30}},
    {15, {47}},
    {16, {88}},
    {17, {34}},
    {18, {40, 45, 51, 64}},
    {20, {35, 53}},
    {24, {44}},
    {25, {62}},
    {28, {124, 126}},
    {32, {5, 50}},
    {34, {41}},
    {38, {27}},
};

/// Total length = base + the sum of factor x count over the variable parts, in order.
struct Formula
{
    int type;
    int base;
    std::vector<int> factors;
};
const std::vector<Formula> kFormulas = {
    {11, 12, {1}},       {12, 12, {1}},       {15, 20, {1, 3, 5}}, {22, 14, {4}},      {26, 15, {71}},
    {28, 46, {1}},       {32, 53, {1}},       {33, 5, {1}},        {38, 9, {1, 1}},    {39, 17, {1, 1}},
    {42, 16, {1}},       {43, 59, {1}},       {48, 24, {1}},       {49, 8, {1}},       {63, 27, {2}},
    {65, 15, {1, 1, 4}}, {85, 8, {1}},        {86, 12, {1}},       {87, 12, {1}},      {95, 10, {2}},
    {98, 8, {2}},        {103, 7, {1}},       {105, 5, {1}},       {112, 8, {1}},      {113, 10, {1}},
    {114, 10, {1}},      {117, 20, {2}},      {122, 9, {1}},       {123, 10, {1}},     {125, 22, {2}},
};
/// Types of any length from their fixed part on: the container and the process records.
const std::map<int, int> kOpenTypes = {{4, 4},  {55, 9},  {56, 9},  {57, 9},  {58, 9},
                                       {59, 9}, {60, 9}, {106, 9}, {115, 9}, {116, 9}};

const std::set<int> kUnassigned = {0,  3,  7,  8,  9,  10, 13, 14, 19, 20, 21, 24, 25, 54,
                                   67, 68, 69, 70, 71, 72, 73, 76, 78, 89, 93, 94};

/// A new packet of a type in a buffer, seen through the catalogue's view of it.
struct Built
{
    explicit Built(int type, int capacity = 70000) : bytes(static_cast<size_t>(capacity))
    {
        layout = packetLayout(type);
        initPacket(type, layout->fixedSize, 1, capacity, bytes.data());
    }
    PacketView view() { return PacketView(MxPacket::at(bytes.data()), static_cast<int>(bytes.size()), layout->tails); }
    MxPacket* packet() { return MxPacket::at(bytes.data()); }
    std::vector<uint8_t> bytes;
    const PacketLayout* layout;
};

class PacketCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setUpRegistry();
        for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
        {
            registerPacketHandler((*s)->type, recordPacket);
            if ((*s)->isVariable())
                registerPacketFixup((*s)->type, catalogueFixup);
        }
    }
    void TearDown() override { tearDownRegistry(); }
};

TEST_F(PacketCatalogueTest, EveryTypeHasTheLengthOfTheProtocolTables)
{
    std::map<int, int> fixed;
    for (const auto& [length, types] : kFixedLengths)
        for (int t : types)
            fixed[t] = length;
    std::set<int> variable;
    for (const Formula& f : kFormulas)
        variable.insert(f.type);
    for (const auto& [t, minimum] : kOpenTypes)
        variable.insert(t);

    for (int type = 0; type <= MX_MAX_PACKET_TYPE; ++type)
    {
        SCOPED_TRACE(type);
        const PacketLayout* layout = packetLayout(type);
        if (kUnassigned.count(type))
        {
            EXPECT_EQ(layout, nullptr);
            EXPECT_EQ(expectedPacketLength(type), MX_VARIABLE_LENGTH);
            continue;
        }
        ASSERT_NE(layout, nullptr);
        if (fixed.count(type))
        {
            EXPECT_FALSE(layout->isVariable());
            EXPECT_EQ(layout->fixedSize, fixed[type]);
            EXPECT_EQ(expectedPacketLength(type), fixed[type]);
        }
        else
        {
            EXPECT_TRUE(variable.count(type)) << "a variable type the tables do not name";
            EXPECT_EQ(expectedPacketLength(type), MX_VARIABLE_LENGTH);
        }
    }
    EXPECT_EQ(packetLayout(127), nullptr);
}

TEST_F(PacketCatalogueTest, VariableLengthsFollowTheCountsAtEveryBoundary)
{
    for (const Formula& f : kFormulas)
    {
        SCOPED_TRACE(f.type);
        Built b(f.type);
        ASSERT_TRUE(b.layout->isVariable());
        ASSERT_EQ(b.layout->countedTails(), static_cast<int>(f.factors.size()));
        EXPECT_EQ(b.layout->fixedSize, f.base);
        PacketView v = b.view();

        // Zero of everything: the fixed part alone.
        for (size_t k = 0; k < f.factors.size(); ++k)
            ASSERT_TRUE(v.resizeTail(static_cast<int>(k), 0));
        EXPECT_EQ(catalogueFixup(b.packet(), 1), f.base);
        EXPECT_EQ(b.packet()->length(), f.base);

        // Counts 2, 3, 4 ... in order.
        int expected = f.base;
        for (size_t k = 0; k < f.factors.size(); ++k)
        {
            int count = static_cast<int>(k) + 2;
            ASSERT_TRUE(v.resizeTail(static_cast<int>(k), count));
            expected += f.factors[k] * count;
            EXPECT_EQ(v.tailCount(static_cast<int>(k)), count);
        }
        EXPECT_EQ(catalogueFixup(b.packet(), 1), expected);
        EXPECT_EQ(b.packet()->length(), expected);
        // A received packet agrees with its counts exactly, one byte either way fails.
        EXPECT_EQ(validatePacket(b.packet()), 1);
        b.packet()->setLength(expected + 1);
        EXPECT_EQ(validatePacket(b.packet()), 0);
        b.packet()->setLength(expected - 1);
        EXPECT_EQ(validatePacket(b.packet()), 0);
        b.packet()->setLength(expected);

        // The last part grown to exactly 65535 bytes passes; one element more is refused
        // and leaves the packet as it was.
        int last = static_cast<int>(f.factors.size()) - 1;
        int factor = f.factors.back();
        int room = MX_MAX_PACKET_LENGTH - (expected - factor * (last + 2));
        int most = room / factor;
        const TailLayout& t = b.layout->tails[last];
        int64_t fieldMax = (int64_t{1} << (8 * t.countWidth - (t.countSigned ? 1 : 0))) - 1;
        if (most <= fieldMax)
        {
            EXPECT_TRUE(v.resizeTail(last, most));
            EXPECT_LE(b.packet()->length(), MX_MAX_PACKET_LENGTH);
            EXPECT_GT(b.packet()->length() + factor, MX_MAX_PACKET_LENGTH);
            int before = b.packet()->length();
            if (most + 1 <= fieldMax)
            {
                EXPECT_FALSE(v.resizeTail(last, most + 1));
                EXPECT_EQ(b.packet()->length(), before);
                EXPECT_EQ(v.tailCount(last), most);
            }
        }
        else
        {
            // The field cannot say more than its width allows.
            EXPECT_TRUE(v.resizeTail(last, static_cast<int>(fieldMax)));
            EXPECT_FALSE(v.resizeTail(last, static_cast<int>(fieldMax) + 1));
        }
    }
}

TEST_F(PacketCatalogueTest, TheProtocolsWorkedExamples)
{
    uint8_t buffer[2048];
    {
        MxLoginRequest p(buffer, sizeof buffer);
        ASSERT_TRUE(p.nameText("Zorka!"));
        std::vector<uint8_t> fort(1000, 0x5A);
        ASSERT_TRUE(p.fortFilePut(fort.data(), 1000));
        EXPECT_EQ(p.len(), 7);
        EXPECT_EQ(p.fortFileSize(), 1000);
        EXPECT_EQ(p.fixLength(), 1024);
        char name[16];
        EXPECT_EQ(p.nameText(name, sizeof name), 6);
        EXPECT_STREQ(name, "Zorka!");
        EXPECT_EQ(p.fortFile(999), 0x5A);
    }
    {
        MxLayPiece p(buffer, sizeof buffer);
        ASSERT_TRUE(p.sidsResize(3));
        EXPECT_EQ(p.length(), 33);
    }
    {
        MxClientList p(buffer, sizeof buffer);
        ASSERT_TRUE(p.clientsResize(4));
        EXPECT_EQ(p.length(), 299);
        EXPECT_EQ(p.clientsOffset(3), 15 + 3 * 71);
    }
    {
        MxChat p(buffer, sizeof buffer);
        ASSERT_TRUE(p.nameText("Ulla"));
        ASSERT_TRUE(p.textText("nineteen characters"));
        ASSERT_TRUE(p.addresseesResize(1));
        EXPECT_EQ(p.length(), 44);
    }
    {
        MxVersionReply p(buffer, sizeof buffer);
        p.versionMajor(10);
        p.versionMinor(37);
        p.extraDataLen(0);
        EXPECT_EQ(p.fixLength(), 12);
        const uint8_t expected[] = {1, 12, 12, 0, 10, 0, 37, 0, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 12), std::vector<uint8_t>(expected, expected + 12));
    }
}

TEST_F(PacketCatalogueTest, FieldsSitWhereTheTablesPutThem)
{
    // Offsets the other Parts read by number; a field out of place moves all after it.
    struct Case
    {
        const char* name;
        int offset;
        int expected;
    } cases[] = {
        {"43 nameLen", MxPlayerInfo::nameLenOffset, 51},
        {"43 daisLevel", MxPlayerInfo::daisLevelOffset, 58},
        {"43 loginPredictableCount", MxPlayerInfo::loginPredictableCountOffset, 53},
        {"48 nodeCount", MxPathUpdate::nodeCountOffset, 13},
        {"48 placeIndex", MxPathUpdate::placeIndexOffset, 23},
        {"32 chalFlags", MxChalPlayerAdd::chalFlagsOffset, 35},
        {"32 value", MxChalPlayerAdd::valueOffset, 49},
        {"28 chalFlags", MxPacket28::chalFlagsOffset, 37},
        {"28 nameLen", MxPacket28::nameLenOffset, 45},
        {"15 numChals", MxChalWelcome::numChalsOffset, 10},
        {"63 sidCount", MxLayPiece::sidCountOffset, 26},
        {"65 addrLen", MxChat::addrLenOffset, 14},
        {"41 geyserBudget", MxLoginBegin::geyserBudgetOffset, 30},
        {"44 stateFlags", MxSquidUpdate::stateFlagsOffset, 23},
        {"125 mode", MxPacket125::modeOffset, 18},
        {"126 count", MxSharedRegularProcess::countOffset, 24},
        {"5 timeReturned", MxLagProbe::timeReturnedOffset, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, c.expected) << c.name;
}

TEST_F(PacketCatalogueTest, CountsASenderLeftUnsetAreRefusedAndReported)
{
    struct Case
    {
        int type;
        const char* report;
    } cases[] = {
        {MxClientList::TYPE, "numClients != (unsigned char)-1"},
        {MxVersionQuery::TYPE, "extraDataLen != (int)-1"},
        {MxChat::TYPE, "nameLen != (short)-1"},
        {MxPathUpdate::TYPE, "nodeCount != (short)-1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Built b(c.type, 512);
        traceLines.clear();
        int reports = assertReportCount;
        EXPECT_EQ(catalogueFixup(b.packet(), 1), -1);
        EXPECT_EQ(finalizePacket(b.packet(), 0, nullptr), nullptr);
        EXPECT_EQ(assertReportCount, reports + 2);
        EXPECT_TRUE(traced(c.report));
        EXPECT_EQ(b.packet()->length(), b.layout->fixedSize);
    }
}

TEST_F(PacketCatalogueTest, TheStreamsQuickCheckPassesExactlyWhatTheFullCheckPasses)
{
    // Every type, with and without a handler, at lengths around its own, with counts of
    // zero, all ones and random bytes behind the header.
    std::mt19937 rng(53);
    std::vector<uint8_t> bytes(size_t(MX_MAX_PACKET_LENGTH) + 256);
    int passed = 0, failed = 0;
    for (int type = 0; type <= MX_MAX_PACKET_TYPE + 1; ++type)
    {
        const int own = expectedPacketLength(type) == MX_VARIABLE_LENGTH ? 40 : expectedPacketLength(type);
        for (bool handled : {true, false})
        {
            if (type <= MX_MAX_PACKET_TYPE)
                registerPacketHandler(type, handled ? recordPacket : nullptr);
            for (int length : {0, 3, 4, own - 1, own, own + 1, 2 * own + 10, MX_MAX_PACKET_LENGTH})
                for (int fill : {0x00, 0xFF, -1})
                {
                    // Counts sit near the front; the rest stays as the last case left it.
                    for (size_t i = 0; i < 256; ++i)
                        bytes[i] = fill < 0 ? uint8_t(rng()) : uint8_t(fill);
                    MxPacket* p = MxPacket::at(bytes.data());
                    p->setVersion(1);
                    p->setType(type & 0xFF);
                    p->setLength(std::max(length, 0));
                    const int full = validatePacket(p);
                    EXPECT_EQ(packetPasses(p), full) << "type " << type << " length " << length << " fill " << fill
                                                     << (handled ? " handled" : "");
                    (full ? passed : failed)++;
                }
        }
    }
    // Both answers were met often, so the comparison says something.
    EXPECT_GT(passed, 100);
    EXPECT_GT(failed, 100);
}

TEST_F(PacketCatalogueTest, EachTypesOwnFixupAnswersAndWritesAsTheCatalogueDoes)
{
    // The fix-up the game registers for a type (and the streams' inline answer for a
    // type of one counted part) against the catalogue's, both ways, on
    // copies of one packet: counts of zero, all ones (unset, negative) and random bytes,
    // at lengths that cut the count fields, hold them or pass 65535 with the counts.
    std::mt19937 rng(95);
    std::vector<uint8_t> own(size_t(MX_MAX_PACKET_LENGTH) + 256), theirs(own.size());
    int answered = 0, refused = 0, inlineAnswered = 0;
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        const PacketLayout& layout = **s;
        const PacketFixup fixup = catalogueFixupOf(layout.type);
        ASSERT_NE(fixup, nullptr);
        if (!layout.isVariable())
            continue;
        for (int length : {4, layout.fixedSize - 1, int(layout.fixedSize), layout.fixedSize + 7, 300,
                           MX_MAX_PACKET_LENGTH})
            for (int fill : {0x00, 0xFF, -1, -2})
                for (int direction : {0, 1})
                {
                    for (size_t i = 0; i < 256; ++i)
                        own[i] = fill == -1 ? uint8_t(rng()) : fill == -2 ? uint8_t(rng() % 4) : uint8_t(fill);
                    MxPacket* p = MxPacket::at(own.data());
                    p->setVersion(1);
                    p->setType(layout.type);
                    p->setLength(std::max(length, 4));
                    std::copy(own.begin(), own.begin() + 256, theirs.begin());
                    traceLines.clear();
                    const int reports = assertReportCount;
                    const int expected = catalogueFixup(MxPacket::at(theirs.data()), direction);
                    const std::vector<std::string> expectedTrace = traceLines;
                    const int expectedReports = assertReportCount - reports;
                    traceLines.clear();
                    const int before = assertReportCount;
                    SCOPED_TRACE(::testing::Message() << "type " << layout.type << " length " << length << " fill "
                                                      << fill << " direction " << direction);
                    // The streams' inline answer, where it gives one, is the fix-up's.
                    if (CountedPart part; oneCountedPart(packetRules::lengths[size_t(layout.type)], part))
                    {
                        const int inlineAnswer = countedPartLength(part, p->bytes(), p->length());
                        if (inlineAnswer != packetRules::ASK_THE_WALK)
                        {
                            EXPECT_EQ(inlineAnswer, expected);
                            ++inlineAnswered;
                        }
                    }
                    EXPECT_EQ(fixup(p, direction), expected);
                    EXPECT_TRUE(std::equal(own.begin(), own.begin() + 256, theirs.begin()));
                    EXPECT_EQ(traceLines, expectedTrace);
                    EXPECT_EQ(assertReportCount - before, expectedReports);
                    (expected >= 0 ? answered : refused)++;
                }
    }
    EXPECT_GT(answered, 100);
    EXPECT_GT(refused, 100);
    EXPECT_GT(inlineAnswered, 50);
}

TEST_F(PacketCatalogueTest, APacketLongerThanItsLengthFieldIsRefusedBySender)
{
    // A fort image too large for one packet would wrap the 16-bit length and tear the
    // receiver's stream apart.
    std::vector<uint8_t> buffer(200000);
    MxFortData fort(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_FALSE(fort.fortFileResize(MX_MAX_PACKET_LENGTH - MxFortData::FIXED_SIZE + 1));
    EXPECT_TRUE(fort.fortFileResize(MX_MAX_PACKET_LENGTH - MxFortData::FIXED_SIZE));
    EXPECT_EQ(fort.length(), MX_MAX_PACKET_LENGTH);
    fort.fortFileSize(70000); // written past the view's checks
    traceLines.clear();
    EXPECT_EQ(catalogueFixup(fort.packet(), 1), -1);
    EXPECT_EQ(finalizePacket(fort.packet(), 0, nullptr), nullptr);
    EXPECT_TRUE(traced("MxFortData of 70016 bytes does not fit a packet: not sent"));
    EXPECT_EQ(fort.length(), MX_MAX_PACKET_LENGTH) << "the length is left as it was";
}

TEST_F(PacketCatalogueTest, ReceivedCountsThatLieOrAreNegativeReadNothing)
{
    struct Case
    {
        const char* name;
        int type;
        int countOffset;
        std::vector<uint8_t> count; ///< the bytes written over the count field
        int length;                 ///< the header's length
    } cases[] = {
        {"65 negative nameLen", MxChat::TYPE, 10, {0xFF, 0xFF}, 15},
        {"15 negative numChals", MxChalWelcome::TYPE, 10, {0x80}, 20},
        {"123 negative addrLen", MxPacket123::TYPE, 9, {0xFE}, 10},
        {"48 negative nodeCount", MxPathUpdate::TYPE, 13, {0x00, 0x80}, 24},
        {"63 count past the end", MxLayPiece::TYPE, 26, {19}, 27 + 2 * 3},
        {"39 huge fort", MxLoginRequest::TYPE, 13, {0xFF, 0xFF, 0xFF, 0x7F}, 17},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Built b(c.type, 256);
        for (int k = 0; k < b.layout->countedTails(); ++k)
            b.view().resizeTail(k, 0);
        std::copy(c.count.begin(), c.count.end(), b.bytes.begin() + c.countOffset);
        b.packet()->setLength(c.length);
        EXPECT_EQ(validatePacket(b.packet()), 0);
        // Even unchecked, the view reads nothing past the header's length.
        PacketView v(b.packet(), c.length, b.layout->tails);
        int last = b.layout->countedTails() - 1;
        for (int k = 0; k <= last; ++k)
            for (int i = 0; i < 300; ++i)
            {
                int at = v.elementOffset(k, i);
                EXPECT_TRUE(at < 0 || at + b.layout->tails[k].elementSize <= c.length);
            }
    }
}

TEST_F(PacketCatalogueTest, TextsEndAtTheirFieldEvenWithoutAZero)
{
    uint8_t buffer[256];
    MxTell t(buffer, sizeof buffer);
    ASSERT_TRUE(t.tellResize(5));
    std::memcpy(buffer + 8, "ABCDE", 5); // no zero inside the field
    buffer[13] = 'X';                     // the byte after the packet
    char out[64];
    EXPECT_EQ(t.tellText(out, sizeof out), 5);
    EXPECT_STREQ(out, "ABCDE");
    EXPECT_EQ(t.tellText(out, 3), 2); // cut to the caller's buffer
    EXPECT_STREQ(out, "AB");

    MxPlayerInfo info(buffer, sizeof buffer);
    std::string longAddress(40, '7');
    EXPECT_TRUE(info.addressText(longAddress.c_str()));
    EXPECT_EQ(info.addressText(out, sizeof out), 29);
    // A text part sized from a text that does not fit its count field is refused.
    MxPacket123 p(buffer, sizeof buffer);
    std::string tooLong(200, 'a');
    EXPECT_FALSE(p.addressText(tooLong.c_str()));
    EXPECT_TRUE(p.addressText("10.0.0.1:6799"));
    EXPECT_EQ(p.addrLen(), 14);
}

TEST_F(PacketCatalogueTest, AccessorsOfAReceivedPacketStayInsideIt)
{
    uint8_t buffer[64];
    MxBombHits sent(buffer, sizeof buffer);
    ASSERT_TRUE(sent.sidsResize(2));
    EXPECT_TRUE(sent.sids(0, 6001));
    EXPECT_TRUE(sent.sids(1, 6002));
    EXPECT_FALSE(sent.sids(2, 6003)); // past the part
    EXPECT_EQ(sent.length(), 14);

    MxBombHits got(MxPacket::at(buffer));
    EXPECT_EQ(got.sids(1), 6002);
    EXPECT_EQ(got.sids(2), 0);
    EXPECT_EQ(got.sids(-1), 0);
    got.packet()->setLength(12); // a packet cut short of its count
    EXPECT_EQ(got.sids(1), 0);
    EXPECT_EQ(got.sids(0), 6001);
    EXPECT_FALSE(got.sids(1, 1));

    // Fixed fields beyond a short packet read as zero.
    MxSquidUpdate u(MxPacket::at(buffer));
    EXPECT_EQ(u.stateFlags(), 0);
    EXPECT_FALSE(u.stateFlags(3));
}

} // namespace
