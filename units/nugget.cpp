/// @file Geysers and nuggets: the classes, the budget and list, the placement with its
/// seeds and the host's spawner.
#include "units/nugget.h"

#include "ai/ai.h"
#include "core/ConfigInterface.h"
#include "core/RegularProcess.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/VFXDraw.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/packetCatalogue.h"
#include "pieces/lay.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "units/gem.h"
#include "units/guide.h"
#include "units/addRandom.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"
#include "world/islandTile.h"
#include "net/mxtrans.h"
#include "world/Damageable.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

// Runs the life of geysers: places them at random, drains them nugget by nugget, and leaves a
// marker where a spent one stood in the sky. Placement for homes, for the start of a game and for
// later additions goes through placeGeysers, which tests points with geyserSpotVerdict and charges
// geyserBudget. A Geyser enters geyserList when popped and leaves it when destroyed, and
// updateGeysers compares that count and the budget to decide on a new one. Placing and removing
// are left to the boss, while draining runs wherever onGeyserMined is called. resetGeyserState
// prepares the counters and timers for another game.
IntList geyserList(GEYSER_LIST_CAPACITY);
// The first five geysers of the latest placement; unused entries are 0.
int recentGeysers[5] = {};
// Zero means different things: a geyser time of 0 is due at once, while a buried time of 0 means
// that timer is not running.
double nextGeyserTime = 0.0, nextBuriedTime = 0.0;
int noMoreGeysers = 0;

namespace
{

// Placement and setGeyserBudget stop at 0; addGeyserBudget adds its amount as it is.
int geyserBudget = 0;
/// The later geysers' generator: seeded once per game, so that the placements of a game
/// draw one sequence rather than the same points again.
RandomGenerator laterGenerator;
bool laterGeneratorSeeded = false;

// An unknown type costs 0, so callers that divide by the result must test it. A fraction is cut
// off.
int typeCost(int typeNum)
{
    const RiftType* t = getType(typeNum);
    return t ? static_cast<int>(t->cost) : 0;
}

int remainingOf(const Squid& s)
{
    // The amount is the low 16 bits read without a sign: a q of -25536 stands for 40000.
    return static_cast<uint16_t>(s.q);
}

class Geyser : public Damageable
{
public:
    void onDestroy(int popFlags) override
    {
        // The same test as in postPop, so that a geyser which was never listed is not taken off
        // the list or reported to the AI.
        if (!isAbstract() && !isAstral())
        {
            aiNoteGeyser(getSid(), 0);
            geyserList.remove(getSid());
        }
        Damageable::onDestroy(popFlags);
    }

    void postDestroy(int popFlags) override
    {
        if (inEditMode && !isAbstract() && !isAstral())
            dropIsland(x, y, 0, 0);
        Damageable::postDestroy(popFlags);
    }

    void postPop(int popFlags) override
    {
        // The list doubles as the record of which geysers are set up. Without this test, popping a
        // listed geyser again, for instance after a move, would refill it.
        if (!isAbstract() && !isAstral() && !geyserList.contains(getSid()))
        {
            if (!geyserList.add(getSid()))
                trace(9, "geyser %d not listed: %d geysers already\n", getSid(), geyserList.count);
            aiNoteGeyser(getSid(), 1);
            // A new geyser holds exactly the cost of its type, the figure that handleMessage later
            // measures fullness against.
            setQ(typeCost(typeNum));
            if (!findRegularProcess(GEYSER_BUBBLE_EVENT))
                new RegularProcess(GEYSER_BUBBLE_EVENT, getSid(), 0.1f);
            brightenIslandsUnder();
        }
        Damageable::postPop(popFlags);
    }

    float handleMessage(int kind, int count, float interval) override
    {
        if (kind != GEYSER_BUBBLE_EVENT)
            return Damageable::handleMessage(kind, count, interval);
        stepFrame(1, pfANIM_DIRTY);
        const int cost = typeCost(typeNum);
        const float full = cost > 0 ? static_cast<float>(remainingOf(*this)) / static_cast<float>(cost) : 0.0f;
        // The answer is the wait until the next bubble: 0.07 for a full geyser, 0.13 for a half
        // full one and 0.19 for an empty one. The floor of 0.03 matters only when the amount
        // exceeds the cost by more than a third.
        return std::max(0.03f, 0.19f - 0.12f * full);
    }

