/// @file initTypes: the shape database, the type files and the finishing step.
#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "world/RiftTypeInterpreter.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

// Indexed by record.theme, so the letters must stay in the order of the theme values: wind, rain,
// thunder, sun.
constexpr char WEATHER_LETTERS[] = "wrts";
constexpr uint32_t BOMB_KIND_BOMB = 0x1;
constexpr uint32_t CARRIER_KIND_STRUCTURE = 0x10;
constexpr uint32_t CARRIER_KIND_MOBILE = 0x20;

// True when at least one of the bits is set, not necessarily all, so a mask such as gWALKER |
// gBALLOON asks for either kind.
bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }

/// Mana letters of a piece without a mana attribute: level 1 is the weather letter,
/// a higher level adds one weather letter per level and ends with "s".
void deriveMana(RiftType& record)
{
    int level = record.levelIndex + 1;
    if (level <= 0 || record.theme < 0 || record.theme >= 4)
        return;
    char letter = WEATHER_LETTERS[record.theme];
    size_t capacity = sizeof record.mana - 1;
    // The level comes from the file: the letters are counted only up to what fits.
    std::string mana(1, letter);
    // Level 3 with the letter "w" gives "wws": two letters and the closing "s". Capping the
    // letters at capacity - 1 leaves room for the "s" and, in the copy below, for the terminating
    // zero.
    if (level > 1)
        mana = std::string(std::min<size_t>(size_t(level) - 1, capacity - 1), letter) + 's';
    std::memcpy(record.mana, mana.c_str(), mana.size() + 1);
}

} // namespace

bool DataTypeFileSource::load(int index, std::string& text)
{
    std::string name = std::string("d\\") + fileName(index) + ".type";
    int64_t size = 0;
    char* bytes = nullptr;
    // A file that cannot be opened is turned into a false result; other exceptions pass on to the
    // caller.
    try
    {
        bytes = loadWholeFile(name.c_str(), true, &size);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        bytes = nullptr;
    }
    if (!bytes)
        return false;
    // The text is copied by size, so zero bytes inside the file do not cut it short. The buffer is
    // released afterwards with free.
    text.assign(bytes, static_cast<size_t>(size));
    std::free(bytes);
    return true;
}

int loadTypeFiles(TypeFileSource& source)
{
    TypeTokenStream tokens(source);
    TypeParser parser(tokens, [&source](TypeDefinition& definition, int nextTokenFile) {
        // A nextTokenFile of 1 gives firstObjectType and file name index 0, so a type's number
        // follows from its file's place in the source's list.
        int typeNum = firstObjectType + nextTokenFile - 1;
        // Only a second definition in the first file could aim below the world types.
        if (!MX_ASSERT_TEXT(typeNum >= firstObjectType && typeNum < numTypes,
                            "typeNum >= firstObjectType && typeNum < numTypes"))
            return;
        interpretTypeDefinition(definition, *getType(typeNum), source.fileName(typeNum - firstObjectType));
    });
    int result = parser.parse();
    // Finishing covers the whole table, including records that received no definition, and runs
    // whatever the parser returned.
    for (int typeNum = 0; typeNum < numTypes; ++typeNum)
        finishTypeRecord(*getType(typeNum));
    return result;
}

