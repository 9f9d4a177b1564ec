/// @file Periodic processes: the call sequences a squid's answers produce, ends inside
/// the call, the kill rule of a client, and the shared process's creation record.
#include "world/squid_fixture.h"

#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/serverboard.h"
#include "world/SquidFinder.h"

#include <cstring>
#include <deque>
#include <functional>
#include <map>

using namespace squidtest;

namespace
{

// Runs periodic processes frame by frame against squids that answer from a script, and compares
// the calls they receive. A test queues answers under a squid's sid, attaches a process and moves
// the game clock; each call logs its arguments and takes the next answer, which decides when the
// next call comes. The script can also run code inside a call, to destroy the squid or its
// processes there. The last tests turn to the network side: who may end a process, and the bytes
// of the shared process's creation record.
struct Call
{
    double time;
    int kind;
    int count;
    float interval;
};

/// The answers a squid gives its periodic process, and the calls it received.
struct Script
{
    // Taken from the front, one for each call. A positive answer is the wait in seconds, a
    // negative one asks for the next frame and 0 ends the process.
    std::deque<float> answers;
    std::vector<Call> calls;
    // Runs inside the call, after it has been logged and before the answer is taken.
    std::function<void(int sid)> during;
};
// Kept outside the squids, so the log can still be read after a squid has been destroyed.
std::map<int, Script> scripts;

class ScriptedSquid : public MainSquid
{
public:
    float handleMessage(int kind, int count, float interval) override
    {
        // The sid is read into a local first, because the script may destroy this squid during the
        // call. Afterwards only the script entry is used, and a reference into a std::map stays
        // valid.
        const int sid = getSid();
        Script& s = scripts[sid];
        s.calls.push_back({frameGameTime, kind, count, interval});
        if (s.during)
            s.during(sid);
        // A script that has run out ends the process, so a test cannot go on being called without
        // limit.
        if (s.answers.empty())
            return 0.0f;
        float r = s.answers.front();
        s.answers.pop_front();
        return r;
    }
};

constexpr int tScripted = bannerType;

class RegularProcessTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        setSquidFactory(tScripted, &buildSquidClass<ScriptedSquid>);
        setSquidFactory(geyserType, &buildSquidClass<ScriptedSquid>);
        // Starts each test with an empty process table.
        initKernel();
        scripts.clear();
        frameGameTime = 100.0;
        sendingBoard = 0;
    }
    void TearDown() override
    {
        // Processes are dropped first, while the squids they are attached to still exist.
        initKernel();
        setSquidFactory(tScripted, nullptr);
        setSquidFactory(geyserType, nullptr);
        sendingBoard = 0;
        SquidTest::TearDown();
    }

    int scripted(int typeNum, std::initializer_list<float> answers)
    {
        // The script is filled before the caller creates a process, so the first call already
        // finds its answers.
        int sid = popNew(typeNum, 60.5f, 60.5f)->getSid();
        scripts[sid].answers = answers;
        return sid;
    }

    void runFrames(double step, int frames)
    {
        const double start = frameGameTime;
        for (int k = 0; k < frames; ++k)
        {
            // Each time is computed from the start, so rounding does not add up. The first frame
            // runs at the current time and the clock stops on the last one: three frames of 1.0
            // from 100 run at 100, 101 and 102, and the next series begins at 102 again.
            frameGameTime = start + step * k;
            runProcesses();
        }
    }
};

