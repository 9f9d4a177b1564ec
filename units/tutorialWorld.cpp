/// @file The lessons' view of the running game: counts, the deck, money, the selection,
/// priests, graphs and islands, and the rules and options a lesson step changes.
#include "units/tutorialWorld.h"

#include "core/clock.h"
#include "core/lobby.h"
#include "core/selection.h"
#include "net/Player.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/gameOptions.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

#include <utility>

namespace
{

// shareGraph rejects this number, so two squids that both stand off the graphs are not taken to be
// together.
constexpr int NO_GRAPH = 254;

// Turns an id of zero or less, an id without a squid and a dead squid into the same null, so the
// methods below need only one test before they read a squid.
MainSquid* liveSquid(int sid)
{
    MainSquid* m = sid > 0 ? getMainSquid(sid) : nullptr;
    return m && !m->isDead() ? m : nullptr;
}

/// Both squids stand on one graph.
bool shareGraph(int a, int b)
{
    if (!liveSquid(a) || !liveSquid(b))
        return false;
    const int g = getSidGraphNum(a);
    return g != NO_GRAPH && g == getSidGraphNum(b);
}

// Holds nothing but the warning callback. Each answer is read from the running game at the moment
// of the call, so two calls within one lesson step can differ if the step changed something
// between them.
class GameLessonWorld : public LessonWorld
{
public:
    explicit GameLessonWorld(std::function<bool(const char*)> warning) : warnWith(std::move(warning)) {}

    PlayerFacts playerFacts(int id) override
    {
        PlayerFacts f;
        const Player* p = getPlayer(id);
        // An absent player gets the default facts, all false. That includes templeHalfDead,
        // although a present player without a temple has it set.
        if (!p || id == INVALID_PLAYER_ID)
            return f;
        f.takesPart = (p->flags & (PF_EVER_LOGGED_IN | PF_IS_AI)) != 0;
        const MainSquid* temple = liveSquid(p->firstTempleSid);
        f.templeStands = temple != nullptr;
        // Exactly half still counts as whole: of 100 hit points, 50 gives false and 49 gives true.
        f.templeHalfDead = !temple || temple->getHitPoints() < temple->getMaxHitPoints() / 2;
        const MainSquid* priest = liveSquid(findPriest(id));
        f.priestStands = priest != nullptr;
        f.priestDead = isPriestDead(id);
        f.priestCaptured = isPriestCaptured(id);
        if (priest)
        {
            // The island is looked up only for a living priest, and its owner only once the island
            // is known to exist.
            const int island = islandList.getIslandIdAt(priest->getPos());
            f.priestOnLocalIsland = islandList.exists(island) && islandList.getOwner(island) == myPlayerId();
        }
        // The alliance table is read in both directions, so an offer that only one side has made
        // does not count.
        f.alliedWithLocal = alliedInTable(myPlayerId(), id) && alliedInTable(id, myPlayerId());
        return f;
    }
    double clock() override { return gameTime(); }
    int localPlayer() override { return myPlayerId(); }
    int builtCount(int type) override { return getCreatedTypeCount(type); }
    int builtGenusCount(uint32_t genus) override { return sumTypeCounts(genus); }
    // The counter names cross over here: the created count answers builtCount, with destroyed
    // squids included, while the built count answers ownCount, the squids standing now.
    int ownCount(int type) override { return getBuiltTypeCount(type); }
    int existingCount(int type) override { return getLiveTypeCount(type); }
    bool inDeck(int type) override { return type > 0 && hasDeckEntry(type); }
    float money() override { return getMoney(); }
    int selectedType() override
    {
        // The selection may still name a squid that has died. It then reads as type 0, the same as
        // no selection.
        const MainSquid* m = liveSquid(getSelectedSid());
        return m ? m->getType() : 0;
    }
    uint32_t selectedGenus() override
    {
        const MainSquid* m = liveSquid(getSelectedSid());
        return m ? m->getGenus() : 0;
    }
    // The leading colons reach the global function; without them the method would call itself
    // without end. The same holds for giveTechnology and placeHomeGeysers below.
    void deselect() override { ::deselect(); }

