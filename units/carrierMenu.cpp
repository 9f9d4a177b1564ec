/// @file Carriers in the player's hands: the unit's menu with what it carries and the
/// drop entries, its commands, where its menu opens, and dropping what it carries.
#include "units/carrier.h"

#include "core/BaseProcess.h"
#include "core/InputEvent.h"
#include "core/format.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/money.h"
#include "ui/MenuGump.h"
#include "ui/menu.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

// A type with this bit gets no carried-items section in its menu: buildMenu skips the walk over
// the contents and goes straight to the entries of Unit.
constexpr uint32_t TYPE_FLAG_NEVER_PICKS_UP = 0x1000000;
/// Seconds a unit waits after dropping a bomb.
constexpr double BOMB_DROP_DELAY = 5.0;
/// Kind of the notification that ends a display process.
constexpr int DISPLAY_END = 3;

// Sid 0 counts as no unit, and so do free or dead squids, so callers need only one null test
// before they use the result.
MainSquid* liveUnit(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(sid);
    return s.isFree() || s.isDead() ? nullptr : s.asMainSquid();
}

bool isBomb(int typeNum)
{
    return typeNum > 0 && typeNum < numTypes && (getType(typeNum)->genus & gBOMB);
}

/// The content form of the unit with that sid (0: the first that is no bomb).
ContentForm* carriedForm(int unitSid, int itemSid)
{
    // Walking the unit's own contents also proves ownership: an item sid that belongs to something
    // else gives null. A bomb is found only when its sid is named, so a request with 0 cannot drop
    // one by accident.
    ContainedFinder c;
    for (c.firstContent(unitSid); c.current; c.nextContent())
        if (ContentForm* f = getContentForm(c.current))
            if (itemSid ? c.current == itemSid : !isBomb(f->contentType))
                return f;
    return nullptr;
}

/// Ends the range displays of the unit (a bomb it carried showed its blast).
void endRangeDisplays(int unitSid)
{
    ContainedFinder forms;
    for (forms.firstForm(unitSid); forms.current; forms.nextForm())
        if (getSquid(forms.current)->getType() == rangeDisplayProcessType && forms.isProcess())
            if (ProcessForm* f = forms.getProcessForm())
                if (BaseProcess* p = f->getProcess())
                    p->notify(DISPLAY_END, 0, 0);
}

// The test is for a path process on the balloon, not for its altitude.
bool flyingBalloon(const MainSquid& unit)
{
    return (unit.getGenus() & gBALLOON) && findPathProcess(unit.getSid());
}

} // namespace

// Gives the tile where a content could be put down, or invalidCoord when there is none. buildMenu
// uses this to enable the drop entry of a held thing; dropCargo does not consult it.
BoardCoord findCarrierDropSpot(int carrierSid, int contentType)
{
    MainSquid* unit = liveUnit(carrierSid);
    if (!unit || contentType <= 0 || contentType >= numTypes)
        return invalidCoord;
    // A bomb goes where the unit stands, with no placement check.
    if (isBomb(contentType))
        return unit->getFootOrigin();
    const RiftType& type = *getType(contentType);
    BoardCoord tile = unit->getPos();
    // Placement is tested on whole tiles: a unit at (12.7, 8.3) is tried at (12, 8) first, and the
    // neighbours are counted from there.
    tile.roundDown();
    // A neighbour of an edge tile can lie off the board, so the bounds are tested before
    // checkPlacement sees the point. From x = 254 the tile to the right is 255 and is refused.
    auto legal = [&](const BoardCoord& p) {
        return p.isValid() && p.x < 255.0f && p.y < 255.0f &&
               type.checkPlacement(0, p.x, p.y, 0, unit->getOwner(), 0);
    };
    if (type.checkPlacement(0, tile.x, tile.y, 0, unit->getOwner(), 0))
        return tile;
    // The straight neighbours first (up, right, down, left), then the diagonal ones.
    for (int direction : {0, 2, 4, 6, 1, 3, 5, 7})
        if (const BoardCoord p = tile.offsetTo(direction); legal(p))
            return p;
    return invalidCoord;
}

// Only asks the game server for the drop. True means that the request was sent, not that the item
// has left the unit; the contents are not changed here.
bool dropCargo(int unitSid, int itemSid)
{
    MainSquid* unit = liveUnit(unitSid);
    ContentForm* item = unit ? carriedForm(unitSid, itemSid) : nullptr;
    if (!item)
        return false;
    // Both refusals come before any side effect, so a refused bomb leaves the delay, the range
    // displays and the selection as they were.
    if (isBomb(item->contentType))
    {
        if (unitCannotMove(unitSid) || !canAfford(getTypeCost(item->contentType)))
        {
            trace(19, "drop of a bomb by sid %d refused: it cannot move or its owner cannot pay\n", unitSid);
            return false;
        }
        startDropDelay(unitSid, BOMB_DROP_DELAY);
        endRangeDisplays(unitSid);
        if (getSelectedSid() == unitSid)
            deselect();
    }
    uint8_t buffer[16];
    MxPacket80 out(buffer, sizeof buffer);
    out.carrierSid(static_cast<uint16_t>(unitSid));
    out.contentSid(static_cast<uint16_t>(item->getSid()));
    sendToTransceiver(GAME_SERVER_ID, out.packet());
    return true;
}

// Item sid 0 makes carriedForm take the first content that is no bomb; with nothing but bombs
// aboard, nothing is sent.
void dropFirstCargo(int unitSid)
{
    dropCargo(unitSid, 0);
}

