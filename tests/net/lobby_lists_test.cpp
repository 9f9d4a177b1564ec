/// @file The contact table read from its binary file and flagged by the game, and the
/// root server list read, merged and saved.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/fortIdentity.h"
#include "net/lobbyLists.h"
#include "net/playerIdent.h"
#include "tests/support/test_files.h"
#include "tests/support/trace_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

/// One 48-byte record as the file holds it: the name's bytes (not necessarily
/// terminated), the flags, three reserved bytes and the subscriber id little-endian.
std::string record(const std::string& name, uint8_t flags, int32_t subId)
{
    // Starting from 48 zero bytes ends a short name with zeros and keeps the reserved bytes at 41
    // to 43 zero.
    std::string r(48, '\0');
    // A name of 40 characters or more fills the field completely and leaves no terminator, which
    // the name-cutting test relies on.
    std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 40));
    r[40] = static_cast<char>(flags);
    // Going through an unsigned value keeps the bit pattern: -2 becomes 0xFFFFFFFE and is stored
    // as FE FF FF FF, lowest byte first.
    const uint32_t u = static_cast<uint32_t>(subId);
    for (int i = 0; i < 4; ++i)
        r[44 + i] = static_cast<char>(u >> (8 * i));
    return r;
}

// An existing file is replaced, not extended, and it is closed when the statement ends, so a load
// right after the call reads the new content.
void writeData(const char* name, const std::string& bytes)
{
    std::filesystem::create_directories("d");
    std::ofstream(std::string("d/") + name, std::ios::binary) << bytes;
}

// The contact table and the local player's id are global, so both are set before each test and put
// back after it. The id 77 stands for the local player, whom the table must refuse.
class ContactsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setBasePath("");
        mySubId = 77;
        clearContacts();
    }
    void TearDown() override
    {
        mySubId = -1;
        clearContacts();
    }
    static int usedCount()
    {
        int n = 0;
        // Every slot is visited because removing a contact can leave a gap; counting up to the
        // first free slot would miss those after it.
        for (int i = 0; i < MAX_CONTACTS; ++i)
            n += getContact(i)->used();
        return n;
    }
    TraceCapture trace;
};

TEST_F(ContactsTest, AFileIsReadRecordByRecordWithNamesCutAndFriendsNeedingAnId)
{
    // The records cover an ordinary friend, a name that fills its 40 bytes, a friend that has only
    // a name, and two flags with a negative id.
    writeData("!contacts.dat", record("Alice", CONTACT_FRIEND, 5001) + record(std::string(40, 'Z'), 0, 5002) +
                                   record("Nameless friend", CONTACT_FRIEND, CONTACT_NAME_ONLY) +
                                   record("Bob", CONTACT_FRIEND | CONTACT_ALLY, -2));
    loadContactList();
    EXPECT_EQ(usedCount(), 4);
    EXPECT_STREQ(getContact(0)->name, "Alice");
    EXPECT_EQ(getContact(0)->subId, 5001);
    // The field in memory holds 39 characters and a terminator, so the last Z of the file is lost.
    EXPECT_EQ(std::string(getContact(1)->name), std::string(39, 'Z')) << "a name without its zero is cut";
    // The record itself is kept, as the count of 4 shows; only its friend flag is dropped. That
    // leaves Alice and Bob for the friend count of 2.
    EXPECT_EQ(getContact(2)->flags & CONTACT_FRIEND, 0) << "a friend without a subscriber id";
    EXPECT_EQ(getContact(3)->subId, -2) << "ids are little-endian and signed";
    EXPECT_EQ(contactFriendCount(), 2);
}

TEST_F(ContactsTest, AFullTableLoadsSilentlyAndALongerFileOnlyItsTablesWorth)
{
    struct Case
    {
        int records;
        bool traced;
    };
    // The two cases sit on either side of the limit: a file that exactly fills the table must not
    // be traced, and one record more must be. The second load starts with a full table, so it also
    // needs the old contacts cleared first.
    for (const Case c : {Case{MAX_CONTACTS, false}, Case{MAX_CONTACTS + 1, true}})
    {
        std::string bytes;
        for (int i = 0; i < c.records; ++i)
            bytes += record("P" + std::to_string(i), 0, 1000 + i);
        writeData("!contacts.dat", bytes);
        // The capture goes on through both rounds, so a new message shows only as growth since
        // this point.
        const std::string before = trace.text();
        loadContactList();
        EXPECT_EQ(usedCount(), MAX_CONTACTS) << c.records;
        // The last slot holds the last record that fits, so the records are taken in file order
        // and the surplus one is left out.
        EXPECT_EQ(getContact(MAX_CONTACTS - 1)->subId, 1000 + MAX_CONTACTS - 1);
        EXPECT_EQ(trace.text().size() > before.size(), c.traced) << c.records;
        EXPECT_EQ(trace.reports(), 0);
    }
}

