/// @file The packet type tables and the registration of every packet type.
#pragma once

/// Allocates the handler, fixup and version tables of the 126 packet types.
void initPacketTables();
/// Registers fixup, version and handler of every packet type; once at start-up.
void registerPackets();
