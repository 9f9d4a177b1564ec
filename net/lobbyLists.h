/// @file The lists the lobby keeps between runs: contacts, root servers, badges.
#pragma once

/// Loads the contact list file; once at start-up.
void loadContactList();
/// Clears flag bits of every contact.
void clearContactFlags(int bits);

/// Reads the root server list (one entry from the settings when the file is missing).
int loadRootServers();
/// The number of entries of the root server list.
int getRootServerCount();
/// Entry number of the root server list as text into out; answers out ("" when the
/// number is out of range).
const char* getRootServer(int number, char* out, int size);
/// Entry number of the challenge servers' addresses as text into out; 0 when the
/// number is out of range.
int getChallengeServer(int number, char* out, int size);

/// Marks the 28 entries of the badge table unused; once at start-up.
void clearBadgeTable();
/// The count held for a badge key 0..254 (0 when none).
int getBadgeCount(int key);
void setBadgeCount(int key, int count);