    void allowType(int type, bool allow) override
    {
        // Type 0 stands for a name the type table lacks, so a lesson that names such a type
        // changes nothing.
        if (type > 0)
            setTypeExcluded(type, allow ? 1 : 0);
    }
    void setGameOption(int row, int value) override
    {
        // The row is checked before its highest value is asked for, and the value before it is
        // narrowed to a byte. A bad pair leaves the options as they were.
        if (row < 0 || row >= NUM_GAME_OPTIONS || value < 0 || value > gameOptionHighest(row))
            return;
        globalBattleOptions.bytes[row] = static_cast<uint8_t>(value);
        if (row == OPTION_PRODUCER_RANGE)
            updateClampedScale();
    }
    void giveTechnology(int type) override
    {
        if (type > 0)
            ::giveTechnology(type);
    }
    void allowSalvage() override { denySalvage = 0; }
    void placeHomeGeysers() override { ::placeHomeGeysers(myPlayerId()); }
    bool recentGeyserJoinsTemple() override
    {
        const Player* me = getPlayer(myPlayerId());
        // Without a recorded temple there is no graph to compare with, so the answer is false.
        if (!me || !me->firstTempleSid)
            return false;
        // Zero entries in the list are skipped, and the first geyser on the temple's graph settles
        // the answer.
        for (int sid : recentGeysers)
            if (sid && shareGraph(sid, me->firstTempleSid))
                return true;
        return false;
    }
    bool priestsMeetOrMissing(int a, int b) override
    {
        const int pa = findPriest(a), pb = findPriest(b);
        // A player without a priest has id 0 and makes this true at once. When both ids are found,
        // shareGraph also needs both priests alive and on a real graph.
        return !pa || !pb || shareGraph(pa, pb);
    }
    bool priestMissingOrHalfDead(int player) override
    {
        const int sid = findPriest(player);
        return !sid || isPriestHalfDead(sid);
    }
    bool standsAwayFromHome(int sid) override
    {
        const MainSquid* m = liveSquid(sid);
        const Player* me = getPlayer(myPlayerId());
        if (!m || !me)
            return false;
        const int island = islandList.getIslandIdAt(m->getPos());
        // A spot on no known island fails as well as one on the home island, so open space does
        // not count as being away.
        if (!islandList.exists(island) || island == me->island)
            return false;
        // Cutting the position to whole numbers gives one tile, used as both corners of the
        // search. Every squid found there is checked, the given one included.
        const int tx = static_cast<int>(m->getPos().x), ty = static_cast<int>(m->getPos().y);
        SquidFinder f;
        for (f.init(tx, ty, tx, ty); f.current; f.next())
            if (getSquid(f.current)->getGenus() & gISLAND_THREE_BY_THREE)
                return false;
        return true;
    }
    int typeOf(int sid) override
    {
        const MainSquid* m = liveSquid(sid);
        return m ? m->getType() : 0;
    }
    uint32_t genusOf(int sid) override
    {
        const MainSquid* m = liveSquid(sid);
        return m ? m->getGenus() : 0;
    }
    int ownerOf(int sid) override
    {
        const MainSquid* m = liveSquid(sid);
        // A missing or dead squid gives -1 here, unlike the 0 that typeOf and genusOf give.
        return m ? m->getOwner() : -1;
    }
    // With no callback set, the answer is false, the same as for a warning that was not shown.
    bool warn(const char* tell) override { return warnWith && warnWith(tell); }

private:
    std::function<bool(const char*)> warnWith;
};

} // namespace

std::unique_ptr<LessonWorld> makeGameLessonWorld(std::function<bool(const char*)> warning)
{
    return std::make_unique<GameLessonWorld>(std::move(warning));
}
