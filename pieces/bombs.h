/// @file Bombs as the rest of the program calls them.
#pragma once

/// Arms a bomb squid that a carrier dropped (packet 92 on every peer).
void armDroppedBomb(int bombSid);
