/// @file The destruction, damage and menu hooks of damageable squids.
#include "world/Damageable.h"

#include <cmath>

#include "core/RegularProcess.h"
#include "core/clock.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/Player.h"
#include "pieces/construction.h"
#include "units/carrier.h"
#include "core/state.h"
#include "core/xlat.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/bridge.h"
#include "world/forms.h"
#include "world/islandTile.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/template.h"

// Handles what happens around a damageable squid when it is placed, hit, selected or destroyed,
// mostly before or after the MainSquid hook of the same name. A hit goes through takeDamage(),
// which then lets checkHurt() start or stop the fire. Destruction goes through onDestroy(), which
// drops the contents, and postDestroy(), where blastAndCrack() sends timed damage to neighbours;
// that arrives in handleMessage() and their takeDamage(), so one explosion can set off others. The
// time below is shared by all squids and holds back the island alert.
double islandAlertTime = 0.0;

namespace
{

constexpr uint8_t spotISLAND_OR_BRIDGE = static_cast<uint8_t>(gISLAND | gBRIDGE);
constexpr uint8_t spotDROP_BLOCKING = static_cast<uint8_t>(gDROP_BLOCKING);
/// Seconds the island alert keeps quiet after a hit.
constexpr double ISLAND_ALERT_HOLD_OFF = 30.0;

int roundUpTile(float v)
{
    return static_cast<int>(std::trunc(v + 0.9999f));
}

/// The tile of the squid's position rounded up.
uint8_t spotUnder(const MainSquid& m)
{
    return Spot::get(roundUpTile(m.x), roundUpTile(m.y));
}

bool contentQualifies(int contentType)
{
    if (inBattleMode)
        return true;
    const RiftType* t = getType(contentType);
    return t && (t->genus & fortKeepGenusMask);
}

} // namespace

// Every call pushes the limit on, even one that is not due: of calls at 100, 120 and 140 seconds
// only the first is allowed, and the next allowed one is at 170 or later, after 30 seconds without
// a call.
bool islandAlertDue(double t)
{
    const bool due = t >= islandAlertTime;
    islandAlertTime = t + ISLAND_ALERT_HOLD_OFF;
    return due;
}

void Damageable::onDestroy(int popFlags)
{
    if (stateFlags & (sfABSTRACT | sfASTRAL))
    {
        MainSquid::onDestroy(popFlags);
        return;
    }
    const int sid = getSid();
    if (popFlags & pfSALVAGE)
    {
        shatterSquidOutward(sid);
        playSoundAt(getPos(), "collapse.wav");
    }
    if (popFlags & pfKILLED)
    {
        shatterSquid(sid);
        playSoundAt(getPos(), "explosion.wav");
    }
    if (spotUnder(*this) & spotISLAND_OR_BRIDGE)
    {
        ContainedFinder f;
        for (int ok = f.firstContent(sid); ok; ok = f.nextContent())
        {
            ContentForm* c = getContentForm(f.current);
            if (c && c->contentType == priestType)
                playSound("priestFree.wav", 0, 0, 0, 1, 0);
        }
    }
    if (boss && !(popFlags & pfDESTROY_GRAPH))
        dropContents();
    MainSquid::onDestroy(popFlags);
}

