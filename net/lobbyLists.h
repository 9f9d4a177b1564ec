/// @file The lists the lobby keeps between runs: contacts, root servers, badges.
#pragma once

/// Loads the contact list file; once at start-up.
void loadContactList();
/// Reads the root server list (one entry from the settings when the file is missing).
int loadRootServers();
/// Marks the 28 entries of the badge table unused; once at start-up.
void clearBadgeTable();
