/// @file The meta world display: the zones laid out on two rings around the layout's
/// centre, the lobby's player and battle islands projected through the camera with the
/// players' name tags, the kick-off effect, the player menu and information page, and
/// the clearing of every meta squid.
#include "net/metaDisplay.h"

#include "core/ConfigInterface.h"
#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/animator3d.h"
#include "display/effects.h"
#include "display/palette.h"
#include "display/sound.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/playerIdent.h"
#include "ui/Gump.h"
#include "ui/StyleText.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr float PI = 3.14159265f;
// Zone islands are projected at this height in parallax mode and at 0 otherwise. referenceScale is
// taken at the same height, so the division in projectMetaSquid compares like with like.
constexpr float ZONE_HEIGHT_PARALLAX = 4.0f;
constexpr float DEFAULT_RING_RADIUS = 22.0f;
constexpr float PARALLAX_RING_RADIUS = 60.0f;
// These three masks share a squid's hitPoints word: bits 0 to 13 hold the whole part of the scale,
// bit 14 the clipped mark, bit 15 the removal mark. The fraction goes into r.
constexpr int SCALE_INTEGER_MASK = 0x3FFF;
constexpr int CLIPPED_BIT = 0x4000;
constexpr int REMOVING_BIT = 0x8000;
constexpr int zoBATTLE = 10;
constexpr int ZONE_LABEL_FONT = 6, ZONE_NUMBER_FONT = 0;
/// Seconds between the frames of a turning zone island.
constexpr float ZONE_TURN_SECONDS = 0.25f;

// Stays 0 until updateMetaPlayerIslands first fills it, and is then kept. While it is 0,
// projectMetaSquid leaves scales undivided.
float referenceScale = 0.0f; ///< the projection of (0, 0) at height 4 by a fresh camera

bool parallax()
{
    return (screenModeFlags & SM_PARALLAX) != 0;
}

MainSquid* liveSquid(int sid)
{
    // Sid 0 means "no squid" throughout this code, so a record whose sid was reset to 0 ends here
    // as null. Stored sids can outlive their squid, which is why callers go through this lookup
    // before touching one.
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid* s = getSquid(sid);
    return s->isFree() || s->isDead() ? nullptr : s->asMainSquid();
}

/// The gumps attached to a squid, by table slot, read before any of them changes.
std::vector<Gump*> attachedGumps(int sid)
{
    std::vector<Gump*> out;
    if (!liveSquid(sid))
        return out;
    // The count bounds the walk to numSquids steps, so a list linked into a circle cannot hang it.
    int guard = 0;
    for (int c = getSquid(sid)->getHead(); c != 0 && guard < numSquids; c = getSquid(c)->getNext(), ++guard)
        if (GumpForm* form = getGumpForm(c); form && form->handle)
            if (Gump* g = getGump(form->handle); g && !g->isDead())
                out.push_back(g);
    return out;
}

void setGumpShown(Gump* g, bool shown)
{
    // Nothing is invalidated when the flag already fits, so calling this on every pass costs no
    // redraw. A real change invalidates on both sides of the flag flip.
    if (shown == ((g->flags & GF_SHOWN) != 0))
        return;
    g->invalidate();
    if (shown)
        g->flags |= GF_SHOWN;
    else
        g->flags &= ~GF_SHOWN;
    g->invalidate();
}

/// Stores a projection's 16.16 scale and clipped mark in the squid's two words,
/// keeping the removal mark of an island that is going.
void storeScale(MainSquid& s, float scale, bool clipped)
{
    // A scale of 1.5 becomes 0x18000: r gets 0x8000 and hitPoints gets 1, or 0x4001 when clipped.
    // The upper clamp keeps the whole part within its 14 bits. A reader must take r as unsigned,
    // since 0x8000 is negative as int16_t.
    const auto fixed = static_cast<int64_t>(std::clamp(double(scale) * 65536.0, 0.0, double(0x3FFFFFFF)));
    // Read before hitPoints is overwritten below; otherwise the removal mark would be lost with
    // each projection.
    const int removing = uint16_t(s.hitPoints) & REMOVING_BIT;
    s.r = int16_t(uint16_t(fixed & 0xFFFF));
    s.hitPoints = int16_t(uint16_t((int(fixed >> 16) & SCALE_INTEGER_MASK) | (clipped ? CLIPPED_BIT : 0) | removing));
}

