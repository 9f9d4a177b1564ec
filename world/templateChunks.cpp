/// @file Template chunks that reach other subsystems (technology, deck, money), the
/// territory chunks of saved squids, and the stripped image that travels to a battle.
#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/mxassert.h"
#include "net/Player.h"
#include "net/chat.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "units/addRandom.h"
#include "world/ChunkMap.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{
/// Bytes of one deck entry in the chunk: type, chance, power, number remaining.
constexpr int DECK_CHUNK_ENTRY_BYTES = 4;

/// Chunks of the stripped image whose records are squids.
bool isTerritoryChunk(const char* name)
{
    // The digit test tells "Terr00" from "Territory", which shares the first four letters.
    return std::strncmp(name, "Terr", 4) == 0 && name[4] >= '0' && name[4] <= '9';
}

// "Terr07" and its terminator take 7 of the 8 bytes, so an index may have at most three digits.
void territoryChunkName(char (&name)[8], int index)
{
    xlatSprintf(name, "Terr%02d", index);
}
} // namespace

void Template::writeTechnology()
{
    if (!requireOpen())
        return;
    // Recreated before the sid is tested, so a player without a squid of his own gets an empty
    // chunk, which readTechnology passes over.
    MemStream& m = file->createSection("Technology")->stream;
    if (int sid = getMySid())
        writeContents(m, *getSquid(sid));
}

void Template::readTechnology()
{
    // Lowers the depth again on each way out, including the early return.
    struct Depth
    {
        Depth() { ++templateReadDepth; }
        ~Depth() { --templateReadDepth; }
    } depth;
    if (!requireOpen() || !MX_ASSERT_TEXT(isMine(), "isMine()"))
        return;
    Section* s = file->selectSection("Technology", true);
    int sid = getMySid();
    if (s && !s->isEmpty() && sid)
    {
        // The stored type codes are turned into present types by this table, so it has to be
        // loaded before the contents are read and dropped afterwards.
        loadTypeConversion();
        readContents(*getSquid(sid), s->stream, 17);
        dropTypeConversion();
    }
    updateChatRankIcons();
}

void Template::writeMoney()
{
    if (requireOpen())
        saveMoney(file->createSection("Money")->stream);
}

// The depth is raised and lowered by hand here, so a return added in between would leave it
// raised.
void Template::readMoney()
{
    ++templateReadDepth;
    if (Section* s = requireOpen() ? file->selectSection("Money") : nullptr)
        if (!s->isEmpty())
            loadMoney(s->stream);
    --templateReadDepth;
}

void Template::writeDeck()
{
    if (!requireOpen())
        return;
    const int player = getPlayerId();
    updateDeck(player);
    const Deck* deck = getDeck(player);
    if (!MX_ASSERT_TEXT(deck, "deck"))
        return;
    MemStream& m = file->createSection("Deck")->stream;
    m.writeByte(deck->totalEntries);
    for (int i = 0; i < deck->totalEntries; ++i)
    {
        const DeckEntry& e = deck->entry[i];
        m.writeByte(e.type);
        m.writeByte(e.chance);
        // A negative power travels as an unsigned byte: -3 is stored as 253, and the int8_t cast
        // in readDeck makes it -3 again.
        m.writeByte(uint8_t(e.power));
        m.writeByte(e.numRemaining);
    }
}

void Template::readDeck()
{
    ++templateReadDepth;
    Section* s = requireOpen() ? file->selectSection("Deck", true) : nullptr;
    const int player = getPlayerId();
    Deck* deck = getDeck(player);
    if (MX_ASSERT_TEXT(deck, "deck"))
    {
        // Emptied before the chunk is looked at, so a missing or empty chunk leaves an empty deck
        // unless fullDeck fills it.
        deck->clear();
        deck->open(0);
        if (fullDeck)
            deck->fillAll();
        else if (s && !s->isEmpty())
        {
            loadTypeConversion();
            // The count may claim more entries than the chunk holds or a deck takes.
            const int claimed = s->stream.readByte();
            // Takes the smallest of three limits: with 60 claimed and 200 bytes left, 200 / 4 = 50
            // entries are read, or fewer if a deck holds fewer. The loop therefore stays inside
            // the chunk.
            const int n = std::min({claimed, s->stream.remaining() / DECK_CHUNK_ENTRY_BYTES, int(Deck::MAX_ENTRIES)});
            if (n != claimed)
                trace(19, "%s: the deck chunk claims %d entries; %d are read\n", file->name, claimed, n);
            for (int i = 0; i < n; ++i)
            {
                // All four bytes are read before the type is judged, so a skipped entry still
                // leaves the stream at the start of the next one. A code that converts to 0 is
                // skipped without a trace.
                const int type = convertTypeCode(s->stream.readByte());
                const int chance = s->stream.readByte();
                const int power = int8_t(s->stream.readByte());
                const int remaining = s->stream.readByte();
                if (type > 0 && deck->contains(type))
                    trace(19, "%s: the deck chunk names type %d twice; the second is skipped\n", file->name, type);
                else if (type > 0)
                    deck->addEntry(type, chance, power, remaining);
            }
            dropTypeConversion();
            updateDeck(player);
        }
    }
    --templateReadDepth;
}

