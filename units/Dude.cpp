/// @file Island dwellers: the dweller list, where dwellers appear, their walks, and the
/// task step that their one timer runs.
#include "units/Dude.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/IntList.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "display/effects.h"
#include "pieces/Mana.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

namespace
{

IntList dudeList(DUDE_LIST_CAPACITY);

/// Spot bits of ground a dweller can stand on (island and bridge).
constexpr uint8_t spotWALKABLE = 0x02 | 0x04;
constexpr int IDLE_GROUP = 'I' - 'A';
/// The event that asks a squid's timer to end.
constexpr int END_EVENT = 6699;
/// The timer answer of a step that set the timer itself (a new task): the tick
/// keeps the time and the call count the task was given.
constexpr float TIMER_SET = -1.0f;
/// Seconds between two steps of a fall off the island and of a burning run.
constexpr float BLEED_INTERVAL = 0.05f;
constexpr float BURN_INTERVAL = 0.2f;
/// Steps of a fall before the dweller is gone (about five seconds).
constexpr int BLEED_STEPS = 100;
/// Steps of a burning run, and of a scared run, before the dweller is gone.
constexpr int BURN_STEPS = 11;
constexpr int SCARED_STEPS = 10;
/// Failed walks to a residence before the dweller gives up.
constexpr int GO_TO_TRIES = 4;
/// Tiles from an explosion within which dwellers flee.
constexpr int SCARE_REACH = 4;
/// Lowest row a falling dweller is put on.
constexpr float LOWEST_ROW = 254.0f;

/// Where the producer walks go next; shared by all dwellers.
int producerCursor = 0;

const char* const TASK_NAMES[] = {"TEND_MANA_PRODUCERS", "GO_HOME", "GO_TO", "FALL", "BLEED", "RunBurning", "Scared"};

Dude* liveDude(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(sid);
    if (s.isFree() || s.isDead())
        return nullptr;
    return dynamic_cast<Dude*>(&s);
}

MainSquid* liveSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    MainSquid* m = getMainSquid(sid);
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

/// The tile a dweller stands on: its point rounded up, as a footprint ends there.
uint8_t spotUnder(const MainSquid& m)
{
    BoardCoord at = m.getPos();
    at.roundUp();
    return Spot::get(static_cast<int>(at.x), static_cast<int>(at.y));
}

void stopWalk(int sid)
{
    if (PathProcess* p = getPathProcess(sid))
        p->kill(pfCLIENT_POP);
}

int idleFrame(const RiftType& t)
{
    return t.firstFrameOf[IDLE_GROUP] >= 0 && t.frameCountOf[IDLE_GROUP] > 0 ? t.firstFrameOf[IDLE_GROUP] : t.defaultFrame;
}

int firstFrame(const RiftType& t)
{
    return std::max(0, t.firstFrameOf[0]);
}

/// The owner's residence nearest to the dweller on the ground it stands on, 0 when none.
int nearestResidence(const MainSquid& m)
{
    const int graph = getGraphNumAt(m.x, m.y);
    if (graph == NO_GRAPH)
        return 0;
    int best = 0;
    float bestDistance = 9999.0f;
    for (int i = 0; i < residenceList.count; ++i)
    {
        const int sid = residenceList.at(i);
        const MainSquid* r = liveSquid(sid);
        if (!r || r->getOwner() != m.getOwner() || getSidGraphNum(sid) != graph)
            continue;
        const float d = m.getPos().distanceTo(r->getPos());
        if (!best || d < bestDistance)
        {
            best = sid;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// --- the list ----------------------------------------------------------------------------

void initDudeList()
{
    unregisterList(&dudeList);
    registerList(&dudeList);
}

void clearDudeList()
{
    dudeList.clear();
}

int liveDudeCount()
{
    return dudeList.count;
}

int dudeAt(int index)
{
    return index >= 0 && index < dudeList.count ? dudeList.at(index) : 0;
}

// --- where dwellers appear -------------------------------------------------------------------

BoardCoord dudeSpot(int sid)
{
    if (!MX_ASSERT_TEXT(sid != 0, "sid"))
        return invalidCoord;
    const MainSquid* m = liveSquid(sid);
    if (!m)
        return invalidCoord;
    int w = 0, h = 0;
    m->getFootSize(w, h);
    BoardCoord at(std::trunc(m->x - static_cast<float>(w) / 2.0f) + 0.5f, m->y - static_cast<float>(h));
    const uint32_t genus = m->getGenus();
    if (genus & (gGEYSER | gEMPLACEMENT))
        at.y += 1.0f;
    else if (!(genus & (gRESIDENCE | gDAIS | gFACTORY | gVORTEX)))
        at.y -= 0.5f;
    return at;
}

int spawnDude(float x, float y, int owner)
{
    if (dudeList.count >= dudeList.capacity)
        return 0;
    Squid* s = createSquid(dudeType, allocCLIENT);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return 0;
    m->frame = 0;
    m->setOwner(owner);
    m->popTo(x, y, pfCREATE | pfDONT_TRANSMIT);
    return m->getSid();
}

void setDudeTask(int sid, int task, float delay)
{
    Dude* d = liveDude(sid);
    if (!d || d->task() == BLEED)
        return;
    auto* timer = dynamic_cast<RegularProcess*>(d->findRegularProcessMasked(DUDE_TIMER_MASK, DUDE_TIMER_KEY));
    if (timer)
    {
        timer->kind = task;
        timer->count = 0;
    }
    else
    {
        new RegularProcess(task, sid, 5.0f);
        // A process the kernel refused is gone already: look it up rather than keep it.
        timer = dynamic_cast<RegularProcess*>(d->findRegularProcessMasked(DUDE_TIMER_MASK, DUDE_TIMER_KEY));
    }
    if (timer)
        timer->next = frameGameTime + delay;
    d->setQ(task);
}

void spawnDudeGoingHome(int sid)
{
    if (!inFortMode || liveDudeCount() >= manaProducerCount())
        return;
    const MainSquid* m = liveSquid(sid);
    if (!m)
        return;
    const BoardCoord at = dudeSpot(sid);
    if (at.isValid())
        setDudeTask(spawnDude(at.x, at.y, m->getOwner()), GO_HOME, 0.0f);
}

void spawnDudeGoingTo(int sid, int index)
{
    const MainSquid* m = liveSquid(sid);
    if (!m)
        return;
    int w = 0, h = 0;
    m->getFootSize(w, h);
    const float x = m->x - randomFloat(0.1f, static_cast<float>(w) - 0.1f);
    const float y = m->y - randomFloat(0.1f, static_cast<float>(h) - 0.1f);
    setDudeTask(spawnDude(x, y, m->getOwner()), GO_TO, static_cast<float>(index) * 0.1f);
}

void spawnFallingDude(int sid, int index)
{
    const MainSquid* m = liveSquid(sid);
    if (!m)
        return;
    const BoardCoord at = dudeSpot(sid);
    if (at.isValid())
        setDudeTask(spawnDude(at.x, at.y, m->getOwner()), FALL, static_cast<float>(index) * 0.7f);
}

void scareDudesNear(float x, float y)
{
    BoardCoord c(x - 1.0f, y - 1.0f);
    c.roundUp();
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    // Gathered first: the runs started below move dwellers about the board indexes.
    std::vector<int> near;
    SquidFinder f;
    for (f.init(cx - SCARE_REACH, cy - SCARE_REACH, cx + SCARE_REACH, cy + SCARE_REACH); f.current; f.next())
        if (getSquid(f.current)->getGenus() & gGUY)
            near.push_back(f.current);
    for (int sid : near)
    {
        // Only dwellers carry a task in their q word.
        Dude* d = liveDude(sid);
        if (!d || d->task() == SCARED || d->task() == BLEED)
            continue;
        setDudeTask(sid, SCARED, 0.0f);
        if (!findChildOfType(sid, burningSystemProcessType, 0, false))
            startSmallBurning(sid);
        d = liveDude(sid);
        if (!d)
            continue;
        if (const int home = nearestResidence(*d))
        {
            const BoardCoord at = dudeSpot(home);
            if (at.isValid())
                walkTo(sid, at.x, at.y, 1);
        }
    }
}

// --- walks -------------------------------------------------------------------------------------

int walkTo(int sid, float x, float y, int fast)
{
    Dude* d = liveDude(sid);
    if (!d)
        return 0;
    if (const PathProcess* walk = getPathProcess(sid); walk && walk->path.nVert > 0)
    {
        // The walk ends on the tile of its destination.
        const BoardCoord end(walk->path.vertices[walk->path.nVert - 1][0], walk->path.vertices[walk->path.nVert - 1][1]);
        if (end == BoardCoord(x, y).roundDown())
            return 1;
    }
    // The walk takes its times from the type's speed when it starts: a fast start runs
    // the whole walk at double speed, and the type keeps its own.
    RiftType& type = *d->getRiftType();
    const float speed = type.speed;
    if (fast)
        type.speed = speed * 2.0f;
    const PathProcess* started = startPathProcess(sid, x, y, 0, 0, 0, 0);
    type.speed = speed;
    d = liveDude(sid);
    if (!started || !d)
        return 0;
    if (d->getOrientationIndex() == IDLE_GROUP)
        d->setFrame(firstFrame(type), 0);
    return 1;
}

int walkToSquid(int sid, int targetSid, int fast)
{
    if (!liveSquid(targetSid))
        return 0;
    const BoardCoord at = dudeSpot(targetSid);
    return at.isValid() ? walkTo(sid, at.x, at.y, fast) : 0;
}

// --- the dweller ---------------------------------------------------------------------------------

void Dude::postDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
        dudeList.remove(getSid());
    MainSquid::postDestroy(popFlags);
}

void Dude::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
    {
        q = TEND_MANA_PRODUCERS;
        if (!dudeList.contains(getSid()))
            dudeList.add(getSid());
        setFrame(idleFrame(*getRiftType()), 0);
    }
    MainSquid::postPop(popFlags);
}

int Dude::checkHalt()
{
    if (isDead() || task() == BLEED)
        return haltALREADY_DEAD;
    const uint8_t spot = spotUnder(*this);
    if ((spot & spotWALKABLE) && !(spot & spotSTRUCTURE_INNER))
        return haltNO;
    // The walk ends here: left standing, the timer would wait on it for ever.
    const int sid = getSid();
    stopWalk(sid);
    setDudeTask(sid, (spot & spotWALKABLE) ? RunBurning : BLEED, 0.0f);
    return haltALREADY_DEAD;
}

int Dude::arrive(int, int)
{
    if (isFree() || isDead())
        return pathALREADY_DEAD;
    if (task() == GO_HOME)
        return pathKILL;
    destroySquid(0);
    return pathALREADY_DEAD;
}

float Dude::vanish()
{
    destroySquid(0);
    return 0.0f;
}

bool Dude::walkToNextProducer(bool fast)
{
    const int producers = manaProducerCount();
    if (producers <= 0)
        return false; // no producer to walk to: the caller falls back to a residence
    producerCursor = (producerCursor + randomRange(1, 2)) % producers;
    return walkToSquid(getSid(), manaProducerAt(producerCursor), fast ? 1 : 0) != 0;
}

float Dude::bleedStep(int c)
{
    if (isDead())
        return 0.0f;
    if (c > BLEED_STEPS)
        return vanish();
    if (c == 10)
        depth = 20;
    const RiftType& t = *getRiftType();
    if (getOrientationIndex() == IDLE_GROUP)
        setFrame(firstFrame(t), 0);
    const int g = getOrientationIndex();
    int f = frame;
    if (g >= 0 && g < numOrientationLetters && t.firstFrameOf[g] >= 0)
        f = t.firstFrameOf[g] + randomInt(std::max(1, t.frameCountOf[g]));
    const float down = std::min(LOWEST_ROW, y + (static_cast<float>(c) * 0.5f + 1.0f) * 0.0625f);
    depop(pfDONT_TRANSMIT);
    frame = static_cast<uint8_t>(f);
    popTo(x, down, pfDONT_TRANSMIT);
    return BLEED_INTERVAL;
}

float Dude::handleMessage(int kind, int c, float interval)
{
    if (kind == END_EVENT)
        return 0.0f;
    if (kind < DUDE_TIMER_KEY || kind > (DUDE_TIMER_KEY | 0xF) || isFree())
        return MainSquid::handleMessage(kind, c, interval);
    const int sid = getSid();
    int step = kind;
    if (step != BLEED)
    {
        // The footing: lost ground makes it fall, a structure around it sets it burning.
        const uint8_t spot = spotUnder(*this);
        if (!(spot & spotWALKABLE) || (spot & spotSTRUCTURE_INNER))
        {
            stopWalk(sid);
            setDudeTask(sid, (spot & spotWALKABLE) ? RunBurning : BLEED, 0.0f);
            return bleedStep(0);
        }
    }
    if (c > 0 && step != SCARED && getPathProcess(sid))
        return interval; // walking: the walk's end decides
    q = static_cast<int16_t>(step);
    switch (step)
    {
    case GO_HOME:
        if ((c == 0 || randomInt(100) > 9) && walkToNextProducer(false))
            return 10.0f;
        setDudeTask(sid, GO_TO, 0.1f);
        return TIMER_SET;
    case GO_TO:
        if (c > GO_TO_TRIES)
            return vanish();
        if (const int home = nearestResidence(*this); home && walkToSquid(sid, home, 0))
            return 10.0f;
        return 2.0f;
    case FALL:
        if (c == 0)
        {
            const int home = nearestResidence(*this);
            const BoardCoord from = getPos();
            const BoardCoord door = home ? dudeSpot(home) : invalidCoord;
            if (!door.isValid())
                return vanish();
            depop(pfDONT_TRANSMIT);
            popTo(door.x, door.y, pfDONT_TRANSMIT);
            if (!walkTo(sid, from.x, from.y, 0))
                return vanish();
        }
        else if (!getPathProcess(sid))
            return vanish(); // its run was cut short: nothing more to do
        return 1.0f;
    case BLEED:
        return bleedStep(c);
    case RunBurning:
        return c < BURN_STEPS ? BURN_INTERVAL : vanish();
    case SCARED:
        if (c > SCARED_STEPS)
            return vanish();
        if (!getPathProcess(sid) && !walkToNextProducer(true))
        {
            setDudeTask(sid, GO_TO, BURN_INTERVAL);
            return TIMER_SET;
        }
        return BURN_INTERVAL;
    default:
        return 0.0f;
    }
}

void Dude::dump()
{
    MainSquid::dump();
    const int index = std::clamp(task() - TEND_MANA_PRODUCERS, 0, 6);
    squidDumpLine("~1~y     Task \"%s\"\n", TASK_NAMES[index]);
}

void registerDudeClass()
{
    setSquidFactory(dudeType, &buildSquidClass<Dude>);
}
