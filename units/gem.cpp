/// @file Buried items and the trees and edge farms beside them.
#include "units/gem.h"

#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "units/priest.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/deck.h"
#include "ui/menu.h"
#include "units/addRandom.h"
#include "units/nugget.h"
#include "world/ChunkMap.h"
#include "world/Damageable.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/squidTable.h"

int pendingBuriedDrops = 0;

namespace
{

// A q of 0 or outside the type table answers false, so callers can pass an unset q directly.
bool isBombType(int typeNum)
{
    const RiftType* t = typeNum > 0 && typeNum < numTypes ? getType(typeNum) : nullptr;
    return t && (t->genus & gBOMB);
}

/// A whole number of seconds 2..7 from the program's generator.
float restInterval()
{
    return static_cast<float>(randomRange(2, 8));
}

// A squid whose q holds the type number of the bomb it hides.
class Buried : public MainSquid
{
public:
    void postPop(int popFlags) override
    {
        if (!isAbstract() && !isAstral() && !(popFlags & pfCONTAINED_POP))
        {
            // The boss alone chooses, and transmits the squid at once so that the peers learn the
            // choice. A q that already names a bomb is kept, so popping the squid again does not
            // change what it hides.
            if (boss && handOverCount == 0 && !isBombType(q))
            {
                setQ(pickRandomBuriedType());
                transmit(-1, 0, 0, 0);
            }
            // Pops can recur, so an existing twinkle timer is reused; two would advance the
            // pictures against each other.
            if (!findRegularProcess(TWINKLE_EVENT))
                new RegularProcess(TWINKLE_EVENT, getSid(), 0.0f);
        }
        MainSquid::postPop(popFlags);
    }

    float handleMessage(int kind, int count, float interval) override
    {
        if (kind != TWINKLE_EVENT)
            return MainSquid::handleMessage(kind, count, interval);
        const RiftType& t = *getRiftType();
        const int n = t.frameCountOf[2];
        // One round is a rest followed by the n pictures of group 2. With n = 5, counts 0, 6 and
        // 12 show the resting frame for 2 to 7 seconds, and counts 1 to 5 show the pictures at 0.1
        // s each. Without pictures n + 1 is 1, so the division holds and the item just rests.
        const int step = count % (n + 1);
        if (step != 0)
        {
            setFrame(t.firstFrameOf[2] + step - 1, pfANIM_DIRTY);
            return 0.1f;
        }
        setFrame(t.firstFrameOf[0], pfANIM_DIRTY);
        return restInterval();
    }

    void buildMenu() override
    {
        if (inEditMode)
            addMenuItem(translateText("Волшебство!   "), cmdTurnToObelisk, getSid(), 1, 1);
        addMenuItem(translateText("CHEAT Dig Up"), cmdDigUp, getSid(), 1, cheatMode() ? 1 : 0);
        MainSquid::buildMenu();
    }

    int doMenuCommand(const InputEvent& event) override
    {
        // The mask drops the top bits of the code before the comparison.
        if ((event.code & 0x03FFFFFF) != cmdTurnToObelisk)
            return MainSquid::doMenuCommand(event);
        const int hidden = q;
        if (!isBombType(hidden))
            return 1;
        // The squid leaves the board before its type changes and returns as the new type. From
        // there on the code uses the pointer changeType answered, not this object. The frame is
        // reset because the old one belongs to the old type's pictures.
        depop(0);
        Squid* changed = changeType(hidden);
        if (MainSquid* m = changed ? changed->asMainSquid() : nullptr)
        {
            m->frame = static_cast<uint8_t>(m->getRiftType()->defaultFrame);
            m->pop(0);
        }
        return 1;
    }
};

/// Trees and edge farms: damageable decorations that wither in fort mode.
class Decoration : public Damageable
{
public:
    float handleMessage(int kind, int count, float interval) override
    {
        if (kind != WITHER_EVENT)
            return Damageable::handleMessage(kind, count, interval);
        if (count >= WITHER_TICKS)
        {
            // Other peers end their timer without destroying anything; the removal is the boss's.
            if (boss)
                destroySquid(0);
            return 0.0f;
        }
        // Health is held to a falling ceiling: with 100 points, count 0 allows 100, count 1 allows
        // 66, count 2 allows 33, and count 3 removes the squid. One already damaged below the
        // ceiling loses nothing on that tick.
        const int left = getMaxHitPoints() * (WITHER_TICKS - count) / WITHER_TICKS;
        if (hitPoints > left)
            takeDamage(hitPoints - left, 0, 0);
        return 1.0f;
    }

    // Goes past Damageable's own handling straight to MainSquid's, in keeping with the menu below,
    // which offers help alone.
    int doMenuCommand(const InputEvent& event) override { return MainSquid::doMenuCommand(event); }

