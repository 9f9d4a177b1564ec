/// @file Bombs: the bomb squid, arming and the fuse, the game server's detonation with
/// its list of squids hit, and applying that list on every peer.
#include "pieces/bombs.h"

#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/selection.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/effectSquids.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/bombTimer.h"
#include "pieces/money.h"
#include "ui/menu.h"
#include "ui/piecegump.h"
#include "units/carrier.h"
#include "units/nugget.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Live means within the table and neither free, dead nor void.
bool liveSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead() && !s.isVoid();
}

BombSquid* bombOf(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    // The cast yields null for a squid of another class, so callers need to test only one pointer.
    return m && !m->isFree() && !m->isDead() ? dynamic_cast<BombSquid*>(m) : nullptr;
}

/// Collects the squids of a blast, and sends and applies the list.
void detonate(BombSquid& bomb)
{
    uint16_t sids[BOMB_MAX_HITS];
    const int n = collectBlast(bomb.blastCentre(), bomb.getBlastRadius(), &bomb, sids, BOMB_MAX_HITS);
    uint8_t buffer[MxBombHits::FIXED_SIZE + 2 * BOMB_MAX_HITS];
    MxBombHits hits(buffer, sizeof buffer);
    hits.bombSid(static_cast<uint16_t>(bomb.getSid()));
    hits.sidsResize(n);
    for (int i = 0; i < n; ++i)
        hits.sids(i, sids[i]);
    // The list is sent before it is applied here, because applying it destroys the bomb. That
    // destruction is not transmitted: each client removes its own bomb when it applies the list.
    broadcastToPlayers(hits.packet());
    applyBombHits(bomb.getSid(), sids, n);
}

} // namespace

BombKind bombKindOf(int typeNum)
{
    switch (typeNum)
    {
    case bombExplodeSmallType:
    case bombExplodeMediumType:
    case bombExplodeLargeType:
    case bombSpecialOneType:
        return BOMB_EXPLODE;
    case bombHealType:
        return BOMB_HEAL;
    case bombInvisibleType:
        return BOMB_INVISIBLE;
    case bombParalyzeType:
        return BOMB_PARALYSE;
    case bombHardenerType:
        return BOMB_HARDEN;
    case bombTreasonType:
        return BOMB_TREASON;
    default:
        // An unknown type gets BOMB_NONE, for which bombAffects is false and applyTo does nothing.
        return BOMB_NONE;
    }
}

bool fuseBurnt(int n, float interval)
{
    // 50 x 0.1f is 5.0000000745 in double precision but exactly 5.0f in single: the
    // fuse burns out on the 51st call, as it always has.
    return static_cast<double>(n) * static_cast<double>(interval) > BOMB_FUSE_SECONDS;
}

int BombSquid::getBlastRadius() const
{
    // The cast drops any fraction of the range: 2.9 would count as 2.
    return static_cast<int>(getRiftType()->range);
}

BoardCoord BombSquid::blastCentre() const
{
    BoardCoord c = getPos();
    // Rounding up and stepping back half gives the middle of the tile: 12.3 becomes 13, then 12.5.
    // The clamp comes last because the step back can leave the board, as 0 would become -0.5.
    c.roundUp();
    c.x -= 0.5f;
    c.y -= 0.5f;
    c.clampToBoard();
    return c;
}

float BombSquid::handleMessage(int kind, int param, float interval)
{
    if (kind != BOMB_FUSE_EVENT)
        return MainSquid::handleMessage(kind, param, interval);
    // Param counts the fuse calls from 0. The first call marks the carrier with flares and resets
    // the picture; later ones advance the animation.
    if (param == 0)
    {
        if (liveSquid(static_cast<uint16_t>(q)))
            spawnFlaresDefault(static_cast<uint16_t>(q), 6, 10);
        // A negative first frame means the type has none for this entry, so frame 0 is used.
        const int first = getRiftType()->firstFrameOf[0];
        setFrame(first >= 0 ? first : 0, pfANIM_DIRTY);
    }
    else
        stepFrame(1, pfANIM_DIRTY);
    // Only the game server ends the fuse. Clients go on animating until the hit list arrives and
    // destroys their bomb.
    if (boss && fuseBurnt(param, interval))
    {
        detonate(*this);
        // The bomb has been destroyed by now, so nothing of it is read after detonate.
        return 0.0f;
    }
    return interval;
}

void BombSquid::onDestroy(int popFlags)
{
    // Only an explosive bomb that is killed shatters and sounds; applyBombHits passes pfKILLED,
    // while a removal without that flag stays quiet.
    if (bombKindOf(getType()) == BOMB_EXPLODE && !isAbstract() && !isAstral() && (popFlags & pfKILLED))
    {
        shatterSquid(getSid());
        playSoundAt(getPos(), "explosion.wav");
    }
    MainSquid::onDestroy(popFlags);
}

void BombSquid::drawExtra(int screenX, int screenY)
{
    drawTypeFrame(screenX, screenY, getRiftType(), frame);
}