// Derives flags, defaults and tables from what the definition set. The order of steps matters,
// since later ones read what earlier ones wrote.
void finishTypeRecord(RiftType& record)
{
    const int typeNum = record.getTypeNum();
    // Taken before the cost default further down, so this is the cost as the definition gave it.
    if (typeNum == geyserType)
        geyserResetCost = truncateToInt(record.cost);

    if (record.group == grBATTERY)
        record.genus |= gBATTERY;
    if (record.group == grARCHER || record.group == grCANNON)
        record.genus |= gGUN;
    if (record.group == grBLOCKER)
        record.genus |= gBLOCKER;

    // Copied after the group bits are added, so a battery is seen by the gBATTERY test below.
    // gDROP_BLOCKING, added later, is not in this copy.
    const uint32_t genus = record.genus;
    if (has(genus, gWALKER | gBALLOON | gFACTORY | gVORTEX))
    {
        record.typeFlags |= TYPE_FLAG_CONTAINER;
        record.carrierKind |= has(genus, gCARRIER) ? CARRIER_KIND_MOBILE : CARRIER_KIND_STRUCTURE;
    }
    if (has(genus, gBOMB))
        record.bombKind |= BOMB_KIND_BOMB;
    if (has(genus, gBURIED))
        record.typeFlags |= TYPE_FLAG_SAVE_QA;
    if (has(genus, gVORTEX | gBATTERY))
        record.typeFlags |= TYPE_FLAG_POWERED;
    if (has(genus, gFACTORY))
        record.typeFlags |= TYPE_FLAG_FACTORY_EXTRA;
    if (has(genus, gVORTEX))
        record.typeFlags |= TYPE_FLAG_USES_MANA | TYPE_FLAG_VORTEX_EXTRA;
    for (int power = 0; power < numPowerTypes; ++power)
        if (record.minUsage[power] != 0.0f || record.maxUsage[power] != 0.0f)
            record.typeFlags |= TYPE_FLAG_USES_MANA;
    MX_ASSERT_TEXT((record.typeFlags & TYPE_FLAG_SAVE_Q16) != TYPE_FLAG_SAVE_Q16,
                   "(typeFlags & TYPE_FLAG_SAVE_Q16) == 0");

    // A type that asks only for the rim stays off the isle here; the two rules below can still add
    // the isle.
    if (!has(record.typeFlags, TYPE_FLAG_MAY_DROP_ON_RIM))
        record.typeFlags |= TYPE_FLAG_MAY_DROP_ON_ISLE;
    const bool emplacement = has(genus, gEMPLACEMENT);
    if (emplacement)
        record.genus |= gDROP_BLOCKING;
    if (emplacement && !has(genus, gFACTORY | gVORTEX) && record.footX == 3 && record.footY == 3)
        record.typeFlags |= TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_MAY_DROP_ON_RIM;
    if (has(genus, gDAIS | gNUGGET | gBOMB))
        record.typeFlags |= TYPE_FLAG_MAY_DROP_ON_ISLE;
    if (has(genus, gCARRIER) || (emplacement && !has(genus, gFACTORY)))
        record.typeFlags |= TYPE_FLAG_MOBILE_PIECE;

    if (record.constructionRate == 0.0f)
        record.constructionRate = 10.0f;

    const bool priest = typeNum == priestType || has(genus, gPRIEST);
    if (record.group != NO_GROUP)
    {
        int level = record.levelIndex + 1;
        // A cost of 0 counts as not given: level 3 costs 600, or 1200 for a carrier.
        if (record.cost == 0.0f)
            record.cost = static_cast<float>(level) * (has(genus, gCARRIER) ? 400.0f : 200.0f);
        if (!priest && record.mana[0] == '\0')
            deriveMana(record);
    }
    for (char& c : record.mana)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // The tables are built while footY still holds its given value; a 6 becomes 8 only afterwards.
    record.buildOrientationTables();
    if (record.footY == 6)
        record.footY = 8;
    if (!record.hasCursorDepth)
        record.cursorDepth = record.depth;
    // Must follow the cost default above, which would otherwise replace the 0 for a type with a
    // group.
    if (typeNum == priestType || has(genus, gGUY))
        record.cost = 0.0f;
}

// The steps depend on each other: shape blocks are looked up before loading, because
// interpretTypeDefinition binds each record to its block, and the crossbow cost is read last,
// after finishTypeRecord has filled in defaults. A missing shape database is reported, but the
// types are still loaded.
void initTypes()
{
    if (MX_ASSERT_TEXT(findFileLocation(MASTER_SHAPE_DATABASE_NAME) != FL_NOT_FOUND, "filename"))
        MX_ASSERT_TEXT(masterShapeDatabase.open(MASTER_SHAPE_DATABASE_NAME), "masterShapeDatabasePtr");
    resetTypeTable();
    if (masterShapeDatabase.isOpen())
        masterShapeDatabase.findBlocks(NUM_OBJECT_TYPES);

    DataTypeFileSource source;
    loadTypeFiles(source);
    registerTypeFactories();
    computeRangeLimits();
    setConfigInt("global.crossbowCost", truncateToInt(getType(windArcherType)->cost));
}
