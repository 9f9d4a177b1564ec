/// @file The battle peer's workshop and temple commands: research, an upgrade and an
/// ascension asked through the pieces' own menu commands, forged upgrade and ascension
/// packets, and what this peer holds of a workshop or an island.
///
///   research SID TYPE           the workshop's Research command for the type
///   upgrade SID                 the workshop's Upgrade command
///   send88 SID KIND TYPE        an upgrade packet as given to the game server
///   ascend SID                  the temple's Ascend command, confirmed
///   send81 SID REMOVE           an ascension packet for the temple's island as given
///   island SID                  "ISLAND sid id exists E owner O" of the squid's island
///   shop SID                    "SHOP sid level L products P upgrading U" (P the names of
///                               the product types, "~" before a provisional one, or "-"),
///                               or "SHOP sid gone"
#include "battle_peer.h"

#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/vortex.h"
#include "pieces/workshop.h"
#include "world/islandList.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

void report(int sid)
{
    Workshop* w = getWorkshop(sid);
    if (!w)
    {
        say("SHOP %d gone", sid);
        return;
    }
    std::string products;
    for (int n = 0;; ++n)
    {
        const int f = w->findContainedType(CFF_PRODUCT, 0, n);
        if (!f)
            break;
        const int t = getContentForm(f)->contentType;
        products += (products.empty() ? "" : ",") + std::string(isClientSid(f) ? "~" : "") + getType(t)->name;
    }
    say("SHOP %d level %d products %s upgrading %d", sid, w->getLevel(), products.empty() ? "-" : products.c_str(),
        w->isUpgrading() ? 1 : 0);
}

void menuCommand(int sid, int command, int value)
{
    if (Workshop* w = getWorkshop(sid))
        w->doMenuCommand(InputEvent{int32_t(command), 0, value});
}

} // namespace

bool workshopCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word, typeName;
    int sid = 0;
    in >> word >> sid;
    if (word == "research")
    {
        in >> typeName;
        menuCommand(sid, cmdResearch, (findTypeNum(typeName.c_str()) << 16) | sid);
    }
    else if (word == "upgrade")
        menuCommand(sid, cmdUpgrade, sid);
    else if (word == "send88")
    {
        int kind = 0;
        in >> kind >> typeName;
        const int type = findTypeNum(typeName.c_str());
        uint8_t buffer[MxUpgrade::FIXED_SIZE];
        MxUpgrade p(buffer, sizeof buffer);
        p.workshopSid(uint16_t(sid));
        p.kind(uint8_t(kind));
        p.researchType(uint8_t(type > 0 ? type : 0));
        p.time(now() + UPGRADE_SECONDS);
        sendToTransceiver(GAME_SERVER_ID, p.packet());
    }
    else if (word == "shop")
        report(sid);
    else if (word == "ascend")
    {
        if (MainSquid* m = getMainSquid(sid); m && !m->isFree())
            m->doMenuCommand(InputEvent{int32_t(cmdAscend), 0, sid | ASCEND_CONFIRMED});
    }
    else if (word == "send81" || word == "island")
    {
        int remove = 0;
        in >> remove;
        const MainSquid* m = getMainSquid(sid);
        const int island = m && !m->isFree() ? islandList.getIslandIdAt(m->getPos()) : ISLAND_NONE;
        if (word == "island")
        {
            say("ISLAND %d id %d exists %d owner %d", sid, island, islandList.exists(island) ? 1 : 0,
                islandList.getOwner(island));
            return true;
        }
        uint8_t buffer[MxAscendIsland::FIXED_SIZE];
        MxAscendIsland p(buffer, sizeof buffer);
        p.islandId(uint8_t(island));
        p.vortexSid(uint16_t(sid));
        p.removeFlag(uint8_t(remove));
        sendToTransceiver(GAME_SERVER_ID, p.packet());
    }
    else
        return false;
    return true;
}

} // namespace battlepeer
