/// @file Fort templates: every chunk through a file and back, files of another version or
/// damaged ones left on disk, squid records and their type codes, received images checked
/// before they are applied, and the fort-mode filter of saved squids.
#include "island_fixture.h"

#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "core/snart.h"
#include "core/state.h"
#include "world/SquidFinder.h"
#include "world/template.h"
#include "net/Player.h"
#include "net/badges.h"
#include "pieces/deck.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"
#include "pieces/money.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace
{

using islandtest::tBridge;
using islandtest::tIsle;
using squidtest::defineType;
using squidtest::tDais;
using squidtest::tFactory;
using squidtest::tResidence;

// Binary mode hands back the bytes unchanged, so images can be compared exactly; a file that
// cannot be opened gives an empty string.
std::string fileBytes(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putFile(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

class TemplateTest : public islandtest::IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        std::filesystem::create_directories("d");
        // The save tests lean on these flags: the farm has its frame checked after a reload and
        // the residence its q.
        defineType(edgeFarmType, gEDGE_FARM, TYPE_FLAG_SAVE_FRAME, 1, 1);
        defineType(tResidence, gRESIDENCE, TYPE_FLAG_HAS_HIT_POINTS | TYPE_FLAG_SAVE_QB, 3, 3);
        defineType(tDais, gDAIS, 0, 3, 5);
        setMyPlayerId(1, 1);
        closeAllTemplates();
        fort().readOnly = false;
        templateSquidMode = 0;
        templateChunkVersion = TEMPLATE_CHUNK_VERSION;
    }
    void TearDown() override
    {
        closeAllTemplates();
        // A conversion left loaded would map the type codes of the next test.
        dropTypeConversion();
        inFortMode = inBattleMode = 0;
        IslandBoardTest::TearDown();
    }
    Template& fort() { return myTemplate(); }

    /// Territory 0 of player 1 on cell (2, 2): an island in the list and the chunk map.
    int islandOnCell()
    {
        int id = islandList.addIsland(1, 0);
        // A chunk map cell is 16 tiles wide, so cell 2 covers tiles 32 to 47, the square laid
        // below.
        theChunkMap.getCell(2, 2).islandId = uint8_t(id);
        for (int y = 32; y < 48; ++y)
            for (int x = 32; x < 48; ++x)
                lay(tIsle, x, y, 'A', id);
        return id;
    }
};

TEST_F(TemplateTest, EveryChunkSurvivesTheFile)
{
    fort().create("d/Full.fort");
    fort().writeSubscriber(4242, "Ostrava");
    fort().getState()[17] = 1;
    Terr list[NUM_TERRITORIES];
    list[3].setShape(5, 2);
    list[3].flags = TERR_IN_USE | TERR_HOME;
    list[3].tag[0] = 77;
    fort().writeTerrList(list);
    // The type names chunk holds hashes of the names, so these two types need names of their own
    // to be found again.
    getType(sunArcherType)->name = "sunArcher";
    getType(rainFenceType)->name = "rainFence";
    clearBadgeTable();
    setBadgeCount(sunArcherType, 3);
    setBadgeCount(rainFenceType, 255);
    myCoreData()->totalGames = 12;
    // The technology bits are the player's technologies': one whose type has bit 31.
    ASSERT_NE(createPlayerSquid(myPlayerId()), 0);
    // Bit 31 is the highest of the 32 and is stored as 0x80000000; a shorter field would lose it.
    getType(tResidence)->techBit = 31;
    getSquid(getMySid())->addContainedType(tResidence, 0, CFF_TECHNOLOGY, addCLIENT, 0);
    coreDataTag = 0x1234;
    fort().writeCoreData();
    fort().writeBadges();
    fort().writeTypeNames();
    // A deck is saved as its player's workshops make it: one workshop of the player that
    // delivers its own type gives that entry power 1, whatever it held before.
    inFortMode = 1;
    getType(tFactory)->typeFlags |= TYPE_FLAG_FACTORY_EXTRA;
    MainSquid* workshop = popNew(tFactory, 60.0f, 60.0f);
    ASSERT_NE(workshop, nullptr);
    workshop->setOwner(1);
    workshop->addContainedType(tFactory, 0, CFF_PRODUCT, 0, 0);
    getDeck(1)->clear();
    // The arguments are type, chance, power and number remaining; the power -3 is a value that
    // must not reach the file.
    getDeck(1)->addEntry(tFactory, 40, -3, 2);
    fort().writeDeck();
    {
        const Section* deckChunk = fort().file->findSection("Deck");
        ASSERT_TRUE(deckChunk);
        ASSERT_EQ(deckChunk->stream.end, 5) << "a count, then type, chance, power and number remaining";
        EXPECT_EQ(deckChunk->stream.buffer[0], 1);
        EXPECT_EQ(deckChunk->stream.buffer[2], 40);
        EXPECT_EQ(deckChunk->stream.buffer[3], 1);
        EXPECT_EQ(deckChunk->stream.buffer[4], 2);
    }
    ASSERT_EQ(fort().write(), 1);
    fort().close();

    std::string bytes = fileBytes("d/Full.fort");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), TEMPLATE_VERSION);
    EXPECT_EQ(uint8_t(bytes[1]), 0) << "a new file is not locked";

    // The values in memory are wiped first, so what is read below can come only from the file.
    clearBadgeTable();
    *myCoreData() = CoreData{};
    coreDataTag = 0;
    getDeck(1)->clear();
    ASSERT_EQ(fort().open("d/Full.fort"), 1);
    int id = 0;
    char name[64];
    fort().readSubscriber(id, name, sizeof name);
    EXPECT_EQ(id, 4242);
    EXPECT_STREQ(name, "Ostrava");
    Terr back[NUM_TERRITORIES];
    fort().readTerrList(back);
    EXPECT_EQ(back[3], list[3]);
    fort().readBadges();
    EXPECT_EQ(getBadgeCount(sunArcherType), 3);
    EXPECT_EQ(getBadgeCount(rainFenceType), 255);
    fort().readCoreData();
    EXPECT_EQ(myCoreData()->totalGames, 12);
    EXPECT_EQ(myCoreData()->techBits, 0x80000000u);
    EXPECT_EQ(coreDataTag, 0x1234);
    fort().readDeck();
    const Deck& deck = *getDeck(1);
    ASSERT_EQ(deck.totalEntries, 1);
    EXPECT_EQ(deck.entry[0].type, tFactory) << "the type names map the code to the same type";
    EXPECT_EQ(deck.entry[0].chance, 40);
    EXPECT_EQ(deck.entry[0].power, 1) << "rebuilt from the workshop";
    EXPECT_EQ(deck.entry[0].numRemaining, 2);
    // The total is not among the five stored bytes; it has to be summed up again from the entries.
    EXPECT_EQ(deck.totalChance, 40);
    EXPECT_EQ(fort().getState()[17], 1);
}

