/// @file Vortexes: the common temple with its island, owner and temple bookkeeping, its
/// sun walker product, reach of mana and menu, the animation of the three classes, and
/// the commands that ascend or descend.
#include "pieces/vortex.h"

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/metaDisplay.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/Mana.h"
#include "pieces/construction.h"
#include "pieces/workshop.h"
#include "ui/cursor.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/template.h"
#include "world/unit.h"

// Keeps a temple, its island and its owner's records in step, and runs its ascent. A create pop
// lists a built temple, claims the island and passes the owner on to the ground; onDestroy takes
// these back. The field q holds the ascent state: it gates the menu commands and decides whether
// the overlay is drawn. Timed work arrives through handleMessage, whose result is the wait before
// the next call, with 0 ending the process.
IntList vortexList(VORTEX_LIST_CAPACITY);

namespace
{

/// The island of a board point by its chunk cell.
int chunkIslandAt(float x, float y)
{
    return theChunkMap.getCellIslandId(int(x) / CHUNK_SIZE_IN_TILES, int(y) / CHUNK_SIZE_IN_TILES);
}

// Clears only the records that still name this sid, so a player whose first temple is another one
// keeps it.
void clearTemple(int playerId, int sid)
{
    Player* p = playerId > 0 ? getPlayer(playerId) : nullptr;
    if (!p)
        return;
    if (p->firstTempleSid == sid)
        p->setFirstTempleSid(0);
    if (p->inProcessTempleSid == sid)
        p->setInProcessTempleSid(0);
}

/// On the game server: any other built vortex on the island goes.
void destroyOtherVortexes(int sid, int island)
{
    const BoardRect r = islandList.getRect(island);
    std::vector<int> others;
    SquidFinder f;
    // Sids are gathered first and destroyed after the walk, since destroying a squid changes the
    // table the finder is walking. The later isFree test covers one that went along with an
    // earlier one.
    for (int ok = f.init(int(r.x0), int(r.y0), int(r.x1), int(r.y1)); ok; ok = f.next())
    {
        const MainSquid* m = getMainSquid(f.current);
        // The rectangle may also cover parts of neighbouring islands, so a candidate must lie on
        // this island by its chunk cell or by its position.
        if (f.current != sid && m && !m->isFree() && !m->isDead() && (m->getGenus() & gVORTEX) && !m->isAstral() &&
            (chunkIslandAt(m->x, m->y) == island || islandList.getIslandIdAt(m->getPos()) == island))
            others.push_back(f.current);
    }
    for (int other : others)
        if (!getSquid(other)->isFree())
            getSquid(other)->destroySquid(pfKILLED);
}

} // namespace

void setIslandVortex(int islandId, int sid)
{
    MX_ASSERT_TEXT(islandList.exists(islandId), "islandList.exists( islandId )");
    islandList.setVortexSid(islandId, sid);
    notifyFortChanged();
}

Vortex::Vortex()
{
    stateFlags |= sfOVDRAW;
}

