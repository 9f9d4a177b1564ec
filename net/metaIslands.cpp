/// @file The squids of the meta world: player and battle islands and the zones' turning
/// islands, drawn at the scale the camera's projection left in them, with the battle's
/// slot markers and labels, and the clicks on them turned into menus, tells and commands.
#include "net/metaDisplay.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/lobby.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/animator3d.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "net/ch.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstdio>

namespace
{

// The scale is 16.16 fixed point split over two 16-bit fields: the low 14 bits of hitPoints hold
// the whole part and r holds the fraction. The two bits left over in hitPoints are marks: 0x4000
// for clipped, and 0x8000 for a player island whose q names a form instead of a player.
constexpr int SCALE_INTEGER_MASK = 0x3FFF;
constexpr int CLIPPED_BIT = 0x4000;
constexpr int FIXED_ONE = 0x10000;
constexpr int zoCHALRING = 20;

/// The battle record of a battle island, or null.
const ChalBattle* battleOf(const MainSquid& s)
{
    // The record must name this very squid as its island, so a squid whose record was reused for
    // another island gets null.
    const ChalBattle* b = getChalBattle(s.getQ());
    return b && b->isValid() && b->sid == s.getSid() ? b : nullptr;
}

// The sid check matters here too, because hitTest and onClick call this without looking at bit
// 0x8000. When q holds a form number, a player record with the same number is refused unless its
// sid is this squid's.
const ChalPlayer* playerOf(const MainSquid& s)
{
    const ChalPlayer* p = getChalPlayer(s.getQ());
    return p && p->isValid() && p->sid == s.getSid() ? p : nullptr;
}

/// The picture a player island shows: its record's, or, while it goes (its q then names
/// the animator's form), the copy the animator took.
const Image* playerPicture(const MainSquid& s)
{
    if (!(uint16_t(s.hitPoints) & 0x8000))
    {
        const ChalPlayer* p = playerOf(s);
        return p ? &p->image : nullptr;
    }
    // The form may be gone or run another kind of process, and its animator may belong to another
    // island; each case gives null.
    const ProcessForm* form = getProcessForm(s.getQ());
    const auto* animator = form ? dynamic_cast<const IslandAnimator*>(form->getProcess()) : nullptr;
    return animator && animator->attachToSid == s.getSid() ? &animator->picture : nullptr;
}

/// The frame's pixel box at a screen point, grown about its centre by the scale.
void invalidateScaled(int sx, int sy, int w, int h, int hx, int hy, int32_t scale)
{
    int left = sx - hx, top = sy - hy, right = left + w, bottom = top + h;
    if (scale > FIXED_ONE)
    {
        // Shifting by 17 rather than 16 halves the growth, since each side takes half. A width of
        // 100 at scale 1.5 gives 100 * 0x8000 >> 17 = 25, and the extra pixel covers rounding.
        // Scales below 1 keep the full frame box.
        const int growX = static_cast<int>((static_cast<int64_t>(w) * (scale - FIXED_ONE)) >> 17) + 1;
        const int growY = static_cast<int>((static_cast<int64_t>(h) * (scale - FIXED_ONE)) >> 17) + 1;
        left -= growX, right += growX, top -= growY, bottom += growY;
    }
    invalidateBox(left, top, right, bottom, 0);
}

void drawCentred(const char* text, int x, int y, int font)
{
    TextContext c;
    c.font = font;
    c.color = colorWhite;
    c.flags = TEXT_SHADOW;
    c.shadowColor = colorBlack;
    c.shadowDx = c.shadowDy = 1;
    int w = 0, h = 0;
    measureText(text, w, h, c, -1);
    drawText(text, x - w / 2, y - h / 2, c, -1);
}

/// The slot a left click on a battle picture asks for: a 3 x 3 grid over the picture,
/// its centre no slot.
int slotOfClick(const MainSquid& s, int clickX, int clickY)
{
    FrameHeader h;
    const RiftType* type = s.getRiftType();
    // The size test also guards the two divisions by h.w and h.h below.
    if (!type->getFrameHeader(0, h) || h.w <= 0 || h.h <= 0)
        return -1;
    ScreenPos at;
    at.fromBoard(s.x, s.y);
    // With h.w 90 and h.hx 45, a click 20 pixels left of the anchor gives 25 * 3 / 90 = 0, the
    // left column. Clicks beyond the frame are clamped to the nearest cell. Sizes are unscaled,
    // which holds because onClick first insists on scale 1.
    const int column = std::clamp((h.hx + clickX - at.x) * 3 / h.w, 0, 2);
    const int row = std::clamp((h.hy + clickY - at.y) * 3 / h.h, 0, 2);
    // Indexed by row, then column, so the top left cell is slot 4 and the bottom middle one is
    // slot 0.
    static const int grid[3][3] = {{4, 1, 7}, {2, -1, 3}, {6, 0, 5}};
    return grid[row][column];
}

} // namespace

