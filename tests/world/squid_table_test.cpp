/// @file The squid table: sid ranges, free-list order, exhaustion, releases, takes and
/// class changes of the objects in their entries.
#include "squid_fixture.h"

using namespace squidtest;

namespace
{

/// A squid class with state of its own that counts its constructions and ends.
struct Counted : MainSquid
{
    // Both counters are shared by all instances and run on from test to test, so a test zeroes
    // them before its first build.
    static inline int built = 0;
    static inline int ended = 0;
    // A rebuilt object starts at 77 again, so another value read later shows that the same object
    // lived on.
    int32_t payload = 77;
    Counted() { ++built; }
    ~Counted() override { ++ended; }
};

struct OtherClass : MainSquid
{
    int16_t marker = 5;
};

class SquidTable : public SquidTest
{
};

TEST_F(SquidTable, FirstAllocationsOfEachRange)
{
    struct Case
    {
        int flags;
        int expected;
    };
    // The cases share one table, so their order counts: each range goes on from its own last sid,
    // whatever the other ranges did in between.
    const Case cases[] = {
        {allocCLIENT, 5}, {allocSERVER, 6000}, {allocPREDICTABLE, 14001}, {allocPREDICTABLE, 14002}, {allocCLIENT, 6},
        {allocSERVER, 6001},
    };
    for (const Case& c : cases)
    {
        int sid = allocSid(c.flags);
        EXPECT_EQ(sid, c.expected) << "flags " << c.flags;
        EXPECT_TRUE(getSquid(sid)->isVoid());
        EXPECT_FALSE(getSquid(sid)->isFree());
        EXPECT_FALSE(getSquid(sid)->isDead());
    }
    // The count is the offset of the next predictable sid, not the number handed out: 14001 took
    // offset 1 and 14002 offset 2, which leaves 3.
    EXPECT_EQ(predictableCount, 3);
    EXPECT_EQ(reports(), 0);
}

TEST_F(SquidTable, FreedSidsComeBackInReleaseOrderAndTheTailIsNeverHandedOut)
{
    ASSERT_EQ(allocSid(allocCLIENT), 5);
    ASSERT_EQ(allocSid(allocCLIENT), 6);
    // The release links 5 behind LAST_CLIENT_SID, at the end of the list, so 7 up to
    // LAST_CLIENT_SID come out before it.
    releaseSid(5);
    // Every sid that was free before 5 comes first; 5 is now the tail.
    for (int expected = 7; expected <= LAST_CLIENT_SID; ++expected)
        ASSERT_EQ(allocSid(allocCLIENT), expected);
    EXPECT_EQ(allocSid(allocCLIENT), 0) << "only the tail is left";
    EXPECT_GT(reports(), 0);
    EXPECT_EQ(createSquid(tDude, allocCLIENT), nullptr);
    EXPECT_TRUE(getSquid(5)->isFree());

    // With 6 linked behind it, 5 is no longer the last entry and can go out; 6 is then the tail,
    // and the next request fails.
    releaseSid(6);
    EXPECT_EQ(allocSid(allocCLIENT), 5);
    EXPECT_EQ(allocSid(allocCLIENT), 0);
}

TEST_F(SquidTable, ExhaustedServerRangeOnTheAuthorityDestroysBridgesToRefill)
{
    std::vector<int> bridges;
    // Stopping one short of LAST_SERVER_SID leaves just the tail in the free list, the state in
    // which the next request has to refill it.
    for (int sid = FIRST_SERVER_SID; sid < LAST_SERVER_SID; ++sid)
    {
        // The remainder is 0 for 6000, 6100 and so on up to 13900, which gives the 80 bridges
        // asserted below.
        Squid* s = createSquid(sid % 100 == 0 ? tBridge : tDude, allocSERVER);
        ASSERT_NE(s, nullptr);
        if (s->typeNum == tBridge)
            bridges.push_back(s->getSid());
    }
    ASSERT_EQ(bridges.size(), 80u);
    // The destroyed bridges are linked behind LAST_SERVER_SID, so that sid goes out first and the
    // bridges' sids follow.
    Squid* s = createSquid(tDude, allocSERVER);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSid(), LAST_SERVER_SID) << "the old tail is no longer the tail";
    Squid* t = createSquid(tDude, allocSERVER);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getSid(), bridges[0]) << "then the destroyed bridges' sids in order";
    // The type number alone would not do: a released entry keeps it, so a destroyed bridge still
    // reads as tBridge. Of 80 bridges, 50 go and 30 stay.
    int stillThere = 0;
    for (int sid : bridges)
        stillThere += getSquid(sid)->typeNum == tBridge && !getSquid(sid)->isFree();
    EXPECT_EQ(stillThere, 30) << "at most 50 bridges go";
}

