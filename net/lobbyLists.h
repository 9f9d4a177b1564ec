/// @file The lists the lobby keeps between runs: contacts and root servers.
#pragma once

struct PlayerIdent;

/// Loads the contact list file; once at start-up.
void loadContactList();
/// Clears flag bits of every contact.
void clearContactFlags(int bits);
/// Sets (on) or clears flag bits of the contact with that subscriber id; a contact
/// that is not there yet is added under the name when bits are set.
void setContactFlags(int subId, const char* name, int bits, bool on);
/// Completes an identity from the first contact that matches its subscriber id or
/// name; answers whether one matched.
bool lookupContact(PlayerIdent& ident);

/// Reads the root server list (one entry from the settings when the file is missing).
int loadRootServers();
/// The number of entries of the root server list.
int getRootServerCount();
/// Entry number of the root server list as text into out; answers out ("" when the
/// number is out of range).
const char* getRootServer(int number, char* out, int size);
/// Adds the entry to the root server list, or replaces the entry of the same address.
void addRootServer(const char* entry);
/// The root server's own number, stored into the current entry.
void setRootServerNumber(int number);
/// Writes the list file.
void saveRootServers();
/// Entry number of the challenge servers' addresses as text into out; 0 when the
/// number is out of range.
int getChallengeServer(int number, char* out, int size);
