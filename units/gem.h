/// @file Buried items: squids that hide a bomb and twinkle, the weighted draw of the
/// hidden bomb, the host's burying and digging up; and the decorative trees and edge
/// farms that wither in fort mode.
#pragma once

/// Weight of a bomb type in the draw by its class 0..3; other classes never come out.
inline constexpr int BURIED_CLASS_WEIGHTS[4] = {20, 30, 50, 100};
/// Event of the twinkle and of the withering timers.
inline constexpr int TWINKLE_EVENT = 0, WITHER_EVENT = 0;
/// Ticks of one second over which a tree or edge farm withers away.
inline constexpr int WITHER_TICKS = 3;

/// The buried-item drops still to come in this battle.
extern int pendingBuriedDrops;
/// The battle begins: the drops of buried items are scheduled.
void startBuriedItemDrops();
/// A bomb type drawn by class weight from the program's generator; 0 when the type
/// table holds no bomb of a weighted class.
int pickRandomBuriedType();
/// Replaces a live buried squid by what it hides; answers the new sid, 0 when the sid
/// names no live buried squid.
int digUpBuried(int sid);
/// The game server buries one bomb at a random island spot of the battle area.
void buryRandomItem();
/// Whether a squid's tree or edge farm withering runs (fort mode, game server).
void startWithering(int sid);
/// Registers the buried, tree and edge farm classes.
void registerBuriedClasses();
