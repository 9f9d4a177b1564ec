/// @file Saved squids of a template: squid records per chunk cell, contents records, the
/// type-code conversion, and checks that walk received records without creating anything.
#include <memory>

#include "core/mxassert.h"
#include "pieces/deck.h"
#include "units/mission.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{
// Indexed by stored type code, giving this build's type number, with 0 for a name this build
// lacks. It stays null until a template with a filled TypeNames section is loaded, and
// convertTypeCode then takes codes as they are.
std::unique_ptr<uint8_t[]> typeConversion;

bool hasGenus(int type, uint32_t mask)
{
    return getType(type)->genus & mask;
}
bool hasFlag(int type, uint32_t flag)
{
    return getType(type)->typeFlags & flag;
}

/// The stored code's type (before conversion) and the fields its record carries.
struct RecordShape
{
    int type = 0;
    bool frame = false, qa = false, qb = false, bridgeFrame = false, level = false, owner = false, contents = false;
};

// Decides which optional fields a record has. Writer, checkers and reader all ask here, so a
// change moves them together. A type of 0 or less returns before getType is called.
RecordShape shapeOf(int type, int version)
{
    RecordShape r;
    r.type = type;
    if (type <= 0)
        return r;
    r.frame = hasFlag(type, TYPE_FLAG_SAVE_FRAME);
    r.qa = hasFlag(type, TYPE_FLAG_SAVE_QA);
    r.qb = hasFlag(type, TYPE_FLAG_SAVE_QB);
    r.bridgeFrame = hasGenus(type, gBRIDGE);
    // Version 0 stores a level for every type, version 1 for none, version 2 for factories only.
    r.level = version == 0 || (version == 2 && hasGenus(type, gFACTORY));
    r.owner = version >= 1 && hasGenus(type, ownerSavedGenusMask);
    r.contents = hasFlag(type, TYPE_FLAG_CONTAINER);
    return r;
}

// Codes from TEMPLATE_BRIDGE_CODE up are all bridges, because the code itself carries the bridge's
// owner. Other codes go through the conversion, where 0 means no known type.
int storedType(int code)
{
    return code >= TEMPLATE_BRIDGE_CODE ? int(bridgeType) : convertTypeCode(code);
}
} // namespace

// The range test comes first since it also guards the table index. Bridge codes give 0 here, so a
// bridge is accepted only through storedType.
int convertTypeCode(int code)
{
    if (code <= 0 || code >= TEMPLATE_BRIDGE_CODE)
        return 0;
    if (typeConversion)
        return typeConversion[code];
    // Without a name table only codes of this build's table mean a type.
    return code < numTypes ? code : 0;
}

// Has to run before another template's names are loaded, because loadTypeConversion asserts that
// the table is null.
void dropTypeConversion()
{
    typeConversion.reset();
}

void Template::loadTypeConversion()
{
    Section* s = requireOpen() ? file->selectSection("TypeNames", true) : nullptr;
    if (!s || s->isEmpty())
        return;
    MX_ASSERT_TEXT(!typeConversion, "!typeConversion");
    // make_unique zero-fills the array, so a code whose name hash matches no type converts to 0.
    typeConversion = std::make_unique<uint8_t[]>(255);
    int count = s->stream.readByte();
    // A code is the position of its hash in the section. The loop also ends when fewer than 4
    // bytes are left, so a count that is too high reads no partial hash.
    for (int code = 0; code < count && s->stream.remaining() >= 4; ++code)
    {
        uint32_t hash = uint32_t(s->stream.readInt32());
        for (int t = 1; t < numTypes && code < TEMPLATE_BRIDGE_CODE; ++t)
            if (typeNameHash(getType(t)->name.c_str()) == hash)
            {
                typeConversion[code] = uint8_t(t);
                break;
            }
    }
}

// --- writing ------------------------------------------------------------------------------

