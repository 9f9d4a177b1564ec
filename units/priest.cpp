/// @file Priests: the priest squid with its hit points, healing, ownership and prayer,
/// the list of priests, every player's priest state and the capture warnings.
#include "units/priest.h"

#include "ai/ai.h"
#include "core/RegularProcess.h"
#include "core/debugFlags.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/standInCalls.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "ui/ui.h"
#include "units/pathprocess.h"
#include "world/DamageableMoney.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <string>

// Holds the sids of priests in the world. postPop adds a sid unless the priest is abstract or
// astral, and onDestroy removes it under the same test, so the two conditions must stay alike.
IntList priestList(PRIEST_LIST_CAPACITY);
// While this is nonzero, setOwner lets a change of owner during battle move the priest's home as
// well.
int handOverCount = 0;
// Indexed by the captured priest's player, 0 standing for a neutral priest; priestCaptured checks
// the range 0 to 8 before it uses an entry.
double captureWarningDeadline[9] = {};

namespace
{

int priestState[MAX_PLAYERS] = {};
// Either bit is enough for a tile to count as walkable.
constexpr uint8_t spotWALKABLE = 0x02 | 0x04;
constexpr int LYING_GROUP = 'J' - 'A';
// Groups count from A as 0, so the prayer groups K to O are 10 to 14.
constexpr int FIRST_PRAYER_GROUP = 'K' - 'A';
constexpr int LAST_PRAYER_GROUP = 'O' - 'A';
constexpr int PRAYER_LOOP_START = 4;
constexpr int PRAYER_SOUND_FRAME = 14;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

// Null for a sid out of range, a squid that is not live or one of another type, so callers can
// pass an unchecked sid from a packet or the UI.
Priest* livePriest(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)) || getSquid(sid)->getType() != priestType)
        return nullptr;
    return dynamic_cast<Priest*>(getSquid(sid));
}

bool takesPart(int playerId)
{
    return playerId >= 1 && playerId <= 8 && (getPlayer(playerId)->flags & (PF_EVER_LOGGED_IN | PF_IS_AI));
}

bool isWalkable(float x, float y)
{
    return Spot::get(static_cast<int>(x), static_cast<int>(y)) & spotWALKABLE;
}

/// A player's name as a tell argument: the separators of the argument list left out,
/// so that a name cannot add or move arguments.
std::string tellArgument(int playerId)
{
    std::string name = playerId >= 0 && playerId < MAX_PLAYERS ? getPlayer(playerId)->name : "";
    std::erase_if(name, [](char c) { return c == ',' || c == '(' || c == ')'; });
    return name;
}

} // namespace

void initPriestList()
{
    unregisterList(&priestList);
    registerList(&priestList);
}

// --- states and queries -------------------------------------------------------------------

int findPriest(int playerId)
{
    // Takes the first live match in list order, so with two priests of one owner the one listed
    // earlier is found.
    for (int i = 0; i < priestList.count; ++i)
    {
        const int sid = priestList.at(i);
        Squid& s = *getSquid(sid);
        if (isLive(s) && s.asMainSquid() && s.asMainSquid()->getOwner() == playerId)
            return sid;
    }
    return 0;
}

int getPriestState(int playerId)
{
    return playerId >= 1 && playerId <= 8 ? priestState[playerId] : PRIEST_DEAD;
}

void setPriestState(int playerId, int state)
{
    if (playerId >= 1 && playerId <= 8)
        priestState[playerId] = state;
}

void clearPriestState(int playerId)
{
    noteStandInCall("clearPriestState");
    setPriestState(playerId, PRIEST_FREE);
}

bool isPriestFree(int playerId)
{
    return takesPart(playerId) && priestState[playerId] == PRIEST_FREE;
}

bool isPriestCaptured(int playerId)
{
    // An id outside 1 to 8 answers true here and in isPriestDead too. A player within the range
    // who does not take part is dead but not captured.
    if (playerId < 1 || playerId > 8)
        return true;
    return takesPart(playerId) && priestState[playerId] == PRIEST_CAPTURED;
}

