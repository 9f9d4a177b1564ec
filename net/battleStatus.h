/// @file The battle status gump as the rest of the program sees it.
#pragma once

/// Redraws the battle status gump's lines.
void refreshBattleStatusGump();