    void buildMenu() override
    {
        char line[128];
        xlatSprintf(line, translateText("Энергия: ~i%d~.\n"), remainingOf(*this));
        addMenuText(line);
        Damageable::buildMenu();
    }

private:
    void brightenIslandsUnder()
    {
        const FootTiles f = getFootTiles();
        SquidFinder finder;
        for (int more = finder.init(f.c0, f.r0, f.c1, f.r1); more; more = finder.next())
        {
            MainSquid* m = getMainSquid(finder.current);
            // The finder answers whatever stands on these tiles; pieces other than the two island
            // types keep their frame.
            if (!m || (m->getType() != islandType && m->getType() != islandStalagType))
                continue;
            // The piece is off the board while its frame changes, then goes back with
            // pfDONT_TRANSMIT, so this pop is not sent on.
            m->depop(0);
            m->frame = GEYSER_ISLAND_FRAME;
            m->pop(pfDONT_TRANSMIT);
        }
    }
};

class Nugget : public Damageable
{
public:
    void postPop(int popFlags) override
    {
        // A nugget that is popped inside a container does not pulse. The random start keeps
        // nuggets that appear together from moving in step.
        if (!isAbstract() && !isAstral() && !(popFlags & pfCONTAINED_POP) && !findRegularProcess(NUGGET_GROW_EVENT))
            new RegularProcess(NUGGET_GROW_EVENT, getSid(), randomFloat(0.0f, 0.3f));
        Damageable::postPop(popFlags);
    }

    float handleMessage(int kind, int count, float interval) override
    {
        if (kind != NUGGET_GROW_EVENT && kind != NUGGET_SHRINK_EVENT)
            return Damageable::handleMessage(kind, count, interval);
        // The first tick only waits out the interval it was started with.
        if (count == 0)
            return 0.1f;
        const RiftType& t = *getRiftType();
        // With a first frame of 4 and a count of 6 the range is 4 to 9. A count of 0 is treated as
        // 1, so first equals last and no step is made.
        const int first = std::max(0, t.firstFrameOf[0]), last = first + std::max(1, t.frameCountOf[0]) - 1;
        if (kind == NUGGET_GROW_EVENT ? frame < last : frame > first)
        {
            setFrame(frame + (kind == NUGGET_GROW_EVENT ? 1 : -1), pfANIM_DIRTY);
            return 0.1f;
        }
        // At the end of the range a process for the opposite movement takes over after a pause of
        // 2 to 8, so growing and shrinking alternate.
        new RegularProcess(kind == NUGGET_GROW_EVENT ? NUGGET_SHRINK_EVENT : NUGGET_GROW_EVENT, getSid(),
                           static_cast<float>(randomRange(2, 8)));
        return 0.0f;
    }
};

/// The glow where a carried geyser would stand: what lies under its frame's outline is
/// drawn brightened; local to this machine, never saved with the fort.
class GeyserBrightener : public MainSquid
{
public:
    void postPop(int popFlags) override
    {
        // Set before the base method runs, so that the flag is already in place there.
        stateFlags |= sfOVDRAW;
        MainSquid::postPop(popFlags);
    }
    int getBaseFrame() override { return -1; }
    void drawExtra(int screenX, int screenY) override
    {
        const RiftType& t = *getRiftType();
        if (t.shapes && frame < t.numFrames)
            drawShapeRemapped(t.shapes, frame, screenX, screenY, BRIGHTENING_TABLE);
    }
    int isSaved() override { return 0; }
};

/// A rectangle of whole tiles strictly inside the board.
bool isPlacementRect(const BoardRect& r)
{
    // The all-zero rectangle that getGeyserArea answers without island 0 fails here. A single
    // point, with equal edges, passes.
    return r.x0 > 0 && r.y0 > 0 && r.x1 < 256 && r.y1 < 256 && r.x0 <= r.x1 && r.y0 <= r.y1;
}

bool insideEdges(const BoardRect& r, float x, float y)
{
    return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1;
}

bool everySlotHasLoggedIn()
{
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& p = *getPlayer(id);
        // An unused slot does not hold up the game, and an AI needs no login. The flag records
        // that a player has ever logged in, so a later disconnection changes nothing.
        if (p.subId != INVALID_SUBSCRIBER_ID && !(p.flags & (PF_EVER_LOGGED_IN | PF_IS_AI)))
            return false;
    }
    return true;
}

/// A spent-geyser marker on the tile, 0 when none.
int markerOn(int x, int y)
{
    return findSquid(BoardCoord(static_cast<float>(x), static_cast<float>(y)), emptyGeyserType);
}

} // namespace