TEST_F(SquidTable, ExhaustedRangeWithoutAuthorityGivesNoSquid)
{
    boss = 0;
    for (int sid = FIRST_SERVER_SID; sid < LAST_SERVER_SID; ++sid)
        ASSERT_NE(allocSid(allocSERVER), 0);
    int before = reports();
    EXPECT_EQ(allocSid(allocSERVER), 0);
    EXPECT_EQ(createSquid(tDude, allocSERVER), nullptr);
    EXPECT_GT(reports(), before);
    EXPECT_FALSE(getSquid(LAST_SERVER_SID)->isVoid()) << "the tail stays free";
}

TEST_F(SquidTable, AClientNeverServesServerSids)
{
    // The refusal comes from the role and not from a shortage: the server range is still full of
    // free entries, and the client range goes on working.
    server = 0;
    EXPECT_EQ(allocSid(allocSERVER), 0);
    EXPECT_EQ(createSquid(tDude, allocSERVER), nullptr);
    EXPECT_TRUE(getSquid(FIRST_SERVER_SID)->isFree());
    EXPECT_EQ(allocSid(allocCLIENT), 5);
}

TEST_F(SquidTable, PredictableSidsAreNeverReusedAndEndAtTheTable)
{
    int first = allocSid(allocPREDICTABLE);
    getSquid(first)->typeNum = tIsle;
    releaseSid(first);
    EXPECT_EQ(getSquid(first)->typeNum, tIsle) << "a released entry keeps its type number";
    EXPECT_EQ(allocSid(allocPREDICTABLE), first + 1);

    // The next sid is FIRST_PREDICTABLE_SID plus the count, so this puts it at numSquids - 1, the
    // last entry, without allocating up to there.
    predictableCount = numSquids - 1 - FIRST_PREDICTABLE_SID;
    EXPECT_EQ(allocSid(allocPREDICTABLE), numSquids - 1);
    int before = reports();
    EXPECT_EQ(allocSid(allocPREDICTABLE), 0) << "nothing past the table";
    EXPECT_GT(reports(), before);
}

TEST_F(SquidTable, TwoPeersReachTheSamePredictableSids)
{
    auto run = [] {
        // Both runs must start from a fresh table, as the predictable count would otherwise go on
        // from the first run's 50 sids.
        initSquids(0);
        std::vector<int> sids;
        for (int i = 0; i < 50; ++i)
        {
            Squid* s = createSquid(i % 3 ? tIsle : tBridge, allocPREDICTABLE);
            sids.push_back(s ? s->getSid() : 0);
        }
        return std::make_pair(sids, predictableCount);
    };
    server = 1;
    auto host = run();
    server = 0;
    auto peer = run();
    EXPECT_EQ(host, peer);
    EXPECT_EQ(host.first.front(), 14001);
}

TEST_F(SquidTable, AClientReleaseOfAServerSidIsFreeButInNoListAndCanBeTaken)
{
    server = 0;
    Squid* taken = takeServerSid(tDude, 6500);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->isVoid());
    taken->destroySquid(pfSERVER_POP);
    Squid& entry = *getSquid(6500);
    EXPECT_TRUE(entry.isFree());
    EXPECT_FALSE(entry.isDead());
    EXPECT_EQ(entry.typeNum, tDude);
    Squid* again = takeServerSid(tResidence, 6500);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->typeNum, tResidence);
    EXPECT_FALSE(again->isFree());
}