bool isPriestDead(int playerId)
{
    return !takesPart(playerId) || priestState[playerId] == PRIEST_DEAD;
}

// A priest walking free wins over a held one. Otherwise the answer is the sid of the carrier or
// dais holding the priest, so a caller has to look at the squid's type to tell the two apart, as
// updatePriestState does.
int findPriestOrHolder(int playerId)
{
    if (const int sid = findPriest(playerId))
        return sid;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        Squid& s = *getSquid(sid);
        if (!isLive(s) || s.isForm() || s.isVoid() || !(s.getGenus() & (gCARRIER | gDAIS)))
            continue;
        ContainedFinder c;
        for (c.firstContent(sid); c.current; c.nextContent())
        {
            const ContentForm* f = getContentForm(c.current);
            // The contained priest is known by the home player kept in q, not by the holder's
            // owner: a priest of player 3 carried by player 5 still answers for 3.
            if (f && (f->contentFlags & CFF_WHOLE) && f->contentType == priestType && (f->q & PRIEST_HOME_MASK) == playerId)
                return sid;
        }
    }
    return 0;
}

void updatePriestState(int playerId)
{
    const int found = findPriestOrHolder(playerId);
    setPriestState(playerId, !found ? PRIEST_DEAD : getSquid(found)->getType() == priestType ? PRIEST_FREE
                                                                                             : PRIEST_CAPTURED);
}

bool isHalfDead(const MainSquid& m)
{
    // Integer division sets the line: with a maximum of 25 the half is 12, so 12 hit points are
    // not half dead and 11 are.
    return m.getHitPoints() < m.getMaxHitPoints() / 2;
}

bool isPriestHalfDead(int sid)
{
    return livePriest(sid) && isHalfDead(*livePriest(sid));
}

bool isPriestImmobile(int sid)
{
    // Tests the genus, not the type as livePriest does. False also covers a sid that is no live
    // priest, so it does not prove that the squid can move.
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)) || !(getSquid(sid)->getGenus() & gPRIEST))
        return false;
    const MainSquid& m = *getSquid(sid)->asMainSquid();
    return isHalfDead(m) || !isWalkable(m.x, m.y) || (m.stateFlags & sfPARALYZED);
}

bool isPriestPraying(int sid)
{
    Priest* p = livePriest(sid);
    if (!p)
        return false;
    const int g = p->getOrientationIndex();
    return p->getOrientation() && g >= FIRST_PRAYER_GROUP && g <= LAST_PRAYER_GROUP;
}

// The state is refreshed before the early return, so it is right even when no warning is due.
// Answers true when the tell was shown; the sounds play whether or not it is.
bool priestCaptured(int holderSid, int playerId)
{
    updatePriestState(playerId);
    MainSquid* holder = holderSid > 0 && holderSid < numSquids ? getSquid(holderSid)->asMainSquid() : nullptr;
    if (!holder || playerId < 0 || playerId > 8 || holder->getOwner() == myPlayerId())
        return false;
    const char* key = "WarnNeutralPriestTaken";
    if (playerId == myPlayerId())
    {
        playSound("ourPriestCaptured.wav");
        key = "WarnYourPriestTaken";
    }
    else if (playerId != 0)
    {
        playSound("enemyPriestCaptured.wav");
        key = "WarnPriestTaken";
    }
    const bool due = frameGameTime >= captureWarningDeadline[playerId];
    // The deadline moves on with every capture, shown or not. Captures that follow each other
    // faster than CAPTURE_WARNING_PAUSE therefore give one tell, at the first, until a full pause
    // has gone by.
    captureWarningDeadline[playerId] = frameGameTime + CAPTURE_WARNING_PAUSE;
    if (due)
        showTell(formatString("%s(%d,%s,%s)", key, playerId, tellArgument(holder->getOwner()).c_str(),
                              tellArgument(playerId).c_str())
                     .c_str());
    return due;
}

// --- the priest squid -----------------------------------------------------------------------