// --- territory chunks ---------------------------------------------------------------------

void Template::writeTerritories()
{
    if (!requireOpen() || !MX_ASSERT_TEXT(isMine(), "isMine()"))
        return;
    // Set again because readTerritories leaves this at the version of the last chunk it read.
    templateChunkVersion = TEMPLATE_CHUNK_VERSION;
    int player = getPlayerId();
    for (int i = 0; i < NUM_TERRITORIES; ++i)
    {
        char name[8];
        territoryChunkName(name, i);
        if (!file->findSection(name))
            file->createSection(name);
        // The cells are gathered in a scratch section, so the stored chunk stays untouched until
        // it is known whether this territory has any cells on the map.
        MemStream& m = file->createSection("Temp")->stream;
        m.writeByte(TEMPLATE_CHUNK_VERSION);
        templateSquidMode = 1;
        for (int cy = 0; cy < theChunkMap.getHeight(); ++cy)
            for (int cx = 0; cx < theChunkMap.getWidth(); ++cx)
            {
                int id = theChunkMap.getCellIslandId(cx, cy);
                // Records are written for cells of this player's island of territory i alone, row
                // by row. readTerritories repeats the same walk and test to find each record's
                // cell, so the two must change together. The factor 16 turns a cell into its first
                // tile: cell (3, 2) starts at tile (48, 32).
                if (id != ISLAND_NONE && islandList.matches(id, player, i))
                    writeChunkCell(m, cx * 16, cy * 16);
            }
        // The version byte alone makes the end 1. In that case no cell was written, the scratch
        // section is removed and the chunk saved earlier survives; otherwise the scratch section
        // takes over its name.
        if (m.end > 1)
            file->renameSection(name, "Temp");
        else
            file->removeSection(file->findSection("Temp"));
    }
    // In fort mode a second pass covers all cells of the map without the island test, and mode 2
    // tells the cell writer which pass it is in.
    if (inFortMode)
    {
        MemStream& m = file->createSection("Chaff")->stream;
        m.writeByte(TEMPLATE_CHUNK_VERSION);
        templateSquidMode = 2;
        for (int cy = 0; cy < theChunkMap.getHeight(); ++cy)
            for (int cx = 0; cx < theChunkMap.getWidth(); ++cx)
                writeChunkCell(m, cx * 16, cy * 16);
    }
}

// Reads the territories from first up to but not including end: (0, 5) reads Terr00 to Terr04. An
// end beyond the last territory is cut off.
void Template::readTerritories(int first, int end)
{
    if (!requireOpen() || !MX_ASSERT_TEXT(first != end, "iStart != iEnd"))
        return;
    ++templateReadDepth;
    loadTypeConversion();
    int player = getPlayerId();
    bool stopped = false;
    // One failed cell record sets stopped, which ends this chunk, the remaining territories and
    // the chaff.
    for (int i = first; i < end && i < NUM_TERRITORIES && !stopped; ++i)
    {
        char name[8];
        territoryChunkName(name, i);
        Section* s = file->selectSection(name, true);
        if (!s || s->isEmpty())
            continue;
        // The first byte is the version the chunk was written with; it must be taken off before
        // the first cell record.
        templateChunkVersion = s->stream.readByte();
        templateSquidMode = 1;
        // An exhausted stream ends the walk without counting as a failure, so a chunk may hold
        // fewer records than the map has matching cells.
        for (int cy = 0; cy < theChunkMap.getHeight() && !stopped && s->stream.remaining(); ++cy)
            for (int cx = 0; cx < theChunkMap.getWidth() && !stopped && s->stream.remaining(); ++cx)
            {
                int id = theChunkMap.getCellIslandId(cx, cy);
                if (id != ISLAND_NONE && islandList.matches(id, player, i))
                    stopped = !readChunkCell(s->stream, cx * 16, cy * 16, player);
            }
    }
    // Chaff is written in fort mode alone but is read in single mode too.
    if (!stopped && (inFortMode || inSingle))
    {
        Section* s = file->selectSection("Chaff", true);
        if (s && !s->isEmpty())
        {
            templateChunkVersion = s->stream.readByte();
            templateSquidMode = 2;
            for (int cy = 0; cy < theChunkMap.getHeight() && !stopped && s->stream.remaining(); ++cy)
                for (int cx = 0; cx < theChunkMap.getWidth() && !stopped && s->stream.remaining(); ++cx)
                    stopped = !readChunkCell(s->stream, cx * 16, cy * 16, player);
        }
    }
    if (stopped)
        trace(19, "%s: reading the saved squids stopped at a broken record or when no sid was left\n", file->name);
    // The loops end through the flag and not through a return, so the table is dropped, the
    // residence ensured and the depth lowered after a broken record as well.
    dropTypeConversion();
    ensureResidence(player);
    --templateReadDepth;
}

