/// @file The construction process: hit points by the elapsed fraction of the build
/// time, the looping build sound, and the finish that re-pops the built piece from the
/// game server.
#include "pieces/construction.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/buildEffect.h"
#include "display/sound.h"
#include "display/soundProcess.h"
#include "net/Player.h"
#include "pieces/lay.h"
#include "pieces/processRecords.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

// Null stands for a sid with no squid, a freed squid or a dead one alike. The piece can go while
// its construction process still runs, so each step here looks it up again from the sid.
MainSquid* livePiece(int sid)
{
    MainSquid* m = getMainSquid(sid);
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

} // namespace

ConstructionProcess::ConstructionProcess(int sid, double buildTime)
{
    // The choice of effect needs the caller's own value, so it comes before 0 is replaced by the
    // default below; a build of unspecified length gets the untimed effect.
    if (buildTime != 0.0)
        startTimedBuildEffect(sid);
    else
        startBuildEffect(sid);
    const double start = now();
    if (buildTime == 0.0)
        buildTime = DEFAULT_BUILD_SECONDS;
    // Both ends are kept as absolute clock times. Progress is then derived from now() at each
    // tick, so a late or skipped tick loses nothing.
    setField<START>(start);
    setField<END>(start + buildTime);
    initProcess(constructionProcessType, sid, 0, pfCLIENT_POP);
    // No sound is started for a process that failed to get a pid or was already killed during
    // initProcess.
    if (buildTime > SILENT_BUILD_SECONDS && getPid() != 0 && !isKilled())
        if (Sound* sound = getSound("paxBuild.wav"))
            new SoundProcess(sid, sound, nullptr, 1);
    reselectPending();
}

ConstructionProcess::ConstructionProcess(ProcessRecordTag, int) {}

int ConstructionProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<ConstructionProcessData&>(*this), *this, buffer, capacity, moving, full);
}

void ConstructionProcess::tick()
{
    MainSquid* piece = livePiece(attachToSid);
    if (!piece)
        return;
    const int max = piece->getMaxHitPoints();
    const double start = field<START>(), end = field<END>();
    // With start 100, end 110 and a maximum of 200, time 105 gives 0.5 x 200 = 100 hit points. An
    // end not after the start counts as finished, which also avoids a division by zero.
    int hp = end > start ? int((now() - start) / (end - start) * double(max)) : max;
    if (quickBuild || (quickVortex && (piece->getGenus() & gVORTEX)))
        hp = max;
    hp = std::min(hp, max);
    if (hp < 1)
        hp = 0;
    piece->setHitPoints(hp);
    piece->draw();
    // A client at full hit points keeps ticking until the piece stops being abstract; the game
    // server ends the process itself, and onKill then finishes the piece.
    if (!piece->isAbstract() || (server && hp == max))
        kill(0);
}

void ConstructionProcess::onKill(int)
{
    MainSquid* piece = livePiece(attachToSid);
    if (!piece)
        return;
    // The constructor keeps no pointer to the sound process, so it is looked up by type on the
    // piece.
    findChildOfType(attachToSid, soundProcessType, 0, true);
    reselectPending();
    const bool serverSid = !isClientSid(piece->getSid());
    if (piece->getOwner() == myPlayerId() && serverSid)
    {
        playSoundAt(piece->getPos(), "buildDone.wav");
        if (Sound* active = piece->getRiftType()->sounds[activeSound])
            playSoundRecordAt(piece->x, piece->y, active, 0, 0);
    }
    // An early kill leaves the hit points below the maximum, so it does not pop the piece as
    // built.
    if (server && serverSid && piece->getHitPoints() == piece->getMaxHitPoints() && piece->isAbstract())
    {
        // The position is saved before the depop because popTo needs it afterwards. The abstract
        // flag is cleared while the piece is off the board, so it returns as a real one.
        const BoardCoord at = piece->getPos();
        piece->depop(0);
        MX_ASSERT_TEXT(piece->isVoid(), "isVoid()");
        piece->stateFlags = static_cast<uint8_t>(piece->stateFlags & ~sfABSTRACT);
        piece->popTo(at.x, at.y, pfCREATE | pfSERVER_POP);
        if (piece->getGenus() & PUSHING_GENUS)
            moveUnitsOutOfFootprint(at.x, at.y, piece->getType());
        trace(30, "built %s at %g, %g, sid %d\n", piece->getRiftType()->name.c_str(), double(at.x), double(at.y),
              piece->getSid());
    }
    if (livePiece(attachToSid) && piece->getType() != daisType)
        piece->setHitPoints(piece->getMaxHitPoints());
}

void ConstructionProcess::delay()
{
    // The start stays put, so progress drops: with start 100, end 110 and maximum 200, a hit at
    // 105 moves the end to 115, and 100 hit points become 66.
    setField<END>(now() + DEFAULT_BUILD_SECONDS);
}

void startConstruction(int sid, float duration)
{
    if (!livePiece(sid))
        return;
    new ConstructionProcess(sid, double(duration));
}

void delayConstruction(int formSid, int)
{
    // A form that is missing or holds another kind of process is ignored.
    ProcessForm* form = getProcessForm(formSid);
    if (auto* c = form ? dynamic_cast<ConstructionProcess*>(form->getProcess()) : nullptr)
        c->delay();
}

void handleConstructionRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    handleProcessRecord<ConstructionProcess, ConstructionProcessData, constructionProcessType>(transceiverId, stream,
                                                                                               packet);
}