void Priest::rePop(bool atTile)
{
    // Does nothing on clients, so callers such as checkHalt can call it on every peer.
    if (!boss || isVoid())
        return;
    BoardCoord at = getPos();
    if (atTile)
        at.roundDown();
    depop(0);
    popTo(at.x, at.y, 0);
}

// Crossing the half line is more than a change of number: the game server pops the priest again,
// on its whole tile when it drops below. With a maximum of 24, a client taking a priest from 14 to
// 9 stops at 12, and healing one from 10 to 15 stops at 11, until the server's version arrives.
void Priest::setPriestHitPoints(int value)
{
    const int old = hitPoints;
    // Must be read before setHitPoints, since the crossing is found by comparing the two sides.
    const bool wasHalf = isHalfDead(*this);
    setHitPoints(std::clamp(value, 0, getMaxHitPoints()));
    const bool nowHalf = isHalfDead(*this);
    if (wasHalf == nowHalf)
        return;
    if (!boss)
    {
        // Only the game server moves a priest across the line.
        setHitPoints(wasHalf ? getMaxHitPoints() / 2 - 1 : getMaxHitPoints() / 2);
        return;
    }
    const bool hasTemple = owner >= 1 && owner <= 8 && getPlayer(owner)->firstTempleSid != 0;
    if (!nowHalf && !hasTemple)
    {
        setHitPoints(old); // without a temple a priest never heals above half
        return;
    }
    rePop(nowHalf);
}

// Answers 0 when the game server has the priest at its last hit point and has released its
// dependents, else 1. With 5 hit points and a scaled damage of 8, max(1, -3) leaves 1.
int Priest::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    if (isFree() || isDead())
        return 1;
    if (debugNoDamage)
        amount = 0;
    // Comes before the abstract and astral test and ignores the amount, so even a hit of 0 breaks
    // off a prayer.
    if (findRegularProcess(PRAYER_COUNT_EVENT) || isPriestPraying(getSid()))
        stopPraying();
    if (stateFlags & (sfABSTRACT | sfASTRAL))
        return 1;
    // A priest never dies of damage: the worst is one hit point.
    const int remaining = std::max(1, hitPoints - scaleByRank(amount, attackerPlayer, owner));
    aiOnAttacked(owner, getSid(), attackerSid);
    setPriestHitPoints(remaining);
    checkHurt();
    if (!boss || hitPoints > 1 || isFree() || isDead())
        return 1;
    // At its last hit point the priest lets go of whatever depends on it.
    const int sid = getSid();
    DependFinder depends;
    for (depends.firstForm(sid); depends.current; depends.nextForm())
    {
        const int form = depends.current;
        getSquid(form)->onContainerDestroy(sid);
        // onContainerDestroy may have ended the form, so it is looked at again before its partner
        // is read.
        if (getSquid(form)->isFree() || getSquid(form)->isDead())
            continue;
        if (DependForm* d = getDependForm(form))
            if (const int partner = d->getPartnerParent(); partner > 0 && partner != sid)
                removeDepend(partner, sid, 0);
    }
    return 0;
}

void Priest::onDestroy(int popFlags)
{
    if (!isAbstract() && !isAstral())
        priestList.remove(getSid());
    lowerForceField();
    Carrier::onDestroy(popFlags);
}

