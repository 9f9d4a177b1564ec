/// @file The squid that stands for a player: never in the world, never saved, holding
/// the types the player has learnt as content forms.
#pragma once

#include "world/forms.h"

/// Events of the local player's squid.
inline constexpr int PLAYER_EVENT_SORE_LOSER_CHECK = 1; ///< 5 s after the squid appeared
inline constexpr int PLAYER_EVENT_SORE_LOSER_MARK = 2;  ///< 60 s after that, in a network battle

class PlayerSquid : public FormSquid
{
public:
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    void onContentsChanged(int sid, int how) override;
    void onWatchedEvent(int, int) override {}
    float handleMessage(int kind, int count, float interval) override;
    int isSaved() override { return 0; }
    void checkWorldOnly() override {}
    void dump() override;
};

/// Whether the battle is one between network peers (not a local one).
bool inNetworkBattle();
