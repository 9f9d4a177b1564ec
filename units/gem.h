/// @file Buried items.
#pragma once

/// The buried-item drops still to come in this battle.
extern int pendingBuriedDrops;
/// The battle begins: the drops of buried items are scheduled.
void startBuriedItemDrops();
/// Replaces a buried squid by what it hides.
void digUpBuried(int sid);
