/// @file Path processes that walk units across the board.
#pragma once

/// The form sid of the squid's running path process, 0 when it has none.
int findPathProcess(int sid);
