/// @file The dais squid: its level carried in the owner's core data, the altar the game
/// server adds to it, the captured priest arriving on the altar, its timers, burning
/// frames and light, and what its destruction takes with it.
#include "pieces/dais.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/battleLogin.h"
#include "core/commands.h"
#include "core/state.h"
#include "display/ShapeTable.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/altar.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{

/// Runs fn for each live squid of the type whose footprint meets the dais's (grown by grow tiles).
template <class Fn>
void forEachAbout(const MainSquid& dais, int grow, int typeNum, Fn fn)
{
    // A grow of 0 covers the footprint itself, used for the altar; 1 adds a ring of tiles, used
    // for the runes and the priest at the stations.
    const FootTiles f = daisTilesAt(dais.getPos(), grow);
    SquidFinder finder;
    for (finder.init(f.c0, f.r0, f.c1, f.r1); finder.current; finder.next())
    {
        Squid& s = *getSquid(finder.current);
        if (!s.isFree() && !s.isDead() && s.getType() == typeNum)
            fn(finder.current);
    }
}

} // namespace

// Null for 0, a sid out of range, a freed or dead squid, and a squid of another class.
Dais* getDais(int sid)
{
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead() ? dynamic_cast<Dais*>(s) : nullptr;
}

int Dais::getLevel()
{
    // The light of an upgrade runs on frames of its own: 0.. lifts level 1, 45.. level 2.
    if (stateFlags & sfOVDRAW)
        return frame < 45 ? 1 : 2;
    return daisLevelOf(getOrientation() ? getOrientationIndex() : 0, frame);
}

// A negative f means the current frame. The level is always that of the current frame, even when
// another frame is asked about, so stepStage compares both frames within one level.
int Dais::getNumBridgesMissing(int f) const
{
    return daisStageOfFrame(const_cast<Dais*>(this)->getLevel(), f < 0 ? frame : f);
}

// Settles the level first, then the owner's records, then the altar, and hands over to the base
// class last.
void Dais::postPop(int popFlags)
{
    const int status = popFlags & pfSTATUS_MASK;
    Player* record = owner ? getPlayer(owner) : nullptr;
    if (!inSingle && record)
    {
        // The record counts levels from 0 and the dais from 1: a stored 1 shows the base frame of
        // level 2. With status 0, or while the login wait runs, the dais keeps its own frame and
        // the record follows it below.
        if (status && !isLoginWaitRunning())
            setFrame(daisLevelBaseFrame(record->coreData.daisLevel + 1), 0);
        record->coreData.daisLevel = static_cast<uint8_t>(getLevel() - 1);
    }
    const int sid = getSid();
    // An abstract dais is recorded as in process and a created one as the first; postDestroy
    // clears these entries again.
    if (record && status == pfSTATUS_ABSTRACT)
        record->setInProcessAltarSid(sid);
    if (record && status == pfCREATE)
        record->setFirstAltarSid(sid);
    if (status == pfCREATE && boss)
    {
        // A dais saved in mid-ritual begins its level again.
        if (templateReadDepth && getNumBridgesMissing() != 0)
        {
            depop(0);
            // getLevel is read from the mid-ritual frame, so the dais keeps its level and loses
            // only the stages done.
            setFrame(daisLevelBaseFrame(getLevel()), 0);
            pop(0);
        }
        // The test keeps a dais that already has an altar, such as one read from a template, from
        // getting a second.
        if (!findAltarHere())
            if (Squid* s = createSquid(altarType, allocSERVER))
                if (MainSquid* altar = s->asMainSquid())
                {
                    altar->setOwner(owner);
                    altar->setHitPoints(altar->getMaxHitPoints());
                    altar->popTo(x, y, 0);
                }
    }
    // Only the owner is warned, and only for a newly made dais, not for one read from a template.
    if (status == pfCREATE && owner == myPlayerId() && !templateReadDepth && !inSingle &&
        getConfigInt("noShowWarnCantUpgrade") == 0)
    {
        // Rounded up to the tile as in the ritual's tile test: 12.3 gives 13. The range 0 to 255
        // is checked before the grid is read.
        const int tx = static_cast<int>(x + 0.9999f), ty = static_cast<int>(y + 0.9999f);
        const MainSquid* ground = tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255 ? getMainSquid(getGridSid(tx, ty)) : nullptr;
        if (ground && ground->isIsland() && record && ground->getIslandId() != record->island)
            showTell("WarnCantUpgradeAltarOffHomeIsland");
    }
    Damageable::postPop(popFlags);
}