void Priest::postPop(int popFlags)
{
    // A pop without status flags of a priest already listed is a mere move, and skips the listing,
    // the healing process and the state.
    const bool intoWorld = (popFlags & pfSTATUS_MASK) != 0 || !priestList.contains(getSid());
    if (intoWorld && !isAbstract() && !isAstral())
    {
        if (!priestList.contains(getSid()) && !priestList.add(getSid()))
            trace(9, "priest %d not listed: %d priests already\n", getSid(), priestList.count);
        if (!findRegularProcess(PRIEST_HEAL_EVENT) && getMaxHitPoints() > 0)
        {
            // Scales the pause so that a full heal takes the same time for any maximum. With a
            // type maximum of 60 a step heals 10: a priest with 60 needs 6 steps of 8.33, one with
            // 120 needs 12 steps of 4.17, both 50 in all.
            const float interval = (getRiftType()->maxHitPoints / 6 * 50.0f) / getMaxHitPoints();
            new RegularProcess(PRIEST_HEAL_EVENT, getSid(), interval);
        }
        if (homePlayer() == owner)
            setPriestState(owner, PRIEST_FREE);
    }
    Carrier::postPop(popFlags);
    if (isAbstract() || isAstral() || isVoid())
        return;
    if (cannotMove())
    {
        // PRIEST_FALL_POP keeps a pop that belongs to a fall from starting another one.
        if (!(popFlags & PRIEST_FALL_POP) && !isWalkable(x, y) && !isLying())
            fall();
        // Asked again because fall() may have changed the priest's standing.
        if (!isFree() && !isDead() && !isVoid())
            raiseForceField();
    }
    else
        lowerForceField();
}

int Priest::checkHalt()
{
    // Takes precedence over the carrier's own halt rules. On a client rePop does nothing, yet the
    // walk still halts.
    if (inBattleMode && (!isWalkable(x, y) || isHalfDead(*this)))
    {
        rePop(true);
        return haltYES;
    }
    return Carrier::checkHalt();
}

void Priest::onPathStarted()
{
    stopPraying();
}

void Priest::stopPraying()
{
    // The inner loop ends only because kill takes the process off the squid, so that the next
    // search no longer finds it.
    for (int event : {PRAYER_ANIMATION_EVENT, PRAYER_COUNT_EVENT})
        while (BaseProcess* p = findRegularProcess(event))
            p->kill(pfCLIENT_POP);
    if (getRiftType()->defaultFrame >= 0 && getRiftType()->defaultFrame < getNumFrames())
        setFrame(getRiftType()->defaultFrame, pfANIM_DIRTY);
}

void Priest::startPrayer()
{
    new SharedRegularProcess(PRAYER_COUNT_EVENT, getSid(), 1.0f);
    const RiftType& t = *getRiftType();
    const int g = FIRST_PRAYER_GROUP + PRAYER_LOOP_START;
    // A type without these frames still prays: the counting process started above runs without an
    // animation.
    if (t.firstFrameOf[g] >= 0)
    {
        setFrame(t.firstFrameOf[g], pfANIM_DIRTY);
        new SharedRegularProcess(PRAYER_ANIMATION_EVENT, getSid(), 0.08f);
    }
}

void startSpecialAnimation(int sid, int n)
{
    setSpecialFrame(sid, n);
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    // Starts the animation without a counting process, which is how handleMessage tells it from a
    // real prayer.
    if (s && !s->isFree() && !s->isDead() && (s->getGenus() & gPRIEST) && !s->findRegularProcess(PRAYER_ANIMATION_EVENT))
        new SharedRegularProcess(PRAYER_ANIMATION_EVENT, sid, 0.01f);
}

