/// @file The game options: no option table yet.
#include "ui/gameOptions.h"

#include "core/lobby.h"
#include "core/standInCalls.h"
#include "world/DamageableMoney.h"

void resetGameOptions() { noteStandInCall("resetGameOptions"); } // STAND-IN

int killRefundOption() // STAND-IN: the choice read from the battle's option bytes, which hold the table's record
{
    static const char* const choices[] = {"0%", "25%", "50%", "100%"};
    constexpr int KILL_OPTION_ROW = 4;
    const int choice = globalBattleOptionBytes()[KILL_OPTION_ROW];
    return choice < 4 ? killRefundPercentFromOption(choices[choice]) : DEFAULT_KILL_REFUND_PERCENT;
}