void Dais::onContentsChanged(int formSid, int how)
{
    Damageable::onContentsChanged(formSid, how);
    // Only how 1 is taken as an arrival; any other change leaves content null and ends here.
    const ContentForm* content = how == 1 ? getContentForm(formSid) : nullptr;
    if (!content || content->contentType != priestType)
        return;
    if (Altar* altar = getAltar(findAltarHere()))
    {
        altar->depop(0);
        setSpecialFrame(altar->getSid(), ALTAR_PRIEST_FRAME);
        // Remembers whose priest lies on the altar. finishSacrifice takes the victim from this
        // value and getRuneBuildTime the build time, so it must be set before either is used.
        altar->setQ(content->getQ() & PRIEST_HOME_MASK);
        altar->pop(0);
    }
    if (owner == myPlayerId())
        postCommand(cmdPriestDropOnAltar, 0, 0);
}

// The answer is the number of seconds until the next call, and 0 ends the timer.
float Dais::handleMessage(int kind, int count, float interval)
{
    switch (kind)
    {
    case DAIS_STAGE_EVENT:
        return stepStage(interval);
    case DAIS_UPGRADE_EVENT:
        return stepUpgrade();
    case DAIS_STATION_WAIT_EVENT:
        // The first call comes as the timer starts; the second ends the wait.
        if (count == 0)
            return interval;
        // The 1 marks the end of the wait, so the prayer starts instead of another wait.
        onPriestAtBridge(findPriest(), 1);
        return 0.0f;
    default:
        return Damageable::handleMessage(kind, count, interval);
    }
}

// Moves on one frame per call until the first frame of the next stage is shown, where the dais
// rests. If frames 0 to 4 formed a stage, the call at frame 4 would show frame 5 and answer 0.
float Dais::stepStage(float)
{
    const int next = frame + 1;
    // Must be worked out before setFrame, which changes the frame both sides start from.
    const bool sameStage = getNumBridgesMissing(next) == getNumBridgesMissing(frame);
    if (next < getNumFrames())
        setFrame(next, pfANIM_DIRTY);
    // Also ends on the last frame: with 60 frames, showing 59 answers 0.
    return sameStage && next + 1 < getNumFrames() ? 0.1f : 0.0f;
}

void Dais::startUpgradeAnimation()
{
    // A second start during the animation would send the light back to its first frame and add a
    // timer.
    if (stateFlags & sfOVDRAW)
        return;
    // Read before sfOVDRAW is set, since that flag makes getLevel take the frame for one of the
    // light's.
    const int level = getLevel();
    stateFlags |= sfOVDRAW;
    setSpecialFrame(findAltarHere(), ALTAR_GLOWING_FRAME);
    setFrame(level == 1 ? 0 : 45, pfANIM_DIRTY);
    new SharedRegularProcess(DAIS_UPGRADE_EVENT, getSid(), 0.01f);
}

float Dais::stepUpgrade()
{
    const RiftType* light = ::getType(daisExtraFramesType);
    // Stops without finishing the sacrifice if the animation was ended elsewhere or the light has
    // no such frame.
    if (!(stateFlags & sfOVDRAW) || !light || frame >= light->numFrames)
        return 0.0f;
    // The letter in the frame's key names the run of frames it belongs to, with A as index 0.
    const int index = light->frameKeys[frame].letter() - 'A';
    const int first = light->firstFrameOf[index], count = light->frameCountOf[index];
    // Goes on while the next frame is still in the same run. For a run of 45 frames from 0, frame
    // 43 moves to 44, and at 44 the test 45 < 45 fails and the sacrifice is finished.
    if (first >= 0 && count > 0 && frame + 1 < first + count)
    {
        setFrame(frame + 1, pfANIM_DIRTY);
        return 0.12f;
    }
    finishSacrifice();
    stateFlags &= static_cast<uint8_t>(~sfOVDRAW);
    return 0.0f;
}

void Dais::showBurnFrame(int count)
{
    if (count < 0 || count > 2)
        return;
    // The burning frames lie in descending runs: level 1 uses index 13, level 2 index 12 and level
    // 3 index 11. A run that is missing or too short leaves the frame as it is.
    const int index = 14 - getLevel();
    const int first = getRiftType()->firstFrameOf[index];
    if (first >= 0 && count < getRiftType()->frameCountOf[index])
        setFrame(first + count, pfANIM_DIRTY);
}

void Dais::drawExtra(int screenX, int screenY)
{
    const RiftType* light = ::getType(daisExtraFramesType);
    // The modulo keeps the dais's frame inside the light's own range, and the test above keeps it
    // from dividing by zero.
    if (light && light->numFrames > 0)
        drawTypeFrame(screenX, screenY, light, frame % light->numFrames);
}