TEST_F(ContactsTest, AMissingFileLeavesTheTableEmpty)
{
    // An entry is put in first to show that loading empties the table even when there is nothing
    // to read.
    addContact(9, "Old", 0);
    loadContactList();
    EXPECT_EQ(usedCount(), 0);
}

TEST_F(ContactsTest, AddingMergesFlagsRefusesTheLocalIdAndNamesTheNameless)
{
    EXPECT_EQ(addContact(77, "Me", CONTACT_PRESENT), -1) << "the local player is no contact";
    const int bob = addContact(12, "Bob", CONTACT_PRESENT);
    // The index is used on the table below, so the test must end here if the contact was refused.
    ASSERT_GE(bob, 0);
    // An id already listed gives its old slot back. The new flags are added to those it has, and a
    // null name leaves the name alone.
    EXPECT_EQ(addContact(12, nullptr, CONTACT_ALLY), bob);
    EXPECT_EQ(getContact(bob)->flags, CONTACT_PRESENT | CONTACT_ALLY);
    EXPECT_STREQ(getContact(bob)->name, "Bob") << "no name keeps the old one";
    EXPECT_EQ(addContact(12, "Robert", 0), bob);
    EXPECT_STREQ(getContact(bob)->name, "Robert");

    const int anon = addContact(0x1234ab, nullptr, 0);
    // The id is written in hexadecimal and padded to eight digits, so 0x1234ab becomes 001234ab.
    EXPECT_STREQ(getContact(anon)->name, "Unknown001234ab");
    const int named = addContact(CONTACT_NAME_ONLY, "Carol", CONTACT_FRIEND | CONTACT_BATTLE);
    // As when loading, a contact without an id cannot be a friend: that flag is dropped and the
    // battle flag stays.
    EXPECT_EQ(getContact(named)->flags, CONTACT_BATTLE);

    // This takes a flag from one contact, whereas clearContactFlags below takes its flags from the
    // whole table. Neither frees a slot, not even when no flag is left; only removeContact does
    // that.
    clearContactFlagsOf(12, CONTACT_ALLY);
    EXPECT_EQ(getContact(bob)->flags, CONTACT_PRESENT);
    clearContactFlags(CONTACT_PRESENT | CONTACT_BATTLE);
    EXPECT_EQ(getContact(bob)->flags, 0);
    EXPECT_EQ(getContact(named)->flags, 0);
    removeContact(12);
    EXPECT_FALSE(getContact(bob)->used());

    // The ids are distinct, so each call takes a new slot until the table is full. The slot Bob
    // left is filled again on the way.
    for (int i = 0; usedCount() < MAX_CONTACTS; ++i)
        addContact(2000 + i, nullptr, 0);
    EXPECT_EQ(addContact(99999, "Late", 0), -1) << "a full table";
}

TEST_F(ContactsTest, AnIdentityIsCompletedByIdOrByNameWithoutCase)
{
    addContact(31, "Dana", 0);
    PlayerIdent byId;
    // Only the id is set, and the lookup fills in the name. The second identity goes the other
    // way: it has only a name, and gets the id from the contact whose name matches.
    byId.subId = 31;
    EXPECT_TRUE(lookupContact(byId));
    EXPECT_STREQ(byId.name, "Dana");
    PlayerIdent byName;
    std::strcpy(byName.name, "dANA");
    EXPECT_TRUE(lookupContact(byName));
    EXPECT_EQ(byName.subId, 31);
    PlayerIdent nobody;
    std::strcpy(nobody.name, "Eve");
    EXPECT_FALSE(lookupContact(nobody));
}

// --- root servers -----------------------------------------------------------------------

class RootServersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server list is read relative to the base path, and without a list file it is made
        // from the configuration. Both are global, so settings left by another test would change
        // the results.
        setBasePath("");
        theConfiguration.clear();
        std::filesystem::create_directories("d");
    }
    void TearDown() override { theConfiguration.clear(); }

    static std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < getRootServerCount(); ++i)
        {
            char address[80], name[80];
            // The number starts at -1, so a call that failed to write it would show up in the text
            // as -1 and not pass for a 0.
            int number = -1;
            EXPECT_TRUE(getRootServer(i, address, sizeof address, name, sizeof name, &number));
            out.push_back(std::string(address) + "|" + name + "|" + std::to_string(number));
        }
        return out;
    }
    TraceCapture trace;
};

using Entries = std::vector<std::string>;

TEST_F(RootServersTest, TheUsersFileWinsOverTheShippedOneAndLinesSplitIntoTheirFields)
{
    writeData("rootservers.dat", "shipped:1;Shipped;1\n");
    EXPECT_EQ(loadRootServers(), 1);
    EXPECT_EQ(entries(), Entries{"shipped:1|Shipped|1"});

    // The user's file replaces the shipped list and is not merged with it: shipped:1 is gone
    // afterwards. The lines cover both kinds of line end, a missing number and an empty name and
    // number, which both give 0, and a repeat of alpha in capitals.
    writeData("!rootservers.dat", "alpha:7000;Home;3\r\n\r\nBeta:7001;Away\nALPHA:7000;HOME;3\ngamma;;\n");
    EXPECT_EQ(loadRootServers(), 3) << "empty lines and duplicates (without case) are dropped";
    EXPECT_EQ(entries(), (Entries{"alpha:7000|Home|3", "Beta:7001|Away|0", "gamma||0"}));
    char address[80] = "x";
    // Three entries have the indices 0 to 2, so 3 is the first one outside. The name and number
    // are not wanted here and are passed as null.
    EXPECT_FALSE(getRootServer(3, address, sizeof address, nullptr, 0, nullptr));
    EXPECT_STREQ(address, "x") << "an index outside the list changes nothing";
}

