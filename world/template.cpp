/// @file Template slots, the template file's header and chunk list, and the chunks of
/// identity, state, core data, badges, territories, type names and the stripped image.
#include "world/template.h"

#include <cstring>
#include <strings.h>

#include "core/BaseFile.h"
#include "core/exceptions.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/badges.h"
#include "pieces/deck.h"
#include "ui/fortSpec.h"
#include "units/guide.h"
#include "units/mission.h"
#include "world/ChunkMap.h"
#include "core/random.h"
#include "core/snart.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

// Moves a player's saved fort between live game state and named sections of a file held in memory.
// A slot is looked up by player id; create or open attaches a file object, after which the write
// methods refill sections and the read methods push them back into the game. Those section writers
// touch memory alone, and write is the step that saves the file. The readers raise
// templateReadDepth while they run. saveBattle and saveFort chain the section writers and end with
// write, so a new chunk has to be added there as well as to the name list.
int templateReadDepth = 0;
int templateChunkVersion = TEMPLATE_CHUNK_VERSION;
int templateSquidMode = 0;
int coreDataTag = 0;
uint32_t battleSaveGenusMask = 0x40480002;
uint32_t fortKeepGenusMask = FORT_KEEP_GENUS_MASK;

namespace
{
// Nine entries let player ids 1 to 8 index the array directly; templateSlot never hands out entry
// 0.
constexpr int SLOT_COUNT = 9;
Template slots[SLOT_COUNT];

// Built on the first call and kept in a static buffer, whose first byte tells whether that has
// happened. The fixed names take 135 characters and a name such as "Terr07/" takes 7, so with the
// closing slash and the terminator 400 bytes hold up to 37 territories.
const char* chunkList()
{
    static char list[400];
    if (!list[0])
    {
        std::strcpy(list, "/Subscriber/State/Mission/CoreData/Chaff/Badges/Territory/TypeNames/"
                          "CompressedData/Technology/Money/Deck/Reserved2/Reserved3/Reserved4/");
        for (int i = 0; i < NUM_TERRITORIES; ++i)
        {
            size_t n = std::strlen(list);
            xlatSnprintf(list + n, sizeof list - n, "Terr%02d/", i);
        }
        // The second slash in a row forms an empty item, which is where the loop in open stops.
        std::strcat(list, "/");
    }
    return list;
}

/// Raises the read depth for the life of a chunk reader.
struct ReadScope
{
    ReadScope() { ++templateReadDepth; }
    ~ReadScope() { --templateReadDepth; }
};
} // namespace

// For "ab" the result is 97 + (98 << 8) = 25185. The fifth character is added to the lowest byte
// again, so names that differ by swapping characters four places apart share a hash. The cast to
// uint8_t keeps characters above 127 from being added as negative numbers. A null name gives 0.
uint32_t typeNameHash(const char* name)
{
    uint32_t hash = 0;
    for (int i = 0; name && name[i]; ++i)
        hash += uint32_t(uint8_t(name[i])) << (8 * (i % 4));
    return hash;
}

// --- the file ---------------------------------------------------------------------------

TemplateFile::TemplateFile(const char* fileName)
{
    setName(fileName);
}

// A null name is stored as an empty one.
void TemplateFile::setName(const char* newName)
{
    xlatSnprintf(name, sizeof name, "%s", newName ? newName : "");
}

const char* TemplateFile::sectionNames()
{
    return chunkList();
}

void TemplateFile::writeHeader(MemStream& out)
{
    MX_ASSERT_TEXT(numTypes < 256, "numTypes < 256");
    out.writeByte(TEMPLATE_VERSION);
    // A new file still has lockFlag -1 and is written as unlocked, so it reads back as 0.
    out.writeByte(lockFlag == 1 ? TEMPLATE_LOCKED : 0);
}

// Answers 1 for the current version. Both bytes are taken before the version is judged, and any
// second byte other than TEMPLATE_LOCKED counts as unlocked. With fewer than two bytes left,
// version and lockFlag keep their old values.
int TemplateFile::readHeader(MemStream& in)
{
    MX_ASSERT_TEXT(numTypes < 256, "numTypes < 256");
    if (in.remaining() < 2)
        return 0;
    version = in.readByte();
    lockFlag = in.readByte() == TEMPLATE_LOCKED ? 1 : 0;
    if (version == TEMPLATE_VERSION)
        return 1;
    // The file is kept: a fort of another build is never destroyed by opening it.
    trace(19, "%s: template version %d is not %d; the file is left as it is\n", name, version, TEMPLATE_VERSION);
    return 0;
}

// --- slots ------------------------------------------------------------------------------