void Damageable::dropContents()
{
    int footX = 1, footY = 1;
    getFootSize(footX, footY);
    BoardCoord p = footX == 1 ? getPos() : getFootOrigin();
    p.roundUp();
    // Read once before the loop, so contents already dropped here do not block the ones after
    // them.
    const uint8_t spotAtP = Spot::get(static_cast<int>(p.x), static_cast<int>(p.y));
    ContainedFinder f;
    for (int ok = f.firstContent(getSid()); ok; ok = f.nextContent())
    {
        ContentForm* c = getContentForm(f.current);
        if (!c || !(c->contentFlags & 0x20) || !contentQualifies(c->contentType))
            continue;
        const RiftType* content = ::getType(c->contentType);
        // Priests get a free tile looked up for them whatever this spot holds; other contents are
        // lost when the spot is blocked or is neither island nor bridge.
        if (content->genus & gPRIEST)
        {
            BoardCoord qp = getPos();
            if (getGenus() & (gALTAR | gDAIS))
            {
                qp = getFootOrigin();
                qp.x += 0.5f;
                qp.y += 0.5f;
            }
            else if (getGenus() & gCARRIER)
                qp = priestReleaseSpot(getSid(), c->q & 0x7F); // on land: never lost with its carrier
            dropAtNearestFreeTile(qp.x, qp.y, c->contentType, c->q);
        }
        else if (!(spotAtP & spotDROP_BLOCKING) && (spotAtP & spotISLAND_OR_BRIDGE))
        {
            Squid* s = createSquid(c->contentType, allocSERVER);
            MainSquid* m = s ? s->asMainSquid() : nullptr;
            if (!m)
                continue;
            m->setQ(c->q);
            m->setOwner(0);
            m->popTo(p.x, p.y, 0);
        }
    }
}

void Damageable::postDestroy(int popFlags)
{
    const int sid = getSid();
    const uint32_t genus = getGenus();
    if (popFlags & (pfKILLED | pfSALVAGE))
        releaseDudes(sid, genus, 1);
    const bool real = !(stateFlags & (sfABSTRACT | sfASTRAL));
    // Needs a gISLAND_THREE_BY_THREE squid at the position; a rainBlockerType squid also needs the
    // salvage flag.
    if (real && (getTypeFlags() & TYPE_FLAG_CREATES_ISLAND) && findSquidByGenus(getPos(), gISLAND_THREE_BY_THREE) &&
        !(genus & gGEYSER) && ((popFlags & pfSALVAGE) || typeNum != rainBlockerType))
        dropIsland(x, y, popFlags, owner);
    if (inBattleMode && real && hasHitPoints())
        blastAndCrack(popFlags);
    MainSquid::postDestroy(popFlags);
}

void Damageable::blastAndCrack(int popFlags)
{
    const int player = (popFlags & pfATTACKER_MASK) >> pfATTACKER_SHIFT;
    const uint32_t genus = getGenus();
    BoardCoord origin = getFootOrigin();
    origin.roundUp();
    const int ox = static_cast<int>(origin.x), oy = static_cast<int>(origin.y);
    const int group = getGroup();
    const bool blasts = group == grARCHER || group == grCANNON || (genus & gVORTEX);
    if (blasts && !(popFlags & (pfSALVAGE | pfKILL_COMMAND)))
    {
        // A maximum of 300 hit points gives a blast of 151. Footprints 1, 2 and 3 wide reach 1, 2
        // and 2 tiles from the origin.
        const int amount = (genus & gVORTEX) ? 400 : getMaxHitPoints() / 2 + 1;
        int footX = 1, footY = 1;
        getFootSize(footX, footY);
        const int r = footX / 2 + 1;
        SquidFinder f;
        f.skipLevel0 = true;
        for (int ok = f.init(ox - r, oy - r, ox + r, oy + r); ok; ok = f.next())
        {
            MainSquid* v = getMainSquid(f.current);
            if (!v || f.current == getSid() || !v->hasHitPoints() || v->isDead() || v->isAbstract())
                continue;
            auto* p = new RegularProcess(timedDamageEvent, f.current, 0.0f);
            // The player goes in the high half and the amount in the low 16 bits, as
            // handleMessage() takes them apart: player 2 and amount 151 give 131223. The player
            // comes from this destruction's flags, so the neighbours' damage is charged to whoever
            // caused it.
            p->count = (player << 16) + (amount & 0xFFFF);
        }
    }
    if (genus & (gWALKER | gBALLOON | gFLYER))
        return;
    SquidFinder f;
    for (int ok = f.init(ox - 2, oy - 2, ox + 2, oy + 2); ok; ok = f.next())
    {
        Squid* b = getSquid(f.current);
        if (!(b->getGenus() & gBRIDGE) || b->isDead())
            continue;
        // Two destructions nearby bring an ordinary bridge down: the first cracks it, the next
        // destroys it, though only where boss is set. A hard frame that is not cracked is left
        // alone.
        if (Bridge::hasCrackedFrame(f.current) && !Bridge::isFallPending(f.current))
        {
            if (boss)
                b->destroySquid(0);
        }
        else if (!Bridge::isHardFrame(f.current))
            Bridge::setCracked(f.current);
    }
}

