/// @file The brain's pieces: which technology it lays next, the turn of the drop
/// machinery (scan, then lay at a random best spot), and the one road by which it lays
/// any piece, the same requests and checks as a human player's.
#include "ai/Ai.h"

#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "net/Player.h"
#include "pieces/lay.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// The event of the refresh timer on a laid technology's form (the form's handler).
constexpr int REFRESH_EVENT = 1;
/// Seconds without a new producer, factory or vortex after one was laid.
constexpr double BUILD_PAUSE = 20.0;
/// Chances in a hundred of laying the same type again.
constexpr int REPEAT_HATED_CHANCE = 80, REPEAT_CHANCE = 30;

Squid* playerSquid(int playerId)
{
    const int sid = getPlayerSid(playerId);
    return sid ? getSquid(sid) : nullptr;
}

const char* typeName(int type)
{
    return getType(type)->name.c_str();
}

} // namespace

int Ai::layableCount() const
{
    int n = 0;
    while (layableForm(n))
        ++n;
    return n;
}

int Ai::layableForm(int n) const
{
    const Squid* mine = playerSquid(playerId);
    if (!mine)
        return 0;
    for (int sid = mine->getHead(); sid; sid = getSquid(sid)->getNext())
    {
        const ContentForm* f = getContentForm(sid);
        if (f && (f->contentFlags & CFF_TELEPORT) && f->contentType >= firstObjectType && f->contentType < numTypes &&
            n-- == 0)
            return sid;
    }
    return 0;
}

int Ai::layableFormOf(int type, bool anyState) const
{
    for (int i = 0, sid; (sid = layableForm(i)) != 0; ++i)
    {
        const ContentForm* f = getContentForm(sid);
        if (f->contentType == type && (anyState || !(f->contentFlags & CFF_UNAVAILABLE)))
            return sid;
    }
    return 0;
}

void Ai::layPiece(int type, float x, float y, int frame, int rotationToLay)
{
    const RiftType& t = *getType(type);
    Squid* mine = playerSquid(playerId);
    int paid = 0;
    if (const int form = layableFormOf(type, true); form && mine)
    {
        getSquid(form)->destroySquid(0);
        const int fresh = mine->addContainedType(type, 0, CFF_TELEPORT | CFF_UNAVAILABLE, addCLIENT, 0);
        if (fresh)
            new RegularProcess(REFRESH_EVENT, fresh, settings.stuffRefreshRate);
        paid = static_cast<int>(t.cost);
    }
    else
    {
        // Units and emplacements come only from the brain's own technologies; a factory,
        // an emplacement too, is the priest's to build.
        const bool unitPiece = (t.genus & gCARRIER) || ((t.genus & gEMPLACEMENT) && !(t.genus & gFACTORY));
        if (!MX_ASSERT_TEXT(!unitPiece, "!( ::getType(type)->genus & (gEMPLACEMENT|gCARRIER) )"))
            return;
        if (t.genus & (gFACTORY | gVORTEX))
            paid = static_cast<int>(t.cost);
    }
    addMoney(-paid);
    computerPlayerLaying = 1;
    if (boss)
    {
        // A human's refused lay is refunded by packet; the brain's is refunded here.
        if (!tryLayPiece(type, x, y, playerId, frame, rotationToLay, 0, 0.0, 0))
        {
            trace(29, "AI%d: the lay of %s at (%g,%g) was refused\n", playerId, t.name.c_str(), double(x), double(y));
            addMoney(paid);
        }
    }
    else if (mine)
    {
        // The drop's own form: not a deck piece, which the pointer would restock.
        const int held = mine->addContainedType(type, 0, CFF_UNAVAILABLE, addCLIENT, 0);
        if (held)
            dropHeldPiece(held, x, y, frame, rotationToLay);
    }
    computerPlayerLaying = 0;
    if (t.genus & gBATTERY)
        producerPause = now() + BUILD_PAUSE;
    if (t.genus & (gFACTORY | gVORTEX))
        buildingPause = now() + BUILD_PAUSE;
    logAction(aiDebugLevel[dbgLAY_PIECE], "Lay %s at (%d,%d)", t.name.c_str(), int(x), int(y));
    if (playerId == myPlayerId())
        playSound("droppiece.wav");
}

bool Ai::choiceIsLegal(int type, const BoardCoord& spot) const
{
    // Tested as it will be laid: a turned piece covers other tiles.
    return getType(type)->checkPlacement(0, spot.x, spot.y, rotation, playerId, 1) != 0;
}

void Ai::removeChoice(int index)
{
    if (!MX_ASSERT_TEXT(totalChoices > 0 && index >= 0 && index < totalChoices, "totalChoices > 0"))
        return;
    for (int i = index; i + 1 < totalChoices; ++i)
    {
        choices[i] = choices[i + 1];
        choiceTargets[i] = choiceTargets[i + 1];
    }
    --totalChoices;
}

