/// @file The mission launcher (files, forts, types, arguments, hostile names), the
/// allowed-technology lists and the saved mission state.
#include "mission_fixture.h"

#include "core/MemStream.h"
#include "units/normal.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <memory>
#include <vector>

using namespace missiontest;

namespace
{

// Launches missions by spec straight through the launcher and compares the outcome with files the
// tests write themselves. Since the guide takes no part, the returned pointer owns the mission,
// and its destruction is what takes the global mission flags back. A refusal is read from three
// places together: a null result, inMission at 0 and the tell box left open. The later tests go on
// with a launched mission, applying its technology list or passing its stage and flags through a
// memory stream.
class Launch : public MissionFixture
{
protected:
    std::unique_ptr<Mission> launch(const char* spec) { return std::unique_ptr<Mission>(launchMission(spec)); }
};

struct LaunchCase
{
    const char* what;
    const char* spec;
    const char* expectedFort; ///< null: no mission
};

TEST_F(Launch, FindsTheFileTheFortAndTheType)
{
    writeMission("Plain", "missionType = \"normal\"\ntitle = \"Simple\"\n");
    writeMission("Elsewhere", "missionType = \"Normal\"\nloadFort = \"Other\"\n");
    writeFort("Other");
    writeFort("Third");
    writeMission("Untyped", "title = \"no type\"\n");
    writeMission("Strange", "missionType = \"Carnival\"\n");
    // The two halves that writeMission would write together are split here: one name has a mission
    // file but no fort, the other a fort but no mission file, so each can fail for one reason.
    writeMissionFile("Fortless", "missionType = \"Normal\"\n");
    writeFort("Fileless");
    const LaunchCase cases[] = {
        {"the type compared without case", "Plain", "Plain"},
        {"a fort of another name", "Elsewhere", "Other"},
        {"arguments win over the file", "Elsewhere(loadFort=Third)", "Third"},
        {"an argument gives the type", "Untyped(missionType=Normal)", "Untyped"},
        {"no type", "Untyped", nullptr},
        {"an unknown type", "Strange", nullptr},
        {"no fort file", "Fortless", nullptr},
        {"no mission file", "Fileless", nullptr},
        {"arguments name a missing fort", "Plain(loadFort=Nowhere)", nullptr},
    };
    for (const LaunchCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A refused case leaves its box open; without this, the check for an empty tell in a
        // successful case could read an older refusal.
        closeTells();
        // The mission dies with the loop pass, which returns inMission to 0 before the next
        // refused case expects it there.
        std::unique_ptr<Mission> m = launch(c.spec);
        if (!c.expectedFort)
        {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(inMission, 0);
            EXPECT_NE(shownTell().find("не найдена"), std::string::npos) << shownTell();
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_NE(dynamic_cast<NormalMission*>(m.get()), nullptr);
        EXPECT_EQ(inMission, 1);
        EXPECT_EQ(m->stage, 0);
        std::string name(c.spec);
        // The arguments are no part of the name: "Elsewhere(loadFort=Third)" is cut at the
        // parenthesis to "Elsewhere". Without one, find gives npos and substr keeps the whole
        // spec.
        EXPECT_STREQ(m->name, name.substr(0, name.find('(')).c_str());
        const char* fort = m->get("loadFort");
        // An empty loadFort means the fort shares the mission's name, so "Plain" expects "Plain",
        // while the argument in the third case makes get return "Third".
        EXPECT_STREQ(*fort ? fort : m->name, c.expectedFort);
        EXPECT_EQ(shownTell(), "");
    }
    EXPECT_NE(traced().find("Launching mission \"Elsewhere\"\n"), std::string::npos);
}

TEST_F(Launch, GlobalFlagsFollowTheMission)
{
    writeMission("Plain", "missionType = \"Normal\"\n");
    std::unique_ptr<Mission> m = launch("Plain");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(inSingle, 1);
    EXPECT_STREQ(getConfigString("global.inMission"), "1");
    // The flag is kept twice, as a variable and as a configuration value, and deleting the mission
    // must reset both.
    m.reset();
    EXPECT_EQ(inMission, 0);
    EXPECT_STREQ(getConfigString("global.inMission"), "0");
}

TEST_F(Launch, AMissionOwnMissingTellComesFirst)
{
    writeMissionFile("tell", "GoneMissing = \"Особый отказ {param.1}\"\nMissingMission = \"Общий отказ\"\n");
    forgetTellTexts();
    // The launcher tries the mission's name with "Missing" added first: "Gone" finds GoneMissing,
    // while "Absent" has no such key and falls back to MissingMission.
    EXPECT_EQ(launch("Gone"), nullptr);
    EXPECT_EQ(shownTell(), "Особый отказ 0");
    closeTells();
    EXPECT_EQ(launch("Absent"), nullptr);
    EXPECT_EQ(shownTell(), "Общий отказ");
}

TEST_F(Launch, NamesThatLeaveTheMissionFolderAreRefused)
{
    // Each of these would find a mission if the name reached the file pattern.
    fs::create_directories(root / "missions" / "sub");
    std::ofstream(root / "evil.cfg") << "missionType = \"Normal\"\nloadFort = \"Real\"\n";
    std::ofstream(root / "missions" / "sub" / "evil.cfg") << "missionType = \"Normal\"\nloadFort = \"Real\"\n";
    std::ofstream(root / "missions" / "x.y.cfg") << "missionType = \"Normal\"\nloadFort = \"Real\"\n";
    // Plain and its fort Real both exist, so refusals further down come from the name or argument
    // given; the last launch confirms that the pair works.
    writeMissionFile("Plain", "missionType = \"Normal\"\nloadFort = \"Real\"\n");
    writeFort("Real");
    std::ofstream(root / "forts" / "inner.fort") << "fort";
    const std::string absolute = (root / "evil").string();
    // The control character's literal is split in two because a hex escape takes in every hex
    // digit after it, and the "a" of "ain" would become part of the number.
    const char* hostile[] = {"../evil", "..\\evil", "sub/evil", "sub\\evil", absolute.c_str(), "~/evil",
                             "x.y", "{missionSpec}", "C:evil", "Pl\x01" "ain", ""};
    for (const char* spec : hostile)
    {
        SCOPED_TRACE(spec);
        closeTells();
        EXPECT_EQ(launch(spec), nullptr);
        EXPECT_EQ(inMission, 0);
    }
    // The shown name stays text: its braces expand nothing.
    closeTells();
    launch("{missionSpec}");
    EXPECT_NE(shownTell().find("{missionSpec}"), std::string::npos) << shownTell();
    // A fort argument is a fort name, never a path.
    for (const char* spec : {"Plain(loadFort=../forts/inner)", "Plain(loadFort=/tmp/x)"})
        EXPECT_EQ(launch(spec), nullptr) << spec;
    // Arguments are lines, not file inclusions.
    std::ofstream(root / "typed.txt") << "missionType = \"Normal\"\n";
    writeMission("Untyped", "title = \"no type\"\n");
    // Untyped lacks nothing but a type, and typed.txt holds one. If "@" were followed as an
    // inclusion, this launch would succeed.
    EXPECT_EQ(launch(("Untyped(@" + (root / "typed.txt").string() + ")").c_str()), nullptr);
    EXPECT_NE(launch("Plain"), nullptr);
}

// --- Allowed technologies ---------------------------------------------------------------------

struct TechCase
{
    // Read from left to right: deny or allow governs the names after it, and "all" stands for
    // every type. Case and blanks around a name do not matter.
    const char* list;
    std::vector<const char*> allowed; ///< with "*" first: every type but those listed after it
};

TEST_F(Launch, TechnologyListsSetTheAllowance)
{
    const TechCase cases[] = {
        {"deny;all;allow;sunWalker", {"sunWalker"}},
        {"DENY; All ;sunArcher;allow;sunWalker", {"sunWalker"}},
        {"deny;sunArcher;sunCannon", {"*", "sunArcher", "sunCannon"}},
        {"deny;all;allow;noSuchType;sunCannon", {"sunCannon"}},
        {"", {"*"}},
    };
    for (const TechCase& c : cases)
    {
        SCOPED_TRACE(c.list);
        // Allowances are global, so each list starts from the same state instead of what the
        // previous one left.
        excludeAllTypes(1);
        writeMission("Plain", "missionType = \"Normal\"\ntechAllowed = \"" + std::string(c.list) + "\"\n");
        std::unique_ptr<Mission> m = launch("Plain");
        ASSERT_NE(m, nullptr);
        m->applyTechAllowed();
        const bool allBut = !c.allowed.empty() && std::string(c.allowed[0]) == "*";
        std::vector<int> listed;
        for (size_t i = allBut ? 1 : 0; i < c.allowed.size(); ++i)
            listed.push_back(findTypeNum(c.allowed[i]));
        for (int t = 1; t < numTypes; ++t)
        {
            const bool named = std::find(listed.begin(), listed.end(), t) != listed.end();
            // With "*" first, a type is allowed unless named: sunArcher in the third case gives
            // true != true, so it is denied. Without "*", being named is what allows it.
            EXPECT_EQ(isTypeAllowed(t), allBut != named) << getType(t)->name;
        }
    }
    // An unknown type name is traced but is not a reported error, and the rest of its list still
    // applies.
    EXPECT_NE(traced().find("\"noSuchType\""), std::string::npos);
    EXPECT_EQ(reports(), 0);
}

// --- Saved state ------------------------------------------------------------------------------

TEST_F(Launch, ALoadedMissionResumesAtItsRunningStage)
{
    writeMission("Plain", "missionType = \"Normal\"\n");
    std::unique_ptr<Mission> m = launch("Plain");
    ASSERT_NE(m, nullptr);
    for (const auto& [stage, flags] : std::vector<std::pair<int, int>>{{0, 0}, {4, Mission::ADVANCE | Mission::SUCCESS}, {6, 15}})
    {
        m->stage = stage;
        m->flags = flags;
        MemStream out(64);
        m->saveState(out);
        ASSERT_EQ(out.end, 8);
        MemStream in(64);
        in.write(out.buffer, out.end);
        // Reading starts at pos, so it goes back to the first saved byte.
        in.pos = 0;
        // Neither value is one that loading may leave, so the 3 and 0 checked next must come from
        // loadState.
        m->stage = m->flags = -1;
        m->loadState(in);
        // Whatever was saved, 0, 4 or 6, loading gives the stage just before 4, where a mission
        // runs, and drops the saved flags.
        EXPECT_EQ(m->stage, 3);
        EXPECT_EQ(m->flags, 0);
    }
    EXPECT_EQ(reports(), 0);
    MemStream shortState(64);
    // Four bytes where eight are expected: the load makes one report and the mission still stands
    // at stage 3.
    shortState.writeInt32(4);
    shortState.pos = 0;
    m->loadState(shortState);
    EXPECT_EQ(m->stage, 3);
    EXPECT_EQ(reports(), 1);
}

} // namespace
