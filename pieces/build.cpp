/// @file Building pieces from menus: the build entries with their prices, the ghost of a
/// type on the pointer after the theme and money checks, and the scrap request.
#include "pieces/build.h"

#include "core/commands.h"
#include "core/format.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/money.h"
#include "ui/cursor.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/technology.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

namespace
{

/// The pointer flags of a built piece: it must join the builder's graph, pays on the
/// drop, and goes when put back.
constexpr int BUILD_CURSOR_FLAGS = CUR_MUST_CONNECT | CUR_PAY_ON_DROP | CUR_THROWAWAY;

} // namespace

std::string buildEntryLabel(int typeNum)
{
    const int cost = static_cast<int>(getTypeCost(typeNum));
    char price[120] = "";
    if (cost != 0)
        xlatSprintf(price, translateText(" за  %s%d~[IfortGump.3]"), canAfford(static_cast<float>(cost)) ? "" : "~r",
                    cost);
    char label[200];
    const char* description = getType(typeNum)->getDescription();
    if (typeNum == daisType || typeNum == altarType)
    {
        const CoreData* core = myCoreData();
        const int level = (core ? core->daisLevel : 0) + 1;
        xlatSprintf(label, translateText("Постр. Урв. %d %s%s"), level, description, price);
    }
    else
        xlatSprintf(label, translateText("Построить %s%s"), description, price);
    return label;
}

void addBuildMenuEntry(int typeNum, int disabled, int sid)
{
    if (!isTypeAllowed(typeNum))
        return;
    const bool off = disabled || globalBattleOptions.isExcluded(typeNum);
    addMenuItem(buildEntryLabel(typeNum).c_str(), cmdBuildFortPiece, buildValue(typeNum, sid), 1, off ? 0 : 1);
}

void buildFortPiece(int typeNum, int sid)
{
    // The value may come from a tell or a text link as well as from the menu.
    MainSquid* builder = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (typeNum < firstObjectType || typeNum >= numTypes)
    {
        trace(9, "BuildFortPiece: %d is no type to build\n", typeNum);
        return;
    }
    if (!builder || builder->isFree() || builder->isDead() || (!inEditMode && builder->getOwner() != myPlayerId()))
    {
        trace(9, "BuildFortPiece: sid %d is no builder of the local player\n", sid);
        return;
    }
    const RiftType* type = getType(typeNum);
    // A workshop needs a technology of its weather; an outpost has none to need.
    if (!inEditMode && (type->genus & gFACTORY) && type->theme < themeNONE && !hasTechTheme(type->theme))
    {
        showTell("NoTechTheme");
        return;
    }
    const float cost = getTypeCost(typeNum);
    if (!canAfford(cost))
    {
        showTell("BuildNoBucks");
        return;
    }
    if (!canAfford(static_cast<float>(static_cast<int>(cost))))
        return;
    if (const int form = builder->addContainedType(typeNum, 0, CFF_WHOLE, addCLIENT, 0))
        setCursorSid(form, BUILD_CURSOR_FLAGS);
}

void requestScrap(int sid, int popFlags)
{
    uint8_t buffer[MxScrapRequest::FIXED_SIZE];
    MxScrapRequest r(buffer, sizeof buffer);
    r.sid(static_cast<uint16_t>(sid));
    r.popFlagsHigh(static_cast<uint16_t>(static_cast<unsigned>(popFlags) >> 16));
    sendToTransceiver(GAME_SERVER_ID, r.packet());
}