int writeTemplateSquid(MemStream& out, Squid& squid, int cellX, int cellY)
{
    MainSquid* m = squid.asMainSquid();
    if (!m)
        return 0;
    // Both offsets must lie in 0..15 to share one byte: cx 3 and cy 5 are written as 53, and the
    // reader gets back 53 >> 4 = 3 and 53 & 15 = 5.
    int cx = int(m->x) - cellX, cy = int(m->y) - cellY;
    if (cx < 0 || cx >= 16 || cy < 0 || cy >= 16 || m->isAbstract() || m->isAstral())
        return 0;
    uint32_t genus = m->getGenus();
    if (inBattleMode && !inMission && !inEditMode && !(genus & battleSaveGenusMask))
        return 0;
    if (!m->isSaved())
        return 0;
    bool onIsland = islandList.isIslandAt(m->x, m->y);
    // Mode 1 keeps only squids on an island, mode 2 only those off it; other values keep both.
    if ((templateSquidMode == 1 && !onIsland) || (templateSquidMode == 2 && onIsland))
        return 0;
    int type = m->getType();
    int owner = m->getOwner();
    out.writeByte(cx * 16 + cy);
    // A bridge of owner 2 is written as 253, which readTemplateSquid turns back with 255 - 253.
    out.writeByte(type == bridgeType ? 255 - owner : type);
    // The fields follow the current version, so the chunk holding these records must carry that
    // version number. Their order below has to match readTemplateSquid, as nothing in the record
    // labels them.
    RecordShape r = shapeOf(type, TEMPLATE_CHUNK_VERSION);
    if (r.frame)
        out.writeByte(m->getFrame());
    if (r.qa)
        out.writeByte(m->getQ() & 0xFF);
    if (r.qb)
        out.writeInt16(m->getQ());
    if (r.bridgeFrame)
        out.writeByte(m->getFrame());
    if (r.level)
        out.writeByte(m->getLevel());
    if (r.owner)
    {
        MX_ASSERT_TEXT(owner >= 0 && owner < 9, "playerId>=INVALID_PLAYER_ID && playerId < MAX_PLAYERS");
        out.writeByte(owner);
    }
    if (r.contents)
        writeContents(out, *m);
    return 1;
}

int writeChunkCell(MemStream& out, int cellX, int cellY)
{
    out.writeByte('c');
    // The number of squids is known only after the walk, since writeTemplateSquid may skip some.
    // Its place is kept with a 0 and filled in afterwards.
    int countAt = out.pos;
    out.writeInt16(0);
    int count = 0;
    SquidFinder finder;
    for (int more = finder.init(cellX, cellY, cellX + 15, cellY + 15); more; more = finder.next())
        count += writeTemplateSquid(out, *getSquid(finder.current), cellX, cellY);
    int endAt = out.pos;
    // Steps back to fill in the count, then returns to the end so that the next write appends.
    out.pos = countAt;
    out.writeInt16(count);
    out.pos = endAt;
    return count;
}

void writeContents(MemStream& out, Squid& container)
{
    int countAt = out.pos;
    out.writeByte(0);
    int count = 0;
    for (int sid = container.getHead(); sid; sid = getSquid(sid)->getNext())
    {
        auto* form = dynamic_cast<ContentForm*>(getSquid(sid));
        // The count is one byte, so saved forms after the 255th are left out.
        if (!form || !form->isSaved() || count == 255)
            continue;
        int type = form->contentType;
        out.writeByte(type);
        if (hasFlag(type, TYPE_FLAG_SAVE_QA))
            out.writeByte(form->getQ() & 0xFF);
        if (hasFlag(type, TYPE_FLAG_SAVE_QB))
            out.writeInt16(form->getQ());
        // Written for every form whatever its type; this is the constant 1 in the size sum of
        // checkContents.
        out.writeByte(form->contentFlags & 0xFF);
        if (hasFlag(type, TYPE_FLAG_CONTAINER))
            writeContents(out, *form);
        ++count;
    }
    int endAt = out.pos;
    out.pos = countAt;
    out.writeByte(count);
    out.pos = endAt;
}

// --- checking -----------------------------------------------------------------------------