/// Takes a squid out of the world when it is in it; answers whether it was.
bool takeOut(MainSquid& s)
{
    if (s.isVoid())
        return false;
    // Callers change the squid's projection words while it is out and put it back with putAt. The
    // answer lets them leave a squid out that was not in the world before.
    s.depop(0);
    return true;
}

void putAt(MainSquid& s, const BoardCoord& at)
{
    s.popTo(at.x, at.y, 0);
}

/// A label anchored to a zone's island, in its font with a drop shadow.
Gump* zoneLabel(int sid, const char* text, int font, bool centreVertically)
{
    auto* label = new StyleLabelGump(10, 10, font, colorWhite);
    label->textContext.flags |= TEXT_SHADOW;
    label->textContext.shadowColor = colorBlack;
    label->addRun(text, label->textContext);
    // The size must be fitted before place below, which takes half the width, and for vertical
    // centring half the height, as its offset.
    label->fitToText(0, 0);
    label->flags |= GF_NO_CLAMP;
    label->relativeDepth = 19;
    label->anchorToSid(sid);
    label->place(-label->width / 2, centreVertically ? -label->height / 2 : 10, rootGump);
    return label;
}

/// The tag offsets from the island picture's bottom-right anchor, by seat.
void tagOffset(const ChalPlayer& p, float W, float H, float w, float h, float& x, float& y)
{
    if (p.battle == 0 || p.slot >= MAX_PLAYER_PER_BATTLE)
    {
        // Without a seat the tag is centred on the picture. With W 100, H 60, w 40 and h 20 the
        // offset is (-70, -40): the tag spans -70 to -30 across a picture that spans -100 to 0.
        x = -W / 2 - w / 2, y = -H / 2 - h / 2;
        return;
    }
    // Seats 0 and 1 sit centred below and above the picture, 2 and 3 to its left and right at the
    // top edge. Seats 4 and 7 are above it, 5 and 6 below it, flush with its right or left side.
    const float table[MAX_PLAYER_PER_BATTLE][2] = {
        {-W / 2 - w / 2, 0}, {-W / 2 - w / 2, -H - h}, {-W - w, -H}, {0, -H},
        {-w, -H - h},        {-W, 0},                  {-w, 0},      {-W, -H - h},
    };
    x = table[p.slot][0], y = table[p.slot][1];
}

} // namespace

// A non-zero value makes the next updateMetaDisplay that gets past its early return centre the
// view on the local player, once.
int metaCenterRequest = 0;

// --- projection and layout --------------------------------------------------------------------

BoardCoord projectMetaSquid(MainSquid& s, float x, float y, float height, bool& clipped, bool divide)
{
    Camera3D::Projection p = metaCamera.project(x, y, height);
    float scale = p.scale;
    if (divide && parallax() && referenceScale > 0.0f)
        scale /= referenceScale;
    // The caller's clipped flag is stricter than the camera's: a scale outside 0.9 to 1.1 also
    // counts, which hides name tags and zone labels. The negated range test makes a NaN scale
    // count as clipped too.
    clipped = p.clipped || !(scale >= 0.9f && scale <= 1.1f);
    // Only the camera's own clipping is stored. At scale 1.2 the caller sees clipped, while the
    // squid keeps its scale without the clipped bit.
    storeScale(s, p.clipped ? 0.0f : scale, p.clipped);
    return {p.x, p.y};
}

// Seen from the centre, an island takes an angle of twice asin(size / radius), so pi divided by
// that arc sine fit around the circle. Size 2 on radius 22 gives about 34.5, hence 34.
int zoneRingCapacity(float islandSize, float radius)
{
    // Past a ring too small for one island the arc sine has no value: such a ring
    // still takes one zone.
    if (!(radius > 0.0f) || !(islandSize < radius))
        return 1;
    const float c = PI / std::asin(islandSize / radius);
    // An island size of 0 makes the quotient infinite, which answers 1. The cap of 1000 is applied
    // before the conversion to int, so a tiny size cannot overflow it.
    return std::isfinite(c) && c >= 1.0f ? static_cast<int>(std::min(c, 1000.0f)) : 1;
}

