/// @file Fixture of the state machine tests: a fresh data directory, the records and
/// flags back at their start, and a log of the states entered and the stand-ins called.
#pragma once

#include "core/ConfigInterface.h"
#include "core/crashState.h"
#include "core/mxassert.h"
#include "core/standInCalls.h"
#include "world/template.h"
#include "core/state.h"
#include "net/Player.h"
#include "ui/Gump.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<int> enteredStates;
inline std::vector<std::string> standInCalls;

class StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("d");
        throwExceptionOnAssert = 0;
        if (!theConfiguration.isValid())
            theConfiguration.append("tellTips = 0");
        enteredStates.clear();
        standInCalls.clear();
        stateEntryObserver = [](int state) { enteredStates.push_back(state); };
        standInCallHook = [](const char* name) { standInCalls.emplace_back(name); };
        setMyPlayerId(1, 1);
        nextState = enterState = curState = pendState = prevState = StateRecord{};
        inFortMode = inBattleMode = inMetamapMode = inEditMode = inSingle = 0;
        server = boss = playerIdKnown = battleResult = wonTechnologyType = 0;
        mySubId = -1;
        myTemplate().close();
        myTemplate().readOnly = false;
        initFortNames();
        setConfigString("intro", "1");
        setConfigString("introMovie", "");
        setConfigString("newFort", "HomeFort");
    }
    void TearDown() override
    {
        stateEntryObserver = nullptr;
        standInCallHook = nullptr;
        // The message boxes the states opened go with the test.
        closeTellMessage();
        killGumpsExceptType();
        flushGumpKillList();
        // A fort a test opened stays open no longer than the test: the next test in
        // this process, of whatever fixture, creates its own.
        closeAllTemplates();
    }

    /// Runs frames until no state is requested (at most limit frames).
    static void runFrames(int limit = 10)
    {
        for (int i = 0; i < limit && isNextStateRequested(); ++i)
            updateState();
    }

    static bool called(const std::string& name)
    {
        return std::find(standInCalls.begin(), standInCalls.end(), name) != standInCalls.end();
    }
    static long indexOfCall(const std::string& name)
    {
        auto it = std::find(standInCalls.begin(), standInCalls.end(), name);
        return it == standInCalls.end() ? -1 : static_cast<long>(it - standInCalls.begin());
    }
};
