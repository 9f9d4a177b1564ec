/// @file The help panel and the piece list.
#pragma once

class Gump;

/// Opens (or reuses) the help panel centred as a dialog and sends it the help command
/// for the topic.
Gump* openHelp(const char* topic, int flag, void* owner);
/// Writes the piece list HTML file and runs the tell "pieceDump".
void dumpPieceList();