bool checkContents(MemStream& in, int depth)
{
    // The outermost list has depth 0, so TEMPLATE_MAX_NESTING levels pass and one more fails. This
    // bounds the recursion on received data.
    if (depth >= TEMPLATE_MAX_NESTING)
        return false;
    int count = in.readByte();
    for (int i = 0; i < count; ++i)
    {
        int type = convertTypeCode(in.readByte());
        if (type == 0)
            return !in.overrun();
        RecordShape r = shapeOf(type, TEMPLATE_CHUNK_VERSION);
        // The bools add as 0 or 1: a type with both q fields skips 1 + 2 + 1 = 4 bytes. Frame,
        // level and owner are not counted because writeContents never writes them.
        in.pos += r.qa + 2 * r.qb + 1;
        if (r.contents && !checkContents(in, depth + 1))
            return false;
        if (in.pos > in.end)
            return false;
    }
    return !in.overrun();
}

namespace
{
// Steps over one record by the same layout readTemplateSquid uses. The position byte needs no
// test, as each half is already 0..15.
bool checkSquidRecord(MemStream& in, int version)
{
    in.readByte();
    int code = in.readByte();
    int type = storedType(code);
    // A record without a type is three bytes long, and the last must be 0.
    if (type == 0)
        return in.readByte() == 0 && !in.overrun();
    if (type == islandType)
    {
        in.pos += 1;
        return in.pos <= in.end;
    }
    RecordShape r = shapeOf(type, version);
    // A record with a frame, a 16-bit q and an owner skips 1 + 2 + 1 = 4 bytes. The skip reads
    // nothing, so the end is tested right after it.
    in.pos += r.frame + r.qa + 2 * r.qb + r.bridgeFrame + r.level + r.owner;
    if (in.pos > in.end)
        return false;
    return !r.contents || checkContents(in, 0);
}
} // namespace

bool checkTerritoryChunk(MemStream& in)
{
    in.pos = 0;
    if (in.isEmpty())
        return true;
    int version = in.readByte();
    // The field layout of a newer version is unknown here, so its records could not be stepped
    // over.
    if (version > TEMPLATE_CHUNK_VERSION)
        return false;
    while (in.remaining() > 0)
    {
        if (in.readByte() != 'c')
            return false;
        int count = in.readUInt16();
        for (int i = 0; i < count; ++i)
            if (!checkSquidRecord(in, version) || in.pos > in.end)
                return false;
    }
    bool ok = !in.overrun() && in.pos == in.end;
    // Rewound only after the end test, which needs the final position. A chunk that passes can
    // then be read from its version byte; the early failures leave the position where they
    // stopped.
    in.pos = 0;
    return ok;
}

// --- reading ------------------------------------------------------------------------------

int readContents(Squid& container, MemStream& in, int formFlags)
{
    if (in.isEmpty())
        return 0;
    // Received records are checked whole before reading; the limit keeps the recursion
    // bounded for anything else too.
    if (templateReadDepth > TEMPLATE_MAX_NESTING + 1)
        return 0;
    // Shared by all nested calls. The loop leaves by break and not by return, so the matching
    // decrement always runs.
    ++templateReadDepth;
    int answer = 1;
    int count = in.readByte();
    for (int i = 0; i < count && answer; ++i)
    {
        int type = convertTypeCode(in.readByte());
        if (type == 0 || in.overrun())
        {
            answer = 0;
            break;
        }
        int q = 0;
        if (hasFlag(type, TYPE_FLAG_SAVE_QA))
            q = in.readByte();
        // A 16-bit q replaces the byte read before it and is sign-extended: 0xFFFF becomes -1.
        if (hasFlag(type, TYPE_FLAG_SAVE_QB))
            q = int16_t(in.readInt16());
        int listFlags = in.readByte();
        int flags = formFlags;
        // Trades bit 0x8 for 0x10 for this form alone: the 9 passed by readTemplateSquid becomes
        // 0x11. Nested contents start again from formFlags.
        if (listFlags & 0x10)
            flags = (flags & ~0x8) | 0x10;
        int sid = container.addContainedType(type, q, listFlags & ~0x100, flags, 0);
        if (!sid)
            answer = 0;
        else if (hasFlag(type, TYPE_FLAG_CONTAINER))
            answer = readContents(*getSquid(sid), in, formFlags);
    }
    --templateReadDepth;
    return answer;
}

