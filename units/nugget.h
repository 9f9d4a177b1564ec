/// @file Geysers and buried items: the host's per-frame spawner.
#pragma once

/// Once per game frame: the geyser and buried-item spawner of the host.
void updateGeysers();