int32_t metaSquidScale(const MainSquid& s)
{
    // Whole part 1 with r 0x8000 gives 0x18000, or 1.5. The casts to uint16_t keep a negative r
    // from spreading its sign over the whole part, and the mask strips both mark bits.
    const int fixed = ((int(uint16_t(s.hitPoints)) & SCALE_INTEGER_MASK) << 16) | int(uint16_t(s.r));
    return fixed == 0 ? FIXED_ONE : fixed;
}

bool metaSquidClipped(const MainSquid& s)
{
    return (uint16_t(s.hitPoints) & CLIPPED_BIT) != 0;
}

bool metaSquidAtNormalScale(const MainSquid& s)
{
    const int fixed = ((int(uint16_t(s.hitPoints)) & SCALE_INTEGER_MASK) << 16) | int(uint16_t(s.r));
    return fixed == 0 || (fixed >= FIXED_ONE * 9 / 10 && fixed <= FIXED_ONE * 11 / 10);
}

/// Clicks count only at rest: a scale of 0 (none set) or exactly 1.
static bool clickable(const MainSquid& s)
{
    // Stricter than metaSquidAtNormalScale, because the player hit box and the slot grid are
    // worked out from unscaled picture sizes.
    const int fixed = ((int(uint16_t(s.hitPoints)) & SCALE_INTEGER_MASK) << 16) | int(uint16_t(s.r));
    return fixed == 0 || fixed == FIXED_ONE;
}

// --- player and battle islands ----------------------------------------------------------------

class MetaIsland : public MainSquid
{
public:
    void onCreate() override
    {
        // The base runs first because the flags are then assigned, not added, replacing whatever
        // it set.
        MainSquid::onCreate();
        // Drawn by drawExtra alone, at the camera's scale.
        stateFlags = sfOVDRAW;
        r = 0;
    }
    void onWatchedEvent(int, int) override {}
    int getBaseFrame() override { return -1; }
    void draw() override;
    void drawExtra(int screenX, int screenY) override;
    int hitTest(int screenX, int screenY) override;
    int onClick(const InputEvent& event) override;
};

// Paints nothing itself: it invalidates the area that drawExtra will paint. It ignores the clipped
// mark, so the area is refreshed even when drawExtra then draws nothing.
void MetaIsland::draw()
{
    ScreenPos at;
    at.fromBoard(x, y);
    const int32_t scale = metaSquidScale(*this);
    if (typeNum == playerIslandType)
    {
        const Image* picture = playerPicture(*this);
        // Without a picture, a 16 x 11 box is still invalidated.
        const int w = picture ? picture->width : 16, h = picture ? picture->height : 11;
        // Grown towards the bottom-right anchor.
        const int64_t sw = (static_cast<int64_t>(w) * std::max(scale, FIXED_ONE)) >> 16;
        // The full height is used although drawExtra squashes the picture to 11/16, so the box is
        // taller than what is drawn.
        const int64_t sh = (static_cast<int64_t>(h) * std::max(scale, FIXED_ONE)) >> 16;
        invalidateBox(at.x - static_cast<int>(sw) - 1, at.y - static_cast<int>(sh) - 1, at.x + 2, at.y + 2, 0);
    }
    else
    {
        FrameHeader h;
        // The box is 80 wider and 20 higher than the frame. Moving the hot spot by half of that,
        // 40 and 10, spreads the extra room evenly on both sides for labels that reach past the
        // picture.
        if (getRiftType()->getFrameHeader(0, h))
            invalidateScaled(at.x, at.y, h.w + 80, h.h + 20, h.hx + 40, h.hy + 10, scale);
    }
    invalidateAttachedGumps(getSid());
}

