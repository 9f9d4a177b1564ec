/// @file The battle peer's temple commands: a captured priest handed to a dais, reward
/// orders as a player sends them, the ritual begun by the owner's priest, and what this
/// peer holds of a dais.
///
///   quickbuild N        sets the option quickBuild (runes finish at once)
///   captive SID VICTIM  (game server) the dais receives the captured priest of VICTIM,
///                       as a carrier's delivery hands it over: "CAPTIVE sid"
///   send107 SID TYPE    a reward order for the dais, as given, to the game server
///   ritual SID          (game server) the owner's priest (one made at the first
///                       station when it has none) is placed on the altar: "RITUAL priest";
///                       from then on, whenever the priest is left standing away from
///                       the station the dais shows, with nothing running, it is put
///                       there as its walk would ("TELEPORTED station")
///   dais SID            "DAIS sid stage S level L frame F altar A q Q order T" (T the
///                       reward type's name, "-" none), or "DAIS sid gone"
///   tech TYPE           "TECH type 0|1": whether this peer's player holds the technology
///   lasttell            "LASTTELL name" of the tell this peer showed last
#include "battle_peer.h"

#include "core/options.h"
#include "core/state.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/altar.h"
#include "pieces/dais.h"
#include "ui/ui.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftTypeTable.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

int ritualDais = 0, ritualPriest = 0, teleportedAt = -1;

void report(int sid)
{
    Dais* dais = getDais(sid);
    if (!dais)
    {
        say("DAIS %d gone", sid);
        return;
    }
    const int altar = dais->findAltarHere();
    const int reward = dais->getRewardType();
    say("DAIS %d stage %d level %d frame %d altar %d q %d order %s", sid, dais->getNumBridgesMissing(), dais->getLevel(),
        dais->getFrame(), altar, altar ? getSquid(altar)->getQ() : 0, reward ? getType(reward)->name.c_str() : "-");
}

/// The owner's priest at the first station, made there when the owner has none.
int priestFor(Dais& dais)
{
    if (const int sid = findPriest(dais.getOwner()))
        return sid;
    const BoardCoord at = dais.standingPlace(0);
    MainSquid* p = createSquid(priestType, allocSERVER)->asMainSquid();
    p->setQ(dais.getOwner());
    p->setOwner(dais.getOwner());
    p->setHitPoints(p->getMaxHitPoints());
    p->popTo(at.x, at.y, pfCREATE);
    return p->getSid();
}

} // namespace

void templeFrame()
{
    Dais* dais = server ? getDais(ritualDais) : nullptr;
    MainSquid* priest = getMainSquid(ritualPriest);
    if (!dais || !priest || priest->isFree() || priest->isDead() || isSacrificeUnderway(ritualDais))
        return;
    const int stage = dais->getNumBridgesMissing();
    if (stage >= DAIS_STATIONS || stage == teleportedAt || dais->isRunePending() || getPathProcess(ritualPriest) ||
        dais->findRegularProcess(DAIS_STATION_WAIT_EVENT) || dais->findRegularProcess(DAIS_STAGE_EVENT))
        return;
    const BoardCoord place = dais->standingPlace(stage);
    if (priest->getPos() == place)
        return;
    teleportedAt = stage;
    priest->depop(0);
    priest->popTo(place.x, place.y, 0);
    dais->onPriestAtBridge(ritualPriest, 0);
    say("TELEPORTED %d", stage);
}

bool templeCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word, typeName;
    int sid = 0;
    in >> word >> sid;
    if (word == "quickbuild")
        quickBuild = sid;
    else if (word == "captive" && server)
    {
        int victim = 0;
        in >> victim;
        Dais* dais = getDais(sid);
        if (dais)
            dais->addContainedType(priestType, victim, CFF_WHOLE, 0, 0);
        say("CAPTIVE %d", dais ? sid : 0);
    }
    else if (word == "send107")
    {
        in >> typeName;
        const int type = findTypeNum(typeName.c_str());
        uint8_t buffer[MxPacket107::FIXED_SIZE];
        MxPacket107 p(buffer, sizeof buffer);
        p.daisSid(static_cast<uint16_t>(sid));
        p.rewardType(type > 0 ? type : std::atoi(typeName.c_str()));
        sendToTransceiver(GAME_SERVER_ID, p.packet());
    }
    else if (word == "ritual" && server)
    {
        Dais* dais = getDais(sid);
        ritualDais = dais ? sid : 0;
        ritualPriest = dais ? priestFor(*dais) : 0;
        teleportedAt = -1;
        if (dais)
            placePriestOnAltar(ritualPriest, sid);
        say("RITUAL %d", ritualPriest);
    }
    else if (word == "dais")
        report(sid);
    else if (word == "tech")
    {
        std::istringstream again(line);
        again >> word >> typeName;
        say("TECH %s %d", typeName.c_str(), hasTechnology(findTypeNum(typeName.c_str())) ? 1 : 0);
    }
    else if (word == "lasttell")
        say("LASTTELL %s", lastTellName());
    else
        return false;
    return true;
}

} // namespace battlepeer
