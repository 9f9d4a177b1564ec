/// @file The ritual of the dais: the priest walked to each of the five stations, its
/// wait and prayer there, the station's rune, the stage frames after each rune, and the
/// end: the dais rising a level or the altar burning, then the reward and the tells.
#include "pieces/dais.h"

#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "display/sound.h"
#include "display/soundProcess.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/altar.h"
#include "pieces/battleEnd.h"
#include "pieces/money.h"
#include "pieces/sacrifice.h"
#include "ui/tellText.h"
#include "ui/ui.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <string>

namespace
{

// One row for each station, indexed by the station number that onPriestAtBridge works out.
struct Station
{
    // Played where the priest stands as its wait begins, not when the prayer starts.
    const char* sound;
    float wait; ///< seconds the priest stands there before it prays
};
constexpr Station STATIONS[DAIS_STATIONS] = {
    {"forWind2.wav", 1.96f}, {"forSun2.wav", 2.25f}, {"forRain2.wav", 1.88f},
    {"forThunder2.wav", 2.22f}, {"forStorm2.wav", 2.41f},
};
/// Walks to a station that end away from it are started again this often.
constexpr int MAX_STATION_WALKS = 3;
/// Storm power of a sacrifice.
constexpr int STORM_POWER = 5000;

// Answers null for sid 0, a sid out of range, a freed or dead squid and one that is no priest. The
// result of findPriest, 0 when there is none, can therefore be passed in unchecked.
MainSquid* livePriest(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    return m && !m->isFree() && !m->isDead() && (m->getGenus() & gPRIEST) ? m : nullptr;
}

// Rounds each coordinate up to a whole tile, for comparing places by tile: 4.3 becomes 5, while
// 4.0 stays 4 because 4.9999 is cut back to 4.
BoardCoord tileOf(const BoardCoord& p)
{
    return BoardCoord(static_cast<float>(static_cast<int>(p.x + 0.9999f)), static_cast<float>(static_cast<int>(p.y + 0.9999f)));
}

/// A one-shot sound heard even at the voice limit, starting delay seconds from now.
void scheduleSound(int sid, const char* name, double delay)
{
    Sound* sound = getSound(name);
    if (!sound)
        return;
    auto* p = new SoundProcess(sid, sound, nullptr, SPF_ONE_SHOT | SPF_FORCE);
    p->startTime = now() + delay;
}

void stopPriestPraying(int sid)
{
    // The cast of a null pointer is null, so nothing happens when no living priest is found.
    if (auto* priest = dynamic_cast<Priest*>(livePriest(sid)))
        priest->stopPraying();
}

/// Some player 1..8 whose priest lives is no ally of the local player.
bool enemyPriestLives()
{
    // With no record for the local player nobody counts as an ally, and any other living priest
    // answers true.
    const Player* me = getPlayer(myPlayerId());
    for (int p = FIRST_REAL_PLAYER; p <= LAST_REAL_PLAYER; ++p)
        if (p != myPlayerId() && !isPriestDead(p) && !(me && me->isAlly(p)))
            return true;
    return false;
}

} // namespace

// Picks the target station from the stage the dais shows and starts the walk there. A priestSid of
// 0 means the priest found at the dais.
void Dais::sendPriestToNextBridge(int priestSid, int currentStation)
{
    const int priest = priestSid ? priestSid : findPriest();
    MainSquid* walker = livePriest(priest);
    if (!walker || !canSacrificeAt(getSid(), priest))
        return;
    const int stage = getNumBridgesMissing();
    // A nonzero currentStation aims at the station of the present stage, 0 at the one after it. At
    // stage 2 these are stations 2 and 3; at stage 4 the second would be 5, which the next test
    // turns away.
    const int target = stage + (currentStation ? 0 : 1);
    if (stage >= DAIS_STATIONS || target >= DAIS_STATIONS)
        return;
    const BoardCoord place = standingPlace(target);
    const BoardCoord at = tileOf(walker->getPos()), to = tileOf(place);
    // A priest already on the target tile needs no path, so its arrival is handled at once. This
    // comes before the boss test, so it happens on other peers too.
    if (at.x == to.x && at.y == to.y)
    {
        onPriestAtBridge(priest, 0);
        return;
    }
    if (!boss)
        return;
    // The count passes from the old walk to the new one, which bounds the retries: an old count of
    // 2 gives 3 and walks again, 3 gives 4 and stops.
    const int walks = getStepAsideCount(priest) + 1;
    if (walks > MAX_STATION_WALKS)
        return;
    if (PathProcess* p = startPathProcess(priest, place.x, place.y, 1, 0, getSid(), target))
    {
        // The last point of the path is replaced by the exact standing place, because
        // onPriestAtBridge compares the priest's position with that place and not merely its tile.
        // An empty path has no last point to replace.
        if (p->path.nVert > 0)
        {
            p->path.vertices[p->path.nVert - 1][0] = place.x;
            p->path.vertices[p->path.nVert - 1][1] = place.y;
        }
        p->stepAsideCount = walks;
    }
}

