/// @file Squids that can be shot at, destroyed and salvaged: the consequences of a
/// destruction, burning, the island alert and the salvage item of the context menu.
#pragma once

#include "world/MainSquid.h"

/// Event code of the blast damage delivered one frame after a gun or vortex went.
inline constexpr int timedDamageEvent = 6699;
/// Event code that makes sure an abstract squid has its construction process.
inline constexpr int constructionCheckEvent = 6700;

/// Game-clock time before which the island alert does not sound again.
extern double islandAlertTime;
/// A hit on the local player's home island at game-clock time t: whether the alert
/// sounds; every hit holds the next alert off for 30 s.
bool islandAlertDue(double t);

class Damageable : public MainSquid
{
public:
    void onDestroy(int popFlags) override;
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
    void setSelected(bool on) override;
    int takeDamage(int amount, int attackerPlayer, int attackerSid) override;
    void buildMenu() override;

    /// Burning below half of the hit points: answers the burning process's form squid,
    /// or 0 (the process goes when the squid is back at half or more).
    int checkHurt();
    /// Adds the salvage item of the local player's squid to the menu under construction.
    static void showSalvageCost(int sid, int typeNum, int level);

private:
    void dropContents();
    void blastAndCrack(int popFlags);
};

/// Creates a squid of the type on the first acceptable tile of a 132-tile square spiral
/// around the point (owner from q & 0x7F); answers its sid, 0 when no tile was found.
int dropAtNearestFreeTile(float x, float y, int typeNum, int q);
/// Island inhabitants that run off (going 1) or fall (going 0) when a squid goes.
void releaseDudes(int sid, uint32_t genus, int going);
/// Gives the island under a point (a noIsland marker's 3 x 3 square, its island tile and
/// stalactite) to a player; a missing piece is reported.
void setIslandOwnerAt(float x, float y, int player);