void Vortex::postPop(int popFlags)
{
    Damageable::postPop(popFlags);
    const int sid = getSid();
    if (popFlags & pfSTATUS_ABSTRACT)
    {
        MX_ASSERT_TEXT(owner != 0, "getPlayerId() != INVALID_PLAYER_ID");
        if (Player* p = getPlayer(owner))
            p->setInProcessTempleSid(sid);
    }
    if (!(popFlags & pfCREATE))
        return;
    ++economyChangeCount;
    if (!isAstral())
    {
        if (Sound* s = getRiftType()->sounds[activeSound])
            playSoundRecordAt(x, y, s, 0, 0);
        setQ(ASCENT_IDLE);
        // Only an empty record is filled: a player who already has a first temple keeps that one.
        if (Player* p = owner ? getPlayer(owner) : nullptr; p && !p->firstTempleSid && !isAbstract())
            p->setFirstTempleSid(sid);
    }
    if (!isAbstract() && !isAstral())
    {
        vortexList.addOnce(sid);
        residenceList.addOnce(sid);
        if (owner == myPlayerId())
            if (const ContentForm* carried = getContentForm(cursorSid());
                carried && (::getType(carried->contentType)->genus & gVORTEX))
                clearCursorSid();
        if (getRiftType()->firstFrameOf[0] >= 0)
            setFrame(getRiftType()->firstFrameOf[0], 0);
        const int island = islandList.getIslandIdAt(getPos());
        MX_ASSERT_TEXT(islandList.exists(island), "islandList.exists( islandId )");
        // One vortex an island: the game server removes the others before this one
        // takes the island.
        if (server && islandList.exists(island))
            destroyOtherVortexes(sid, island);
        // A vortex destroyed just above has released the island in its own onDestroy, which sets
        // the island's vortex sid to 0; claiming the island earlier would make that release fail
        // its check.
        MX_ASSERT_TEXT(islandList.getVortexSid(island) == 0, "islandList.getVortexSid( islandId ) == 0");
        if (islandList.exists(island))
            setIslandVortex(island, sid);
        // The owner stays the same; the call is made for its side effects. Only now that the
        // temple is placed can setOwner give the isles and residences their owner.
        setOwner(owner);
    }
    if (templateReadDepth == 0 && !isAbstract() && !isAstral())
    {
        // The search keeps a repeated create pop from adding a second sun walker product.
        if (!findContainedType(CFF_PRODUCT, sunWalkerType, 0))
            addContainedType(sunWalkerType, 0, CFF_PRODUCT, addCLIENT, 0);
        notifyFortChanged();
    }
    if (!isAstral())
    {
        // This comes after the frame set above and overrides it, so a class that starts on its
        // start frames begins at orientation 1 instead of 0. A negative first frame leaves the
        // frame as it is.
        if (startsOnStartFrames() && getRiftType()->firstFrameOf[1] >= 0)
            setFrame(getRiftType()->firstFrameOf[1], 0);
        // A second animation process would step the frame twice in each interval.
        if (!findRegularProcess(VORTEX_ANIM_EVENT))
            new RegularProcess(VORTEX_ANIM_EVENT, sid, animationInterval());
    }
}

void Vortex::setOwner(int playerId)
{
    const int sid = getSid();
    // A temple not yet in the world takes its records when it is popped.
    const bool placed = !isVoid() && !isAbstract() && !isAstral();
    // The release must come while owner still names the old player. If the owner does not change,
    // a placed temple takes the record again at the end.
    if (!isAstral() && !isVoid())
        if (Player* old = owner ? getPlayer(owner) : nullptr; old && old->firstTempleSid == sid)
            old->setFirstTempleSid(0);
    const int island = placed ? islandList.getIslandIdAt(getPos()) : ISLAND_NONE;
    bool islandOwned = false;
    if (placed)
    {
        if (!islandList.exists(island))
        {
            setAssertExtraInfo(formatString("islandList.totalIslandIds=%d\nislandId=%d\npos=(%d,%d)\noldPlayerId=%d\n"
                                            "newPlayerId=%d\n",
                                            islandList.getTotal(), island, int(x), int(y), int(owner), playerId)
                                   .c_str());
            MX_ASSERT_TEXT(false, "0");
        }
        else
            islandOwned = true;
    }
    MainSquid::setOwner(playerId);
    // Counted with the new owner: counting before the change would give the island back
    // to the old one.
    if (placed)
        updateIslandOwnerAt(x, y);
    // After the isles took their owner: the residences take the owner of their ground,
    // which before the fill was still the old one (none on a fresh island).
    if (islandOwned)
        islandList.setOwner(island, playerId);
    if (placed)
    {
        if (Player* p = owner ? getPlayer(owner) : nullptr; p && !p->firstTempleSid)
            p->setFirstTempleSid(sid);
        notifyFortChanged();
    }
}