TEST_F(RootServersTest, WithoutAListTheEntryComesFromTheSettings)
{
    theConfiguration.append("masterServer = \"master.example\"");
    theConfiguration.append("rootServerBasePort = \"6500\"");
    // A round with empty text writes no file at all, while the other writes one with nothing but
    // line ends. Both must end in the same single entry, built from the two settings.
    for (const char* file : {"", "\n\n"})
    {
        if (*file)
            writeData("!rootservers.dat", file);
        EXPECT_EQ(loadRootServers(), 1);
        EXPECT_EQ(entries(), Entries{"master.example:6500|Halvorn's Server|0"});
    }
    EXPECT_NE(trace.text().find("Using master.example:6500;Halvorn's Server from the configuration"),
              std::string::npos);
}

TEST_F(RootServersTest, AddingMergesByTheWholeAddressWithoutCase)
{
    struct Case
    {
        const char* entry;
        int keepNumber;
        Entries after;
    };
    // The cases build on each other: each list is what remains after all entries so far. With
    // keepNumber set, a listed server takes the new name but keeps its number, so 5 stays and 9 is
    // ignored; a new server takes its own number all the same. An entry with a line break inside
    // or without an address changes nothing.
    const Case cases[] = {
        {"Alpha:7000;Name", 0, {"alpha:7000|Name|0"}},
        {"ALPHA:7000;Renamed;5", 0, {"alpha:7000|Renamed|5"}},
        {"alpha:7000;Again;9", 1, {"alpha:7000|Again|5"}},
        // A shorter address inside a listed one is another server.
        {"a:7000;Short;1", 1, {"alpha:7000|Again|5", "a:7000|Short|1"}},
        {"evil:1;x\nmore:2;y;3", 1, {"alpha:7000|Again|5", "a:7000|Short|1"}},
        {";Nameless;3", 1, {"alpha:7000|Again|5", "a:7000|Short|1"}},
    };
    // With no server in the user's file, the list starts with the one entry from the settings. It
    // stays at index 0 and is taken off before each comparison.
    writeData("!rootservers.dat", "");
    loadRootServers();
    setRootServerNumber(0, 0);
    // The settings' entry has no address part that a later entry could share.
    ASSERT_EQ(getRootServerCount(), 1);
    for (const Case& c : cases)
    {
        addRootServer(c.entry, c.keepNumber);
        Entries now = entries();
        now.erase(now.begin());
        EXPECT_EQ(now, c.after) << c.entry;
    }
    // The settings' entry is at 0 and alpha:7000 at 1, so a:7000 is at 2. The search ignores case
    // but needs the whole address: "pha:7000" is the end of a listed one and is not found.
    EXPECT_EQ(findRootServer("A:7000"), 2);
    EXPECT_EQ(findRootServer("pha:7000"), -1);
}

TEST_F(RootServersTest, SavingWritesTheUsersFileWhichTheNextLoadReads)
{
    writeData("rootservers.dat", "shipped:1;Shipped;1\n");
    loadRootServers();
    addRootServer("new.host:7005;New;0", 1);
    // The new server follows the shipped one at index 1, and 42 replaces the 0 it was added with.
    setRootServerNumber(1, 42);
    ASSERT_EQ(saveRootServers(), 1);
    // The whole list is saved, including the entry that came from the shipped file, so the user's
    // file can stand in for it at the next load.
    EXPECT_EQ(readFile("d/!rootservers.dat"), "shipped:1;Shipped;1\nnew.host:7005;New;42\n");
    EXPECT_EQ(readFile("d/rootservers.dat"), "shipped:1;Shipped;1\n") << "the shipped list stays";
    // This entry is added after saving, so it must be gone after the load: loading starts the list
    // afresh.
    addRootServer("other:1;Other;0", 0);
    loadRootServers();
    EXPECT_EQ(entries(), (Entries{"shipped:1|Shipped|1", "new.host:7005|New|42"}));
    char challenge[80];
    EXPECT_EQ(getChallengeServer(1, challenge, sizeof challenge), 1);
    EXPECT_STREQ(challenge, "new.host:7005");
    // Index 2 is past the end of the list. Unlike getRootServer, which leaves the buffer as it
    // was, this call empties it, so the earlier address cannot linger.
    EXPECT_EQ(getChallengeServer(2, challenge, sizeof challenge), 0);
    EXPECT_STREQ(challenge, "");
}

} // namespace