Template& templateSlot(int playerId)
{
    if (!MX_ASSERT_TEXT(playerId >= 1 && playerId < SLOT_COUNT, "n>=FIRST_REAL_PLAYER && n<MAX_PLAYERS"))
        playerId = 1;
    // Slots start with number 0, so the id is stamped on each lookup; isMine and getPlayerId
    // depend on it.
    slots[playerId].slot = playerId;
    return slots[playerId];
}

Template& myTemplate()
{
    return templateSlot(myPlayerId());
}

// Closing does not write, so changes that were not saved before this call are dropped.
void closeAllTemplates()
{
    for (Template& t : slots)
        if (t.isOpen())
            t.close();
}

Template::~Template()
{
    delete file;
}

bool Template::requireOpen() const
{
    return MX_ASSERT_TEXT(file, "tm");
}

// Finds the chunk or creates it, so the early null return stands for a template with no file
// attached.
Section* Template::chunk(const char* name)
{
    if (!requireOpen())
        return nullptr;
    Section* s = file->findSection(name);
    return s ? s : file->createSection(name);
}

int Template::getPlayerId() const
{
    MX_ASSERT_TEXT(slot >= 1 && slot < SLOT_COUNT, "n>=FIRST_REAL_PLAYER && n<MAX_PLAYERS");
    return slot;
}

bool Template::isMine() const
{
    return slot == myPlayerId();
}

// The comparison ignores case, and a null name matches nothing.
bool Template::isCalled(const char* name) const
{
    if (!requireOpen())
        return false;
    return name && strcasecmp(file->name, name) == 0;
}

bool Template::isEditable() const
{
    // A lockFlag of -1, as in a newly created file, counts as editable.
    return file && file->lockFlag != 1 && !readOnly;
}

// An old file of this name is removed here, not at the first write. With noSaveFlag set, write
// answers 0 and the fort stays in memory.
void Template::create(const char* fileName, bool noSaveFlag)
{
    if (!MX_ASSERT_TEXT(!file, "!tm"))
        return;
    // The name may live in the temporary-string ring that the file layer reuses.
    file = new TemplateFile(fileName);
    if (findFileLocation(file->name) != FL_NOT_FOUND)
        removeFile(file->name);
    file->createAllSections();
    noSave = noSaveFlag;
}

int Template::open(const char* fileName)
{
    // When a file is already open nothing is reloaded: the answer is 1 if the name is the same,
    // and otherwise the mismatch is reported and 0 returned.
    if (file)
        return MX_ASSERT_TEXT(isCalled(fileName), "isCalled(_fileName)") ? 1 : 0;
    file = new TemplateFile(fileName);
    // A readOnly flag set by the caller beforehand is kept; the file's own attribute can add the
    // restriction but not lift it.
    if (!readOnly)
        readOnly = isFileReadOnly(file->name) != 0;
    noSave = false;
    if (!file->load())
    {
        // Dropping the file object makes isOpen answer false after a failed load.
        delete file;
        file = nullptr;
        return 0;
    }
    // Chunks missing from a file read as empty ones.
    for (int i = 0;; ++i)
    {
        const char* name = snartItem(file->sectionNames(), i);
        if (!*name)
            break;
        if (!file->findSection(name))
            file->createSection(name);
    }
    if (isMine())
        updateWindowTitle();
    return 1;
}

// Discards the file without writing it and clears the flags, so the next open judges read-only
// afresh. The slot number stays.
void Template::close()
{
    delete file;
    file = nullptr;
    duplicate = readOnly = noSave = false;
    readOnlyWord = 0;
}

// Saves under the new name at once; nothing here removes the file stored under the old one.
void Template::rename(const char* newName)
{
    if (!requireOpen())
        return;
    file->setName(newName);
    write();
}

// Answers 0 when nothing was saved: no open file, a refused name, read-only, a mission in
// progress, noSave, or a file that cannot be opened for writing.
int Template::write()
{
    if (!requireOpen())
        return 0;
    // A name in the current directory (dot and a separator first) is an ordinary one.
    const char* own = file->name;
    // Skips one leading dot and separator for the check alone: "./fort" is tested as "fort" and
    // passes, while "../fort" and ".fort" still begin with a dot and are refused. The save itself
    // uses the full name.
    if (own[0] == '.' && (own[1] == '\\' || own[1] == '/'))
        own += 2;
    if (!MX_ASSERT_TEXT(own[0] != '.', "tm->fileName[0] != '.'"))
    {
        trace(19, "Template %s is not written\n", file->name);
        return 0;
    }
    if (readOnly)
    {
        MX_ASSERT_TEXT(readOnlyWord == 0, "0");
        return 0;
    }
    if (!MX_ASSERT_TEXT(!inMission, "!inMission") || noSave)
        return 0;
    try
    {
        return file->save();
    }
    catch (const EX_UNABLE_TO_OPEN_FILE& e)
    {
        trace(19, "Template %s could not be written\n", e.what());
        return 0;
    }
}

