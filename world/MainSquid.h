/// @file The world squid: the base of every squid that can stand on the board.
#pragma once

#include "world/BoardCoord.h"
#include "world/Squid.h"

/// The first and last columns and rows of a squid's footprint in tiles (inclusive).
struct FootTiles
{
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
};

class MainSquid : public Squid
{
public:
    MainSquid* asMainSquid() override { return this; }

    // --- queries of the type record ---------------------------------------------------
    int getGroup() const { return getRiftType()->group; }
    int getTheme() const { return getRiftType()->theme; }
    int getNumFrames() const { return getRiftType()->numFrames; }
    void getFootSize(int& footX, int& footY) const;
    /// Orientation letter of the current frame's key ('A'..'P'; 0 without keys).
    int getOrientation() const;
    int getOrientationIndex() const;
    /// The flag byte of the current frame's key.
    int getFrameFlags() const;
    int getMaxHitPoints() const;
    bool hasHitPoints() const;
    int getIslandId() const;
    void setIslandId(int id);
    bool isIsland() const;
    bool isSurface() const { return getTypeFlags() & TYPE_FLAG_SURFACE; }

    BoardCoord getPos() const { return {x, y}; }
    int getOwner() const { return owner; }
    int getHitPoints() const { return hitPoints; }
    void setHitPoints(int value) { hitPoints = static_cast<int16_t>(value); }
    int getFrame() const { return frame; }
    /// The footprint rectangle: from (x + 1 - footX, y + 1 - footY) to (x, y); bit 0 of
    /// flags adds the type's height.
    BoardRect getFootRect(int flags) const;
    /// Position minus half of the footprint.
    BoardCoord getFootOrigin() const;
    /// Tiles of the footprint at the present position (not clipped to the board).
    FootTiles getFootTiles() const;

    // --- virtual operations -----------------------------------------------------------
    void onDestroy(int popFlags) override;
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    void onCreate() override;
    void onTake() override;
    void depop(int popFlags) override;
    void pop(int popFlags) override;
    void putInto(int intoSid, int popFlags) override;
    int isSaved() override;
    void checkWorldOnly() override {}
    int doMenuCommand(const InputEvent& event) override;
    void dump() override;

    /// Sets the owner (0 or 1..8; 1..39 in metamap mode); a bad id changes nothing.
    virtual void setOwner(int playerId);
    /// Frame the renderer and the hit test use in place of the current one (-1 none).
    virtual int getBaseFrame() { return getRiftType()->baseFrame; }
    virtual void setSelected(bool on);
    virtual int getLevel();
    virtual void setLevel(int n);
    /// Marks the squid's frame rectangle dirty.
    virtual void draw();
    virtual void drawSelf() { draw(); }
    /// Puts the squid into the world at (x, y); a point off the board becomes (10, 10).
    virtual void popTo(float px, float py, int popFlags);
    /// popTo at a squid's position moved by a frame's hot-spot pixel offset.
    virtual void popAtHotSpot(int sid, const FrameHeader* frameHeader, int popFlags);
    /// Takes damage; answers 0 when the squid was destroyed, 1 otherwise.
    virtual int takeDamage(int amount, int attackerPlayer, int attackerSid);
    /// Nonzero makes takeDamage ignore the hit (`ignoresAttacker` of the game's pieces).
    virtual int ignoresDamageFrom(int attackerSid) { return 0; }
    /// Whether the squid gives mana to a piece with that footprint rectangle, centre,
    /// squared half diagonal and genus.
    virtual int suppliesMana(float x1, float y1, float x2, float y2, float cx, float cy, float halfDiagonalSquared,
                             uint32_t genus)
    {
        return 0;
    }
    /// Drawn right after the squid's frame at its screen point (`drawOverlay` of the
    /// game's pieces); the base draws nothing.
    virtual void drawExtra(int screenX, int screenY) {}
    /// Frame `frame` of the type's shapes with its hot spot at a screen point, scaled by
    /// the view's zoom; nothing for a type without shapes or a frame it does not have.
    static void drawTypeFrame(int screenX, int screenY, const RiftType* type, int frame);
    virtual void buildMenu();
    virtual int onClick(const InputEvent& event);
    /// Whether the squid's picture covers the screen point (pixel-exact, or its box for
    /// opaque-collide types).
    virtual int hitTest(int screenX, int screenY);

    bool hasLevel() const { return true; }

    // --- frames and hash level --------------------------------------------------------
    /// Sets the frame (flags 0 or pfANIM_DIRTY); a change of hash level re-hashes at once.
    void setFrame(int newFrame, int popFlags);
    /// Steps within the current orientation's frames; answers 1 when it wrapped.
    int stepFrame(int delta, int popFlags);
    int stepFrameReverse(int delta, int popFlags) { return stepFrame(-delta, popFlags); }
    /// Hash level of the current frame; stored in the squid.
    int computeHashLevel();
    /// Hash level a frame of this squid would have.
    int hashLevelForFrame(int f) const;
    /// Copies the overdraw and selected bits of value into the state flags.
    void setDrawFlags(int value)
    {
        constexpr uint8_t DRAW_BITS = sfOVDRAW | sfSELECTED;
        stateFlags = static_cast<uint8_t>((stateFlags & ~DRAW_BITS) | (value & DRAW_BITS));
    }
    /// Facing 0..7 from the orientation letter of the current frame ('L'..'O' give
    /// 0, 2, 4, 6); a wind archer keeps its facing quarter in the graph byte.
    int getDirection() const;

    /// Spot bits this squid puts on footprint tile (a, b).
    uint8_t spotBitsAt(const FootTiles& foot, int a, int b) const;
    /// Whether the squid's footprint touches the spot grid at all.
    bool touchesSpotGrid() const;
};

/// The plain world squid of placeholders: it goes when a squid it watches goes.
class MinimalSquid : public MainSquid
{
public:
    void onWatchedEvent(int watchedSid, int dependFormSid) override { destroySquid(0); }
};

/// Extent of a type's frame in tiles (the frame header's box); false when the frame
/// has no header. Replaceable for tests.
extern bool (*frameTileExtent)(const RiftType& type, int frame, float& tileW, float& tileH);

/// Menu information lines of a type (title, level, owner, element, class) and of a
/// squid (its type's lines, invisibility, paralysis, the priest's status).
void showTypeInfo(int typeNum, int level, int owner);
void showSquidInfo(int sid);

/// Position of the last own unit lost in battle (the key U centres the view on it);
/// every game reset forgets it.
extern BoardCoord lastLostSquidPos;

/// The position of a squid (invalid marker for a form or a bad sid).
BoardCoord getSquidPos(int sid);
/// Frame count of the squid's current orientation.
int getOrientationFrameCount(int sid);
/// Shows entry n of the squid's type's special frames (the frames its type file marks
/// "special", in order); nothing for a bad sid or an entry the type lacks.
void setSpecialFrame(int sid, int n);
