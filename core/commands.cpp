/// @file The command table, name lookup, and the console commands "flash", "desc" and
/// "cheatorama".
#include "core/commands.h"

#include "core/ConfigInterface.h"
#include "core/UserInput.h"
#include "core/options.h"
#include "display/cloudLayer.h"
#include "display/sound.h"
#include "net/ch.h"
#include "net/chat.h"
#include "pieces/GunProcess.h"
#include "core/strutil.h"

#include <cstdlib>

namespace
{

#define CIRROVEX_GENERAL_ROW(name, n) {#name, cmd##name},
#define CIRROVEX_INACTIVE_ROW() {"inactive", -1},
constexpr CommandRow ROWS[] = {
    CIRROVEX_COMMANDS(CIRROVEX_GENERAL_ROW, CIRROVEX_GENERAL_ROW, CIRROVEX_INACTIVE_ROW)};
#undef CIRROVEX_GENERAL_ROW
#undef CIRROVEX_INACTIVE_ROW

constexpr int ROW_COUNT = static_cast<int>(sizeof ROWS / sizeof ROWS[0]);
static_assert(ROW_COUNT == 253);

/// "flash [n]": a cloud flash of that strength with distant thunder.
int consoleFlash(const char* rest)
{
    startCloudFlashOf(rest ? std::atoi(rest) : 0);
    playSound("thunderQuietDistant.wav", 0, 0, 0, 0, 0);
    return 0;
}

/// "desc text": the description of the local player's challenge battle.
int consoleDescription(const char* rest)
{
    sendChalBattleUpdate(-1, rest ? rest : "", 0);
    return 0;
}

/// "cheatorama n": only the configured code turns the user cheat on.
int consoleCheat(const char* rest)
{
    if (rest && *rest && std::atoi(rest) == userCheatCode())
        userCheat = userCheatCode();
    return 0;
}

} // namespace

const CommandRow* commandTable()
{
    return ROWS;
}

int commandTableSize()
{
    return ROW_COUNT;
}

int lookupCommand(const char* name)
{
    if (!name)
        return -1;
    for (const CommandRow& row : ROWS)
        if (strEqualNoCase(row.name, name))
            return row.id;
    return -1;
}

const char* commandName(int idOrCode)
{
    const int key = idOrCode & (SQUID_COMMAND_BIT | 0xFFFF);
    for (const CommandRow& row : ROWS)
        if (row.id != -1 && (row.id & (SQUID_COMMAND_BIT | 0xFFFF)) == key)
            return row.name;
    return nullptr;
}

int userCheatCode()
{
    int code = USER_CHEAT_CODE;
    updateConfigInt("userCheatCode", code);
    return code;
}

void registerConsoleCommands()
{
    registerChatCommand("flash", consoleFlash, 0);
    registerChatCommand("desc", consoleDescription, 1);
    registerChatCommand("cheatorama", consoleCheat, 1);
    registerChatCommand("shootmyfriends", consoleShootMyFriends, 1);
    registerChatCommand("smf", consoleShootMyFriends, 0);
}