// --- identity and state -------------------------------------------------------------------

uint8_t* Template::getState()
{
    // Callers index the result directly, as writeTypeNames does with [17], so without an open file
    // they get this shared scratch block instead of null. What is stored there reaches no file.
    static uint8_t scratch[TEMPLATE_STATE_SIZE];
    Section* s = chunk("State");
    if (!s)
        return scratch;
    // A first use grows the chunk to its full size and sets byte 0 to 1; a chunk that is too short
    // is grown as well, so all 28 bytes can be indexed.
    if (s->isEmpty())
    {
        file->reserveSection("State", TEMPLATE_STATE_SIZE);
        s = file->findSection("State");
        s->stream.buffer[0] = 1;
    }
    else if (s->stream.end < TEMPLATE_STATE_SIZE)
        s = file->reserveSection("State", TEMPLATE_STATE_SIZE);
    // This points into the section itself, so a byte changed through it is part of what write
    // saves next.
    return s->stream.buffer;
}

void Template::writeSubscriber(int subId, const char* name)
{
    if (!requireOpen())
        return;
    ensureRegisteredSubId();
    MemStream& m = file->createSection("Subscriber")->stream;
    // The layout is a 4-byte id followed by the name string; readSubscriber and getSubscriberName
    // must read in the same order.
    m.writeInt32(subId);
    m.writeString(name);
}

// With a missing or empty chunk subId and name keep the caller's values, so the caller should set
// them first.
void Template::readSubscriber(int& subId, char* name, int size)
{
    ReadScope scope;
    if (!requireOpen())
        return;
    Section* s = file->selectSection("Subscriber");
    if (s && !s->isEmpty())
    {
        subId = s->stream.readInt32();
        s->stream.readString(name, size);
    }
    ensureRegisteredSubId();
}

void Template::getSubscriberName(char* name, int size)
{
    ReadScope scope;
    // Cleared first so that the caller has a terminated string even when there is nothing to read.
    if (size > 0)
        name[0] = '\0';
    Section* s = requireOpen() ? file->selectSection("Subscriber", true) : nullptr;
    if (s && !s->isEmpty())
    {
        // The id is read and thrown away to bring the stream to the name.
        s->stream.readInt32();
        s->stream.readString(name, size);
    }
}

void Template::writeMission()
{
    if (requireOpen())
        Guide::saveToTemplate(file->createSection("Mission")->stream);
}

void Template::readMission()
{
    ReadScope scope;
    Section* s = requireOpen() ? file->selectSection("Mission", true) : nullptr;
    if (s && !s->isEmpty())
        Guide::loadFromTemplate(s->stream);
}

void Template::writeCoreData()
{
    if (!requireOpen() || inSingle || inEditMode)
        return;
    if (!MX_ASSERT_TEXT(!inMetamapMode, "!inMetamapMode") ||
        !MX_ASSERT_TEXT(getPlayerId() == myPlayerId(), "getPlayerId() == myPlayerId()"))
        return;
    recomputeTechnology();
    // Tag 0 means that none has been chosen yet, so the draw is repeated until it gives something
    // else. The tag is stored in 16 bits and read back unsigned, which preserves values up to
    // 65535.
    if (coreDataTag == 0)
    {
        seedRandomFromTime();
        while (coreDataTag == 0)
            coreDataTag = randomInt(65536);
    }
    MemStream& m = file->createSection("CoreData")->stream;
    uint8_t bytes[CORE_DATA_BYTES];
    myCoreData()->toBytes(bytes);
    m.write(bytes, CORE_DATA_BYTES);
    m.writeInt16(coreDataTag);
}

void Template::readCoreData()
{
    ReadScope scope;
    if (!requireOpen() || inSingle || inEditMode)
        return;
    Section* s = file->selectSection("CoreData", true);
    if (!s || s->isEmpty() || !MX_ASSERT_TEXT(getPlayerId() == myPlayerId(), "getPlayerId() == myPlayerId()"))
        return;
    // Tested before coreDataKnown is set, so a short chunk leaves the live core data and that flag
    // as they were.
    if (s->stream.end < CORE_DATA_BYTES)
    {
        trace(19, "%s: core data of %d bytes ignored\n", file->name, s->stream.end);
        return;
    }
    coreDataKnown = 1;
    uint8_t bytes[CORE_DATA_BYTES];
    s->stream.read(bytes, CORE_DATA_BYTES);
    myCoreData()->fromBytes(bytes);
    updateChatRankIcons();
    // The tag is optional: a chunk that ends after the core data leaves coreDataTag unchanged.
    if (s->stream.remaining() >= 2)
        coreDataTag = s->stream.readUInt16();
}