// The order matters: the reward is granted while the altar still exists, since finishSacrifice
// reads the victim from it, and the altar is destroyed afterwards. An abstract or astral dais
// skips all of this.
void Dais::onDestroy(int popFlags)
{
    if (!isAbstract() && !isAstral())
    {
        const int altarSid = findAltarHere();
        if ((popFlags & pfKILL_COMMAND) && altarSid)
        {
            // The burnt altar's collapse: the game server's destroy carries the flag to
            // every peer, and each grants the reward its burn timer waits for.
            ContainedFinder forms;
            for (int more = forms.firstForm(altarSid); more; more = forms.nextForm())
            {
                ProcessForm* form = forms.isProcess() ? forms.getProcessForm() : nullptr;
                BaseProcess* p = form ? form->getProcess() : nullptr;
                // Only a burn timer that is still alive earns the reward; a dais destroyed for
                // another reason holds none and ends without a sacrifice.
                if (p && !p->isKilled() && (form->getType() == regularProcessType || form->getType() == sharedRegularProcessType) &&
                    p->getKey() == ALTAR_BURN_EVENT)
                    finishSacrifice();
            }
        }
        if (Priest* priest = dynamic_cast<Priest*>(getSquid(findPriest())))
            priest->stopPraying();
        forEachAbout(*this, 0, altarType, [](int sid) { getSquid(sid)->destroySquid(pfDONT_TRANSMIT | pfSERVER_POP); });
        for (int p = FIRST_REAL_PLAYER; p <= LAST_REAL_PLAYER; ++p)
            updatePriestState(p);
    }
    Damageable::onDestroy(popFlags);
}

void Dais::postDestroy(int popFlags)
{
    const int sid = getSid();
    if (Player* record = owner ? getPlayer(owner) : nullptr)
    {
        // Each entry is cleared only if it still names this dais, since another dais may have
        // taken its place in the record.
        if (record->inProcessAltarSid == sid)
            record->setInProcessAltarSid(0);
        if (record->firstAltarSid == sid)
            record->setFirstAltarSid(0);
    }
    Damageable::postDestroy(popFlags);
}

bool Dais::isRunePending() const
{
    bool pending = false;
    forEachAbout(*this, 1, runeType, [&](int sid) { pending = pending || getSquid(sid)->isAbstract(); });
    return pending;
}

// The first priest found wins. It must belong to the dais's owner and not be half dead; 0 means
// there is none.
int Dais::findPriest() const
{
    int found = 0;
    forEachAbout(*this, 1, priestType, [&](int sid) {
        const MainSquid& m = *getMainSquid(sid);
        if (!found && m.getOwner() == owner && !isHalfDead(m))
            found = sid;
    });
    return found;
}

// The order is a technology form whose content is the dais type itself.
bool Dais::hasUpgradeOrder() const
{
    return findContainedType(CFF_TECHNOLOGY, daisType, 0) != 0;
}

// Takes the first technology form without asking for a type, so an upgrade order would be answered
// too; callers test hasUpgradeOrder first. 0 means no order.
int Dais::getRewardType() const
{
    const ContentForm* order = getContentForm(findContainedType(CFF_TECHNOLOGY, 0, 0));
    return order ? order->contentType : 0;
}

// 10 when the altar is missing or its q is 0, and in single player; otherwise 25 if the victim is
// logged in and 7 if not.
float Dais::getRuneBuildTime() const
{
    const MainSquid* altar = getMainSquid(findAltarHere());
    if (!altar || altar->getQ() == 0 || inSingle)
        return 10.0f;
    const Player* victim = getPlayer(altar->getQ() & PRIEST_HOME_MASK);
    return victim && (victim->flags & PF_LOGGED_IN) ? 25.0f : 7.0f;
}

// The places come from the level 1 frames whatever the present level, so stations do not move when
// the dais rises. Station 2 uses the frame two stages past the base; without a header the dais's
// own position is answered.
BoardCoord Dais::stationSpot(int s) const
{
    BoardCoord spot = getPos();
    FrameHeader h;
    if (getRiftType()->getFrameHeader(daisLevelBaseFrame(1) + DAIS_STAGE_FRAMES * s, h))
        spot.addPixelOffset(h.wx, h.wy);
    return spot;
}

// The rune's frame s + 1 holds the offset from the rune to the priest, so station 0 reads frame 1.
BoardCoord Dais::standingPlace(int s) const
{
    BoardCoord place = stationSpot(s);
    FrameHeader h;
    if (::getType(runeType)->getFrameHeader(s + 1, h))
        place.addPixelOffset(h.wx, h.wy);
    return place;
}

// Undoes the offset standingPlace adds, to get from the priest back to the rune's spot. The two
// must change together.
int Dais::findRuneAtPlace(int station, const BoardCoord& priestPos) const
{
    BoardCoord at = priestPos;
    FrameHeader h;
    if (::getType(runeType)->getFrameHeader(station + 1, h))
        at.addPixelOffset(-h.wx, -h.wy);
    return findSquid(at, runeType);
}

// Binds each type number to its class. It has to run before such squids are created, because
// getDais and similar lookups rely on the class.
void registerTempleClasses()
{
    setSquidFactory(daisType, &buildSquidClass<Dais>);
    setSquidFactory(altarType, &buildSquidClass<Altar>);
    setSquidFactory(runeType, &buildSquidClass<Rune>);
    setSquidFactory(forceFieldType, &buildSquidClass<ForceField>);
}