TEST_F(TemplateTest, CoreDataWithoutATagKeepsTheTag)
{
    fort().create("d/Tagless.fort");
    {
        MemStream& m = fort().file->createSection("CoreData")->stream;
        // The record as bytes: 5, 1 is 0x105 games, 2, 0 is 2 completed, then rank 7, dais level 3
        // and four bytes of technology bits, lowest first. No tag follows, so the read ends there.
        const uint8_t ten[CORE_DATA_BYTES] = {5, 1, 2, 0, 7, 3, 0x78, 0x56, 0x34, 0x12};
        m.write(ten, CORE_DATA_BYTES);
    }
    coreDataTag = 999;
    fort().readCoreData();
    const CoreData& read = *myCoreData();
    EXPECT_EQ(read.totalGames, 0x105) << "16-bit games, little-endian";
    EXPECT_EQ(read.completedGames, 2);
    EXPECT_EQ(read.rank, 7);
    EXPECT_EQ(read.daisLevel, 3);
    EXPECT_EQ(read.techBits, 0x12345678u);
    EXPECT_EQ(coreDataTag, 999);
    EXPECT_EQ(&read, &getPlayer(1)->coreData) << "the template reads into the local player's own record";
}

TEST_F(TemplateTest, OnlyTheChunksThatMustHoldSomethingReportBeingEmpty)
{
    fort().create("d/Empty.fort");
    // Values set beforehand show whether a read of an empty chunk writes a default over them.
    setMoney(7.0f);
    clearBadgeTable();
    setBadgeCount(sunArcherType, 2);
    struct Case
    {
        const char* chunk;
        void (*read)(Template&);
        int reports;
    };
    const Case cases[] = {
        {"Money", [](Template& t) { t.readMoney(); }, 1},
        {"Badges", [](Template& t) { t.readBadges(); }, 0},
        {"Mission", [](Template& t) { t.readMission(); }, 0},
        {"CoreData", [](Template& t) { t.readCoreData(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        const int before = assertReportCount;
        c.read(fort());
        EXPECT_EQ(assertReportCount - before, c.reports);
        // The depth must return to 0 even when a read stops early at an empty chunk.
        EXPECT_EQ(templateReadDepth, 0);
    }
    EXPECT_EQ(getMoney(), 7.0f) << "an empty money chunk changes nothing";
    EXPECT_EQ(getBadgeCount(sunArcherType), 2);
}

TEST_F(TemplateTest, TechnologyMoneyAndMissionTravelWithThePlayersSquid)
{
    const int first = createPlayerSquid(myPlayerId());
    ASSERT_NE(first, 0);
    ASSERT_EQ(getMySid(), first) << "the local player's squid";
    getSquid(first)->addContainedType(tFactory, 0, CFF_TECHNOLOGY, 0, 0);
    getSquid(first)->addContainedType(tResidence, 0, CFF_TECHNOLOGY, 0, 0);
    inBattleMode = 1;
    setMoney(1234.0f);

    fort().create("d/Learnt.fort");
    fort().writeTypeNames();
    fort().writeTechnology();
    fort().writeMoney();
    fort().writeMission();
    ASSERT_EQ(fort().write(), 1);
    fort().close();

    // A new squid for the player (as after a new start), and a reload.
    Squid::destroyContents(first, ~0);
    // The new squid starts without technologies, so the counts of 1 found below come from the
    // file.
    const int second = createPlayerSquid(myPlayerId());
    ASSERT_NE(second, 0);
    ASSERT_EQ(getMySid(), second);
    ASSERT_EQ(fort().open("d/Learnt.fort"), 1);
    Section* money = fort().file->findSection("Money");
    ASSERT_TRUE(money);
    ASSERT_EQ(money->stream.end, 4) << "the money as 4 bytes";
    // The low half comes first in the stream, so offset 0 holds 0x4000 and offset 2 holds 0x449A.
    EXPECT_EQ(money->stream.peekUInt16(0), 0x4000) << "1234 as a float: 0x449A4000";
    EXPECT_EQ(money->stream.peekUInt16(2), 0x449A);
    Section* mission = fort().file->findSection("Mission");
    ASSERT_TRUE(mission);
    EXPECT_TRUE(mission->isEmpty()) << "no mission runs, so none is stored";

    fort().readTechnology();
    EXPECT_EQ(getSquid(second)->countContainedType(CFF_TECHNOLOGY, tFactory), 1);
    EXPECT_EQ(getSquid(second)->countContainedType(CFF_TECHNOLOGY, tResidence), 1);
    // 7 differs from both the stored 1234 and the 6500 of a battle, so the result shows which of
    // them won.
    setMoney(7.0f);
    fort().readMoney();
    EXPECT_EQ(money->stream.pos, 4) << "the money chunk is consumed";
    EXPECT_EQ(getMoney(), 6500.0f) << "a battle starts with its own money, not the stored value";

    // A fort that names a mission: the name is read and nothing else happens.
    mission->stream.writeString("Tutorial1");
    // Writing leaves the position at the end of the string; without the rewind the read would find
    // nothing.
    mission->stream.pos = 0;
    fort().readMission();
    EXPECT_EQ(mission->stream.remaining(), 0);
    EXPECT_EQ(templateReadDepth, 0);
}

TEST_F(TemplateTest, OnlyContentFormsThatAreSavedGoIntoTheContentsRecord)
{
    const int me = createPlayerSquid(myPlayerId());
    ASSERT_NE(me, 0);
    struct Case
    {
        int contentFlags;
        bool saved;
    } const cases[] = {{CFF_TECHNOLOGY, true}, {CFF_PRODUCT, true}, {CFF_WHOLE, true},
                       {CFF_CARGO, false},     {CFF_TELEPORT, false}, {CFF_BRIDGE_PIECE, false}};
    int savedCount = 0;
    for (const Case& c : cases)
    {
        // The type is the same in each case, so only the content flags can decide what is saved.
        getSquid(me)->addContainedType(tFactory, 0, c.contentFlags, 17, 0);
        savedCount += c.saved;
    }
    MemStream record;
    writeContents(record, *getSquid(me));
    ASSERT_GT(record.end, 0);
    EXPECT_EQ(record.buffer[0], savedCount) << "forms that are not saved stay out, whatever their type";
    record.pos = 0;
    // Emptied first, so the contents counted afterwards are those that the record brought back.
    Squid::destroyContents(me, ~0);
    ASSERT_EQ(readContents(*getSquid(me), record, 17), 1);
    for (const Case& c : cases)
        EXPECT_EQ(getSquid(me)->countContainedType(c.contentFlags, tFactory), c.saved ? 1 : 0) << c.contentFlags;
}

TEST_F(TemplateTest, FilesOfAnotherVersionOrDamagedAreRefusedAndKept)
{
    fort().create("d/Good.fort");
    fort().write();
    fort().close();
    std::string good = fileBytes("d/Good.fort");
    std::string otherVersion = good;
    // The first byte is the version; the other bytes stay good, so nothing else can cause the
    // refusal.
    otherVersion[0] = char(69);
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {{"another version", otherVersion},
                 {"cut short", good.substr(0, good.size() / 2)},
                 {"one byte", good.substr(0, 1)}};
    for (const Case& c : cases)
    {
        putFile("d/Odd.fort", c.bytes);
        EXPECT_EQ(fort().open("d/Odd.fort"), 0) << c.what;
        EXPECT_FALSE(fort().isOpen()) << c.what;
        EXPECT_EQ(fileBytes("d/Odd.fort"), c.bytes) << c.what << ": the file is left as it was";
    }
}

TEST_F(TemplateTest, OnlyAnOpenWritableUnlockedFortIsEditable)
{
    EXPECT_FALSE(fort().isEditable()) << "closed";
    fort().create("d/Edit.fort");
    EXPECT_TRUE(fort().isEditable()) << "a new fort";
    fort().write();
    fort().close();
    ASSERT_EQ(fort().open("d/Edit.fort"), 1);
    EXPECT_TRUE(fort().isEditable()) << "a fort read back";
    fort().close();

    std::string locked = fileBytes("d/Edit.fort");
    locked[1] = char(TEMPLATE_LOCKED);
    putFile("d/Locked.fort", locked);
    ASSERT_EQ(fort().open("d/Locked.fort"), 1);
    EXPECT_FALSE(fort().isEditable()) << "locked";
    // A write that built the header afresh would unlock the fort, as a new file gets 0 in this
    // byte.
    fort().write();
    EXPECT_EQ(uint8_t(fileBytes("d/Locked.fort")[1]), TEMPLATE_LOCKED) << "the lock is written back";
    fort().close();

    // Read-only is a property of the slot, not of the file: the same d/Edit.fort was editable when
    // opened before.
    fort().readOnly = true;
    ASSERT_EQ(fort().open("d/Edit.fort"), 1);
    EXPECT_FALSE(fort().isEditable()) << "read-only";
    std::string before = fileBytes("d/Edit.fort");
    // The change stays in memory, so the file can be compared with its bytes from before.
    fort().writeSubscriber(1, "Changed");
    EXPECT_EQ(fort().write(), 0) << "a read-only slot is never written";
    EXPECT_EQ(fileBytes("d/Edit.fort"), before);
}

TEST_F(TemplateTest, BridgeCodesCarryTheOwner)
{
    MainSquid* bridge = lay(tBridge, 5, 6, 'A');
    bridge->setOwner(3);
    MemStream out;
    ASSERT_EQ(writeTemplateSquid(out, *bridge, 0, 0), 1);
    ASSERT_GE(out.end, 2);
    // The position is one byte, x in the high four bits and y in the low: 5 and 6 give 86.
    EXPECT_EQ(out.buffer[0], 5 * 16 + 6);
    EXPECT_EQ(out.buffer[1], 252);
    bridge->destroySquid(pfDONT_TRANSMIT);

    out.pos = 0;
    // The same record is read with another origin: 5 + 16 is 21 and 6 + 32 is 38.
    ASSERT_EQ(readTemplateSquid(out, 16, 32, 1), 1);
    int sid = findSquid({21.0f, 38.0f}, tBridge);
    ASSERT_NE(sid, 0);
    EXPECT_EQ(getMainSquid(sid)->getOwner(), 3);
    EXPECT_FALSE(out.overrun());
}

TEST_F(TemplateTest, TypeNamesMapStoredCodesToTodaysTypes)
{
    fort().create("d/Names.fort");
    MemStream& m = fort().file->createSection("TypeNames")->stream;
    // One byte holds the number of names, then each code has a 4-byte hash, in code order.
    m.writeByte(102);
    for (int code = 0; code < 102; ++code)
    {
        // The build that wrote this knew type 101 as code 100, and code 50 by a lost name.
        int today = code == 100 ? 101 : code;
        // Codes 100 and 101 both get the hash of type 101 here; code 50 gets one that matches no
        // type and must convert to 0.
        m.writeInt32(code == 50 ? int32_t(typeNameHash("noSuchTypeAnyMore")) : int32_t(typeNameHash(getType(today)->name.c_str())));
    }
    fort().loadTypeConversion();
    EXPECT_EQ(convertTypeCode(100), 101);
    EXPECT_EQ(convertTypeCode(50), 0);
    EXPECT_EQ(convertTypeCode(tResidence), tResidence);
    dropTypeConversion();

    EXPECT_EQ(convertTypeCode(tResidence), tResidence) << "without names codes stand as they are";
    EXPECT_EQ(convertTypeCode(numTypes), 0) << "beyond the type table a code is unknown";
    EXPECT_EQ(convertTypeCode(245), 0);
    EXPECT_EQ(typeNameHash(""), 0u);
    // The hash puts the first letter in the lowest byte: 'a' is 0x61 and 'b' is 0x62, so "ab"
    // gives 0x6261.
    EXPECT_EQ(typeNameHash("ab"), uint32_t('a') + (uint32_t('b') << 8));
}

TEST_F(TemplateTest, SavedSquidsReturnOnTheirTerritoryAndFortModeKeepsOnlyItsKinds)
{
    inBattleMode = 0;
    islandOnCell();
    MainSquid* res = popNew(tResidence, 40.0f, 41.0f);
    res->setOwner(1);
    // A negative value too large for one byte shows that both the size and the sign of q survive.
    res->setQ(-1234);
    MainSquid* farm = popNew(edgeFarmType, 35.0f, 36.0f);
    farm->frame = 6;
    MainSquid* factory = popNew(tFactory, 44.0f, 44.0f);
    factory->setOwner(1);
    fort().create("d/Squids.fort");
    fort().writeTerritories();
    ASSERT_FALSE(fort().file->findSection("Terr00")->isEmpty());
    EXPECT_TRUE(fort().file->findSection("Terr01")->isEmpty()) << "no island of territory 1";

    for (MainSquid* m : {res, farm, factory})
        m->destroySquid(pfDONT_TRANSMIT);
    fort().readTerritories(0, 1);
    int r = findSquid({40.0f, 41.0f}, tResidence);
    ASSERT_NE(r, 0);
    EXPECT_EQ(getMainSquid(r)->getQ(), -1234);
    EXPECT_EQ(getMainSquid(r)->getOwner(), 1);
    EXPECT_EQ(getMainSquid(r)->getHitPoints(), 100) << "full hit points";
    int f = findSquid({35.0f, 36.0f}, edgeFarmType);
    ASSERT_NE(f, 0);
    EXPECT_EQ(getMainSquid(f)->getFrame(), 6);
    ASSERT_NE(findSquid({44.0f, 44.0f}, tFactory), 0) << "outside fort mode every kind returns";

    // The squids of the first read have to go, or the searches would find them instead of what the
    // second read brings.
    for (int sid : {r, f, findSquid({44.0f, 44.0f}, tFactory)})
        getSquid(sid)->destroySquid(pfDONT_TRANSMIT);
    inFortMode = 1;
    // The chunks are the same that brought the factory back above, so it is the read that filters
    // here.
    fort().readTerritories(0, 1);
    EXPECT_NE(findSquid({40.0f, 41.0f}, tResidence), 0);
    EXPECT_NE(findSquid({35.0f, 36.0f}, edgeFarmType), 0);
    EXPECT_EQ(findSquid({44.0f, 44.0f}, tFactory), 0) << "a factory is not kept in fort mode";
}

TEST_F(TemplateTest, ReceivedImagesAreCheckedBeforeTheyReplaceChunks)
{
    islandOnCell();
    popNew(tResidence, 40.0f, 41.0f)->setOwner(1);
    // In battle the image carries the descended territory, so Terr00 is among its chunks.
    inBattleMode = 1;
    descendedTerritory = 0;
    fort().create("d/Mine.fort");
    fort().writeSubscriber(77, "Sender");
    Terr list[NUM_TERRITORIES];
    list[0].flags = TERR_IN_USE;
    fort().writeTerrList(list);
    fort().writeTerritories();
    // State and badges are filled so that the count of chunks can show that the stripped image
    // leaves them out.
    fort().getState()[17] = 1;
    fort().writeTypeNames();
    fort().writeCoreData();
    fort().writeBadges();
    MemStream image;
    fort().makeStrippedImage(image);
    fort().close();
    ASSERT_GT(image.end, 2);
    {
        TemplateFile probe("probe");
        int nonEmpty = 0;
        // The image has a 2-byte header and then the sections in the order of the names, without
        // naming them. Each starts with a 16-bit length that counts itself, so an empty one is 2
        // and the walk steps on by the length.
        for (int i = 0, at = 2; *snartItem(probe.sectionNames(), i); ++i)
        {
            nonEmpty += image.peekUInt16(at) > 2;
            at += image.peekUInt16(at);
        }
        EXPECT_EQ(nonEmpty, 5) << "subscriber, territory list, type names, core data and the battle territory";
    }

    Template& other = templateSlot(2);
    other.create("d/Other.fort");
    other.writeSubscriber(5, "Receiver");
    // The image has no badges, so the receiver's must survive; one byte is enough to make the
    // chunk nonempty.
    other.file->createSection("Badges")->stream.writeByte(0);
    EXPECT_EQ(other.loadStrippedImage(image.buffer, image.end), 1);
    int id = 0;
    char name[64];
    other.readSubscriber(id, name, sizeof name);
    EXPECT_EQ(id, 77) << "the image's chunks replace their namesakes";
    EXPECT_FALSE(other.file->findSection("Badges")->isEmpty()) << "the others stay";
    EXPECT_FALSE(other.file->findSection("Terr00")->isEmpty());

    // Damaged copies of the image: each must leave the template as it was.
    auto sectionAt = [&](const char* wanted) {
        // The lambda walks the lengths to the section of the wanted name and returns its offset;
        // an unknown name gives the end of the last section.
        TemplateFile probe("probe");
        int at = 2;
        for (int i = 0;; ++i)
        {
            const char* n = snartItem(probe.sectionNames(), i);
            if (!*n || strcasecmp(n, wanted) == 0)
                return at;
            at += image.peekUInt16(at);
        }
    };
    int terrAt = sectionAt("Terr00");
    // The bytes changed below, up to offset 5, have to lie within this section.
    ASSERT_GT(image.peekUInt16(terrAt), 2 + 1 + 3);
    std::string good(reinterpret_cast<char*>(image.buffer), size_t(image.end));
    // Within a territory section the length takes offsets 0 and 1, the version 2, the cell mark 3
    // and the count 4 and 5, low byte first. 0xFF at offset 5 makes the count at least 65280.
    std::string badCell = good, badCount = good, badHeader = good;
    badCell[size_t(terrAt + 3)] = 'x';                   // the cell mark
    badCount[size_t(terrAt + 5)] = char(0xFF);            // a count far past the chunk
    badHeader[0] = char(69);
    std::string nested = good;
    {
        // A container whose contents nest without end, as a hostile peer could send.
        defineType(tFactory, gFACTORY, TYPE_FLAG_CONTAINER, 8, 8);
        // One cell with a count of 1, then a squid record: position 0x11 is tile (1, 1) of the
        // cell, followed by type, level, owner and contents.
        std::string chunk;
        chunk += char(TEMPLATE_CHUNK_VERSION);
        chunk += 'c';
        chunk += char(1);
        chunk += char(0);
        chunk += char(0x11);
        chunk += char(tFactory);
        chunk += char(0); // level
        chunk += char(1); // owner
        // Each round is a count of 1, the factory's code and a zero byte, so each container holds
        // the next, 40 deep.
        for (int i = 0; i < 40; ++i)
            chunk += std::string{char(1), char(tFactory), char(0)};
        chunk += char(0);
        int len = image.peekUInt16(terrAt);
        // The section length is made to fit: 129 bytes of chunk and 2 of length give 131. The
        // sections behind it stay in step, so only the contents can cause the refusal.
        nested = good.substr(0, size_t(terrAt)) + char((chunk.size() + 2) & 0xFF) + char((chunk.size() + 2) >> 8) +
                 chunk + good.substr(size_t(terrAt + len));
    }
    for (const std::string* bad : {&badCell, &badCount, &badHeader, &nested})
    {
        Template& third = templateSlot(3);
        third.create("d/Third.fort");
        third.writeSubscriber(9, "Kept");
        EXPECT_EQ(third.loadStrippedImage(reinterpret_cast<const uint8_t*>(bad->data()), int(bad->size())), 0);
        // The subscriber section is intact in each damaged image, so 9 instead of 77 shows that
        // the whole image is checked before the first chunk is replaced.
        third.readSubscriber(id, name, sizeof name);
        EXPECT_EQ(id, 9) << "nothing of a refused image is applied";
        third.close();
    }
    // The refusals must leave no depth behind, not even the one that gave up inside nested
    // contents.
    EXPECT_EQ(templateReadDepth, 0);
}

TEST_F(TemplateTest, SlotsAnswerTheirPlayerAndName)
{
    fort().create("d/Named.fort");
    EXPECT_TRUE(fort().isMine());
    EXPECT_EQ(fort().getPlayerId(), 1);
    // Names compare without regard to case.
    EXPECT_TRUE(fort().isCalled("D/NAMED.FORT"));
    fort().rename("d/Renamed.fort");
    // No write comes in between: rename puts the file under its new name at once.
    EXPECT_TRUE(std::filesystem::exists("d/Renamed.fort"));
    EXPECT_FALSE(templateSlot(4).isMine());
    int before = reports();
    templateSlot(9);
    EXPECT_EQ(reports(), before + 1) << "slot 9 does not exist";
    closeAllTemplates();
    EXPECT_FALSE(fort().isOpen());
}

} // namespace
