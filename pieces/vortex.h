/// @file Vortexes: the temples that bind an island to their owner, supply the mana of
/// their weather and deliver sun walkers, and the ascension that lifts a player's island
/// out of a battle into its fort.
#pragma once

#include "core/IntList.h"
#include "world/Damageable.h"

class MuxletStream;
struct MxPacket;

/// The vortexes in the world.
inline constexpr int VORTEX_LIST_CAPACITY = 20;
extern IntList vortexList;

/// The vortex's q word: its ascension.
inline constexpr int ASCENT_IDLE = 0, ASCENT_REQUESTED = 1, ASCENT_COUNTDOWN = 2, ASCENT_REMOVED = 3,
                     ASCENT_DESCENDING = 4;
/// Events of the vortex's timers: the destruction sweep, the animation, the flicker,
/// the ascension countdown and the descent.
inline constexpr int VORTEX_SWEEP_EVENT = 0, VORTEX_ANIM_EVENT = 1, VORTEX_FLICKER_EVENT = 2,
                     VORTEX_COUNTDOWN_EVENT = 3, VORTEX_DESCENT_EVENT = 4;
/// Seconds of the countdown on the game server and on the other peers, which remove
/// the island themselves when the game server's word does not come.
inline constexpr int ASCENT_SERVER_SECONDS = 3, ASCENT_CLIENT_SECONDS = 23;
/// The value of an Ascend confirmed although the priest is off the island.
inline constexpr int ASCEND_CONFIRMED = 0x10000;

/// The common vortex: every vortex type's behaviour but its animation and drawing.
class Vortex : public Damageable
{
public:
    Vortex();
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    float handleMessage(int kind, int count, float interval) override;
    int doMenuCommand(const InputEvent& event) override;
    void setOwner(int playerId) override;
    /// Under construction a hit delays the construction instead.
    int takeDamage(int amount, int attackerPlayer, int attackerSid) override;
    int suppliesMana(float x1, float y1, float x2, float y2, float cx, float cy, float halfDiagonalSquared,
                     uint32_t genus) override;
    void buildMenu() override;
    void drawSelf() override;
    void drawExtra(int screenX, int screenY) override;

    int ascent() const { return q; }

protected:
    /// The class's animation timer (seconds) and whether it starts on its start frames.
    virtual float animationInterval() const { return 0.08f; }
    virtual bool startsOnStartFrames() const { return false; }
    /// Dirty margins left, top, right, bottom of the class's picture.
    virtual void dirtyMargins(int& l, int& t, int& r, int& b) const { l = t = r = b = 0; }
    /// The frame drawn under the overlay: the class's own rule.
    virtual void drawUnderOverlay(int screenX, int screenY);
    void drawAscentOverlay(int screenX, int screenY);

private:
    void ascend();
    float countdown(int count);
};

class RainVortex : public Vortex
{
protected:
    bool startsOnStartFrames() const override { return true; }
    void dirtyMargins(int& l, int& t, int& r, int& b) const override { l = 12, t = 29, r = 12, b = 23; }
    void drawUnderOverlay(int screenX, int screenY) override;
};

class WindVortex : public Vortex
{
protected:
    void dirtyMargins(int& l, int& t, int& r, int& b) const override { l = 39, t = 30, r = 33, b = 34; }
    void drawUnderOverlay(int screenX, int screenY) override;
};

class ThunderVortex : public Vortex
{
protected:
    float animationInterval() const override { return 0.1f; }
    bool startsOnStartFrames() const override { return true; }
    void dirtyMargins(int& l, int& t, int& r, int& b) const override { l = 27, t = 0, r = 28, b = 30; }
};

/// Stores the island's vortex and tells the lobby view that the fort changed.
void setIslandVortex(int islandId, int sid);
/// Removes the island of the vortex on this peer, without telling anybody: its
/// bridges, pieces and island parts go, the owner's fort records the territory, and
/// the owner returns to the fort screen.
void removeIsland(Vortex& vortex, int islandId);
/// Whether a squid at a place is a piece on the island (or a part of the island) that
/// an island's removal takes; owners other than `spared` (9999 spares nobody).
bool isRemovedWithIsland(int sid, int islandId, int spared);
/// Packet 81. The game server takes an ascension's start only from the vortex's owner
/// for its own idle vortex on that island, relays it to the other players and removes
/// the island itself after its countdown; a client takes it only from the game server.
void handleAscendIsland(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Registers the vortex classes and the vortex list.
void registerVortexClasses();