void addGeyserBudget(int amount)
{
    geyserBudget += amount;
}

int getGeyserBudget()
{
    return geyserBudget;
}

void setGeyserBudget(int amount)
{
    geyserBudget = std::max(0, amount);
}

void seedGeyserGenerator(RandomGenerator& generator, int seed)
{
    // The fixed seed makes a generator repeat the same points in each game; any setting but 1
    // takes the clock.
    if (getConfigInt("predictableGeysers") == 1)
        generator.seed = seed;
    else
        generator.seedFromClock();
}

BoardRect getGeyserArea()
{
    // Without island 0 there is no area: the marker rectangle, which placement refuses.
    if (!islandList.exists(0))
        return {};
    const CellRect r0 = theChunkMap.getIslandBounds(0);
    // Bounds count cells of 16 tiles. Single-player play spans islands 0 and 1, or island 0 alone,
    // and is clamped so that cells 0 to 16 give 1 to 255 rather than 0 to 256.
    if (inSingle)
    {
        const CellRect r1 = islandList.exists(1) ? theChunkMap.getIslandBounds(1) : r0;
        auto clamp = [](float v) { return std::clamp(v, 1.0f, 255.0f); };
        return {clamp(std::min(r0.x0, r1.x0) * 16.0f), clamp(std::min(r0.y0, r1.y0) * 16.0f),
                clamp(std::max(r0.x1, r1.x1) * 16.0f), clamp(std::max(r0.y1, r1.y1) * 16.0f)};
    }
    // Adds a margin of one cell around island 0: cells 4 to 10 give 48 to 192. The far edge gets
    // 32 because 160 is where the last cell begins.
    return {r0.x0 * 16.0f - 16.0f, r0.y0 * 16.0f - 16.0f, r0.x1 * 16.0f + 32.0f, r0.y1 * 16.0f + 32.0f};
}

// Judges the block of three by three tiles whose far corner is x, y. The answer is 0 for refused,
// 1 for a free place and 2 for a marker to be reused; at has a meaning only when the answer is not
// 0.
int geyserSpotVerdict(int x, int y, bool allowGround, bool allowSky, BoardCoord& at)
{
    // A marker on any of the nine tiles takes the geyser, whatever the others hold.
    for (int i = x - 2; i <= x; ++i)
        for (int j = y - 2; j <= y; ++j)
            if (const int marker = markerOn(i, j))
            {
                // The marker's own position, which can lie up to two tiles or more from the point
                // asked for.
                at = getMainSquid(marker)->getPos();
                return 2;
            }
    int value = -1;
    std::string letters;
    for (int i = x - 2; i <= x; ++i)
        for (int j = y - 2; j <= y; ++j)
        {
            const int spot = Spot::get(i, j) & 0x3F;
            // The nine tiles must agree: all 0, which is sky, or all 2, which is ground. A block
            // across an island's edge mixes the two and is refused.
            if ((spot != 0 && spot != 2) || (value >= 0 && spot != value))
                return 0;
            if ((spot == 2 && !allowGround) || (spot == 0 && !allowSky))
                return 0;
            value = spot;
            // Letters are gathered column by column, and the comparison below depends on that
            // order. A block that matches one whole island piece is refused; nine tiles from
            // several pieces spell something else and pass.
            const MainSquid* m = getMainSquid(getGridSid(i, j));
            if (m && m->getType() == isleType && m->getOrientation())
                letters += static_cast<char>(std::toupper(m->getOrientation()));
        }
    at = BoardCoord(static_cast<float>(x), static_cast<float>(y));
    return letters == WHOLE_ISLAND_BLOCK ? 0 : 1;
}