// Fills the rings in order, each up to its capacity. With the default radius 22, island size 2 and
// 80 zones, the two rings take 34 each and the last 12 join the outer one, making 46.
ZoneRings layoutZoneRings(int zones, float islandSize, const MetaLayout& layout, float boardW, float boardH,
                          bool withParallax)
{
    ZoneRings rings;
    if (layout.fromServer)
    {
        rings.centre[0] = layout.centre[0];
        rings.centre[1] = layout.centre[1];
    }
    else
    {
        rings.centre[0] = boardW / 2;
        rings.centre[1] = boardH / 2;
    }
    int remaining = std::max(zones, 0);
    for (int r = 0; r < CL_NUM_ZONE_RINGS; ++r)
    {
        const float radius = layout.fromServer ? layout.radius[r] : DEFAULT_RING_RADIUS;
        // Capacity comes from the radius before parallax enlarges it, so a zone keeps its ring and
        // its place on it in both modes.
        rings.count[r] = std::min(zoneRingCapacity(islandSize, radius), remaining);
        remaining -= rings.count[r];
        if (layout.fromServer)
            rings.radius[r] = withParallax ? radius * PARALLAX_RING_RADIUS / DEFAULT_RING_RADIUS : radius;
        else
            rings.radius[r] = withParallax ? PARALLAX_RING_RADIUS : DEFAULT_RING_RADIUS;
    }
    // Zones beyond both rings' room crowd onto the outer one.
    rings.count[CL_NUM_ZONE_RINGS - 1] += remaining;
    return rings;
}