TEST_F(SquidTable, TakeRejectsNumbersFromPacketsOutsideTheirTables)
{
    server = 0;
    struct Case
    {
        int typeNum;
        int sid;
    };
    // The sids stand on both sides of the server range, with 5999 just below it and
    // FIRST_PREDICTABLE_SID past its end; the last three cases pair a valid sid with type numbers
    // out of range.
    const Case cases[] = {{tDude, 0}, {tDude, 5}, {tDude, 5999}, {tDude, FIRST_PREDICTABLE_SID}, {tDude, NUM_SQUIDS},
                          {tDude, 65535}, {tDude, -1}, {0, 6000}, {numTypes, 6000}, {255, 6000}};
    for (const Case& c : cases)
    {
        int before = reports();
        EXPECT_EQ(takeServerSid(c.typeNum, c.sid), nullptr) << c.typeNum << " at " << c.sid;
        EXPECT_GT(reports(), before);
    }
    EXPECT_TRUE(getSquid(6000)->isFree());
}

TEST_F(SquidTable, ReleasingTwiceDoesNotLinkAnEntryTwice)
{
    int a = allocSid(allocCLIENT);
    releaseSid(a);
    int before = reports();
    // The entry is the tail here; linked again it could point to itself, and the list would hand
    // out its sid over and over.
    releaseSid(a);
    EXPECT_GT(reports(), before);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i)
        seen.push_back(allocSid(allocCLIENT));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), a), 0) << "5 is the tail and is not handed out";
}

TEST_F(SquidTable, ClassChangesEndTheOldObjectAndKeepTheCommonFields)
{
    setSquidFactory(tResidence, &buildSquidClass<Counted>);
    setSquidFactory(tFactory, &buildSquidClass<OtherClass>);
    Counted::built = Counted::ended = 0;

    Squid* s = createSquid(tResidence, allocSERVER);
    ASSERT_NE(dynamic_cast<Counted*>(s), nullptr);
    EXPECT_EQ(Counted::built, 1);
    EXPECT_EQ(dynamic_cast<Counted*>(s)->payload, 77);
    MainSquid* m = s->asMainSquid();
    m->x = 12.5f;
    m->y = 40.25f;
    m->q = -3;
    m->r = 9;
    m->owner = 4;
    m->hitPoints = 55;
    m->head = 321;
    // Read before the change, because m must not be used once changeType has ended its object.
    const int sid = m->getSid();

    // Same footprint is required; give the factory type a 3 x 3 one for the change.
    getType(tFactory)->footX = 3;
    getType(tFactory)->footY = 3;
    Squid* changed = m->changeType(tFactory);
    EXPECT_EQ(Counted::ended, 1);
    auto* other = dynamic_cast<OtherClass*>(changed);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getSid(), sid);
    EXPECT_EQ(other->marker, 5);
    EXPECT_EQ(other->x, 12.5f);
    EXPECT_EQ(other->y, 40.25f);
    EXPECT_EQ(other->q, -3);
    EXPECT_EQ(other->r, 9);
    EXPECT_EQ(other->owner, 4);
    EXPECT_EQ(other->hitPoints, 55);
    EXPECT_EQ(other->head, 321);
    EXPECT_EQ(other->typeNum, tFactory);
    EXPECT_TRUE(other->isVoid());
    EXPECT_EQ(getSquid(sid), changed);
    other->head = 0;

    // A take of the same type keeps the object and its own state.
    server = 0;
    Squid* first = takeServerSid(tResidence, 7000);
    dynamic_cast<Counted*>(first)->payload = 1234;
    Squid* second = takeServerSid(tResidence, 7000);
    EXPECT_EQ(first, second);
    EXPECT_EQ(dynamic_cast<Counted*>(second)->payload, 1234);
    // One build was the createSquid above and one the first take of 7000; the second take added
    // none.
    EXPECT_EQ(Counted::built, 2);

    // A take of another type reports, rebuilds, and keeps the common fields.
    first->asMainSquid()->q = 17;
    int before = reports();
    Squid* third = takeServerSid(tDude, 7000);
    EXPECT_GT(reports(), before);
    // typeid compares the exact class; a dynamic_cast to MainSquid would also succeed on a Counted
    // that had wrongly been kept.
    EXPECT_EQ(typeid(*third), typeid(MainSquid));
    EXPECT_EQ(third->q, 17);
    EXPECT_EQ(Counted::ended, 2);
}

