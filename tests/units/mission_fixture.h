/// @file The mission tests' fixture: the generated data set's types and fonts, a mission
/// folder of the test's own ("missions/<name>.cfg" with its tell file) and a fort folder
/// ("forts/<name>.fort"), the fake clock, and frames that run the guide as the main loop
/// does.
#pragma once

#include "tests/ui/dataset_harness.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/state.h"
#include "display/fonts.h"
#include "tests/support/test_files.h"
#include "ui/TellGump.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/guide.h"
#include "units/mission.h"
#include "world/typeCounts.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace missiontest
{

namespace fs = std::filesystem;

class MissionFixture : public uitest::DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        root = fs::path(workingDirectory()) / ("mission-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "missions");
        fs::create_directories(root / "forts");
        theConfiguration.append(("missionSpec = \"" + (root / "missions").string() + "/{local.1}.cfg\"").c_str());
        theConfiguration.append(("fortSpec = \"" + (root / "forts").string() + "/{local.1}.fort\"").c_str());
        writeMissionFile("tell", "MissingMission = \"Миссия «{param.1}» не найдена.\"\n"
                                 "ABORT = \"Покинуть миссию?\"\n");
        forgetTellTexts();
        excludeAllTypes(1);
        inSingle = inMission = 0;
    }
    void TearDown() override
    {
        Guide::stopMission();
        initFortNames();
        forgetTellTexts();
        excludeAllTypes(1);
        inSingle = 0;
        fs::remove_all(root);
        DataSetHarness::TearDown();
    }

    void writeMissionFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(root / "missions" / (name + ".cfg"), std::ios::binary) << text;
    }
    /// Any file does for a fort that only has to be there.
    void writeFort(const std::string& name) const
    {
        std::ofstream(root / "forts" / (name + ".fort"), std::ios::binary) << "fort";
    }
    /// A mission file with its fort.
    void writeMission(const std::string& name, const std::string& text) const
    {
        writeMissionFile(name, text);
        writeFort(name);
    }

    /// The text of the tell box opened last ("" when none is open).
    static std::string shownTell()
    {
        auto* box = dynamic_cast<TellGump*>(findGump(openTellGumpHandle()));
        std::string text = box && !box->isDead() ? box->text : "";
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    /// Closes every tell box, as the player's click on its button would.
    static void closeTells()
    {
        while (Gump* box = findGump(openTellGumpHandle()))
        {
            box->kill();
            flushGumpKillList();
        }
    }
    /// One frame of the main loop as far as missions go: the clock, the input pass
    /// (commands reach the guide first), the kill list, then the guide.
    static void guideFrame(double seconds = 1.0 / 30)
    {
        frame(seconds);
        updateGuide();
    }
    static void postText(int command, const char* text) { postCommandText(command, 0, text); }

    fs::path root;
};

} // namespace missiontest