void Vortex::onDestroy(int popFlags)
{
    const int sid = getSid();
    // An abstract or astral temple was never listed and claimed no island, so it has nothing to
    // give back here.
    if (!isAbstract() && !isAstral())
    {
        vortexList.removeAll(sid);
        residenceList.removeAll(sid);
        const int island = islandList.getIslandIdAt(getPos());
        MX_ASSERT_TEXT(islandList.exists(island), "islandList.exists( islandId )");
        // A vortex that another took the island from leaves the island to that one.
        if (MX_ASSERT_TEXT(islandList.getVortexSid(island) == sid, "islandList.getVortexSid( islandId ) == getSid()"))
        {
            setIslandVortex(island, 0);
            updateIslandOwnerAt(x, y);
            // The residences take their ground's owner once the isles have lost theirs.
            islandList.setOwner(island, 0);
        }
        else
            updateIslandOwnerAt(x, y);
    }
    Damageable::onDestroy(popFlags);
    if (templateReadDepth == 0)
        notifyFortChanged();
    // This stands outside the test for a placed temple because an unfinished one can still be its
    // owner's in-process temple.
    clearTemple(owner, sid);
}

// Damage to an unfinished temple does not reach Damageable: the amount is handed to its
// construction process as a delay. The answer is then 1, even when no such process is found.
int Vortex::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    if (!isAbstract())
        return Damageable::takeDamage(amount, attackerPlayer, attackerSid);
    if (const int form = findChildOfType(getSid(), constructionProcessType, 0, false))
        delayConstruction(form, amount);
    draw();
    return 1;
}

// Only the centre (cx, cy) and the squared half diagonal decide; the other arguments are ignored.
// The answer is yes or no, not an amount of mana.
int Vortex::suppliesMana(float, float, float, float, float cx, float cy, float halfDiagonalSquared, uint32_t)
{
    return withinProducerReach(*this, cx, cy, halfDiagonalSquared) ? 1 : 0;
}

void Vortex::buildMenu()
{
    // A computer player's debug entries come first (only under the soft-assert switch).
    addAiDebugMenu(owner);
    // The second test matters when myPlayerId() is itself INVALID_PLAYER_ID: an ownerless vortex
    // would otherwise pass as the local player's.
    if (owner == myPlayerId() && owner != INVALID_PLAYER_ID)
    {
        addMenuItem(translateText("Доступные Знания"), cmdShowTechnology, 0, 1, 1);
        addMenuSeparator();
    }
    Damageable::buildMenu();
}

void Vortex::ascend()
{
    // Leaving the idle state before the packet goes out means a repeated command sends no second
    // request.
    setQ(ASCENT_REQUESTED);
    playSound("preparingAscend.wav");
    uint8_t buffer[MxAscendIsland::FIXED_SIZE];
    MxAscendIsland p(buffer, sizeof buffer);
    p.islandId(uint8_t(islandList.getIslandIdAt(getPos())));
    p.vortexSid(uint16_t(getSid()));
    // Flag 0 marks the request to the server; countdown broadcasts the same packet with flag 1
    // when the island is to go.
    p.removeFlag(0);
    sendToTransceiver(GAME_SERVER_ID, p.packet());
}

int Vortex::doMenuCommand(const InputEvent& event)
{
    // Commands are compared by their low 26 bits, so the constants need the same mask as the event
    // code.
    const int command = event.code & 0x03FFFFFF;
    const int value = event.y;
    if (command == (cmdWipeOut & 0x03FFFFFF))
        MX_ASSERT_TEXT(false, "0");
    else if (command == (cmdAscend & 0x03FFFFFF))
    {
        // Only the local player's own idle vortex asks; the value may come from a tell.
        if (q == ASCENT_IDLE && owner == myPlayerId() && MX_ASSERT_TEXT(inBattleMode, "inBattleMode"))
        {
            // A high word of 1 is the confirmed command: 0x10005 ascends even with the priest
            // elsewhere. Below 0x10000 a missing priest brings up the tell, whose parameter holds
            // the sid with ASCEND_CONFIRMED set. From 0x20000 up nothing happens without the
            // priest.
            if (value >> 16 == 1 || isPriestOnSameIsland(getSid(), owner))
                ascend();
            else if (value < 0x10000)
            {
                setConfigString("global.param1", formatString("%d", getSid() | ASCEND_CONFIRMED).c_str());
                showTell("PriestOffIsland");
            }
        }
    }
    else if (command == (cmdDescend & 0x03FFFFFF))
    {
        // The state does not change here but on the process's first call, when its count is 0.
        if (q == ASCENT_IDLE)
            new RegularProcess(VORTEX_DESCENT_EVENT, getSid(), 0.0f);
    }
    else
        return Damageable::doMenuCommand(event);
    return 1;
}