TEST_F(SquidTable, SidsOutsideTheTableGiveTheNullSquid)
{
    const int sids[] = {0, -5, NUM_SQUIDS, 40000, 65535};
    for (int sid : sids)
    {
        Squid* s = getSquid(sid);
        EXPECT_FALSE(s->isValid()) << sid;
        EXPECT_EQ(getMainSquid(sid), nullptr) << sid;
        // Bad sids share one null squid, so a destroy that marked it dead would show in later
        // failed lookups.
        s->destroySquid(0);
        EXPECT_FALSE(getSquid(0)->isDead());
    }
}

TEST_F(SquidTable, ServerFreeListRebuildsInAscendingOrder)
{
    int a = allocSid(allocSERVER);
    int b = allocSid(allocSERVER);
    int c = allocSid(allocSERVER);
    // Without the rebuild both would wait at the end of the list and the next sid would be c + 1,
    // here 6003; rebuilt, the list starts 6000, 6002, 6003.
    releaseSid(c);
    releaseSid(a);
    rebuildServerFreeList();
    EXPECT_EQ(allocSid(allocSERVER), a);
    EXPECT_EQ(allocSid(allocSERVER), c);
    EXPECT_EQ(allocSid(allocSERVER), c + 1);
    EXPECT_FALSE(getSquid(b)->isFree());
}

TEST_F(SquidTable, AllocationWhileDisallowedGivesNothing)
{
    disallowSquidAllocation = 1;
    EXPECT_EQ(allocSid(allocCLIENT), 0);
    EXPECT_EQ(createSquid(tDude, allocPREDICTABLE), nullptr);
    disallowSquidAllocation = 0;
    // The refused request took nothing from the list: the first client sid is still 5.
    EXPECT_EQ(allocSid(allocCLIENT), 5);
}

} // namespace

#include "core/BaseFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

TEST_F(SquidTable, DumpFileListsUsedSquidsWithoutEscapes)
{
    MainSquid* isle = make(isleType, allocPREDICTABLE);
    // Positions print cut to whole tiles, not rounded: 12.7 gives 12.
    isle->x = 12.7f;
    isle->y = 3.2f;
    MainSquid* unit = make(tDude);
    int content = unit->addContainedType(tIsle, 0, 0, 0, 0);
    Squid* gone = createSquid(tDude, allocCLIENT);
    const int goneSid = gone->getSid();
    gone->destroySquid(0);

    std::string text = squidDumpText();
    EXPECT_NE(text.find(formatString("%04d isle (12,3)\r\n", isle->getSid())), std::string::npos) << text;
    EXPECT_NE(text.find(formatString("%04d Base type=%d", unit->getSid(), tDude)), std::string::npos) << text;
    // A contained squid comes only inside its container's dump, indented, before the
    // container's end line.
    const size_t inner = text.find(formatString("\r\n   %04d Base", content));
    ASSERT_NE(inner, std::string::npos) << text;
    // The line break and three spaces make 5 characters, so a first match at inner + 5 means that
    // the sid has no earlier line of its own.
    EXPECT_EQ(text.find(formatString("%04d Base", content)), inner + 5) << "once";
    EXPECT_GT(inner, text.find(formatString("%04d Base", unit->getSid())));
    EXPECT_NE(text.find(formatString("\r\nEND %04d\r\n", unit->getSid()), inner), std::string::npos) << text;
    EXPECT_EQ(text.find(formatString("%04d Base", goneSid)), std::string::npos) << "free entries are left out";
    EXPECT_EQ(text.find('~'), std::string::npos);

    std::filesystem::create_directory("d");
    setBasePath(std::filesystem::current_path().string().c_str());
    const int dumped = dumpSquids();
    // Reset before the ASSERT, which ends the test on failure and would leave the path set for the
    // tests after it.
    setBasePath("");
    ASSERT_EQ(dumped, 1);
    std::ifstream file("d/squids.txt", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), text);
}

} // namespace
