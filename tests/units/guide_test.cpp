/// @file The guide: stages run per frame, waiting for dialogs and state changes, the
/// mission commands, and the running mission kept in a real fort file.
#include "mission_fixture.h"

#include "core/MemStream.h"
#include "core/state.h"
#include "world/template.h"

#include <string>
#include <vector>

using namespace missiontest;

namespace
{

/// What the recorder missions did, in order.
std::vector<std::string> calls;

/// A mission whose operations are the base's, each noted.
class Recorder : public Mission
{
public:
    ~Recorder() override { calls.push_back("gone"); }
    void stage0() override { note("s0"), Mission::stage0(); }
    void stage1() override { note("s1"), Mission::stage1(); }
    void stage2() override { note("s2"), Mission::stage2(); }
    void stage3() override { note("s3"), Mission::stage3(); }
    void stage4() override { note("s4"), Mission::stage4(); }
    void stage5() override { note("s5"), Mission::stage5(); }
    void end() override { note("end"); }
    void idle() override { note("idle"); }
    void pause() override { note("pause"); }

private:
    static void note(const char* what) { calls.emplace_back(what); }
};

/// Registered before any test runs: the registry is filled once for the whole program.
const bool recorderRegistered = registerMissionType("Recorder", [] { return static_cast<Mission*>(new Recorder); });

using Calls = std::vector<std::string>;

class GuideTest : public MissionFixture
{
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        ASSERT_TRUE(recorderRegistered);
        calls.clear();
        writeMission("Rec", "missionType = \"Recorder\"\ntitle = \"Запись\"\nfork1 = \"Other\"\n"
                            "Hello = \"Привет из миссии\"\n");
        writeMission("Other", "missionType = \"Recorder\"\n");
    }
    void TearDown() override
    {
        nextState.state = S_INVALID;
        MissionFixture::TearDown();
    }
    /// Feeds a command to the guide as the command handler does.
    static int command(int id, int value) { return Guide::handleCommand(InputEvent{id, value, value}); }
    static std::string running() { return Guide::mission() ? Guide::mission()->name : ""; }
    static Calls takeCalls() { return std::exchange(calls, {}); }
};