bool BombSquid::isArmed() const
{
    // There is no separate armed flag: a bomb is armed exactly while its fuse process can be
    // found.
    return findRegularProcess(BOMB_FUSE_EVENT) != nullptr;
}

void BombSquid::buildMenu()
{
    const int sid = getSid();
    // In the editor or cheat mode the obelisk item replaces the detonate item. The owner and armed
    // tests here only shape the menu; mayArmBomb tests again before the game server arms a bomb.
    if (inEditMode || cheatMode())
        addMenuItem(translateText("Turn To Obelisk!"), cmdTurnToObelisk, sid, 1, isArmed() ? 0 : 1);
    else
        addMenuItem(translateText("Detonate!"), cmdDetonateBomb, sid, getOwner() == myPlayerId() ? 1 : 0,
                    isArmed() ? 0 : 1);
    MainSquid::buildMenu();
}

int BombSquid::doMenuCommand(const InputEvent& event)
{
    // Both sides of the comparisons are cut to their low 26 bits, so anything in the upper bits of
    // the event code is ignored.
    const int command = event.code & 0x03FFFFFF;
    if (command == (cmdTurnToObelisk & 0x03FFFFFF))
    {
        turnToObelisk(getSid());
        return 1;
    }
    if (command == (cmdDetonateBomb & 0x03FFFFFF))
    {
        // The game server arms it for everybody; its own bombs it arms directly.
        if (boss)
        {
            if (mayArmBomb(getOwner(), getSid()))
                armBombEverywhere(getSid());
            return 1;
        }
        // A client only asks. Its fuse starts, and its money is charged, when the armed record
        // comes back.
        uint8_t record[MxDetonate::FIXED_SIZE];
        MxDetonate request(record, sizeof record);
        request.sid(static_cast<uint16_t>(getSid()));
        sendToTransceiver(GAME_SERVER_ID, request.packet());
        return 1;
    }
    return MainSquid::doMenuCommand(event);
}

int BombSquid::onClick(const InputEvent& event)
{
    if (!isAbstract())
        selectSquid(getSid());
    return MainSquid::onClick(event);
}

int collectBlast(const BoardCoord& c, int radius, const BombSquid* bomb, uint16_t* sids, int cap)
{
    SquidFinder f;
    int n = 0;
    const float r = static_cast<float>(radius);
    // The finder covers the square around the circle; the distance test below narrows it. The
    // search stops once cap sids are stored.
    for (f.init(static_cast<int>(c.x - r), static_cast<int>(c.y - r), static_cast<int>(c.x + r),
                static_cast<int>(c.y + r));
         f.current && n < cap; f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        // Client sids are local to one peer and would mean nothing in a list sent to others.
        if (!m || isClientSid(f.current) || m->isAbstract() || m->isDead())
            continue;
        // Half the squid's foot width is added to the radius: width 3 and radius 2 reach a foot
        // origin up to 3.5 away.
        if (c.distanceTo(m->getFootOrigin()) > static_cast<float>(m->getRiftType()->footX) / 2.0f + r)
            continue;
        // Without a bomb the rule for explosives applies; owner 0 plays no part in it, since only
        // treason looks at the owner.
        if (bomb ? !bomb->affects(f.current) : !bombAffects(BOMB_EXPLODE, *m, 0))
            continue;
        sids[n++] = static_cast<uint16_t>(f.current);
    }
    return n;
}

void armBomb(int bombSid)
{
    MainSquid* m = getMainSquid(bombSid);
    if (!MX_ASSERT_TEXT(m && (m->getGenus() & gBOMB), "bomb->getGenus() & gBOMB"))
        return;
    // Every peer that arms the bomb runs this, but only the owner's own peer pays: a cost of 300
    // shows as -300 and is taken once.
    if (m->getOwner() == myPlayerId() && m->getOwner() != 0)
    {
        const int cost = m->getRiftType()->cost;
        ScreenPos at;
        at.fromBoard(m->x, m->y);
        showAmountPopup(-cost, at.x, at.y, bombSid);
        addMoney(static_cast<float>(-cost));
    }
    // The fuse process calls handleMessage on the bomb, and its presence is what isArmed looks
    // for.
    new SharedRegularProcess(BOMB_FUSE_EVENT, bombSid, BOMB_FUSE_INTERVAL);
}

void armBombEverywhere(int bombSid)
{
    // The game server arms its own copy directly, since handleBombArmedPacket refuses the record
    // on a server.
    armBomb(bombSid);
    uint8_t buffer[MxPacket92::FIXED_SIZE];
    MxPacket92 armed(buffer, sizeof buffer);
    armed.bombSid(static_cast<uint16_t>(bombSid));
    broadcastToPlayers(armed.packet());
}

bool mayArmBomb(int player, int sid)
{
    // The bomb must belong to the asking player, stand in the world and be unarmed, so a repeated
    // request neither charges twice nor starts a second fuse.
    const BombSquid* bomb = bombOf(sid);
    return bomb && player >= FIRST_REAL_PLAYER && player <= LAST_REAL_PLAYER && bomb->getOwner() == player &&
           !bomb->isAbstract() && bomb->isInWorld() && !bomb->isArmed();
}