// Runs twice for a station. The arrival, with fromTimer 0, shows the frame, plays the sound and
// starts the wait; the end of that wait calls again with fromTimer 1 to start the prayer and lay
// the rune. The place is checked both times, so a priest that left meanwhile gets no rune.
void Dais::onPriestAtBridge(int priestSid, int fromTimer)
{
    const int stage = getNumBridgesMissing();
    MainSquid* priest = livePriest(priestSid);
    if (stage >= DAIS_STATIONS || !priest)
        return;
    // The priest may reach the next station while the stage frames still run.
    int station = stage;
    if (!(priest->getPos() == standingPlace(stage)))
    {
        // The bound matters at the last stage: at stage 4 there is no station 5 to look up.
        if (stage + 1 < DAIS_STATIONS && priest->getPos() == standingPlace(stage + 1))
            station = stage + 1;
        else
            return;
    }
    // A station that already has its rune is finished, so a repeated arrival there changes
    // nothing.
    if (findRuneAtPlace(station, priest->getPos()))
        return;
    if (!fromTimer)
    {
        // One wait at a time: a second arrival report while the timer runs would otherwise restart
        // the sound and add another timer.
        if (findRegularProcess(DAIS_STATION_WAIT_EVENT))
            return;
        setSpecialFrame(priestSid, station);
        playSoundAt(priest->getPos(), STATIONS[station].sound);
        new SharedRegularProcess(DAIS_STATION_WAIT_EVENT, getSid(), STATIONS[station].wait);
        return;
    }
    startSpecialAnimation(priestSid, station);
    // Only the boss creates the rune, and not while another one about the dais is still abstract,
    // so repeated calls do not stack runes.
    if (boss && !isRunePending())
        layRune(station);
}

void Dais::layRune(int station)
{
    Squid* s = createSquid(runeType, allocSERVER);
    MainSquid* rune = s ? s->asMainSquid() : nullptr;
    if (!rune)
        return;
    // The rune starts with no hit points and abstract, as a piece still to be built.
    rune->setHitPoints(0);
    rune->frame = static_cast<uint8_t>(station);
    MX_ASSERT_TEXT(rune->isVoid(), "isVoid()");
    // Set before the pop, so the rune is already abstract when it enters the world; isRunePending
    // looks for that state.
    rune->stateFlags |= sfABSTRACT;
    rune->setOwner(owner);
    const BoardCoord spot = stationSpot(station);
    rune->popTo(spot.x, spot.y, 0);
}

// Ends the prayer, then chooses by the stage just completed: stages 0 to 3 lead on to the next
// station, stage 4 ends the ritual, and a later stage is ignored.
void Dais::onRuneDone(int)
{
    const int stage = getNumBridgesMissing();
    stopPriestPraying(findPriest());
    if (stage < DAIS_STATIONS - 1)
    {
        // The priest is sent before the stage frames start, because its target is worked out from
        // the current stage. At stage 1 it goes to station 2; had the frames already reached stage
        // 2, it would be sent to station 3.
        if (boss)
            sendPriestToNextBridge(0, 0);
        startNextStage(stage);
        return;
    }
    if (stage != DAIS_STATIONS - 1)
        return;
    const int sid = getSid();
    playSoundAt(getPos(), "itIsDone2.wav");
    const bool upgrade = hasUpgradeOrder();
    // The thunder comes at 2.8 seconds, so the voice is heard before it for an upgrade (1.5) and
    // after it otherwise (4.0).
    scheduleSound(sid, upgrade ? "priestSacrifice4.wav" : "priestSacrifice2.wav", upgrade ? 1.5 : 4.0);
    scheduleSound(sid, "thunderCrack.wav", 2.8);
    // The upgrade animation reaches finishSacrifice through stepUpgrade; a burning altar reaches
    // it through onDestroy. Outside single player, a dais with no technology order starts neither.
    if (upgrade)
        startUpgradeAnimation();
    else if (getRewardType() || inSingle)
        if (Altar* altar = getAltar(findAltarHere()))
            altar->startBurn();
}

