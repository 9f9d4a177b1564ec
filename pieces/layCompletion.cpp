/// @file What finishes a laid piece: the game server's construction, the priest's walk
/// to a workshop, vortex or dais site, and the delivery effect that walks a unit piece
/// from its workshop with the mana bolts of the producers that feed it.
#include "pieces/lay.h"

#include "core/RegularProcess.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "pieces/construction.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

/// Walk flags of the border point beside a site: the rectangle grown by one tile, or not.
constexpr int WALK_BESIDE_GROWN = 7;
constexpr int WALK_BESIDE = 3;
/// The delivery effect's answers to its path's arrival.
constexpr int DELIVERY_BUILD_TIME_TENTHS = 6;
/// The period of a mana bolt's own timer, in seconds.
constexpr float MANA_BOLT_INTERVAL = 0.05f;

bool isLive(const Squid& s)
{
    return !s.isFree() && !s.isDead();
}

/// Sends the owner's priest to build the site; false when no priest can walk there.
bool sendPriestToSite(MainSquid& site)
{
    MainSquid* priest = getMainSquid(findPriest(site.getOwner()));
    if (!priest || !isLive(*priest) || !(priest->getGenus() & gPRIEST))
        return false;
    const BoardRect foot = site.getFootRect(0);
    for (int flags : {WALK_BESIDE_GROWN, WALK_BESIDE})
    {
        const BoardCoord beside = foot.edgeWalk(priest->getPos(), flags);
        if (startPathProcess(priest->getSid(), std::ceil(beside.x), std::ceil(beside.y), 0, site.getSid(), 0, 0))
            return true;
    }
    return false;
}

/// A bolt from every producer the piece's mana test used, each flying from the
/// producer's footprint origin to the target point in the producer's weather.
void launchManaBolts(const MainSquid& piece, const MainSquid& source, const BoardCoord& target)
{
    ManaString need;
    if (!need.meetsRequirement(piece.x, piece.y, piece.getType(), source.getOwner()))
        return;
    const RiftType& bolt = *getType(manaboltType);
    for (int i = 0, producer = 0; nextUsedProducer(producer); ++i)
    {
        const MainSquid* from = getMainSquid(producer);
        if (!from || !isLive(*from))
            continue;
        Squid* s = createSquid(manaboltType, allocCLIENT);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
            return;
        m->q = static_cast<int16_t>(i);
        m->setOwner(source.getOwner());
        const int theme = from->getRiftType()->theme;
        if (theme >= 0 && theme < numOrientationLetters && bolt.firstFrameOf[theme] >= 0)
            m->frame = static_cast<uint8_t>(bolt.firstFrameOf[theme]);
        const BoardCoord at = from->getFootOrigin();
        m->popTo(at.x, at.y, pfCLIENT_POP);
        new RegularProcess(0, m->getSid(), MANA_BOLT_INTERVAL);
        if (!startPathProcess(m->getSid(), target.x, target.y, 0, 0, 0, 0))
            m->destroySquid(0);
    }
}

/// The delivery effect: a client squid that walks from the workshop to its piece and
/// trails a streak.
class TeleportEffect : public MainSquid
{
public:
    void postPop(int popFlags) override
    {
        if (popFlags & pfCREATE)
            if (ProcessFactory start = ::getType(streakSystemProcessType)->processFactory)
                start(getSid(), 0);
        MainSquid::postPop(popFlags);
    }
    int isSaved() override { return 0; }
    /// At its piece: done once a construction started there, lingering while only the
    /// provisional copy stands (the path asks again each frame).
    int arrive(int, int) override { return teleportEffectArrived(getSid()) ? pathALREADY_DEAD : pathLINGER; }
};

} // namespace

int computerPlayerLaying = 0;

void startPieceCompletion(int typeNum, int owner, int firstSid, bool unitDelivery, double deliveryTime)
{
    if (unitDelivery)
    {
        // The local player's own delivery started at its drop (not a computer player's).
        if (owner != myPlayerId() || computerPlayerLaying)
            startUnitDelivery(owner, firstSid, deliveryTime);
        return;
    }
    if (!server)
        return;
    MainSquid* site = getMainSquid(firstSid);
    if (!site || !isLive(*site))
        return;
    if (!(site->getGenus() & PRIEST_BUILT_GENUS))
    {
        startConstruction(firstSid, 0);
        return;
    }
    if (!sendPriestToSite(*site))
    {
        refundCost(typeNum, owner);
        site->destroySquid(0);
    }
}

double startUnitDelivery(int owner, int pieceSid, double deliveryTime)
{
    constexpr double NONE = 5.0;
    MainSquid* piece = getMainSquid(pieceSid);
    if (!piece)
        return NONE;
    MainSquid* source = getMainSquid(findPlayerSquidOnIsland(owner, piece->getType(), piece->x, piece->y));
    if (!source)
        return NONE;
    Squid* s = createSquid(teleportEffectType, allocCLIENT);
    MainSquid* effect = s ? s->asMainSquid() : nullptr;
    if (!effect)
        return NONE;
    effect->setOwner(owner);
    BoardCoord target = piece->getFootRect(0).edgeMidpoint(0, 0);
    target = {std::floor(target.x + 0.5f), std::floor(target.y + 0.5f)};
    constexpr uint32_t SOURCE_GENUS = 0x50444200;
    const int walkFlags = (source->getGenus() & SOURCE_GENUS) ? int(SOURCE_GENUS + 1) : 1;
    const BoardCoord start = source->getFootRect(0).edgeWalk(target, walkFlags);
    effect->popTo(start.x, start.y, pfCLIENT_POP);
    if (!startPathProcess(effect->getSid(), target.x, target.y, 0, 0, 0, 0))
    {
        // An effect that cannot walk would stand at the workshop for good.
        effect->destroySquid(0);
        return NONE;
    }
    (void)deliveryTime; // 0.0 as this program writes it: the effect walks at its own pace
    launchManaBolts(*piece, *source, target);
    return pathArrivalTime(effect->getSid());
}

bool teleportEffectArrived(int effectSid)
{
    MainSquid* effect = getMainSquid(effectSid);
    if (!effect || !isLive(*effect))
        return true;
    const int tx = int(effect->x), ty = int(effect->y);
    int started = 0, found = 0;
    SquidFinder f;
    for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        if (!m || !isLive(*m) || !m->isAbstract() || !(m->getTypeFlags() & TYPE_FLAG_MOBILE_PIECE))
            continue;
        ++found;
        if (!isClientSid(m->getSid()))
        {
            startConstruction(m->getSid(), float(DELIVERY_BUILD_TIME_TENTHS) / 10.0f);
            ++started;
        }
    }
    if (started > 0 || found == 0)
    {
        effect->destroySquid(0);
        return true;
    }
    // Only the provisional copy stands here: the lay record has not come yet.
    findChildOfType(effectSid, streakSystemProcessType, 0, true);
    return false;
}

void registerLayClasses()
{
    registerNoIslandClass();
    setSquidFactory(teleportEffectType, &buildSquidClass<TeleportEffect>);
}