void applyBombHits(int bombSid, const uint16_t* sids, int count)
{
    BombSquid* bomb = bombOf(bombSid);
    if (!bomb)
        return;
    const int carrier = static_cast<uint16_t>(bomb->getQ());
    // A carrier that died before the blast gets no release from its drop delay, and the bomb's
    // cost is then not added to the geyser budget.
    if (liveSquid(carrier))
    {
        cancelDropDelay(carrier);
        addGeyserBudget(bomb->getRiftType()->cost);
    }
    uint16_t affected[BOMB_MAX_HITS];
    int n = 0;
    for (int i = 0; i < count && i < BOMB_MAX_HITS; ++i)
    {
        const Squid& s = *getSquid(sids[i]);
        if (sids[i] == 0 || sids[i] >= numSquids || s.isFree() || s.isDead())
            continue;
        bomb->applyTo(sids[i]);
        // An earlier hit in the list may have destroyed a later squid, so only those still alive
        // at their turn are recorded for the timer.
        affected[n++] = sids[i];
    }
    const BombKind kind = bombKindOf(bomb->getType());
    // Only these two kinds wear off. The game server creates the timer and clients receive a copy
    // by record; an empty list needs none.
    if (boss && (kind == BOMB_INVISIBLE || kind == BOMB_PARALYSE) && n > 0)
    {
        const bool invisible = kind == BOMB_INVISIBLE;
        new BombEffectTimerProcess(frameNow + (invisible ? BOMB_INVISIBLE_SECONDS : BOMB_PARALYSE_SECONDS),
                                   invisible ? BOMB_TIMER_LIFT_INVISIBLE : BOMB_TIMER_LIFT_PARALYSIS, affected, n);
    }
    if (Sound* sound = bomb->getRiftType()->sounds[fireSound])
        Sound::play(sound, 0, 0, 0, 0, 0);
    // This comes last because the type, owner and sound above are read from the bomb. Each peer
    // destroys its own copy, so nothing is transmitted.
    bomb->destroySquid(pfSERVER_POP | pfDONT_TRANSMIT | pfKILLED);
}

void handleBombArmedPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || packet->length() != MxPacket92::FIXED_SIZE || transceiverId != GAME_SERVER_ID || server)
    {
        trace(19, "bomb armed record from connection %d refused\n", transceiverId);
        return;
    }
    const int sid = MxPacket92(packet).bombSid();
    BombSquid* bomb = bombOf(sid);
    // An armed bomb is refused because arming it again would charge its owner a second time.
    if (!bomb || bomb->isArmed())
    {
        trace(19, "bomb armed record for sid %d: no unarmed bomb there\n", sid);
        return;
    }
    armBomb(sid);
}

void handleBombHitsPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || transceiverId != GAME_SERVER_ID || server || packet->length() < MxBombHits::FIXED_SIZE)
    {
        trace(19, "bomb hits record from connection %d refused\n", transceiverId);
        return;
    }
    const MxBombHits hits(packet);
    const int count = hits.count();
    // The count is checked against both the array size and the exact packet length before a sid is
    // read.
    if (count < 0 || count > BOMB_MAX_HITS || packet->length() != MxBombHits::FIXED_SIZE + 2 * count)
    {
        trace(19, "bomb hits record: count %d does not fit length %d\n", count, packet->length());
        return;
    }
    const int sid = hits.bombSid();
    if (!bombOf(sid))
    {
        trace(19, "bomb hits record for sid %d: no bomb there\n", sid);
        return;
    }
    uint16_t sids[BOMB_MAX_HITS];
    // All sids are checked before any is applied, so a bad record leaves no half-finished blast.
    for (int i = 0; i < count; ++i)
    {
        sids[i] = hits.sids(i);
        if (sids[i] == 0 || sids[i] >= numSquids)
        {
            trace(19, "bomb hits record: sid %d outside the table\n", sids[i]);
            return;
        }
    }
    applyBombHits(sid, sids, count);
}

void turnToObelisk(int bombSid)
{
    BombSquid* bomb = bombOf(bombSid);
    if (!bomb || bomb->isArmed())
        return;
    // The bomb's type is read before changeType and kept in q of the buried piece, which thus
    // remembers what it hides.
    const int bombType = bomb->getType();
    // The squid leaves the world under its old type and returns under the new one, with frame and
    // q set in between.
    bomb->depop(0);
    Squid* changed = bomb->changeType(buriedType);
    MainSquid* buried = changed ? changed->asMainSquid() : nullptr;
    if (!buried)
        return;
    buried->frame = 0;
    buried->setQ(bombType);
    buried->pop(0);
}

void registerBombClasses()
{
    // One class serves all nine types and bombKindOf separates them. A type added here needs a
    // case there too, or its bomb affects nothing.
    for (int t : {bombExplodeSmallType, bombExplodeMediumType, bombExplodeLargeType, bombSpecialOneType, bombHealType,
                  bombInvisibleType, bombParalyzeType, bombHardenerType, bombTreasonType})
        setSquidFactory(t, &buildSquidClass<BombSquid>);
}