void MetaIsland::drawExtra(int screenX, int screenY)
{
    if (metaSquidClipped(*this))
        return;
    const int32_t c = metaSquidScale(*this);
    if (typeNum == playerIslandType)
    {
        const Image* picture = playerPicture(*this);
        // A record without its picture draws nothing (a picture that failed to build).
        if (!picture || !picture->shape)
            return;
        // The vertical scale is 11/16 of the horizontal one, so a 32-pixel-high picture shows 22
        // high at scale 1. hitTest uses the same fraction, and the two must change together. The
        // 64-bit product avoids overflow at large scales.
        drawShapeScaled(picture->shape, 0, screenX, screenY, 0, c, static_cast<int32_t>(int64_t(c) * 11 / 16));
        return;
    }
    const RiftType* type = getRiftType();
    if (!type->shapes)
        return;
    drawShapeScaled(type->shapes, 0, screenX, screenY, 0, c, c);
    // Without a matching record the island itself is still drawn, but no label or markers.
    const ChalBattle* b = battleOf(*this);
    if (!b)
        return;
    // The label's font does not scale with the island, so it appears only near natural size. The
    // incompatible notice takes the place of the description.
    if (b->hasVersionRange() && metaSquidAtNormalScale(*this))
    {
        if (b->isIncompatible())
            drawCentred(translateText("Incompatible"), screenX, screenY, 0);
        else if (b->description[0])
            drawCentred(b->description, screenX, screenY, 6);
    }
    // Each slot uses two frames: one from baseFrame on, read only for its position, and the marker
    // itself MAX_PLAYER_PER_BATTLE frames later.
    const int markerBase = type->baseFrame + MAX_PLAYER_PER_BATTLE;
    for (int s = 0; s < MAX_PLAYER_PER_BATTLE; ++s)
    {
        // A player id of 0 means an empty slot, which gets no marker.
        if (!b->playerIds[s] || type->baseFrame < 0)
            continue;
        FrameHeader h;
        if (!type->getFrameHeader(type->baseFrame + chalSlotGeometry[s].frame, h))
            continue;
        // The offset scales with the picture so markers stay on their slots: a wx of 40 at scale
        // 1.5 becomes 60.
        const int mx = screenX + static_cast<int>((int64_t(h.wx) * c) >> 16);
        const int my = screenY + static_cast<int>((int64_t(h.wy) * c) >> 16);
        drawShapeScaled(type->shapes, markerBase + chalSlotGeometry[s].frame, mx, my, 0, c, c);
    }
}

int MetaIsland::hitTest(int screenX, int screenY)
{
    if (metaSquidClipped(*this))
        return 0;
    if (typeNum != playerIslandType)
        return MainSquid::hitTest(screenX, screenY);
    const ChalPlayer* p = playerOf(*this);
    if (!p || !p->image.shape)
        return 0;
    ScreenPos at;
    at.fromBoard(x, y);
    // The anchor is the bottom right corner. A 40 x 32 picture anchored at (100, 100) is hit for x
    // 61 to 100 and y 79 to 100. The whole box counts, whatever the picture shows there.
    return screenX <= at.x && screenX > at.x - p->image.width && screenY <= at.y &&
           screenY > at.y - p->image.height * 11 / 16;
}