void updateMetaDisplay()
{
    // This is the full rebuild: it destroys and recreates the zone islands and their labels.
    // updateMetaPlayerIslands only moves what exists. Both need the local player to be known.
    if (!playerIdKnown || !myChalPlayer())
        return;
    setParallaxDivisor(metaCamera.zoomFactor());
    clearZoneSquids();
    // -1 sets every bit of the second argument, so position, tag text and tag place are all
    // refreshed.
    for (int i = 1; i < CL_NUM_CHAL_PLAYERS; ++i)
        updateChalPlayerSquid(i, -1);
    for (int i = 1; i < CL_NUM_CHAL_BATTLES; ++i)
        updateChalBattleSquid(i);

    int zones = 0;
    for (int i = 1; i < NUM_ZONE_RECORDS; ++i)
        zones += zoneTable[i].zoneId > 0 ? 1 : 0;
    // The current zone stays out of the rings (when it is listed at all).
    for (int i = 1; i < NUM_ZONE_RECORDS; ++i)
        if (zoneTable[i].zoneId > 0 && zoneTable[i].zoneId == lobbyZone())
        {
            // Taken off once at most. The placing loop below skips the same zone, so the ring
            // counts match the islands actually placed.
            --zones;
            break;
        }
    float islandSize = 2.0f;
    FrameHeader h;
    // Picture pixels become board cells of 16 by 11, and the larger side counts: a frame 64 wide
    // and 33 high gives max(3, 4) = 4. Without a type or frame header the size stays 2.
    if (const RiftType* t = getType(challengeIslandType); t && t->getFrameHeader(0, h))
        islandSize = std::max(std::floor(h.h / 11.0f), std::floor(h.w / 16.0f));
    // Without a board size, twice the layout's centre stands for it, so halving it in
    // layoutZoneRings gives that centre back.
    const float boardW = CS.layout.board[0] > 0 ? CS.layout.board[0] : 2 * CS.layout.centre[0];
    const float boardH = CS.layout.board[1] > 0 ? CS.layout.board[1] : 2 * CS.layout.centre[1];
    const ZoneRings rings = layoutZoneRings(zones, islandSize, CS.layout, boardW, boardH, parallax());

    int ring = 0, at = 0;
    for (int k = 1; k < NUM_ZONE_RECORDS; ++k)
    {
        ZoneRecord& z = zoneTable[k];
        if (z.zoneId <= 0 || z.zoneId == lobbyZone())
            continue;
        // A full ring passes the zone to the next one, and counting restarts there. The last ring
        // is never left, so it also takes the zones crowded onto it.
        while (ring < CL_NUM_ZONE_RINGS - 1 && at >= rings.count[ring])
            ring += 1, at = 0;
        MainSquid* s = liveSquid(z.sid);
        if (!s)
        {
            Squid* made = createSquid(challengeIslandType, allocCLIENT);
            s = made ? made->asMainSquid() : nullptr;
            // When no squid can be made the loop ends, leaving the remaining zones without islands
            // until a later rebuild.
            if (!s)
                break;
            // A random first frame keeps the islands from turning in step. The lower bound of 1
            // guards the random range against a type without frames.
            s->frame = static_cast<uint8_t>(randomInt(std::max(1, s->getNumFrames())));
            z.sid = s->getSid();
            new RegularProcess(0, z.sid, ZONE_TURN_SECONDS);
        }
        else
            takeOut(*s);
        s->setQ(k);
        // The zones of a ring are spread evenly: with 8 on it, the one at place 2 stands at 90
        // degrees, straight along y from the centre.
        const float angle = 2.0f * PI / static_cast<float>(std::max(rings.count[ring], 1)) * static_cast<float>(at);
        z.pos[0] = rings.centre[0] + rings.radius[ring] * std::cos(angle);
        z.pos[1] = rings.centre[1] + rings.radius[ring] * std::sin(angle);
        bool clipped = false;
        const BoardCoord shown =
            projectMetaSquid(*s, z.pos[0], z.pos[1], parallax() ? ZONE_HEIGHT_PARALLAX : 0.0f, clipped, true);
        putAt(*s, shown);
        if (!clipped)
        {
            char text[80];
            if (z.values[0] > 0)
                xlatSnprintf(text, sizeof text, "Игроки: %d  Средн. Уров.:%d", z.values[0], z.values[1]);
            else
                xlatSnprintf(text, sizeof text, "%s", translateText("Пусто"));
            zoneLabel(z.sid, text, ZONE_LABEL_FONT, false);
            xlatSnprintf(text, sizeof text, "%d", z.zoneId);
            zoneLabel(z.sid, text, ZONE_NUMBER_FONT, true);
        }
        ++at;
    }
    if (metaCenterRequest)
    {
        // Centring comes last, when the islands have been projected and placed.
        centerViewOnMyPlayer();
        metaCenterRequest = 0;
    }
}

void updateMetaPlayerIslands()
{
    if (!playerIdKnown || !myChalPlayer())
        return;
    // Done on the first pass only. A clipped reference falls back to 1, which leaves scales
    // unchanged and keeps the test above from repeating the work.
    if (referenceScale <= 0.0f)
    {
        const Camera3D fresh;
        const Camera3D::Projection p = fresh.project(0.0f, 0.0f, ZONE_HEIGHT_PARALLAX);
        MX_ASSERT_TEXT(!p.clipped, "!clipped");
        referenceScale = p.clipped ? 1.0f : p.scale;
    }
    setParallaxDivisor(metaCamera.zoomFactor());
    // Outside parallax mode positions change only while the camera animates, so the pass ends
    // here; the divisor has already been brought up to date.
    if (!metaCamera.animating && !parallax())
        return;
    if ((screenModeFlags & SM_BACK_BUFFER_DIB) && theRenderer)
        theRenderer->addDirtyRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    for (int i = 1; i < CL_NUM_CHAL_PLAYERS; ++i)
        updateChalPlayerSquid(i, -1);
    for (int i = 1; i < CL_NUM_CHAL_BATTLES; ++i)
        updateChalBattleSquid(i);
    for (int k = 1; k < NUM_ZONE_RECORDS; ++k)
    {
        ZoneRecord& z = zoneTable[k];
        MainSquid* s = z.zoneId > 0 && z.zoneId != lobbyZone() ? liveSquid(z.sid) : nullptr;
        if (!s)
            continue;
        s->setQ(k);
        takeOut(*s);
        bool clipped = false;
        putAt(*s, projectMetaSquid(*s, z.pos[0], z.pos[1], parallax() ? ZONE_HEIGHT_PARALLAX : 0.0f, clipped, true));
        // Labels are shown or hidden here, not rebuilt, so their text stays as updateMetaDisplay
        // wrote it.
        for (Gump* g : attachedGumps(z.sid))
            setGumpShown(g, !clipped);
    }
}