TEST_F(RegularProcessTest, TheSquidsAnswersDriveTheCalls)
{
    struct Case
    {
        const char* name;
        int typeNum;
        std::initializer_list<float> answers;
        double step;
        int frames;
        // Answers of 2.5 move the calls from 100 to 102.5 and 105. After two negative answers the
        // call at 101 answers 3, so the next comes at 104. The geyser answers 10 and is called in
        // the next frame all the same.
        std::vector<double> callTimes;
    };
    const Case cases[] = {
        {"2.5, 2.5, 0: three calls 2.5 s apart", tScripted, {2.5f, 2.5f, 0.0f}, 0.5, 16, {100.0, 102.5, 105.0}},
        {"a negative answer asks again next frame", tScripted, {-1.0f, -1.0f, 3.0f, 0.0f}, 0.5, 16,
         {100.0, 100.5, 101.0, 104.0}},
        {"a geyser is never left waiting beyond 0.5 s", geyserType, {10.0f, 10.0f, 0.0f}, 0.125, 8,
         {100.0, 100.125, 100.25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        initKernel();
        frameGameTime = 100.0;
        int sid = scripted(c.typeNum, c.answers);
        auto* p = new RegularProcess(77, sid, 1.0f);
        // Saved now, because the process ends during the frames and p must not be used after that.
        const int pid = p->getPid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(isClientSid(p->formSid)) << "a local process has a client form";
        runFrames(c.step, c.frames);

        const std::vector<Call>& calls = scripts[sid].calls;
        ASSERT_EQ(calls.size(), c.callTimes.size());
        for (size_t n = 0; n < calls.size(); ++n)
        {
            EXPECT_DOUBLE_EQ(calls[n].time, c.callTimes[n]) << "call " << n;
            EXPECT_EQ(calls[n].kind, 77);
        }
        EXPECT_EQ(getProcess(pid), nullptr) << "an answer of 0 ends the process";
        // The squid's own list has to forget the process as well, not only the process table.
        EXPECT_EQ(getSquid(sid)->findRegularProcess(77), nullptr);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(RegularProcessTest, CountAndIntervalFollowThePositiveAnswers)
{
    // The first call gets count 0 and the constructor's interval 1.5. The answer 2 makes them 1
    // and 2.0, the negative answer leaves both alone, and 4 makes them 2 and 4.0. The calls fall
    // at 100, 102, 103 and 107, within the ten frames.
    int sid = scripted(tScripted, {2.0f, -1.0f, 4.0f, 0.0f});
    new RegularProcess(5, sid, 1.5f);
    runFrames(1.0, 10);
    const std::vector<Call>& calls = scripts[sid].calls;
    ASSERT_EQ(calls.size(), 4u);
    const int counts[] = {0, 1, 1, 2};
    const float intervals[] = {1.5f, 2.0f, 2.0f, 4.0f};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(calls[n].count, counts[n]) << n;
        EXPECT_EQ(calls[n].interval, intervals[n]) << n;
    }
}

TEST_F(RegularProcessTest, AVoidSquidWaitsAndAnEndInsideTheCallIsSafe)
{
    // Out of the world: no call until the squid is back.
    int sid = scripted(tScripted, {1.0f, 0.0f});
    new RegularProcess(1, sid, 1.0f);
    // Taken out of the world but not destroyed: the process stays alive and waits, and none of the
    // answers is used up.
    getSquid(sid)->depop(0);
    runFrames(1.0, 3);
    EXPECT_TRUE(scripts[sid].calls.empty());
    getSquid(sid)->pop(0);
    runFrames(1.0, 3);
    // Back in the world, the squid is called at 102 and, after its answer of 1, again at 103,
    // where 0 ends the process.
    EXPECT_EQ(scripts[sid].calls.size(), 2u);

    struct Case
    {
        const char* name;
        // Each one removes the running process while its own call is still under way, so the
        // kernel may not touch it through an old pointer on return.
        std::function<void(int sid)> during;
    };
    const Case cases[] = {
        {"the squid destroys itself", [](int s) { getSquid(s)->destroySquid(0); }},
        {"the squid kills its processes", [](int s) { killAttachedProcesses(s, 0); }},
        {"every process is killed", [](int) { killAllProcesses(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int victim = scripted(tScripted, {5.0f});
        scripts[victim].during = c.during;
        auto* p = new RegularProcess(2, victim, 1.0f);
        const int pid = p->getPid();
        runProcesses();
        EXPECT_EQ(scripts[victim].calls.size(), 1u);
        EXPECT_EQ(getProcess(pid), nullptr);
        // The answer 5 would ask for a call five seconds later. These frames pass that time, so a
        // process that survived would show up as a second call.
        runFrames(5.0, 3);
        EXPECT_EQ(scripts[victim].calls.size(), 1u);
    }
    EXPECT_EQ(reports(), 0);
}

/// A process rebuilt on a client at the form sid the game server gave it.
class RebuiltProcess : public BaseProcess
{
public:
    RebuiltProcess(int attachTo, int formSid) { pid = initProcess(constructionProcessType, attachTo, formSid, 0); }
    int pid = 0;
};

TEST_F(RegularProcessTest, AClientRebuildsAServerProcessAndMayNotEndItAlone)
{
    int parent = popNew(tDude, 70.5f, 70.5f)->getSid();
    // From here on the test acts as a client. The parent squid had to be created before that,
    // while this was still the server.
    server = 0;
    boss = 0;
    auto* p = new RebuiltProcess(parent, 6500);
    ASSERT_GT(p->pid, 0);
    EXPECT_EQ(p->formSid, 6500);
    ProcessForm* form = getProcessForm(6500);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pid, p->pid);
    EXPECT_EQ(form->getParentSid(), parent);
    EXPECT_EQ(p->getProcessType(), constructionProcessType);

    // The kill has no effect on a client when the form belongs to the server: process and form
    // both stay.
    p->kill(0);
    EXPECT_EQ(getProcess(p->pid), p) << "a server form ends only by the server's record";
    EXPECT_FALSE(form->isFree());
    EXPECT_EQ(reports(), 0);
}

TEST_F(RegularProcessTest, TheSharedRecordIsWrittenOnlyDuringTheLoginSend)
{
    int sid = popNew(tDude, 20.5f, 20.5f)->getSid();
    // The expected bytes below contain this sid, so the test stops here if the squid got another
    // one.
    ASSERT_EQ(sid, 6000);
    auto* p = new SharedRegularProcess(0x1234, sid, 2.5f, 12.75, 3);
    EXPECT_EQ(p->getProcessType(), sharedRegularProcessType);
    EXPECT_TRUE(isClientSid(p->formSid)) << "every peer has its own copy";

    uint8_t buffer[64];
    // A known fill shows which bytes a call has touched.
    std::memset(buffer, 0xAB, sizeof buffer);
    // With sendingBoard at 0 nothing is written and the length returned is 0.
    EXPECT_EQ(p->writeData(buffer, sizeof buffer, 0, 1), 0);

    sendingBoard = 1;
    // One byte short of the 28 needed. The whole record is held back, with no partial write.
    EXPECT_EQ(p->writeData(buffer, 27, 0, 1), 0) << "a record that does not fit is not written";
    EXPECT_EQ(buffer[0], 0xAB);
    ASSERT_EQ(p->writeData(buffer, sizeof buffer, 0, 1), 28);
    // Numbers are stored low byte first: 0x70, 0x17 is 0x1770, or 6000. The fields take 4 + 2 + 2
    // + 8 + 4 + 4 + 4 = 28 bytes.
    const uint8_t expected[28] = {
        0x01, 126,  28,   0,    // header: version 1, type 126, length 28
        0xFF, 0xFF,             // not written: the fill
        0x70, 0x17,             // attachToSid 6000
        0, 0, 0, 0, 0, 0x80, 0x29, 0x40, // next 12.75
        0x34, 0x12, 0, 0,       // kind
        0, 0, 0x20, 0x40,       // interval 2.5f
        3, 0, 0, 0,             // count
    };
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 28), std::vector<uint8_t>(expected, expected + 28));
    // The byte after the record still holds the fill, so the write ended exactly at its length.
    EXPECT_EQ(buffer[28], 0xAB);
}

TEST_F(RegularProcessTest, OnlyTheGameServerMaySendAValidRecord)
{
    const int live = popNew(tDude, 20.5f, 20.5f)->getSid();
    // Allocated from the client range, so the sid is live but unknown to other machines.
    const int local = popNew(tDude, 21.5f, 20.5f, allocCLIENT)->getSid();
    MainSquid* gone = popNew(tDude, 22.5f, 20.5f);
    // Read before the squid is destroyed; afterwards the number is within the table but belongs to
    // no squid.
    const int freed = gone->getSid();
    gone->destroySquid(0);
    server = 0;
    boss = 0;

    // Builds the record from the test above, with the sid in bytes 6 and 7, low byte first. Only
    // the stated length in byte 2 varies; the vector always holds 28 bytes, so the short case does
    // not read past its end.
    auto record = [](int sid, int length) {
        std::vector<uint8_t> r = {0x01, 126, 28, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x29, 0x40,
                                  0x34, 0x12, 0, 0, 0, 0, 0x20, 0x40, 3, 0, 0, 0};
        r[2] = static_cast<uint8_t>(length);
        r[6] = static_cast<uint8_t>(sid);
        r[7] = static_cast<uint8_t>(sid >> 8);
        return r;
    };
    struct Case
    {
        const char* name;
        int from;
        int sid;
        int length;
        bool accepted;
    };
    const Case cases[] = {
        {"from the game server", GAME_SERVER_ID, live, 28, true},
        {"from a player", 3, live, 28, false},
        {"sid 0", GAME_SERVER_ID, 0, 28, false},
        {"a free sid", GAME_SERVER_ID, freed, 28, false},
        {"a client sid", GAME_SERVER_ID, local, 28, false},
        {"a sid beyond the table", GAME_SERVER_ID, 40000, 28, false},
        {"short", GAME_SERVER_ID, live, 27, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the process of the case before, so the count below is 1 or 0 for this record
        // alone.
        initKernel();
        std::vector<uint8_t> r = record(c.sid, c.length);
        handleSharedRegularProcessPacket(c.from, nullptr, MxPacket::at(r.data()));
        EXPECT_EQ(countProcesses(), c.accepted ? 1 : 0);
        if (!c.accepted)
            continue;
        auto* p = dynamic_cast<SharedRegularProcess*>(getSquid(live)->findRegularProcess(0x1234));
        ASSERT_NE(p, nullptr);
        // These come from the bytes of the record, not from the moment of arrival, so the copy
        // continues at the sender's next time and count.
        EXPECT_EQ(p->next, 12.75);
        EXPECT_EQ(p->interval, 2.5f);
        EXPECT_EQ(p->count, 3);
        // The record carries no form sid to take over: the receiver gives its copy a client form
        // of its own.
        EXPECT_TRUE(isClientSid(p->formSid));
    }
    EXPECT_EQ(reports(), 0);
}

} // namespace