float Vortex::handleMessage(int kind, int count, float interval)
{
    switch (kind)
    {
    case VORTEX_ANIM_EVENT:
    {
        const int frames = getOrientationFrameCount(getSid());
        // In a cycle of frames, a step of frames - 1 is one step back: with 8 frames, 3 + 7 = 10
        // wraps to 2. A single frame would give a step of 0, hence the test for more than one.
        stepFrame(inFortMode && frames > 1 ? frames - 1 : 1, pfANIM_DIRTY);
        return interval;
    }
    case VORTEX_FLICKER_EVENT:
        // Counts 31, 63, 95 and so on rest on frame 0 for two seconds. The calls between them
        // leave frame 0 and step by one or two frames every tenth of a second.
        if ((count & 0x1F) == 0x1F)
        {
            setFrame(0, pfANIM_DIRTY);
            return 2.0f;
        }
        if (frame == 0)
            setFrame(1, pfANIM_DIRTY);
        stepFrame(1 + randomInt(2), pfANIM_DIRTY);
        return 0.1f;
    case VORTEX_SWEEP_EVENT:
    {
        // Only the game server destroys; its records reach the players.
        if (!server)
            return 0.0f;
        // The square grows by a tile each way with every call: count 0 looks at the temple's own
        // tile, count 32 reaches 32 tiles, and from 33 on it jumps to 64.
        const int r = count > 32 ? 64 : count;
        const int island = islandList.getIslandIdAt(getPos());
        std::vector<int> found;
        SquidFinder f;
        // The walk stops at 20 finds, and one of them, picked at random, is destroyed in each
        // call, so the island empties piece by piece.
        for (int ok = f.init(int(x) - r, int(y) - r, int(x) + r, int(y) + r); ok && found.size() < 20; ok = f.next())
            if (f.current != getSid() && isRemovedWithIsland(f.current, island, owner))
                found.push_back(f.current);
        if (!found.empty())
        {
            getSquid(found[size_t(randomInt(int(found.size())))])->destroySquid(pfKILLED);
            return interval;
        }
        // An empty search ends the sweep only at radius 64; at a smaller one the next call looks
        // further out.
        return r != 64 ? interval : 0.0f;
    }
    case VORTEX_COUNTDOWN_EVENT:
        return countdown(count);
    case VORTEX_DESCENT_EVENT:
        if (count == 0)
            setQ(ASCENT_DESCENDING);
        // Counts 0 to 4 wait a second each, and the call with count 5 posts the command and
        // returns to idle.
        if (count <= 4)
            return 1.0f;
        {
            // The territory fills the low 16 bits and the server the bits above: territory 7 on
            // server 2 gives 0x20007.
            const int value = (islandList.getTerritoryAt(getPos()) & 0xFFFF) | (curServer << 16);
            postCommand(cmdViewMeta, value, value);
        }
        setQ(ASCENT_IDLE);
        return 0.0f;
    default:
        return Damageable::handleMessage(kind, count, interval);
    }
}