int placeGeysers(int count, RandomGenerator& generator, const BoardRect& rect, bool avoidHomes, bool allowGround,
                 bool allowSky)
{
    // The answer here is 0, while the other exits give the remaining budget.
    if (!boss || inFortMode)
        return 0;
    // Points outside the board would read the grids out of range: nothing is placed.
    if (!MX_ASSERT_TEXT(isPlacementRect(rect), "bcr.isValid()"))
        return geyserBudget;
    // Cleared after the checks, so a refused call keeps the geysers of the previous one.
    std::fill(std::begin(recentGeysers), std::end(recentGeysers), 0);
    BoardRect forbidden[LAST_REAL_PLAYER + 1];
    int forbiddenCount = 0;
    // Without avoidHomes the loop does not run and the list of forbidden areas stays empty.
    for (int id = FIRST_REAL_PLAYER; avoidHomes && id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& p = *getPlayer(id);
        if (!(p.flags & PF_LOGGED_IN) || p.island == PLAYER_NO_ISLAND)
            continue;
        const BoardRect r = p.getIslandRect();
        // A home from 40 to 60 forbids 28 to 72.
        forbidden[forbiddenCount++] = {r.x0 - 12.0f, r.y0 - 12.0f, r.x1 + 12.0f, r.y1 + 12.0f};
    }
    const int cost = typeCost(geyserType);
    for (int placed = 0; placed < count; ++placed)
    {
        BoardCoord at;
        bool found = false;
        for (int tries = 0; tries < GEYSER_TRIES && !found; ++tries)
        {
            const BoardCoord p = randomPointIn(generator, rect.x0, rect.y0, rect.x1, rect.y1);
            const int x = static_cast<int>(std::round(p.x)), y = static_cast<int>(std::round(p.y));
            // The point is the far corner of the block, so the near corner has to be inside as
            // well. With a left edge at 50, a point at 51 is banned and 52 is the first allowed.
            bool banned = !insideEdges(rect, float(x - 2), float(y - 2));
            for (int k = 0; k < forbiddenCount && !banned; ++k)
                banned = insideEdges(forbidden[k], float(x), float(y));
            found = !banned && geyserSpotVerdict(x, y, allowGround, allowSky, at) != 0;
        }
        // Each geyser gets GEYSER_TRIES points. When they run out, the remaining geysers of this
        // call are given up too.
        if (!found)
            break;
        const int tx = static_cast<int>(at.x), ty = static_cast<int>(at.y);
        // A reused marker is removed, recognised by standing exactly at the chosen place, which
        // geyserSpotVerdict took from it. One that merely touches the tile stays.
        if (const int marker = findSquid(at, emptyGeyserType);
            marker && getMainSquid(marker)->getPos().x == at.x && getMainSquid(marker)->getPos().y == at.y)
            getMainSquid(marker)->destroySquid(pfKILL_COMMAND);
        // With no ground on the tile a block is laid before the geyser appears, starting at the
        // same near corner as the tiles that were judged.
        if (!(Spot::get(tx, ty) & 0x02))
            layPiece(noIslandType, at.x - 2.0f, at.y - 2.0f, 0, 0, 0, 0, 0.0, 0);
        Squid* created = createSquid(geyserType, allocSERVER);
        MainSquid* g = created ? created->asMainSquid() : nullptr;
        if (!g)
            break;
        g->popTo(at.x, at.y, 0);
        if (placed < 5)
            recentGeysers[placed] = g->getSid();
        // Geysers placed at the start are charged as well. A budget of 50 and a cost of 80 leave
        // 0, not -30.
        geyserBudget = std::max(0, geyserBudget - cost);
    }
    return geyserBudget;
}

// The homes draw from one generator in turn, so the order decides which points each gets. An id
// outside the real players simply keeps the order of ids.
void placeHomeGeysers(int lastPlayer)
{
    RandomGenerator home;
    seedGeyserGenerator(home, INITIAL_GEYSER_SEED);
    const auto place = [&home](int id) {
        const Player& p = *getPlayer(id);
        if (!(p.flags & (PF_EVER_LOGGED_IN | PF_IS_AI)) || p.island == PLAYER_NO_ISLAND)
            return;
        // Homes are not avoided here, because the rectangle is the home itself. Geysers go into
        // its sky, not onto its ground.
        placeGeysers(id <= 3 ? 3 : 4, home, p.getIslandRect(), false, false, true);
    };
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (id != lastPlayer)
            place(id);
    if (lastPlayer >= FIRST_REAL_PLAYER && lastPlayer <= LAST_REAL_PLAYER)
        place(lastPlayer);
}

void createInitialGeysers()
{
    placeHomeGeysers(0);
    RandomGenerator central;
    // A generator of its own, so the number of homes does not shift the central placements when
    // seeds are fixed.
    seedGeyserGenerator(central, INITIAL_GEYSER_SEED);
    const int n = geyserCountForGame();
    const bool demo = isDemoMode();
    if (n <= 0)
        return;
    const BoardRect area = getGeyserArea();
    // With 7 geysers, 3 go on the ground and 4 in the sky; in demo mode all 7 go in the sky. Homes
    // are avoided in both calls.
    placeGeysers(n / 2, central, area, true, !demo, demo);
    placeGeysers(n - n / 2, central, area, true, false, true);
}