float Priest::handleMessage(int kind, int count, float interval)
{
    const RiftType& t = *getRiftType();
    switch (kind)
    {
    case PRIEST_HEAL_EVENT:
        if (hitPoints < getMaxHitPoints())
        {
            setPriestHitPoints(std::min(getMaxHitPoints(), hitPoints + t.maxHitPoints / 6));
            draw();
            checkHurt();
        }
        // Looked at after the healing, because a re-pop or checkHurt may have changed the priest.
        if (!isFree() && !isDead() && mayWander() && !findPathProcess(getSid()))
            wander();
        return interval;
    case PRIEST_FALL_EVENT:
        return fallStep();
    case PRAYER_ANIMATION_EVENT:
    {
        const int g = getOrientationIndex();
        // Any frame outside the prayer groups ends the animation, such as a default frame set from
        // elsewhere.
        if (g < FIRST_PRAYER_GROUP || g > LAST_PRAYER_GROUP || t.frameCountOf[g] <= 0)
            return 0.0f;
        const int first = t.firstFrameOf[g], n = t.frameCountOf[g];
        int next = frame + 1;
        // The opening frames play once, then the loop repeats from the fifth. With first 200 and
        // 20 frames, 219 is followed by 204; with 3 frames the last one, 202, is held.
        if (next >= first + n)
            next = first + std::min(PRAYER_LOOP_START, n - 1);
        setFrame(next, pfANIM_DIRTY);
        if (next == first + PRAYER_SOUND_FRAME && !findRegularProcess(PRAYER_COUNT_EVENT))
            playSoundAt(getPos(), "beamOver03.wav");
        return interval;
    }
    case PRAYER_COUNT_EVENT:
        if (findPathProcess(getSid()) || isPriestImmobile(getSid()))
        {
            stopPraying();
            return 0.0f;
        }
        if (count < PRAYER_SECONDS)
            return interval;
        // The game server alone gives the reward. It clears the cargo first, and a priest already
        // carrying this type keeps what it has.
        if (boss && !findContainedType(CFF_CARGO, bombSpecialOneType, 0))
        {
            destroyContents(getSid(), CFF_CARGO);
            addContainedType(bombSpecialOneType, 0, CFF_CARGO, 0, 0);
        }
        stopPraying();
        return 0.0f;
    default:
        return Carrier::handleMessage(kind, count, interval);
    }
}

// In battle the owner goes back to the home player: with home 3, setOwner(5) leaves 3, but during
// a hand-over both become 5. Outside battle a new player takes both, while 0 changes neither.
void Priest::setOwner(int playerId)
{
    int home = homePlayer();
    if (inBattleMode)
    {
        if (handOverCount && playerId != 0)
            home = playerId;
        MainSquid::setOwner(home);
    }
    else if (playerId != 0)
    {
        home = playerId;
        MainSquid::setOwner(playerId);
    }
    q = static_cast<int16_t>((q & ~PRIEST_HOME_MASK) | (home & PRIEST_HOME_MASK));
    // A hand-over outside battle leaves the local mark as it was.
    if (handOverCount && !inBattleMode)
        return;
    if (owner == myPlayerId())
        q = static_cast<int16_t>(q | PRIEST_LOCAL_MARK);
    else
        q = static_cast<int16_t>(q & ~PRIEST_LOCAL_MARK);
}

// --- the prayer over the network ----------------------------------------------------------

void sendPrayRequest(int priestSid)
{
    // Starts nothing here: the prayer begins when the server's broadcast comes back through
    // handlePrayPacket.
    Priest* p = livePriest(priestSid);
    if (!p || p->getOwner() != myPlayerId() || isPriestPraying(priestSid) || p->findRegularProcess(PRAYER_COUNT_EVENT))
        return;
    uint8_t buffer[16];
    MxPacket109 out(buffer, sizeof buffer);
    out.priestSid(static_cast<uint16_t>(priestSid));
    sendToTransceiver(GAME_SERVER_ID, out.packet());
}

void handlePrayPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The length is checked before the sid is read from the packet.
    if (!packet || packet->length() != MxPacket109::FIXED_SIZE)
    {
        trace(19, "prayer: bad length, dropped\n");
        return;
    }
    const int sid = MxPacket109(packet).priestSid();
    Priest* p = livePriest(sid);
    // The game server takes a prayer only from the priest's owner, a client only from it.
    const bool sender = boss ? (p && p->getOwner() == transceiverId) : transceiverId == GAME_SERVER_ID;
    if (!p || !sender || isPriestPraying(sid) || p->findRegularProcess(PRAYER_COUNT_EVENT))
    {
        trace(19, "prayer of sid %d from connection %d refused\n", sid, transceiverId);
        return;
    }
    if (boss)
    {
        // The walk has to end before startPrayer, since the counting event stops a prayer as soon
        // as it finds a path process.
        if (PathProcess* walk = getPathProcess(sid))
            walk->kill(0);
        broadcastToPlayers(packet);
    }
    p->startPrayer();
}

void registerPriestClass()
{
    setSquidFactory(priestType, &buildSquidClass<Priest>);
    initPriestList();
}