int MetaIsland::onClick(const InputEvent& event)
{
    if (!clickable(*this) || !playerIdKnown)
        return 0;
    // COMMAND_BIT stays in the mask so that a command sharing the button's low bits is not taken
    // for a right click.
    const bool right = (event.code & (COMMAND_BIT | 0x00FFFFFF)) == IE_RIGHT_BUTTON;
    if (typeNum == playerIslandType)
    {
        const ChalPlayer* p = playerOf(*this);
        if (!p)
            return 0;
        showPlayerMenu(static_cast<int>(p->id), event.x, event.y);
        return 1;
    }
    const ChalBattle* b = battleOf(*this);
    if (!b)
        return 0;
    const ChalPlayer* me = myChalPlayer();
    if (right)
    {
        if (!pushFancyMenu())
            return 0;
        char title[80];
        xlatSnprintf(title, sizeof title, "%s\n", getRiftType()->getDescription());
        addMenuTitle(title);
        const char* help = getConfigString("helpWord");
        addMenuItem(help && *help ? help : "?", cmdForceHelp, typeNum, 1, 1);
        // True only for a local player who is in this very battle and carries CPF_MASTER; a null
        // me gives false.
        const bool master = me && me->battle == static_cast<uint32_t>(b->id) && (me->flags & CPF_MASTER);
        addMenuItem(translateText("Change Description..."), cmdBattleDesc, keepCommandText(b->description), master, 1);
        showMenuOnSid(getSid(), event.x, event.y);
        return 1;
    }
    const int slot = slotOfClick(*this, event.x, event.y);
    // The negative slot of the centre cell must be ruled out before it indexes playerIds.
    if (slot < 0 || b->isIncompatible() || b->playerIds[slot] != 0)
        return 0;
    // The slot sits in the low 8 bits and the battle id above them: battle 5, slot 3 gives 1283.
    const int code = (b->id << 8) | slot;
    // A player already in another battle is asked before leaving it; otherwise the join is posted
    // at once. Both paths carry the same code.
    if (me && me->battle != 0 && me->battle != static_cast<uint32_t>(b->id))
        showTell(formatString("QueryLeaveJoinChalBattle(%d)", code).c_str());
    else
        postCommand(cmdChalSailJoinBattle, 0, code);
    return 1;
}

// --- zone islands ---------------------------------------------------------------------------

class ChallengeIsland : public MainSquid
{
public:
    void onCreate() override
    {
        MainSquid::onCreate();
        stateFlags = sfOVDRAW;
        r = 0;
        // With r also 0, the scale reads as 1.0 and the clipped mark is clear until a projection
        // is stored.
        hitPoints = 0;
    }
    void onWatchedEvent(int, int) override {}
    int getBaseFrame() override { return -1; }
    float handleMessage(int, int, float interval) override
    {
        // At least 1, so the modulo below never divides by zero. The animation wraps: with 8
        // frames, 7 is followed by 0.
        const int frames = std::max(1, getNumFrames());
        setFrame((frame + 1) % frames, 0);
        return interval;
    }
    void draw() override
    {
        depth = zoCHALRING;
        ScreenPos at;
        at.fromBoard(x, y);
        FrameHeader h;
        // Measures the current frame, not frame 0 as the battle islands do, because this island is
        // animated.
        if (getRiftType()->getFrameHeader(frame, h))
            invalidateScaled(at.x, at.y, h.w, h.h, h.hx, h.hy, metaSquidScale(*this));
        invalidateAttachedGumps(getSid());
    }
    void drawExtra(int screenX, int screenY) override
    {
        if (metaSquidClipped(*this) || !getRiftType()->shapes)
            return;
        const int32_t c = metaSquidScale(*this);
        drawShapeScaled(getRiftType()->shapes, frame, screenX, screenY, 0, c, c);
    }
    int onClick(const InputEvent& event) override
    {
        const int zone = getQ();
        // The range test comes before zoneTable is indexed, and pushFancyMenu comes last so that a
        // refused click leaves no menu pushed. Zone 0 is refused as well.
        if (!clickable(*this) || zone <= 0 || zone >= NUM_ZONE_RECORDS || !pushFancyMenu())
            return 0;
        const ZoneRecord& z = zoneTable[zone];
        char text[120];
        xlatSnprintf(text, sizeof text, "Challenge Area (id %d)\n", z.zoneId);
        addMenuTitle(text);
        xlatSnprintf(text, sizeof text, "~yNum Players:~.%d\n", z.values[0]);
        addMenuText(text);
        // The command carries the record's zoneId, not the table index taken from q.
        addMenuItem(translateText("Decend to this Level"), cmdQueryDecendToChalLevel, z.zoneId, 1, 1);
        const char* help = getConfigString("helpWord");
        addMenuItem(help && *help ? help : "?", cmdForceHelp, typeNum, 1, 1);
        showMenuOnSid(getSid(), event.x, event.y);
        return 1;
    }
};

void registerMetaSquidClasses()
{
    // One class serves both player and battle islands and tells them apart by typeNum.
    setSquidFactory(playerIslandType, &buildSquidClass<MetaIsland>);
    setSquidFactory(battleIslandType, &buildSquidClass<MetaIsland>);
    setSquidFactory(challengeIslandType, &buildSquidClass<ChallengeIsland>);
}