void Template::updateTerrList()
{
    if (!requireOpen())
        return;
    Terr list[NUM_TERRITORIES];
    // Starts from the stored list, so outside edit mode a territory whose island is not on the map
    // keeps its saved entry.
    readTerrList(list);
    int player = getPlayerId();
    int running = 0;
    for (int i = 0; i < NUM_TERRITORIES; ++i)
    {
        if (inEditMode)
        {
            int id = islandList.findByTerritory(i);
            // Territories without an island get consecutive numbers: if 1 and 4 are the missing
            // ones, they receive 0 and 1.
            if (id == ISLAND_NONE)
                initRandomTag(list[i], running++);
            else
                list[i] = theChunkMap.getIslandInfo(id);
        }
        else if (list[i].isInUse())
        {
            // Entries not in use are left alone; one in use is refreshed when the island found for
            // it also matches this player and territory.
            int id = islandList.findIsland(player, i);
            if (id != ISLAND_NONE && islandList.matches(id, player, i))
                list[i] = theChunkMap.getIslandInfo(id);
        }
    }
    writeTerrList(list);
}

// --- stripped image -----------------------------------------------------------------------

void Template::makeStrippedImage(MemStream& out)
{
    if (!MX_ASSERT_TEXT(inBattleMode, "inBattleMode") || !requireOpen())
        return;
    // A separate file object serves as the container, so the open template is not changed while
    // the image is put together.
    TemplateFile image("NONAME");
    image.createAllSections();
    char terrName[8] = "";
    // A descendedTerritory outside the valid range, such as -1, adds no territory chunk to the
    // image.
    if (descendedTerritory >= 0 && descendedTerritory < NUM_TERRITORIES)
        territoryChunkName(terrName, descendedTerritory);
    // Deck, money, mission, technology, badges and chaff are not in this list and so do not
    // travel.
    for (const char* name : {"Subscriber", "Territory", "TypeNames", "CoreData", (const char*)terrName})
        if (name[0] && file->findSection(name))
            image.copySection(*file, name);
    image.dump("Stripped Image:");
    image.writeSections(out);
}

namespace
{
/// Whether each chunk of a received image has the form its reader expects.
bool imageIsSound(TemplateFile& image)
{
    Section* terr = image.findSection("Territory");
    // The size must match exactly because readTerrList copies the chunk straight into the array.
    if (terr && !terr->isEmpty() && terr->stream.end != NUM_TERRITORIES * int(sizeof(Terr)))
        return false;
    Section* core = image.findSection("CoreData");
    // The two accepted sizes differ by the two bytes of the tag that writeCoreData appends.
    if (core && !core->isEmpty() && core->stream.end != 10 && core->stream.end != 12)
        return false;
    Section* names = image.findSection("TypeNames");
    // The first byte is the number of types, with four bytes for each: a first byte of 200
    // requires 801 bytes.
    if (names && !names->isEmpty() && names->stream.end != 1 + 4 * names->stream.buffer[0])
        return false;
    Section* sub = image.findSection("Subscriber");
    // Four bytes of id and two of length precede the name, so a name of 5 characters makes 11
    // bytes. The minimum of 6 is tested first so that the length at offset 4 lies inside the
    // chunk.
    if (sub && !sub->isEmpty() && (sub->stream.end < 6 || sub->stream.peekUInt16(4) + 6 != sub->stream.end))
        return false;
    for (Section* s = image.root; s; s = s->next)
        if (isTerritoryChunk(s->name) && !checkTerritoryChunk(s->stream))
            return false;
    return true;
}
} // namespace

int Template::loadStrippedImage(const uint8_t* bytes, int size)
{
    if (!MX_ASSERT_TEXT(inBattleMode, "inBattleMode") || !requireOpen() || !bytes || size < 2)
        return 0;
    MemStream in(size);
    in.write(bytes, size);
    // Writing left the position behind the last byte, so it is moved back for the header to be
    // read.
    in.pos = 0;
    TemplateFile image("NONAME");
    image.createAllSections();
    if (!MX_ASSERT_TEXT(image.readHeader(in), "valid") || !image.readSections(in))
        return 0;
    // Codes are checked under the sender's own type names.
    TemplateFile* mine = file;
    // loadTypeConversion works on the template's current file, so the image stands in for it
    // during this one call. The image is a local object and close deletes whatever file points to,
    // so the pointer must be put back before any return.
    file = &image;
    loadTypeConversion();
    file = mine;
    // Has to run between loading and dropping the table, because the type codes in the territory
    // chunks are checked under it.
    bool sound = imageIsSound(image);
    dropTypeConversion();
    if (!sound)
    {
        trace(19, "A received fort image is malformed; it is refused\n");
        return 0;
    }
    // Empty chunks are passed over, so where the image brings nothing this template keeps its own.
    for (Section* s = image.root; s; s = s->next)
        if (!s->isEmpty())
            file->copySection(image, s->name);
    write();
    // The answer says that the image was taken over; whether write could save it is not reported.
    return 1;
}