int readTemplateSquid(MemStream& in, int cellX, int cellY, int defaultOwner)
{
    int at = in.readByte();
    int tx = cellX + (at >> 4), ty = cellY + (at & 15);
    int code = in.readByte();
    int type = storedType(code);
    int owner = code >= TEMPLATE_BRIDGE_CODE ? 255 - code : defaultOwner;
    if (type == 0)
        return MX_ASSERT_TEXT(in.readByte() == 0, "num == 0");
    if (type == islandType)
    {
        in.readByte();
        return 1;
    }
    // templateChunkVersion must already hold the version of the chunk being read, since no version
    // is read here.
    RecordShape r = shapeOf(type, templateChunkVersion);
    Squid* s = createSquid(type, allocSERVER);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
    {
        // The rest of this record is still unread, so the start of the next one is not known and
        // the whole cell has to stop.
        trace(19, "Template squid of type %d could not be made; reading stops\n", type);
        return 0;
    }
    if (r.frame)
        m->frame = uint8_t(in.readByte());
    // Only the low byte is replaced: a new squid's q of 0x100 and a stored 5 give 0x105.
    if (r.qa)
        m->setQ((m->getQ() & ~0xFF) | in.readByte());
    if (r.qb)
        m->setQ(int16_t(in.readInt16()));
    if (r.bridgeFrame)
        m->frame = uint8_t(in.readByte());
    if (r.level)
    {
        int level = in.readByte();
        // A level of 8 or more is consumed but not applied, which keeps the stream in step.
        if (level < 8)
            m->setLevel(level);
    }
    int ownerByte = -1;
    if (r.owner)
    {
        ownerByte = in.readByte();
        // In a mission or the editor an owner of 0 or above 8 becomes player 1. Elsewhere the byte
        // is read and dropped, so the owner chosen from the code or the default stands.
        if ((inMission || inEditMode) && (ownerByte == 0 || ownerByte > 8))
            ownerByte = 1;
        if (!(inMission || inEditMode))
            ownerByte = -1;
    }
    // Ownerless types win over everything, then version 0 takes the default owner, then a stored
    // owner applies.
    if (type == islandType || type == noIslandType || hasGenus(type, ownerlessGenusMask))
        owner = 0;
    else if (templateChunkVersion == 0)
        owner = defaultOwner;
    else if (ownerByte >= 0)
        owner = ownerByte;
    MX_ASSERT_TEXT(type != islandStalagType, "0");
    m->setOwner(owner);
    if (hasFlag(type, TYPE_FLAG_HAS_HIT_POINTS))
        m->setHitPoints(m->getMaxHitPoints());
    if (hasFlag(type, TYPE_FLAG_MATCH_FRAME))
    {
        // Replaces any frame read from the record. The island must already be on this tile;
        // without one the frame stays as it was.
        if (MainSquid* island = getMainSquid(findSquidByGenus({float(tx), float(ty)}, gISLAND)))
            m->frame = uint8_t(island->getFrame());
    }
    else if (hasFlag(type, TYPE_FLAG_RAND_FRAME))
    {
        int f = getType(type)->pickFrame('P', 'P', -1);
        m->frame = uint8_t(f < 0 ? 0 : f);
    }
    m->popTo(float(tx), float(ty), 9);
    if (r.contents && !readContents(*m, in, 9) && in.overrun())
        return 0;
    // Dropped only now, after the whole record and its contents are read, so the next record
    // starts at the right byte. A dropped squid still counts as read.
    if (inFortMode && !fullDeck)
    {
        uint32_t genus = m->getGenus();
        bool drop = !(genus & fortKeepGenusMask) ||
                    ((genus & gDAIS) && m->getLevel() == 1 && !inMission && !inEditMode);
        if (drop)
            m->destroySquid(0);
    }
    return !in.overrun();
}

int readChunkCell(MemStream& in, int cellX, int cellY, int defaultOwner)
{
    // 99 is the 'c' that writeChunkCell puts before each cell.
    if (!MX_ASSERT_TEXT(in.readByte() == 99, "data.readByte() == 99"))
        return 0;
    int count = in.readUInt16();
    // The first failed record ends the cell, and squids made before it stay.
    for (int i = 0; i < count; ++i)
        if (!readTemplateSquid(in, cellX, cellY, defaultOwner))
            return 0;
    return 1;
}
