/// @file The debug entries of a computer player in its vortex's menu: its state, the
/// reporting switch, the debug levels and the parameters that AiParamSet changes.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/commands.h"
#include "core/format.h"
#include "core/options.h"
#include "core/xlat.h"
#include "ui/menu.h"

#include <string>

namespace
{

/// The debug switches of the "AI Debug" menu, in menu order.
struct DebugEntry
{
    const char* label;
    int which;
};
constexpr DebugEntry DEBUG_ENTRIES[] = {
    {"Debug Bridge", dbgBRIDGE}, {"Debug Geyser", dbgGEYSER}, {"Debug Lay Piece", dbgLAY_PIECE},
    {"Debug Build", dbgBUILD},   {"Debug Move", dbgMOVE},     {"Debug Dry Spot", dbgDRY_SPOT},
    {"Debug Factory", dbgFACTORY},
};

/// A parameter of AiParamSet with the values the menu offers.
struct ParameterEntry
{
    const char* label;
    int parameter;
    int values[4];
    int count;
};
constexpr ParameterEntry PARAMETER_ENTRIES[] = {
    {"aiBridgeDrawRate", 0, {0, 1, 2, 6}, 4}, {"aiTimeBetweenMoves", 1, {2, 3, 4}, 3},
    {"aiGeyserAttachments", 2, {3, 6, 9}, 3}, {"aiCollectors", 3, {3, 6, 10}, 3},
    {"aiMoneyRechargeRate", 4, {0, 8, 30}, 3},
};

int currentValue(const Ai& brain, int parameter)
{
    const AiSettings& s = brain.settings;
    switch (parameter)
    {
    case 0:
        return static_cast<int>(s.bridgeDrawRate);
    case 1:
        return static_cast<int>(s.timeBetweenMoves);
    case 2:
        return s.geyserAttachments;
    case 3:
        return s.collectors;
    default:
        return s.moneyRechargeRate;
    }
}

} // namespace

void addAiDebugMenu(int playerId)
{
    const Ai* brain = getAi(playerId);
    if (!showSoftAsserts || !brain || !currentMenu())
        return;
    if (!brain->initialised)
        addMenuText(translateText("NOT INITIALIZED"));
    addMenuText(formatString(translateText("~kMoney=%d~."), brain->money).c_str());
    addMenuText(formatString(translateText("~kGoal=%s~."), AI_GOAL_NAMES[brain->goal % NUM_AI_GOALS]).c_str());
    addMenuCheckItem(brain->reporting, translateText("AI Reporting"), cmdToggleReporting, playerId, 1, 1);

    if (pushMenu(0))
    {
        for (const DebugEntry& e : DEBUG_ENTRIES)
            addMenuCheckItem(aiDebugLevel[e.which] == AI_LEVEL_SHOWN, translateText(e.label), cmdToggleDebug, e.which,
                             1, 1);
        MenuGump* debug = popMenu();
        addSubMenu(translateText("AI Debug"), debug, 1, 0);
    }
    if (pushMenu(0))
    {
        for (const ParameterEntry& p : PARAMETER_ENTRIES)
        {
            if (!pushMenu(0))
                break;
            for (int i = 0; i < p.count; ++i)
            {
                const int value = p.values[i];
                addMenuCheckItem(currentValue(*brain, p.parameter) == value, std::to_string(value).c_str(),
                                 cmdAiParamSet, playerId | p.parameter << 4 | value << 16, 1, 1);
            }
            MenuGump* values = popMenu();
            addSubMenu(p.label, values, 1, 0);
        }
        MenuGump* parameters = popMenu();
        addSubMenu(translateText("AI Parameters"), parameters, 1, 0);
    }
}