TEST_F(GuideTest, EachPassMovesOneStageUntilTheStageStays)
{
    Guide::startMission("Rec");
    ASSERT_EQ(running(), "Rec");
    EXPECT_STREQ(getMissionTitle(), "Запись");
    updateGuide();
    EXPECT_EQ(takeCalls(), (Calls{"s0"}));
    updateGuide();
    EXPECT_EQ(takeCalls(), (Calls{"s1", "s2", "s3", "s4", "s5", "end", "gone"}));
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_STREQ(Guide::missionName(), "");
    EXPECT_STREQ(getMissionTitle(), "");
    updateGuide();
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(GuideTest, TheMissionWaitsWhileTheGameIsBusy)
{
    Guide::startMission("Rec");
    updateGuide();
    takeCalls();
    ::showTell("ABORT");
    ASSERT_FALSE(noDialogOpen());
    updateGuide();
    updateGuide();
    closeTells();
    nextState.state = S_FORT_INIT;
    updateGuide();
    EXPECT_EQ(takeCalls(), (Calls{"idle", "idle", "idle"}));
    EXPECT_EQ(Guide::mission()->stage, 0);
    nextState.state = S_INVALID;
    updateGuide();
    EXPECT_EQ(takeCalls().front(), "s1");
}

TEST_F(GuideTest, TheStopFlagDeletesTheMissionAtOnce)
{
    Guide::startMission("Rec");
    Guide::mission()->flags |= Mission::STOP;
    updateGuide();
    EXPECT_EQ(takeCalls(), (Calls{"gone"}));
    EXPECT_EQ(Guide::mission(), nullptr);
}

TEST_F(GuideTest, MissionCommands)
{
    // Without a mission the commands are taken and do nothing.
    for (int id : {cmdMissionEnd, cmdMissionRestart, cmdMissionFork, cmdMissionReview})
        EXPECT_EQ(command(id, 1), 1);
    EXPECT_EQ(command(cmdTell, keepCommandText("Hello")), 0);
    EXPECT_EQ(takeCalls(), Calls{});

    // MissionBegin takes its call only through a live text handle.
    EXPECT_EQ(command(cmdMissionBegin, 12345), 1);
    EXPECT_EQ(command(cmdMissionBegin, 0), 1);
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_NE(traced().find("MissionBegin carries no mission text"), std::string::npos);
    EXPECT_EQ(command(cmdMissionBegin, keepCommandText("Rec")), 1);
    ASSERT_EQ(running(), "Rec");

    // A review shows the first stage again without moving on.
    Guide::mission()->stage = 4;
    EXPECT_EQ(command(cmdMissionReview, 0), 1);
    EXPECT_EQ(takeCalls(), (Calls{"s0"}));
    EXPECT_EQ(Guide::mission()->stage, 4);

    // Other commands reach the mission: a tell by name (its first line), the advance.
    EXPECT_EQ(command(cmdTell, keepCommandText("Hello\r\nignored")), 1);
    EXPECT_EQ(shownTell(), "Привет из миссии");
    closeTells();
    Guide::mission()->flags = 0;
    EXPECT_EQ(command(cmdMissionAdvance, 0), 0);
    EXPECT_EQ(Guide::mission()->flags, Mission::ADVANCE);

    // A restart is a new mission of the same name with the same two mode flags.
    Guide::setDemo(1);
    Guide::setTestBattle(1);
    Guide::mission()->stage = 4;
    EXPECT_EQ(command(cmdMissionRestart, 0), 1);
    EXPECT_EQ(takeCalls(), (Calls{"gone"}));
    ASSERT_EQ(running(), "Rec");
    EXPECT_EQ(Guide::mission()->stage, 0);
    EXPECT_TRUE(isDemoMode());
    EXPECT_TRUE(isTestBattle());

    // A fork ends this mission and starts the one its value names.
    EXPECT_EQ(command(cmdMissionFork, 1), 1);
    EXPECT_EQ(takeCalls(), (Calls{"end", "gone"}));
    EXPECT_EQ(running(), "Other");
    EXPECT_FALSE(isDemoMode());

    EXPECT_EQ(command(cmdMissionEnd, 0), 1);
    EXPECT_EQ(takeCalls(), (Calls{"end", "gone"}));
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_EQ(inMission, 0);
}

TEST_F(GuideTest, AbortAsksFirstThenLeavesTheBattle)
{
    Guide::startMission("Rec");
    EXPECT_EQ(command(cmdMissionAbort, 0), 1);
    EXPECT_EQ(shownTell(), "Покинуть миссию?");
    EXPECT_EQ(pendingInputEvents(), 0);
    EXPECT_EQ(command(cmdMissionAbort, 1), 1);
    const InputEvent e = getNextEvent(false);
    EXPECT_EQ(e.code, cmdLeaveBattle);
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.y, 2);
    EXPECT_EQ(running(), "Rec");
}

TEST_F(GuideTest, EndingAMissionInItsOwnBattleLeavesTheBattle)
{
    struct Case
    {
        const char* where;
        int battle, single, testBattle;
        bool leaves;
    };
    for (const Case& c : {Case{"its own local battle", 1, 1, 0, true}, Case{"the fort", 0, 1, 0, false},
                          Case{"a network battle", 1, 0, 0, false}, Case{"the editor's test battle", 1, 1, 1, false}})
    {
        SCOPED_TRACE(c.where);
        clearInputEvents();
        Guide::startMission("Rec");
        Guide::mission()->testBattle = c.testBattle;
        inBattleMode = c.battle;
        inSingle = c.single;
        EXPECT_EQ(command(cmdMissionEnd, 0), 1);
        EXPECT_EQ(Guide::mission(), nullptr);
        const InputEvent e = getNextEvent(false);
        if (c.leaves)
        {
            EXPECT_EQ(e.code, cmdLeaveBattle);
            EXPECT_EQ(e.x, 2);
            EXPECT_EQ(e.y, 2);
        }
        else
            EXPECT_EQ(e.code, 0);
        inBattleMode = 0;
        inSingle = 0;
    }
    takeCalls();
}