// Puts the menu on the side where less of it leaves the screen, and below on a tie. With y = 400,
// reach 50, height 200 and a screen of 600, below overflows by 50 and above by 0, so the top is
// 400 - 50 - 200 = 150. With y = 100 both fit and the top is 150, below the unit.
int containerMenuTop(int y, int reach, int height, int screenH)
{
    const int belowOut = std::max(0, y + reach + height - screenH);
    const int aboveOut = std::max(0, reach + height - y);
    return belowOut > aboveOut ? y - reach - height : y + reach;
}

// Places and shows a menu that has already been built; without one it does nothing.
void openContainerMenu(int sid)
{
    MainSquid* unit = liveUnit(sid);
    if (!unit || !currentMenu())
        return;
    ScreenPos p;
    p.fromBoard(unit->x, unit->y);
    int y = p.y;
    ContainedFinder c;
    // The first cargo item alone decides the shift, and a unit without cargo gets its menu at its
    // own screen position. A range of 4 gives a reach of (4 + 1) * 16 = 80 pixels.
    for (c.firstContent(sid); c.current; c.nextContent())
        if (const ContentForm* f = getContentForm(c.current); f && (f->contentFlags & CFF_CARGO))
        {
            // Room for the blast ring the carried bomb shows around the unit.
            const int reach = static_cast<int>((getType(f->contentType)->getRange() + 1.0f) * 16.0f);
            MenuGump* menu = currentMenu();
            // The layout must come before totalHeight is read, as the placement depends on the
            // height of the current entries.
            menu->layout();
            y = containerMenuTop(p.y, reach, static_cast<int>(menu->totalHeight), screenHeight);
            break;
        }
    showMenuOnSid(sid, p.x, y);
}

void Carrier::buildMenu()
{
    const int sid = getSid();
    const bool mine = owner != 0 && owner == myPlayerId();
    const bool stuck = unitCannotMove(sid);
    if (!(getTypeFlags() & TYPE_FLAG_NEVER_PICKS_UP))
    {
        ContainedFinder c;
        for (c.firstContent(sid); c.current; c.nextContent())
        {
            const ContentForm* f = getContentForm(c.current);
            if (!f || f->contentType <= 0 || f->contentType >= numTypes)
                continue;
            const RiftType& type = *::getType(f->contentType);
            char line[256];
            if (f->contentFlags & CFF_CARGO)
            {
                const int price = static_cast<int>(getTypeCost(f->contentType));
                const bool affordable = canAfford(static_cast<float>(price));
                char priceText[96] = {};
                // One text slot serves three cases, in this order: the unit is paralysed, it is a
                // balloon in flight, or else the price.
                if (stuck)
                    xlatSprintf(priceText, "%s", translateText("~r~E(Парализован же он!!!)"));
                else if (flyingBalloon(*this))
                    xlatSprintf(priceText, "%s", translateText("~r~E(Летит же он!!!)"));
                else
                    xlatSprintf(priceText, translateText("за  %s%d~[IfortGump.3]"), affordable ? "" : "~r~E", price);
                if (mine)
                {
                    xlatSprintf(line, translateText("%sБрос~. ~i%s~.~[I%d.*] %s"), affordable ? "" : "~r~E",
                                type.getDescription(), f->contentType, priceText);
                    // Two sids share one parameter, the content in the upper 16 bits and the unit
                    // in the lower: content 300 on unit 17 gives 19660817. doMenuCommand takes the
                    // upper half back out.
                    addMenuItem(line, cmdCarrierDrop, (c.current << 16) | sid, 1,
                                !stuck && affordable && !hasDropDelay(sid));
                }
                else
                    addMenuText(priceText);
                xlatSprintf(line, translateText("Про   %s"), type.getDescription());
                addMenuItem(line, cmdForceHelp, f->contentType, 1, 1);
            }
            else if (f->contentFlags & CFF_WHOLE)
            {
                xlatSprintf(line, translateText("Несет:    ~i%s~.\n"), type.getDescription());
                addMenuText(line);
                if (mine)
                {
                    const bool spot = findCarrierDropSpot(sid, f->contentType).isValid();
                    xlatSprintf(line, translateText("%sБрос~. ~i%s~. %s"), "", type.getDescription(), "");
                    // The bare unit sid leaves the upper half 0, so dropCargo picks the first
                    // content that is no bomb.
                    addMenuItem(line, cmdCarrierDrop, sid, 1, !stuck && spot);
                }
            }
        }
    }
    // Called last, so that the carried things stand above the general entries.
    Unit::buildMenu();
}

int Carrier::doMenuCommand(const InputEvent& event)
{
    const int sid = getSid();
    // Only the low 26 bits identify the command; the constants below are masked alike, or a
    // constant with higher bits set would never match.
    const int32_t what = event.code & 0x03FFFFFF;
    // Only the local player commands its units from their menu.
    if (owner == myPlayerId() || inFortMode)
    {
        if (what == (cmdMoveCarrier & 0x03FFFFFF))
        {
            // The unit is selected before the cursor changes, so that the order given next has a
            // unit to apply to.
            selectSquid(sid, 0, 1);
            setCursorMode(CURSOR_ORDER_ANCHORED);
            return 1;
        }
        if (what == (cmdCarrierDrop & 0x03FFFFFF))
        {
            // The mask drops any sign bits the shift brings in for content sids of 0x8000 and up.
            // A result of 0 comes from the entry of a held thing.
            dropCargo(sid, (event.y >> 16) & 0xFFFF);
            return 1;
        }
        if (what == (cmdCarrierPickUp & 0x03FFFFFF))
        {
            requestPickUp(sid);
            return 1;
        }
    }
    return Unit::doMenuCommand(event);
}

int Carrier::onClick(const InputEvent& event)
{
    // An abstract carrier is not selected, but its click still reaches Unit.
    if (!isAbstract())
        selectSquid(getSid());
    return Unit::onClick(event);
}
