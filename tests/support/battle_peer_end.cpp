/// @file The battle peer's commands for a battle's end: the end check and the posted
/// commands run as the game's main loop runs them, a priest taken to a dais, a draw
/// offered and the battle left as the menus do it, and what the peer shows afterwards.
///
///   ends                from now on each frame runs the battle-end check and then the
///                       commands the game posted (LeaveBattle among them), as the main
///                       loop does; "OUTCOME n" whenever the battle's result becomes n
///   capture DAIS VICTIM (game server) the victim's priest leaves the board and lies
///                       on the dais, as a carrier's delivery leaves it: "CAPTURED dais"
///   dismiss             every open dialog closes, as its button closes it (the end
///                       check waits while one is open): "DISMISSED n"
///   draw                the menu's DeclareDraw
///   leave P             the command LeaveBattle with P (1 the menu's, 3 the login
///                       wait's Abort)
///   loopback FIRST LAST (game server) players FIRST..LAST log in over this peer's own
///                       loopback, as the headless battle's computer players do, and
///                       leave as their clients would: "LOOPGONE id" when one has left
///   loopdraw ID         the loopback player ID offers a draw, as its menu would
///   loop107 ID SID TYPE the loopback player ID orders the reward TYPE of dais SID
///   loopleave ID        the loopback player ID leaves the battle
///   recv107 FROM SID TYPE (game server) the reward order for dais SID as if it came
///                       from connection FROM (a player whose client this peer is not)
///   mode                "MODE fort|battle|other state NAME backdrop NAME tell NAME
///                       priests S1..S8 territories N away A money M" (S the priest state: 0
///                       free, 1 captured, 2 dead; N and A the territories in use and
///                       away in a battle, read from the current fort's file)
#include "battle_peer.h"

#include "core/InputEvent.h"
#include "core/UserInputHandler.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/state.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/battleEnd.h"
#include "pieces/dais.h"
#include "pieces/money.h"
#include "pieces/sacrifice.h"
#include "ui/Gump.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/RiftType.h"
#include "world/template.h"
#include "tools/battle/battleRun.h"

#include <memory>

#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

bool endsRun = false;
int reportedResult = 0;
std::unique_ptr<battle::LoopbackPlayers> loopback;
int loopFirst = 0, loopLast = -1;
bool loopGoneSaid[9] = {};

/// Reads "<dais sid> <reward type name>" into a reward order (packet 107) in buffer.
MxPacket107 readRewardOrder(std::istringstream& in, uint8_t (&buffer)[MxPacket107::FIXED_SIZE])
{
    int sid = 0;
    std::string type;
    in >> sid >> type;
    MxPacket107 p(buffer, sizeof buffer);
    p.daisSid(static_cast<uint16_t>(sid));
    p.rewardType(findTypeNum(type.c_str()));
    return p;
}

void loopbackCommand(const std::string& word, int id, std::istringstream& in)
{
    if (word == "loopback" && server && !loopback)
    {
        int last = 0;
        in >> last;
        loopFirst = id;
        loopLast = last;
        loopback = std::make_unique<battle::LoopbackPlayers>();
        loopback->logIn(id, last, gameServerPort);
        return;
    }
    if (!loopback)
        return;
    if (word == "loopleave")
        loopback->leave(id);
    else if (word == "loopdraw")
    {
        uint8_t buffer[MxDrawOffer::FIXED_SIZE];
        MxDrawOffer d(buffer, sizeof buffer);
        d.playerId(id);
        d.offer(1);
        loopback->send(id, buffer, sizeof buffer);
    }
    else if (word == "loop107")
    {
        uint8_t buffer[MxPacket107::FIXED_SIZE];
        readRewardOrder(in, buffer);
        loopback->send(id, buffer, sizeof buffer);
    }
}

void capture(int daisSid, int victim)
{
    Dais* dais = getDais(daisSid);
    if (!dais || victim < 1 || victim > 8)
    {
        say("CAPTURED 0");
        return;
    }
    while (const int priest = findPriest(victim))
        getSquid(priest)->destroySquid(0);
    dais->addContainedType(priestType, victim, CFF_WHOLE, 0, 0);
    updatePriestState(victim);
    say("CAPTURED %d", daisSid);
}

void mode()
{
    std::string priests;
    for (int id = 1; id <= 8; ++id)
        priests += " " + std::to_string(getPriestState(id));
    int used = 0, away = 0;
    Template fort;
    if (fort.open(curFortSpecName()))
    {
        Terr list[NUM_TERRITORIES];
        fort.readTerrList(list);
        fort.close();
        for (const Terr& t : list)
        {
            used += t.isInUse();
            away += t.isInUse() && t.isAway();
        }
    }
    say("MODE %s state %s backdrop %s tell %s priests%s territories %d away %d money %d",
        inFortMode     ? "fort"
        : inBattleMode ? "battle"
                       : "other",
        stateName(curState.state), backdropName[0] ? backdropName : "-", lastTellName()[0] ? lastTellName() : "-",
        priests.c_str(), used, away, static_cast<int>(getMoney()));
}

} // namespace

bool endCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    int a = 0, b = 0;
    in >> word >> a;
    if (word == "recv107" && server)
    {
        uint8_t buffer[MxPacket107::FIXED_SIZE];
        handleRewardOrder(a, nullptr, readRewardOrder(in, buffer).packet());
    }
    else if (word.rfind("loop", 0) == 0)
        loopbackCommand(word, a, in);
    else if (word == "ends")
        endsRun = true;
    else if (word == "capture" && server && (in >> b))
        capture(a, b);
    else if (word == "dismiss")
    {
        int n = 0;
        for (Gump* g = topDialog(); g && n < 100; g = topDialog(), ++n)
        {
            g->kill();
            flushGumpKillList();
        }
        say("DISMISSED %d", n);
    }
    else if (word == "draw")
        postCommand(cmdDeclareDraw, 0, 0);
    else if (word == "leave")
        postCommand(cmdLeaveBattle, a, a);
    else if (word == "mode")
        mode();
    else
        return false;
    return true;
}

void endFrame()
{
    if (loopback)
    {
        loopback->frame();
        for (int id = loopFirst; id <= loopLast && id <= 8; ++id)
            if (!loopGoneSaid[id] && loopback->gone(id))
            {
                loopGoneSaid[id] = true;
                say("LOOPGONE %d", id);
            }
    }
    if (!endsRun)
        return;
    checkBattleEnd();
    for (InputEvent e = getNextEvent(false); e.code != 0; e = getNextEvent(false))
        if (e.code > 0 && (e.code & COMMAND_BIT))
            handleCommandEvent(e);
    // The fort entry of the next frame takes the result and clears it.
    if (battleResult != reportedResult)
    {
        reportedResult = battleResult;
        if (battleResult != 0)
            say("OUTCOME %d", battleResult);
    }
}

} // namespace battlepeer
