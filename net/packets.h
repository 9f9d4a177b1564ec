/// @file The registration of every packet type.
#pragma once

/// Registers fixup, version and handler of every packet type; once at start-up.
void registerPackets();
