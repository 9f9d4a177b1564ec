/// @file The contact table: the players known by subscriber id and name, read from the
/// contacts file at start-up and flagged by the lobby, the battle and the chat.
#include "net/lobbyLists.h"

#include "core/BaseFile.h"
#include "core/fortIdentity.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "net/playerIdent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// A contact's index is its slot here, as addContact returns it and getContact takes it. Slots are
// emptied in place and never moved up, so removing one contact leaves the indexes of the others
// valid.
Contact contacts[MAX_CONTACTS];
// Set by loadContactList alone: it is the number of friends at the last load, not a running count.
int friendCount = 0;

constexpr int CONTACT_FLAGS_OFFSET = 40;
constexpr int CONTACT_SUBID_OFFSET = 44;

void setName(Contact& c, const char* name)
{
    std::snprintf(c.name, sizeof c.name, "%s", name);
}

/// One record of the file, field by field; a name without its zero is cut to 39.
Contact fromBytes(const uint8_t* b)
{
    Contact c;
    std::memcpy(c.name, b, CONTACT_NAME_SIZE);
    c.name[CONTACT_NAME_SIZE - 1] = '\0';
    c.flags = b[CONTACT_FLAGS_OFFSET];
    std::memcpy(c.reserved, b + CONTACT_FLAGS_OFFSET + 1, sizeof c.reserved);
    // Built byte by byte, lowest first, so the result depends neither on the host's byte order nor
    // on alignment: 34 12 00 00 (hex) gives 0x1234, or 4660.
    const uint32_t id = uint32_t(b[CONTACT_SUBID_OFFSET]) | uint32_t(b[CONTACT_SUBID_OFFSET + 1]) << 8 |
                        uint32_t(b[CONTACT_SUBID_OFFSET + 2]) << 16 | uint32_t(b[CONTACT_SUBID_OFFSET + 3]) << 24;
    c.subId = static_cast<int32_t>(id);
    return c;
}

} // namespace

const Contact* getContact(int index)
{
    return index >= 0 && index < MAX_CONTACTS ? &contacts[index] : nullptr;
}

void loadContactList()
{
    // Emptied before the file is looked for, so a missing or unreadable file leaves an empty table
    // instead of the earlier contacts.
    clearContacts();
    friendCount = 0;
    if (findFileLocation(CONTACTS_FILE) == FL_NOT_FOUND)
        return;
    int64_t size = 0;
    char* data = loadWholeFile(CONTACTS_FILE, true, &size);
    if (!data)
        return;
    constexpr int64_t whole = int64_t(CONTACT_RECORD_BYTES) * MAX_CONTACTS;
    if (size > whole)
        trace(9, "%s holds %lld bytes; only the first %lld are read\n", CONTACTS_FILE, static_cast<long long>(size),
              static_cast<long long>(whole));
    // The division drops a record cut short at the end of the file: two and a half records load as
    // two.
    const int64_t records = (size < whole ? size : whole) / CONTACT_RECORD_BYTES;
    for (int64_t i = 0; i < records; ++i)
        contacts[i] = fromBytes(reinterpret_cast<const uint8_t*>(data) + i * CONTACT_RECORD_BYTES);
    std::free(data);
    // The flag is cleared before the slot is counted, so an entry without a real id never adds to
    // friendCount.
    for (Contact& c : contacts)
    {
        // A friend needs a real subscriber id.
        if (c.subId == CONTACT_FREE || c.subId == CONTACT_NAME_ONLY)
            c.flags &= uint8_t(~CONTACT_FRIEND);
        friendCount += c.used() && (c.flags & CONTACT_FRIEND) ? 1 : 0;
    }
}

int contactFriendCount()
{
    return friendCount;
}

// Answers the slot used, or -1 when the id is refused or the table is full. One pass finds both
// the contact with this id and the first free slot. An entry known by name alone is not matched to
// an earlier one, so each such call takes a new slot.
int addContact(int32_t subId, const char* name, int flags)
{
    if (subId == CONTACT_FREE || (mySubId > 0 && subId == mySubId))
        return -1;
    int freeIndex = -1, found = -1;
    for (int i = 0; i < MAX_CONTACTS; ++i)
    {
        if (!contacts[i].used())
        {
            if (freeIndex < 0)
                freeIndex = i;
        }
        else if (subId != CONTACT_NAME_ONLY && contacts[i].subId == subId && found < 0)
            found = i;
    }
    if (subId == CONTACT_NAME_ONLY)
        flags &= ~CONTACT_FRIEND;
    if (found >= 0)
    {
        if (name && *name)
            setName(contacts[found], name);
        // Bits are only added here; taking them away is left to clearContactFlags and
        // clearContactFlagsOf.
        contacts[found].flags |= static_cast<uint8_t>(flags);
        return found;
    }
    if (freeIndex < 0)
        return -1;
    Contact& c = contacts[freeIndex];
    c = Contact{};
    c.subId = subId;
    c.flags = static_cast<uint8_t>(flags);
    // A contact without a name is called by its id in hex: 4660 becomes "Unknown00001234".
    if (name && *name)
        setName(c, name);
    else
        std::snprintf(c.name, sizeof c.name, "Unknown%08x", static_cast<unsigned>(subId));
    return freeIndex;
}

void clearContactFlagsOf(int32_t subId, int bits)
{
    for (Contact& c : contacts)
        if (c.used() && c.subId == subId)
            c.flags &= static_cast<uint8_t>(~bits);
}

void clearContactFlags(int bits)
{
    for (Contact& c : contacts)
        if (c.used())
            c.flags &= static_cast<uint8_t>(~bits);
}

void removeContact(int32_t subId)
{
    for (Contact& c : contacts)
        if (c.used() && c.subId == subId)
            c = Contact{};
}

void clearContacts()
{
    for (Contact& c : contacts)
        c = Contact{};
}

// The first slot that matches by id or by name wins, so an earlier match by name beats a later one
// by id. The ident takes the table's name and, unless the entry is known by name alone, its id;
// without a match it stays as it was.
bool lookupContact(PlayerIdent& ident)
{
    for (const Contact& c : contacts)
    {
        if (!c.used())
            continue;
        const bool bySubId = ident.subId != 0 && c.subId == ident.subId;
        const bool byName = ident.name[0] && strEqualNoCase(c.name, ident.name);
        if (!bySubId && !byName)
            continue;
        if (c.subId != CONTACT_NAME_ONLY)
            ident.subId = c.subId;
        std::snprintf(ident.name, sizeof ident.name, "%s", c.name);
        return true;
    }
    return false;
}
