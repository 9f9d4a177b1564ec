/// @file Bridge pieces and their connectors: crack stages, linking with island pieces,
/// breaks and falls, and the game server's sweep that weakens loose chains.
#pragma once

#include <cstdint>

#include "world/MainSquid.h"

struct IntList;

inline constexpr int CRACK_SHOW_STAGE = 5;    ///< below it a piece shows its cracked picture
inline constexpr int CRACK_CARRIER_STAGE = 5; ///< at or below it carriers walk to safe ground
inline constexpr int CRACK_MAX_STAGE = 7;     ///< isCracked holds for stages 1..6

/// Event code of the regular process that lets a piece fall from a point.
inline constexpr int BRIDGE_FALL_EVENT = 9874;
/// Capacity of the chain list one sweep visit collects.
inline constexpr int BRIDGE_CHAIN_CAPACITY = 100;

/// A bridge piece. Crack stage in q bits 3..6; frame variant + 10 is the cracked picture.
class Bridge : public MainSquid
{
public:
    void destroySquid(int popFlags) override;
    void onDestroy(int popFlags) override;
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override {}
    float handleMessage(int kind, int param, float interval) override;
    int getBaseFrame() override { return frame; }
    void drawExtra(int screenX, int screenY) override;

    int getStage() const { return (q >> 3) & 0xF; }
    void setStage(int stage) { q = static_cast<int16_t>((q & ~0x78) | ((stage & 0xF) << 3)); }
    /// Variant of the current frame; above 19 reads as 1.
    int getVariant() const;

    /// Joins a bridge or island piece with its neighbours of the other kind. With a list
    /// the connectors are only made and listed (at most capacity of them).
    static void linkNeighbours(int sid, int* list, int* count, int capacity);
    static void addConnector(int bridgeSid, int otherSid, int* list, int* count, int capacity, int owner);
    static void adoptIsland(int bridgeSid, int otherSid);

    static int setCracked(int sid);
    static void clearCracked(int sid);
    static void setHard(int sid);
    static void forAll(int mode);
    static void update(int sid);

    static int hasCrackedFrame(int sid);
    static int isHardFrame(int sid);
    static int isCracked(int sid);
    static int isFallPending(int sid);

    static void collapse(int sid, float x, float y);
    static void scheduleFall(int sid, float x, float y);

    static void tick();
    static void visit(int sid);
    static int isSideOpen(int sid, const IntList& connections, int direction);
    static void collectChain(int sid, int depth, int fromSid);
    static void weaken(int sid, int amount);

private:
    /// Steps 2..6 of a break from point (px, py).
    void breakFrom(float px, float py);
};

/// A connector drawn where a bridge piece meets an island piece: q the bridge piece,
/// r the island piece, frame the side (0..3). Always a client squid, never transmitted.
class BridgeConnector : public MainSquid
{
public:
    void onWatchedEvent(int watchedSid, int dependFormSid) override {}
};

/// The bridge piece on the tile of (x, y) shows a cracked picture (0 off the board).
int isBridgeAt(float x, float y);
/// Registers the classes of bridge pieces and connectors.
void registerBridgeClasses();
/// Restarts the sweep over sids 6000..14000 for one period from the frame's game time.
void resetBridgeTimers();

/// The sweep's state, open for tests.
struct BridgeSweep
{
    float period = 10.0f;
    int firstSid = 6000;
    int lastSid = 14000;
    int position = 6000;
    double nextReset = 0.0;
};
extern BridgeSweep bridgeSweep;
/// The chain list of the visit in progress and its two walk flags.
extern IntList bridgeChainList;
extern int chainBroken;
extern int nearEnd;
