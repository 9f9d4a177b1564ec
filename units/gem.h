/// @file Buried items.
#pragma once

/// The buried-item drops still to come in this battle.
extern int pendingBuriedDrops;
/// Replaces a buried squid by what it hides.
void digUpBuried(int sid);