void Damageable::postPop(int popFlags)
{
    // While a template is read, the owner of a piece that creates islands is passed on to the
    // island at its position.
    if (templateReadDepth > 0 && !(getGenus() & gGEYSER) && !(stateFlags & (sfABSTRACT | sfASTRAL)) &&
        (getTypeFlags() & TYPE_FLAG_CREATES_ISLAND))
        setIslandOwnerAt(x, y, owner);
    MainSquid::postPop(popFlags);
}

float Damageable::handleMessage(int kind, int param, float interval)
{
    if (kind == timedDamageEvent)
    {
        // Read before the damage, which may free the squid.
        const bool priest = getGenus() & gPRIEST;
        kaboomAt(x, y);
        // A squid that is still there (survived, or took no damage at all) ends the
        // process; asking again every frame would repeat the blast.
        if (takeDamage(param & 0xFFFF, param >> 16, 0) || !(isFree() || isDead()))
            return 0.0f;
        return priest ? 0.0f : -1.0f;
    }
    if (kind == constructionCheckEvent)
    {
        if (isAbstract() && !findChildOfType(getSid(), constructionProcessType, 0, false))
            startConstruction(getSid(), 0);
        return 0.0f;
    }
    return MainSquid::handleMessage(kind, param, interval);
}

void Damageable::setSelected(bool on)
{
    draw();
    MainSquid::setSelected(on);
}

int Damageable::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    if (!hasHitPoints())
        return 0;
    const int me = myPlayerId();
    if (me > 0 && owner == me)
    {
        MainSquid* ground = getMainSquid(getGridSid(roundUpTile(x), roundUpTile(y)));
        // Only hits on the player's own island count, so fighting on other islands neither sounds
        // the alert nor extends its quiet time.
        if (ground && ground->isIsland() && ground->getIslandId() == getPlayer(me)->island)
        {
            if (islandAlertDue(now()))
                playSound("islandUnderAttack.wav", 0, 0, 0, 1, 0);
        }
    }
    if (isSelected())
        draw();
    const int r = MainSquid::takeDamage(amount, attackerPlayer, attackerSid);
    // A result of 0 can mean that the squid is gone, so checkHurt() runs only on a nonzero one.
    if (r)
        checkHurt();
    return r;
}

// Matches the fire to the hit points in both directions: at half or more a burning process is
// ended, below half one is started unless it already runs. With a maximum of 25 the half is 12, so
// 12 does not burn and 11 does.
int Damageable::checkHurt()
{
    if (isFree() || getRiftType()->damageEffect == 0)
        return 0;
    const int sid = getSid();
    const int burning = findChildOfType(sid, burningSystemProcessType, 0, false);
    if (hitPoints >= getMaxHitPoints() / 2)
    {
        if (burning)
            getSquid(burning)->destroySquid(0);
        return 0;
    }
    if (burning)
        return burning;
    if (typeNum == bulfType)
        playSoundAt(getPos(), "bulfHurt.wav");
    return startBurning(sid);
}

void Damageable::buildMenu()
{
    const int me = myPlayerId();
    // The test me > 0 keeps squids with owner 0 from counting as one's own when myPlayerId() gives
    // 0.
    if (me > 0 && owner == me)
        showSalvageCost(getSid(), typeNum, getLevel());
    MainSquid::buildMenu();
}