// --- player and battle islands -----------------------------------------------------------------

void updateChalPlayerSquid(int playerId, int what)
{
    // The bits of "what" choose the work: 1 projects and moves the island, 2 places the tag, 4
    // rewrites its text. Bit 4 implies placing, as new text changes the tag's size. The tag's
    // visibility is refreshed whatever the bits.
    ChalPlayer* p = getChalPlayer(playerId);
    if (!playerIdKnown || !p || !p->isValid())
        return;
    MainSquid* s = liveSquid(p->sid);
    if (!s)
        return;
    // Starts from the mark stored on the squid, so a call without bit 1 still knows whether to
    // hide the tag.
    bool clipped = metaSquidClipped(*s);
    if ((what & 1) && !s->isAstral())
    {
        const bool wasIn = takeOut(*s);
        s->setQ(playerId);
        s->owner = static_cast<uint8_t>(playerId);
        const BoardCoord at = projectMetaSquid(*s, p->pos[0], p->pos[1], 0.0f, clipped, false);
        // An island that was out of the world gets its new scale and owner but stays out.
        if (wasIn)
            putAt(*s, at);
    }
    Gump* tagGump = findGump(p->tagHandle);
    auto* tag = dynamic_cast<StyleTextGump*>(tagGump);
    if (!tag)
        return;
    // The tag is taken off before its text, size or flags change, and placed again at the end; a
    // return in between would leave it off the screen.
    voidIfPlaced(tag);
    if (what & 4)
    {
        tag->setText("");
        TextContext fixed = tag->textContext;
        if (p->flags & CPF_BETA)
            tag->addRun("BETA:", fixed);
        else if (p->flags & CPF_DEMO)
            tag->addRun("DEMO:", fixed);
        const bool isMe = playerId == myChalPlayerId();
        tag->textContext.color = isMe && playerIdKnown ? colorYellow : colorWhite;
        // The tag text is the game's own mark-up around the handle, which was made
        // safe to show when it arrived.
        tag->parseStyleEscapes(p->tagText);
        if (p->flags & CPF_MASTER)
            tag->parseStyleEscapes(translateText("МАСТЕР\n"));
        // The fit must follow the last run and precede tagOffset, which works from the tag's width
        // and height.
        tag->fitSize(0, 0);
    }
    if (what & 6)
    {
        // The picture's height counts at 11/16, so 64 rows become 44 in the offsets.
        const float W = static_cast<float>(p->image.width), H = static_cast<float>(p->image.height) * 11 / 16;
        float x = 0, y = 0;
        tagOffset(*p, W, H, tag->width, tag->height, x, y);
        tag->x = x;
        tag->y = y;
    }
    if (clipped || metaSquidClipped(*s))
        tag->flags &= ~GF_SHOWN;
    else
        tag->flags |= GF_SHOWN;
    tag->place(tag->x, tag->y, rootGump);
}

void updateChalBattleSquid(int battleId)
{
    ChalBattle* b = getChalBattle(battleId);
    MainSquid* s = b && b->isValid() ? liveSquid(b->sid) : nullptr;
    if (!s || s->isAstral())
        return;
    const bool wasIn = takeOut(*s);
    s->setQ(battleId);
    bool clipped = false;
    const BoardCoord at = projectMetaSquid(*s, b->pos[0], b->pos[1], 0.0f, clipped, false);
    // Set while the island is out of the world, before it is put back.
    s->depth = zoBATTLE;
    if (wasIn)
        putAt(*s, at);
}