void Ai::resetDropState()
{
    dropType = 0;
    rotation = 6;
    needChoice = 1;
    lastTarget = 0;
    scanComplete = 0;
    mustCompleteScan = 0;
    totalChoices = 0;
    bestWorth = 0;
    scanX = scanY = AI_AREA_MIN;
}

void Ai::dropScan()
{
    const int level = aiDebugLevel[dbgBUILD];
    if (dropType && !layableFormOf(dropType, true))
    {
        // Without a new choice the scan of a type it cannot lay would never end.
        log(level, "Lost ability to build %s", typeName(dropType));
        needChoice = 1;
    }
    if (!dropType || needChoice)
    {
        chooseDropType();
        if (!dropType)
            return;
    }
    if (!scanComplete && !scanStep(dropType, rotation, bestWorth))
    {
        scanComplete = 1;
        log(level, "Drop Scan Complete %s Rot=%d.", typeName(dropType), rotation);
    }
    const double t = now();
    const int form = layableFormOf(dropType, true);
    if (t < nextMoveTime || t < salvageTime || money < AI_LOWEST_LAYING_MONEY || (mustCompleteScan && !scanComplete) ||
        !form || (getContentForm(form)->contentFlags & CFF_UNAVAILABLE) || siteScanRunning() ||
        priestBuildSpot.isValid())
        return;
    if (!scanComplete)
        log(level, "Building with scan only partly done.");
    if (totalChoices == 0)
        fallBack(dropType);
    else if (money < static_cast<int32_t>(getType(dropType)->cost))
        log(level, "Can't afford %s", typeName(dropType));
    else
    {
        laidThisTurn = 0;
        lastTarget = 0;
        while (totalChoices > 0)
        {
            const int i = randomInt(totalChoices);
            const BoardCoord spot = choices[i];
            const int target = choiceTargets[i];
            if (choiceIsLegal(dropType, spot))
            {
                const MainSquid* m = getMainSquid(target);
                log(level, "Laying %s at (%d,%d)", typeName(dropType), int(spot.x), int(spot.y));
                if (m && !m->isFree() && !m->isDead())
                    log(level, "My target is the %d/%s at (%d,%d)", m->getType(), m->getTypeName(), int(m->x),
                        int(m->y));
                layPiece(dropType, spot.x, spot.y, 0, rotation);
                laidThisTurn = 1;
                lastTarget = target;
                if (settings.has(abCONCENTRATE_FIRE))
                    focusTarget = target;
            }
            else
                log(level, "Bad choice %s at (%d,%d)", typeName(dropType), int(spot.x), int(spot.y));
            removeChoice(i);
            if (laidThisTurn)
                break;
        }
    }
    needChoice = 1;
}

void Ai::chooseDropType()
{
    scanX = scanY = AI_AREA_MIN;
    scanComplete = 0;
    const int b = layableCount();
    if (b == 0)
    {
        dropType = 0;
        needChoice = 1;
        return;
    }
    bool repeat = false;
    if (settings.has(abREPEAT_SUCCESSFUL_DROPS))
    {
        const int c = randomInt(100);
        if (laidThisTurn && dropType)
        {
            if (hatedAttackers.contains(lastTarget))
            {
                repeat = c < REPEAT_HATED_CHANCE;
                if (repeat)
                    log(29, "I hated the last one...");
            }
            else
                repeat = hatedAttackers.count == 0 && c < REPEAT_CHANCE;
        }
    }
    auto isBlocker = [](int type) { return type && (getType(type)->genus & gBLOCKER); };
    if (blockerRequest && !isBlocker(dropType))
    {
        bool canBlock = false;
        for (int i = 0, sid; (sid = layableForm(i)) != 0 && !canBlock; ++i)
            canBlock = isBlocker(getContentForm(sid)->contentType);
        if (canBlock)
            repeat = false;
        else
            blockerRequest = 0;
    }
    if (repeat)
    {
        for (int i = totalChoices - 1; i >= 0; --i)
            if (!choiceIsLegal(dropType, choices[i]))
                removeChoice(i);
        log(aiDebugLevel[dbgBUILD], "That worked. Lets try it again!");
    }
    else
    {
        for (int round = 0; round < b + 2; ++round)
        {
            if (dropType && hasSpecialCanon(dropType) && rotation < 6)
                rotation += 2;
            else
            {
                typeCursor = (typeCursor + 1) % b;
                dropType = getContentForm(layableForm(typeCursor))->contentType;
                rotation = 0;
            }
            if (!blockerRequest || isBlocker(dropType))
                break;
        }
        blockerRequest = 0;
        totalChoices = 0;
    }
    if (totalChoices == 0)
        bestWorth = 0;
    mustCompleteScan = totalChoices == 0;
    needChoice = 0;
    laidThisTurn = 0;
    lastTarget = 0;
    const uint32_t genus = getType(dropType)->genus;
    if ((genus & gCARRIER) || ((genus & gBATTERY) && now() < producerPause))
    {
        dropType = 0;
        needChoice = 1;
        return;
    }
    log(aiDebugLevel[dbgBUILD], "Scanning %s at rotation %d.", typeName(dropType), rotation);
}
