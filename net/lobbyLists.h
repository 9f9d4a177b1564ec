/// @file The lists the lobby keeps: the contacts (the players known by subscriber id and
/// name, whose flag bits are the chat's channels) and the root server list.
#pragma once

#include <cstdint>

struct PlayerIdent;

// --- Contacts -----------------------------------------------------------------------------

constexpr int MAX_CONTACTS = 100;
constexpr int CONTACT_NAME_SIZE = 40;
/// Bytes of one record in memory and in the contacts file.
constexpr int CONTACT_RECORD_BYTES = 48;
/// The contacts file in the data folder; read, never written.
constexpr const char* CONTACTS_FILE = "d\\!contacts.dat";

/// Contact flag bits; the chat's channels address the contacts by them.
constexpr int CONTACT_BATTLE = 0x08;  ///< a player of the local player's challenge battle
constexpr int CONTACT_FRIEND = 0x10;  ///< kept only with a real subscriber id
constexpr int CONTACT_PRESENT = 0x20; ///< in the lobby or the battle now
constexpr int CONTACT_ALLY = 0x40;    ///< an ally in the current battle

/// Subscriber id of a free record, and of a record that holds a name only.
constexpr int32_t CONTACT_FREE = 0;
constexpr int32_t CONTACT_NAME_ONLY = -1;

struct Contact
{
    char name[CONTACT_NAME_SIZE] = {}; ///< always terminated
    uint8_t flags = 0;
    uint8_t reserved[3] = {};
    int32_t subId = CONTACT_FREE;

    bool used() const { return subId != CONTACT_FREE; }
};

/// Record i of the table (0..MAX_CONTACTS-1), null outside it.
const Contact* getContact(int index);
/// Empties the table and reads the contacts file into it when there is one; a file
/// longer than the table is traced and only the table's worth is taken. Once at start-up.
void loadContactList();
/// The number of friends counted at the last load.
int contactFriendCount();
/// Adds a contact or ORs the flags into the record of that subscriber id (taking the
/// name when one is given); answers the record's index, -1 for the local player's own
/// id or a full table. subId -1 stores a name without an id in a free record, without
/// the friend flag. A new contact without a name is named "Unknown%08x".
int addContact(int32_t subId, const char* name, int flags);
/// Clears bits of the records of one subscriber id, or of every used record.
void clearContactFlagsOf(int32_t subId, int bits);
void clearContactFlags(int bits);
void removeContact(int32_t subId);
/// Empties every record (each reset of a game).
void clearContacts();
/// Completes an identity from the first used contact that matches its subscriber id or
/// (without case) its name; answers whether one matched.
bool lookupContact(PlayerIdent& ident);

// --- Root servers ---------------------------------------------------------------------------

/// The list file read first (under the install directory) and always written, and the
/// shipped list read when the first is missing.
constexpr const char* USER_ROOT_SERVERS_FILE = "d\\!rootservers.dat";
constexpr const char* ROOT_SERVERS_FILE = "d\\rootservers.dat";
/// Characters kept of each field of an entry.
constexpr int ROOT_SERVER_FIELD = 80;

/// Reads the list; without any entry, one is made of "masterServer" and
/// "rootServerBasePort". Answers the number of entries.
int loadRootServers();
/// Writes the list to the user's file (a new file renamed over the old); 1 when saved.
int saveRootServers();
int getRootServerCount();
/// Splits entry i into its address, name and number (each output cleared first; any
/// may be null). Answers false, changing nothing, for an index outside the list.
bool getRootServer(int index, char* address, int addressSize, char* name, int nameSize, int* number);
/// Adds "address;name;number" with the address lower-cased, or replaces the entry of
/// the same address (whole address, without case), keeping that entry's number when
/// keepNumber is set. An entry with control characters or without an address is
/// refused. Answers the entry's index, -1 when refused.
int addRootServer(const char* entry, int keepNumber);
/// Rewrites entry i with the number.
void setRootServerNumber(int index, int number);
/// The index of the entry of that address (without case), -1 when none.
int findRootServer(const char* address);
/// The challenge server of entry i, which runs at its root server's address: the
/// address into out; 0 when the index is outside the list.
int getChallengeServer(int index, char* out, int size);