void createChalPlayerTag(int playerId)
{
    ChalPlayer* p = getChalPlayer(playerId);
    if (!p || !liveSquid(p->sid))
        return;
    // Removing the old tag first keeps a player at one tag. The new one is empty and hidden until
    // updateChalPlayerSquid writes its text with bit 4 and shows it.
    killChalPlayerTag(playerId);
    auto* tag = new StyleTextGump(120, 20, 0, colorWhite);
    tag->ignoreMouse(true);
    tag->setScrollBarShown(false);
    tag->flags &= ~GF_SHOWN;
    tag->anchorToSid(p->sid);
    tag->place(0, 0, rootGump);
    // The record keeps the handle, not the pointer: the gump may go on its own, and findGump then
    // tells.
    p->tagHandle = tag->uniqueHandle;
}

void killChalPlayerTag(int playerId)
{
    ChalPlayer* p = getChalPlayer(playerId);
    if (!p || !p->tagHandle)
        return;
    if (Gump* tag = findGump(p->tagHandle))
        tag->kill();
    p->tagHandle = 0;
}

void invalidateAttachedGumps(int sid)
{
    for (Gump* g : attachedGumps(sid))
        g->invalidate();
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
    // The seat's frame follows the battle type's base frame, and its offset in pixels is turned
    // into cells: wx 32 and wy 22 move the effect by 2 and 2. Without a header the effect appears
    // at the battle's own position.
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

// --- clearing and queries -----------------------------------------------------------------------

void clearChalPlayerSquid(int i)
{
    ChalPlayer* p = getChalPlayer(i);
    if (!p)
        return;
    // The tag is anchored to the island, so it goes before the squid does. The sid is zeroed even
    // when the squid had already gone.
    killChalPlayerTag(i);
    if (MainSquid* s = liveSquid(p->sid))
        s->destroySquid(0);
    p->sid = 0;
    p->image.release();
}

void clearChalBattleSquid(int i)
{
    ChalBattle* b = getChalBattle(i);
    if (!b)
        return;
    if (MainSquid* s = liveSquid(b->sid))
        s->destroySquid(0);
    b->sid = 0;
}

void clearZoneSquid(int zone)
{
    // A record without a zone id is left alone, so clear the squid before wiping the id;
    // afterwards this call would no longer reach it.
    if (zone < 0 || zone >= NUM_ZONE_RECORDS || zoneTable[zone].zoneId <= 0)
        return;
    if (MainSquid* s = liveSquid(zoneTable[zone].sid))
        s->destroySquid(0);
    zoneTable[zone].sid = 0;
}

void clearZoneSquids()
{
    for (int k = 0; k < NUM_ZONE_RECORDS; ++k)
        clearZoneSquid(k);
}

void clearMetaSquids()
{
    clearZoneSquids();
    for (int i = 1; i < CL_NUM_CHAL_PLAYERS; ++i)
        clearChalPlayerSquid(i);
    for (int i = 1; i < CL_NUM_CHAL_BATTLES; ++i)
        clearChalBattleSquid(i);
}

int getMyMetaSquid()
{
    const ChalPlayer* me = playerIdKnown ? myChalPlayer() : nullptr;
    return me && liveSquid(me->sid) ? me->sid : 0;
}

void notifyFortChanged()
{
    dispatchGumpEvent(InputEvent{cmdFortChanged, 0, 0}, 0, 0, 1);
}

const Image* metaIslandImage(int typeNum, int index)
{
    // The answer points into the player's or battle's record. clearChalPlayerSquid releases a
    // player's picture, so callers should not hold on to the pointer.
    if (typeNum == playerIslandType)
    {
        const ChalPlayer* p = getChalPlayer(index);
        return p && p->image.shape ? &p->image : nullptr;
    }
    if (typeNum == battleIslandType)
    {
        const ChalBattle* b = getChalBattle(index);
        return b && b->image.shape ? &b->image : nullptr;
    }
    return nullptr;
}

int getReliability(int playerId)
{
    const ChalPlayer* p = getChalPlayer(playerId);
    // A player without games counts as fully reliable, which also keeps the division below from
    // zero. 7 completed of 9 gives 77, as the integer division rounds down.
    if (!inMetamapMode || !p || p->coreData.totalGames == 0)
        return 100;
    return std::clamp(p->coreData.completedGames * 100 / p->coreData.totalGames, 0, 100);
}

void showPlayerMenu(int playerId, int x, int y)
{
    const ChalPlayer* p = getChalPlayer(playerId);
    if (!p || !p->isValid())
        return;
    if (playerId != myChalPlayerId())
    {
        // Another player's menu is shown only if buildPlayerMenu made one; the items below are for
        // the local player alone.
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

void showPlayerInfo(int subId)
{
    // Static, so the values outlive this call and the page can still read them; each call
    // overwrites the last player's.
    static Configuration store("p");
    PlayerIdent id;
    id.subId = subId;
    const bool found = id.resolve() != 0;
    const char* unknown = translateText("(unknown)");
    std::string handle = unknown, realName = unknown, language = unknown, suffix;
    int games = 0, completed = 0, reliability = 0, level = 0, sacs = 0, major = 0, minor = 0;
    const char* tell = "PlayerSubIdNotFound";
    // A lobby record wins over a battle one. If neither is found, the page name stays
    // "PlayerSubIdNotFound" and the numbers stay 0.
    const ChalPlayer* c = found && inMetamapMode ? CS.findBySubId(static_cast<uint32_t>(subId)) : nullptr;
    const Player* b = nullptr;
    if (found && inBattleMode)
        for (int i = 1; i < MAX_PLAYERS && !b; ++i)
            if (getPlayer(i) && getPlayer(i)->subId == subId)
                b = getPlayer(i);
    const CoreData* core = c ? &c->coreData : b ? &b->coreData : nullptr;
    if (core)
    {
        games = core->totalGames;
        completed = core->completedGames;
        reliability = games ? std::clamp(completed * 100 / games, 0, 100) : 100;
        level = core->getLevel() & 0xFF;
        // Each rank is worth 44 levels: level 3 at rank 2 gives 3 + 88 - 1 = 90.
        sacs = level + 44 * core->rank - 1;
    }
    if (c)
    {
        handle = realName = c->handle;
        language = translateText(languageName(static_cast<int>(c->language)));
        major = c->versionMajor;
        minor = c->version;
        suffix = (c->flags & CPF_DEMO) ? "(demo)" : (c->flags & CPF_BETA) ? "(beta)" : "";
        tell = "MetaPlayer";
    }
    else if (b)
    {
        // A battle record fills in only the name and the game figures; real name and language keep
        // the "(unknown)" text.
        handle = b->name;
        tell = "Player";
    }
    char ip[32] = "";
    // The lowest byte is printed first. Without a known address the text stays empty.
    if (found && id.ip)
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", id.ip & 0xFF, (id.ip >> 8) & 0xFF, (id.ip >> 16) & 0xFF,
                      id.ip >> 24);
    store.clear();
    // The names are the players' own texts: stored escaped, read back as they stand.
    configPrintf(store, "subId = %d", subId);
    configPrintf(store, "handle = \"%s\"", escapeConfigText(handle).c_str());
    configPrintf(store, "realName = \"%s\"", escapeConfigText(realName).c_str());
    configPrintf(store, "ip = \"%s\"", ip);
    configPrintf(store, "totalGames = %d", games);
    configPrintf(store, "completedGames = %d", completed);
    configPrintf(store, "reliability = %d", reliability);
    // With no player found this writes 100, since reliability is still 0.
    configPrintf(store, "unreliability = %d", 100 - reliability);
    configPrintf(store, "level = %d", level);
    configPrintf(store, "sacs = %d", sacs);
    configPrintf(store, "language = \"%s\"", escapeConfigText(language).c_str());
    configPrintf(store, "version = \"%d.%d%s\"", major, minor, suffix.c_str());
    showTell(tell);
}