TEST_F(GuideTest, StartingAMissionEndsTheRunningOne)
{
    Guide::startMission("Rec");
    Guide::startMission("Other");
    EXPECT_EQ(takeCalls(), (Calls{"end", "gone"}));
    EXPECT_EQ(running(), "Other");
    Guide::startMission("Nowhere");
    EXPECT_EQ(takeCalls(), (Calls{"end", "gone"}));
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_STREQ(Guide::missionName(), "");
    Guide::pauseMission();
    Guide::startMission("Rec");
    Guide::pauseMission();
    EXPECT_EQ(takeCalls(), (Calls{"pause"}));
}

// --- The fort file ----------------------------------------------------------------------------

class GuideFort : public GuideTest
{
protected:
    std::string fortFile(const char* name) const { return (root / "forts" / name).string() + ".fort"; }
    /// Writes a fort whose "Mission" chunk holds what the guide writes, or the text given.
    void writeFortWithMission(const char* name, const char* chunkName = nullptr) const
    {
        Template t;
        t.create(fortFile(name).c_str());
        if (chunkName)
            t.file->createSection("Mission")->stream.writeString(chunkName);
        else
            t.writeMission();
        // A fort is never written during a mission: the chunk stays as it was made.
        Guide::stopMission();
        ASSERT_EQ(t.write(), 1);
        t.close();
    }
    static void readFort(const std::string& file)
    {
        Template t;
        ASSERT_EQ(t.open(file.c_str()), 1);
        t.readMission();
        t.close();
    }
};

TEST_F(GuideFort, TheMissionChunkResumesItsMissionAtTheRunningStage)
{
    Guide::startMission("Rec");
    Guide::mission()->stage = 4;
    Guide::mission()->flags = Mission::FINISHED | Mission::SUCCESS;
    writeFortWithMission("Saved");
    ASSERT_EQ(Guide::mission(), nullptr);
    takeCalls();

    readFort(fortFile("Saved"));
    ASSERT_EQ(running(), "Rec");
    EXPECT_EQ(Guide::mission()->stage, 3);
    EXPECT_EQ(Guide::mission()->flags, 0);

    // The same mission again: it keeps running as it is.
    Guide::mission()->stage = 5;
    readFort(fortFile("Saved"));
    EXPECT_EQ(Guide::mission()->stage, 5);
    EXPECT_EQ(takeCalls(), Calls{});

    // Without a mission nothing is written, and such a fort leaves the running one alone.
    Guide::stopMission();
    writeFortWithMission("Empty");
    Guide::startMission("Other");
    readFort(fortFile("Empty"));
    EXPECT_EQ(running(), "Other");
    EXPECT_EQ(Guide::mission()->stage, 0);
}

TEST_F(GuideFort, AFortNamingAnotherPlaceLaunchesNothing)
{
    std::ofstream(root / "evil.cfg") << "missionType = \"Recorder\"\nloadFort = \"Other\"\n";
    const std::string longName(5000, 'R');
    for (const std::string& name : {std::string("../evil"), (root / "evil").string(), longName})
    {
        SCOPED_TRACE(name.substr(0, 40));
        writeFortWithMission("Hostile", name.c_str());
        readFort(fortFile("Hostile"));
        EXPECT_EQ(Guide::mission(), nullptr);
        EXPECT_EQ(inMission, 0);
    }
}

} // namespace