float Vortex::countdown(int count)
{
    if (count == 0)
    {
        // A second countdown process starts again at count 0, finds the state already set and
        // ends. Later counts skip this test, because the first process sees its own state there.
        if (q == ASCENT_COUNTDOWN)
            return 0.0f;
        setQ(ASCENT_COUNTDOWN);
        const Player* p = getPlayer(owner);
        trace(29, "Player %s is leaving!\n", p ? p->name : "?");
    }
    // Server and client each wait their own number of seconds, one call a second. In a mission the
    // countdown then ends with the island left in place.
    if (count < (server ? ASCENT_SERVER_SECONDS : ASCENT_CLIENT_SECONDS))
        return 1.0f;
    if (inMission)
        return 0.0f;
    const int island = islandList.getIslandIdAt(getPos());
    if (server)
    {
        uint8_t buffer[MxAscendIsland::FIXED_SIZE];
        MxAscendIsland p(buffer, sizeof buffer);
        p.islandId(uint8_t(island));
        p.vortexSid(uint16_t(getSid()));
        p.removeFlag(1);
        // The players are told before the server removes its own island. A client that reaches the
        // end of its own countdown skips this block and goes straight to the removal.
        broadcastToPlayers(p.packet());
    }
    if (!islandList.exists(island))
    {
        trace(29, "Can't ascend island %d\n", island);
        return 0.0f;
    }
    trace(29, "Removing isle %d\n", island);
    removeIsland(*this, island);
    return 0.0f;
}

void Vortex::drawSelf()
{
    // During an ascent an overlay is drawn over the frame, so the whole squid is redrawn. At rest
    // it is enough to invalidate the current frame, widened by the margins.
    if (q != ASCENT_IDLE)
    {
        draw();
        return;
    }
    int l = 0, t = 0, r = 0, b = 0;
    dirtyMargins(l, t, r, b);
    invalidateTypeFrame(typeNum, frame, x, y, 0, l, t, r, b);
}

void Vortex::drawUnderOverlay(int screenX, int screenY)
{
    drawTypeFrame(screenX, screenY, getRiftType(), frame);
}

void Vortex::drawAscentOverlay(int screenX, int screenY)
{
    const RiftType* type = getRiftType();
    // The overlay frames are those of orientation 2 and run along with the temple's own frame. If
    // they start at 40 and number 10, frame 3 draws 43 and frame 10 draws nothing.
    if (q != ASCENT_IDLE && type->firstFrameOf[2] >= 0 && frame < type->frameCountOf[2])
        drawTypeFrame(screenX, screenY, type, type->firstFrameOf[2] + frame);
}

void Vortex::drawExtra(int screenX, int screenY)
{
    // The overlay comes second so that it lies on top. RainVortex and WindVortex replace only the
    // lower part.
    drawUnderOverlay(screenX, screenY);
    drawAscentOverlay(screenX, screenY);
}

void RainVortex::drawUnderOverlay(int screenX, int screenY)
{
    const RiftType* type = getRiftType();
    // Frame 0 is the ground layer, and the current frame is drawn over it.
    drawTypeFrame(screenX, screenY, type, 0);
    drawTypeFrame(screenX, screenY, type, frame);
    // The sound hangs on drawing the first frame of the orientation, so it comes again with each
    // round of the animation while the ascent lasts.
    if (q != ASCENT_IDLE && frame == type->firstFrameOf[getOrientationIndex()])
        playSoundAt(getPos(), "templeAscend.wav");
}

void WindVortex::drawUnderOverlay(int screenX, int screenY)
{
    // Frames from baseFrame up draw nothing in this layer.
    if (frame < getRiftType()->baseFrame)
        drawTypeFrame(screenX, screenY, getRiftType(), frame);
}

void registerVortexClasses()
{
    setSquidFactory(windVortexType, &buildSquidClass<WindVortex>);
    setSquidFactory(rainVortexType, &buildSquidClass<RainVortex>);
    setSquidFactory(thunderVortexType, &buildSquidClass<ThunderVortex>);
    unregisterList(&vortexList); // registered once however often the start-up runs
    registerList(&vortexList);
}
