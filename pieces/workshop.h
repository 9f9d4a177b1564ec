/// @file Workshops and upgrades as the command handler sees them.
#pragma once

/// For a content form: refunds the cost of the type it holds and destroys it.
void rejectPiece(int sid);