void updateGeysers()
{
    if (isLoginWaitRunning())
        return;
    const double now = frameGameTime;
    // At most one item is buried per call, and the next waits a full interval from now. This runs
    // even when noMoreGeysers is set.
    if (pendingBuriedDrops > 0 && nextBuriedTime != 0.0 && now >= nextBuriedTime)
    {
        buryRandomItem();
        --pendingBuriedDrops;
        nextBuriedTime = now + BURIED_INTERVAL;
    }
    if (noMoreGeysers || now < nextGeyserTime)
        return;
    // Set before the checks below, so a check that fails waits a whole interval instead of being
    // repeated at each call.
    nextGeyserTime = now + (inSingle ? SINGLE_GEYSER_INTERVAL : GEYSER_INTERVAL);
    if (!boss || !everySlotHasLoggedIn() || !islandList.exists(0))
        return;
    // Seeded on first use and then left alone, or each later geyser would draw the same points
    // again.
    if (!laterGeneratorSeeded)
    {
        seedGeyserGenerator(laterGenerator, LATER_GEYSER_SEED);
        laterGeneratorSeeded = true;
    }
    // Either reason is enough: a budget above the cost of one geyser, or too few on the board. If
    // the game calls for 10, a new one comes while fewer than 3 are listed, even with no budget.
    if (geyserBudget > typeCost(geyserType) || geyserList.count < geyserCountForGame() / 3)
        placeGeysers(1, laterGenerator, getGeyserArea(), false, true, true);
}

void onGeyserMined(int geyserSid)
{
    MainSquid* g = getMainSquid(geyserSid);
    if (!g || g->isFree() || g->getType() != geyserType)
        return;
    char sound[32];
    std::snprintf(sound, sizeof sound, "geyserMined%d.wav", randomRange(1, 7));
    playSoundAt(g->getPos(), sound);
    // An amount below a nugget's worth runs dry rather than wrapping to a full geyser.
    const int left = std::max(0, remainingOf(*g) - typeCost(nuggetType));
    g->setQ(left);
    // The amount is lowered on whichever machine runs this, but the boss alone takes the spent
    // geyser away and places the marker.
    if (!boss || left > 0)
        return;
    // The block laid under a geyser in the sky stays as the spent vent's platform; only
    // a geyser on an island's own ground leaves no marker.
    const BoardCoord at = g->getPos();
    const MainSquid* ground = getMainSquid(getGridSid(static_cast<int>(at.x), static_cast<int>(at.y)));
    const bool onIsland = ground && ground->getType() == isleType;
    // The place and the ground were read beforehand, because g must not be used after this call.
    g->destroySquid(pfQUIET_DROP);
    if (onIsland)
        return;
    // The marker keeps the spot open: geyserSpotVerdict answers 2 for it, so a later geyser can
    // rise there again.
    Squid* created = createSquid(emptyGeyserType, allocSERVER);
    if (MainSquid* m = created ? created->asMainSquid() : nullptr)
        m->popTo(at.x, at.y, 0);
}

void handleGeyserMinedPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The size is checked before the packet's field is read, and mining is accepted from the game
    // server's connection alone.
    if (!packet || packet->length() != MxGeyserMined::FIXED_SIZE || transceiverId != GAME_SERVER_ID)
    {
        trace(19, "geyser mining from connection %d refused\n", transceiverId);
        return;
    }
    const int sid = MxGeyserMined(packet).geyserSid();
    const MainSquid* g = getMainSquid(sid);
    // The sid comes from the network, so it is looked up and its type compared before anything is
    // changed.
    if (!g || g->getType() != geyserType)
    {
        trace(19, "geyser mining of sid %d: no geyser there\n", sid);
        return;
    }
    onGeyserMined(sid);
}

void resetGeyserState()
{
    geyserBudget = 0;
    nextGeyserTime = nextBuriedTime = 0.0;
    noMoreGeysers = 0;
    // Makes the next game seed the later generator again. geyserList is not touched here; geysers
    // leave it as they are destroyed.
    laterGeneratorSeeded = false;
    std::fill(std::begin(recentGeysers), std::end(recentGeysers), 0);
}

// Has to run before the first geyser, nugget or brightener is created, since creation by type
// number relies on these factories.
void registerGeyserClasses()
{
    setSquidFactory(geyserType, &buildSquidClass<Geyser>);
    setSquidFactory(nuggetType, &buildSquidClass<Nugget>);
    setSquidFactory(geyserBrightenerType, &buildSquidClass<GeyserBrightener>);
    registerList(&geyserList);
}
