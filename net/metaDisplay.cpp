/// @file The meta world display: the lobby's effects; the islands are not laid out yet.
#include "net/metaDisplay.h"

#include "core/mxassert.h"
#include "display/animator3d.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/ch.h"
#include "core/commands.h"
#include "core/xlat.h"
#include "ui/Gump.h"
#include "ui/StyleText.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "display/ShapeTable.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

void clearMetaSquids() {} // STAND-IN
void updateMetaDisplay() {} // STAND-IN
void updateMetaPlayerIslands() {} // STAND-IN
void clearZoneSquid(int) {} // STAND-IN
int getMyMetaSquid() { return 0; } // STAND-IN
void notifyFortChanged() {} // STAND-IN
void showPlayerInfo(int) {} // STAND-IN
const Image* metaIslandImage(int, int) { return nullptr; } // STAND-IN
void updateChalPlayerSquid(int, int) {} // STAND-IN
void updateChalBattleSquid(int) {} // STAND-IN
void createChalPlayerTag(int) {} // STAND-IN

void killChalPlayerTag(int playerId)
{
    ChalPlayer* p = getChalPlayer(playerId);
    if (!p || !p->tagHandle)
        return;
    if (Gump* tag = findGump(p->tagHandle))
        tag->kill();
    p->tagHandle = 0;
}

void showKickOff(int battleId, int slot)
{
    const ChalBattle* b = getChalBattle(battleId);
    if (!MX_ASSERT_TEXT(b && b->isValid(), "c->isValid()") ||
        !MX_ASSERT_TEXT(slot >= 0 && slot < MAX_PLAYER_PER_BATTLE, "slot >= 0 && slot < MAX_PLAYER_PER_BATTLE"))
        return;
    float x = b->pos[0], y = b->pos[1];
    const RiftType* type = getType(battleIslandType);
    FrameHeader h;
    if (type && type->baseFrame >= 0 && type->getFrameHeader(type->baseFrame + chalSlotGeometry[slot].frame, h))
    {
        x += static_cast<float>(h.wx) / 16.0f;
        y += static_cast<float>(h.wy) / 11.0f;
    }
    kaboomAt(x, y);
    playSoundAt(x, y, "explodeSlot.wav");
}

void lowerAllIslands()
{
    // The islands stay where they are while the camera comes up from below them.
    raiseCamera();
}

void showPlayerMenu(int playerId, int x, int y)
{
    const ChalPlayer* p = getChalPlayer(playerId);
    if (!p || !p->isValid())
        return;
    if (playerId != myChalPlayerId())
    {
        if (buildPlayerMenu(static_cast<int>(p->subId)))
            showMenuOnSid(p->sid, x, y);
        return;
    }
    if (!pushFancyMenu())
        return;
    char title[120];
    xlatSnprintf(title, sizeof title, "Игрок  %s\n", quoteStyleText(p->handle).c_str());
    addMenuTitle(title);
    // Leaving sails the island wherever the next click on the board puts it.
    addMenuItem(translateText("Leave this Battle"), cmdMoveIsland, 0, p->battle != 0, 1);
    addMenuItem(translateText("View your Player Info"), cmdViewPlayer, static_cast<int>(p->subId), 1, 1);
    showMenuOnSid(p->sid, x, y);
}
