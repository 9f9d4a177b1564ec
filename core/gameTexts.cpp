/// @file Element names, login result texts and the zone table reset.
#include "core/gameTexts.h"


#include "core/lobby.h"
#include "net/metaDisplay.h"
#include "core/xlat.h"

#include <cstring>

namespace
{

// The login result code is the index, so order matters: code 3 gives "Player already logged in". A
// text put in anywhere but the end would shift the codes after it.
const char* const loginResults[] = {"Unspecified reason", "Login successful",   "Initial info sent",
                                    "Player already logged in", "Name length is bad", "The server is full"};
constexpr int NUM_LOGIN_RESULTS = sizeof loginResults / sizeof loginResults[0];

bool zoneSquidsMayExist = false;

/// Wind, rain, thunder and sun, in Windows-1251.
const char* const elementNames[NUM_ELEMENTS + 1] = {"Ветер", "Дождь", "Гром", "Сол", nullptr};

} // namespace

const char* elementName(int i)
{
    // This range check also keeps the closing null entry from reaching translateText.
    if (i < 0 || i >= NUM_ELEMENTS)
        return "";
    return translateText(elementNames[i]);
}

const char* errorText(int code)
{
    if (code < 0 || code >= NUM_LOGIN_RESULTS)
        return translateText("Unknown error");
    return translateText(loginResults[code]);
}

void clearZoneTable()
{
    // The squids go before the memset, because zeroing the records also wipes the sid that each
    // one keeps for its squid.
    if (zoneSquidsMayExist)
        for (int zone = 0; zone < NUM_ZONE_RECORDS; ++zone)
            clearZoneSquid(zone);
    zoneSquidsMayExist = true;
    std::memset(zoneTable, 0, sizeof zoneTable);
}