    void buildMenu() override { addMenuItem(helpWord.c_str(), cmdForceHelp, typeNum, 1, 1); }
};

class EdgeFarm : public Decoration
{
public:
    // Kept out of saves, as each peer makes its own edge farms.
    int isSaved() override { return 0; }
    // The argument is ignored: an edge farm belongs to owner 0 whatever the caller asks.
    void setOwner(int) override { owner = 0; }

    void popTo(float px, float py, int popFlags) override
    {
        // Every peer makes its own edge farms: one is never sent, never on a lettered piece.
        if (!MX_ASSERT_TEXT(popFlags & pfDONT_TRANSMIT, "popFlags & pfDONT_TRANSMIT"))
            return;
        if (!isAstral())
        {
            // Coordinates are cut to whole cells to look up what lies there. If either check fails
            // the farm is not placed; astral ones skip the cell check.
            const MainSquid* under = getMainSquid(getGridSid(static_cast<int>(px), static_cast<int>(py)));
            if (!MX_ASSERT_TEXT(!(under && under->getType() == isleType), "!killSid"))
                return;
        }
        Decoration::popTo(px, py, popFlags);
    }
};

} // namespace

int pickRandomBuriedType()
{
    Deck deck;
    deck.clear();
    deck.open(1);
    for (int typeNum = firstObjectType; typeNum < numTypes; ++typeNum)
    {
        const RiftType* t = getType(typeNum);
        // Class numbers index the weight table, so anything outside 0 to 3 is left out. With one
        // type of class 0 and one of class 3, the weights 20 and 100 give chances of 1 in 6 and 5
        // in 6.
        if (t && (t->genus & gBOMB) && t->artifactChanceClass >= 0 && t->artifactChanceClass < 4)
            deck.addType(typeNum, BURIED_CLASS_WEIGHTS[t->artifactChanceClass]);
    }
    RandomGenerator draw(randomInt(10000));
    int type = 0;
    deck.drawWith(draw, type, nullptr);
    // No bomb in the type files: callers make nothing.
    MX_ASSERT_TEXT(type, "type");
    return type;
}

int digUpBuried(int sid)
{
    MainSquid* buried = getMainSquid(sid);
    if (!MX_ASSERT_TEXT(buried && buried->getType() == buriedType && !buried->isFree() && !buried->isDead(),
                        "buriedSquid.getType() == buriedType && !buriedSquid.isFree()"))
        return 0;
    // A buried squid whose q was never set to a bomb gets a fresh draw instead of failing.
    const int hidden = isBombType(buried->q) ? buried->q : pickRandomBuriedType();
    if (!hidden)
        return 0;
    Squid* created = createSquid(hidden, boss ? allocSERVER : allocCLIENT);
    MainSquid* bomb = created ? created->asMainSquid() : nullptr;
    // The bomb is created before the buried squid is destroyed, so a failure up to this point
    // leaves the buried one in place.
    if (!bomb)
        return 0;
    const BoardCoord at = buried->getPos();
    bomb->popTo(at.x, at.y, 0);
    buried->destroySquid(0);
    return bomb->getSid();
}

void buryRandomItem()
{
    if (!boss || inSingle || inFortMode || inEditMode || !islandList.exists(0))
        return;
    const CellRect r = theChunkMap.getIslandBounds(0);
    // Island bounds are scaled by 16 and widened: x0 = 2 and x1 = 4 give the range 16 to 96. The
    // final 1 is the number of items asked for.
    addBuriedItems(r.x0 * 16 - 16, r.y0 * 16 - 16, r.x1 * 16 + 32, r.y1 * 16 + 32, 1);
}

void startBuriedItemDrops()
{
    int present = 0;
    // A player counts once, whether a person who has logged in or a computer player. Four of them
    // in battle mode give 4 + 3 = 7 drops; outside battle mode it is 3.
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        present += (getPlayer(id)->flags & (PF_EVER_LOGGED_IN | PF_IS_AI)) != 0;
    pendingBuriedDrops = (inBattleMode ? present : 0) + 3;
    nextBuriedTime = frameGameTime + FIRST_BURIED_DELAY;
}

void startWithering(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!MX_ASSERT_TEXT(inFortMode, "inFortMode") || !m || !boss)
        return;
    // A repeated call leaves the running timer alone, so withering neither restarts nor runs
    // twice.
    if (!m->findRegularProcess(WITHER_EVENT))
        new RegularProcess(WITHER_EVENT, sid, 1.0f);
}

void registerBuriedClasses()
{
    setSquidFactory(buriedType, &buildSquidClass<Buried>);
    // Both tree types share Decoration; the edge farm adds its placing and ownership rules on top.
    setSquidFactory(treeTwoType, &buildSquidClass<Decoration>);
    setSquidFactory(treeThreeType, &buildSquidClass<Decoration>);
    setSquidFactory(edgeFarmType, &buildSquidClass<EdgeFarm>);
}