void Dais::startNextStage(int station)
{
    // The short interval only gets the timer going; afterwards stepStage answers the time between
    // frames.
    new SharedRegularProcess(DAIS_STAGE_EVENT, getSid(), 0.01f);
    playSoundAt(standingPlace(station), "altarBurnCollapse.wav");
}

void Dais::finishSacrifice()
{
    postCommand(cmdSacrificeDone, 0, 0);
    const int altarSid = findAltarHere();
    MainSquid* altar = getMainSquid(altarSid);
    if (!MX_ASSERT_TEXT(altar != nullptr, "altarSid"))
        return;
    setSpecialFrame(altarSid, ALTAR_EMPTY_FRAME);
    // The altar's q holds the home player of the captured priest, put there by onContentsChanged.
    // It has to be read before the upgrade branch sets it to 0.
    const int victim = altar->getQ() & PRIEST_HOME_MASK;
    const int me = myPlayerId();
    Player* record = owner ? getPlayer(owner) : nullptr;
    if (!inSingle && hasUpgradeOrder())
    {
        // The level stops at 3. During the animation getLevel reads the light's frame, so a frame
        // below 45 means level 1 and the dais takes the base frame of level 2.
        setFrame(daisLevelBaseFrame(std::min(getLevel() + 1, 3)), pfANIM_DIRTY);
        if (record)
        {
            record->coreData.daisLevel = static_cast<uint8_t>(getLevel() - 1);
            // The owner's own peer has taken the level already; the record keeps it for
            // the player's return otherwise.
            if (owner != me)
                record->pendingReward = getLevel();
        }
        // The order is used up here; left in place, hasUpgradeOrder would still answer true for
        // the next ritual.
        if (const int order = findContainedType(CFF_TECHNOLOGY, daisType, 0))
            getSquid(order)->destroySquid(pfKILL_COMMAND | pfDONT_TRANSMIT | pfSERVER_POP);
        if (const int held = findContainedType(0, priestType, 0))
            getSquid(held)->destroySquid(pfKILL_COMMAND | pfDONT_TRANSMIT | pfSERVER_POP);
        altar->setQ(0);
        if (owner == me)
            showTell("AltarUpgrade");
    }
    else
    {
        const int reward = getRewardType();
        if (!inSingle)
            applySacrificeReward(owner, reward);
        // Granted here on the owner's peer; kept in the record for anybody else's.
        if (record && owner != me)
            record->pendingReward = reward;
    }
    for (int p = FIRST_REAL_PLAYER; p <= LAST_REAL_PLAYER; ++p)
        updatePriestState(p);
    if (!inSingle)
    {
        if (owner == me)
            refreshTechnology();
        // The victim and the bystanders each get their own tell, and the owner gets neither unless
        // it is also the victim. The formatted temporary lives until showTell returns, so its
        // c_str is valid for the call.
        if (victim == me)
            showTell(formatString("MultiplayerPriestDead(%s,%d)", quoteTellArgument(playerName(owner)),
                                  isBattleDecided() ? 1 : 0)
                         .c_str());
        else if (owner != me)
            showTell(formatString("MultiplayerOtherPriestDead(%s,%s)", quoteTellArgument(playerName(victim)),
                                  quoteTellArgument(playerName(owner)))
                         .c_str());
    }
    else if (owner == me)
    {
        // In single player the sacrifice pays money in place of a technology reward.
        addMoney(STORM_POWER);
        if (enemyPriestLives())
            showTell("SacrificeForStormpower");
    }
}
