/// @file Fort names on a real file system: the current fort moving to a new name, a
/// write that fails or a process that dies while it writes leaving the old fort whole,
/// names that are no fort names, the kind byte, archived forts and the window title.
#include "core/ConfigInterface.h"
#include "core/ClientMain.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "platform/window.h"
#include "ui/fortSpec.h"
#include "units/mission.h"
#include "world/template.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The names of the files in d.
std::set<std::string> forts()
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator("d"))
        out.insert(e.path().filename().string());
    return out;
}

class FortNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all("d");
        fs::create_directories("d");
        theConfiguration.clear();
        for (const char* line :
             {"fortSpec = \"d\\{local.1}.fort\"", "BattleFortSpec = \"d\\{local.1}.{local.2}.afort\"",
              "ArchiveFortSpec = \"d\\{local.1}.{local.2}.afort\"", "newFort = \"Starter\"",
              "blankWindowName = \"Sky\"", "EditorWindowName = \"Sky - edit {local.1}\"",
              "missionWindowName = \"Sky - mission {local.1}\"", "windowName = \"Sky - {local.1}\"",
              "readonly = \"[ro]\""})
            theConfiguration.append(line);
        setMyPlayerId(1, 1);
        closeAllTemplates();
        initFortNames();
        inFortMode = inEditMode = inBattleMode = inSingle = inMission = 0;
        window = createNullWindow(640, 480);
        mainWindow = window.get();
    }
    void TearDown() override
    {
        closeAllTemplates();
        myTemplate().readOnly = false;
        initFortNames();
        inFortMode = inEditMode = inSingle = inMission = 0;
        mainWindow = nullptr;
        window.reset();
        theConfiguration.clear();
    }

    /// The fort of that name, made current and written with the local player's template.
    static void makeFort(const char* name, int subId)
    {
        ASSERT_TRUE(setCurFort(name));
        Template& fort = myTemplate();
        fort.close();
        fort.create(curFortSpecName());
        fort.writeSubscriber(subId, name);
        ASSERT_EQ(fort.write(), 1);
    }
    static std::string title() { return mainWindow->title(); }

    std::unique_ptr<PlatformWindow> window;
};

TEST_F(FortNames, TheCurrentFortMovesToItsNewNameAndOnlyTheNewFileStays)
{
    makeFort("Alpha", 7);
    const std::string bytes = fileBytes("d/Alpha.fort");
    ASSERT_FALSE(bytes.empty());
    fortListStale = false;

    ASSERT_TRUE(setCurFort("Beta"));
    EXPECT_STREQ(curFortName(), "Beta");
    EXPECT_EQ(forts(), (std::set<std::string>{"Beta.fort"}));
    EXPECT_EQ(fileBytes("d/Beta.fort"), bytes);
    EXPECT_STREQ(myTemplate().getFileName(), curFortSpecName());
    EXPECT_TRUE(fortListStale);
    EXPECT_EQ(title(), "Sky - Beta");

    // A read-only fort leaves its file where it was and is written under the new name.
    myTemplate().readOnly = true;
    updateWindowTitle();
    EXPECT_EQ(title(), "[ro] Sky - Beta");
    // Between the lobby and a battle's login the local player id is none (0): the title
    // names the fort without asking a template slot that id does not have.
    const int reports = assertReportCount;
    setMyPlayerId(0, 1);
    updateWindowTitle();
    EXPECT_EQ(title(), "Sky - Beta");
    EXPECT_EQ(assertReportCount, reports);
    setMyPlayerId(1, 1);
    ASSERT_TRUE(setCurFort("Gamma"));
    EXPECT_EQ(forts(), (std::set<std::string>{"Beta.fort", "Gamma.fort"}));
    EXPECT_FALSE(myTemplate().readOnly);

    // In the editor the fort edited last is remembered.
    inFortMode = inEditMode = 1;
    ASSERT_TRUE(setCurFort("Delta"));
    EXPECT_STREQ(getConfigString("lastEditFort"), "Delta");
    EXPECT_EQ(title(), "Sky - edit Delta");
}

TEST_F(FortNames, AFortThatCannotBeWrittenUnderItsNewNameKeepsItsOldFileAndName)
{
    makeFort("Alpha", 7);
    const std::string bytes = fileBytes("d/Alpha.fort");
    fs::create_directories("d/Blocked.fort"); // a directory where the new file would go

    EXPECT_FALSE(setCurFort("Blocked"));
    EXPECT_STREQ(curFortName(), "Alpha");
    EXPECT_EQ(fileBytes("d/Alpha.fort"), bytes);
    EXPECT_TRUE(fs::is_directory("d/Blocked.fort"));
    EXPECT_STREQ(myTemplate().getFileName(), fortSpecName("Alpha"));

    // A process that dies while it writes the new file (its file size limit kills it)
    // leaves the old fort whole and no file of the new name.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const rlim_t limit = bytes.size() / 2;
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        setCurFort("Crashed");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was cut off";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(fileBytes("d/Alpha.fort"), bytes);
    EXPECT_FALSE(fs::exists("d/Crashed.fort"));
}

TEST_F(FortNames, NamesThatAreNoFortNamesAreRefusedAndChangeNothing)
{
    makeFort("Alpha", 7);
    ASSERT_TRUE(setPendingFortName("Next"));
    const auto before = forts();
    for (const char* name : {"a.b", "..", "../outside", "a/b", "a\\b", "/etc", "tab\there", "line\nbreak", "\x7f"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isValidFortName(name));
        EXPECT_FALSE(setCurFort(name));
        EXPECT_FALSE(setPendingFortName(name));
        EXPECT_STREQ(curFortName(), "Alpha");
        EXPECT_STREQ(pendingFortName(), "Next");
        EXPECT_EQ(getFortKind(name), 0);
    }
    EXPECT_EQ(forts(), before);
    EXPECT_FALSE(fs::exists("outside.fort"));
    EXPECT_TRUE(isValidFortName("Крепость 2"));
}

TEST_F(FortNames, FileNamesKindsArchivedFortsAndTitlesFollowTheConfiguration)
{
    EXPECT_EQ(title(), "");
    updateWindowTitle();
    EXPECT_EQ(title(), "Sky") << "no current fort";

    makeFort("Alpha", 7);
    EXPECT_STREQ(fortSpecName("Other"), "d\\Other.fort");
    EXPECT_STREQ(battleFortSpecName(3), "d\\Alpha.3.afort");

    setFortKind(2);
    EXPECT_EQ(getFortKind("Alpha"), 2);
    EXPECT_EQ(getFortKind("Missing"), 0);

    makeNewFortCurrent();
    EXPECT_STREQ(curFortName(), "Starter");
    EXPECT_TRUE(isNewFort());

    // The forts other players left from a battle go at start-up; nothing else does.
    for (const char* f : {"d/Alpha.2.afort", "d/Alpha.5.afort", "d/Old.8.afort", "d/notes.txt"})
        std::ofstream(f) << "x";
    deleteArchiveForts();
    EXPECT_EQ(forts(), (std::set<std::string>{"Starter.fort", "notes.txt"}));

    inMission = inSingle = 1;
    updateWindowTitle();
    EXPECT_EQ(title(), "Sky - mission") << "the mission title of a mission (none yet)";
}

} // namespace