void Template::writeBadges()
{
    if (!requireOpen())
        return;
    MemStream& m = file->createSection("Badges")->stream;
    // The number of pairs stands in front of them, so the keys are walked twice. Badges 3 (five
    // times) and 9 (once) become the bytes 2, 3, 5, 9, 1. Keys run from 0 to 254, so at most 255
    // pairs are counted and the number fits its byte.
    int count = 0;
    for (int key = 0; key < 255; ++key)
        count += getBadgeCount(key) != 0;
    m.writeByte(count);
    for (int key = 0; key < 255; ++key)
        if (int n = getBadgeCount(key))
        {
            m.writeByte(key);
            m.writeByte(n);
        }
}

// Sets the counts of badges named in the chunk; others keep the count they have.
void Template::readBadges()
{
    ReadScope scope;
    Section* s = requireOpen() ? file->selectSection("Badges", true) : nullptr;
    if (!s || s->isEmpty())
        return;
    int count = s->stream.readByte();
    // Stops when less than a whole pair is left, whatever the leading byte claims.
    for (int i = 0; i < count && s->stream.remaining() >= 2; ++i)
    {
        int key = s->stream.readByte();
        int n = s->stream.readByte();
        if (key < 255)
            setBadgeCount(key, n);
    }
}

// --- territory list ---------------------------------------------------------------------

void Template::writeTerrList(const Terr* list)
{
    if (!requireOpen() || !MX_ASSERT_TEXT(list, "terrList"))
        return;
    // The array is stored as raw memory, so changing the fields of Terr or NUM_TERRITORIES changes
    // the file format and the size imageIsSound demands.
    file->createSection("Territory")->stream.write(list, NUM_TERRITORIES * int(sizeof(Terr)));
}

void Template::readTerrList(Terr* list)
{
    ReadScope scope;
    // Reset first, so with no file or no chunk the caller gets default entries and not leftovers.
    for (int i = 0; i < NUM_TERRITORIES; ++i)
        list[i] = Terr{};
    Section* s = requireOpen() ? file->selectSection("Territory", true) : nullptr;
    if (s)
        s->stream.read(list, NUM_TERRITORIES * int(sizeof(Terr)));
}

// --- type names -------------------------------------------------------------------------

void Template::writeTypeNames()
{
    if (!requireOpen() || !MX_ASSERT_TEXT(isMine(), "isMine()"))
        return;
    bool wanted = getState()[17] != 0;
    // Recreated before the test, so that when state byte 17 is 0 the chunk is left empty.
    MemStream& m = file->createSection("TypeNames")->stream;
    if (!wanted)
        return;
    // One byte holds the number of types, which is why the header methods assert that numTypes
    // stays below 256. Each hash adds four bytes: 200 types make 801.
    m.writeByte(numTypes);
    for (int t = 0; t < numTypes; ++t)
        m.writeInt32(int32_t(typeNameHash(getType(t)->name.c_str())));
}

// --- saving orders ------------------------------------------------------------------------

void Template::saveBattle()
{
    if (!MX_ASSERT_TEXT(inBattleMode, "inBattleMode") || !MX_ASSERT_TEXT(isMine(), "isMine()"))
        return;
    writeTechnology();
    writeDeck();
    writeTerritories();
    updateTerrList();
    writeMoney();
    writeMission();
    // Core data is saved from here and not from saveFort, which in turn saves the type names and
    // badges.
    writeCoreData();
    write();
}

void Template::saveFort()
{
    if (!MX_ASSERT_TEXT(inFortMode, "inFortMode") || !MX_ASSERT_TEXT(isMine(), "isMine()"))
        return;
    writeTypeNames();
    writeTechnology();
    writeTerritories();
    updateTerrList();
    writeDeck();
    writeMoney();
    writeMission();
    writeBadges();
    write();
}

void saveMyTemplate()
{
    if (inBattleMode)
        myTemplate().saveBattle();
    else if (inFortMode)
        myTemplate().saveFort();
}

// The check avoids the report that the writers' requireOpen would raise for a closed slot.
void saveMyTemplateIfOpen()
{
    if (myTemplate().isOpen())
        saveMyTemplate();
}

// --- images -------------------------------------------------------------------------------

void Template::serialize(MemStream& out)
{
    if (requireOpen())
        file->writeSections(out);
}

void enterFortEditorValues()
{
    fortKeepGenusMask = ~0u;
    // readDeck tests this flag before it looks at the Deck chunk, so the saved deck is not read
    // while it is set.
    fullDeck = 1;
}

void resetFortEditorValues()
{
    fullDeck = 0;
    // A fort entered after the editor keeps only its own squids again.
    fortKeepGenusMask = FORT_KEEP_GENUS_MASK;
}
