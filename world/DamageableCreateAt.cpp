/// @file The game server's debug commands that create a squid at a point and remove
/// squids from a tile, and the text they read.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/state.h"
#include "world/CanonDecoder.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

namespace
{

/// Decimal digits only (an optional minus sign); false for anything else or nothing.
bool readNumber(const std::string& text, int& out)
{
    // The cap of nine characters keeps the value inside an int (at most 999999999), so atoi cannot
    // overflow. A text that is refused leaves out untouched.
    if (text.empty() || text.size() > 9)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign would otherwise pass the digit loop and be read as 0.
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    out = std::atoi(text.c_str());
    return true;
}

} // namespace

// Finds the delimiters x, ) and # in that order, each search starting behind the previous hit, and
// reads the pieces between them. "(12x34)sunArcher/2#1" gives x 12, y 34, rotation 2, owner 1 and
// the type called sunArcher. out is written only when every field has passed.
bool parseCreateAtText(const char* text, CreateAtText& out)
{
    if (!text)
        return false;
    std::string t(text);
    // The text ends at the first line break; a carriage return left behind the owner would make
    // readNumber refuse it.
    const size_t end = t.find_first_of("\r\n");
    if (end != std::string::npos)
        t.resize(end);
    size_t pos = !t.empty() && t[0] == '(' ? 1 : 0;
    const size_t xEnd = t.find('x', pos);
    // A delimiter that is not found hands npos on to the next search, so the one test of typeEnd
    // covers all three.
    const size_t yEnd = xEnd == std::string::npos ? xEnd : t.find(')', xEnd + 1);
    const size_t typeEnd = yEnd == std::string::npos ? yEnd : t.find('#', yEnd + 1);
    if (typeEnd == std::string::npos)
        return false;
    CreateAtText r;
    if (!readNumber(t.substr(pos, xEnd - pos), r.x) || !readNumber(t.substr(xEnd + 1, yEnd - xEnd - 1), r.y) ||
        !readNumber(t.substr(typeEnd + 1), r.owner))
        return false;
    std::string field = t.substr(yEnd + 1, typeEnd - yEnd - 1);
    const size_t slash = field.find('/');
    // Without a slash the rotation stays 0 and the whole field is the type name.
    if (slash != std::string::npos)
    {
        if (!readNumber(field.substr(slash + 1), r.rotation))
            return false;
        field.resize(slash);
    }
    if (!field.empty())
    {
        r.typeNum = findTypeNum(field.c_str());
        if (r.typeNum < firstObjectType)
            return false;
    }
    // The frame of a rotation indexes a table of 16 letters, and owners are 0..8.
    const bool rotationOk = r.rotation == 0 || r.rotation == 2 || r.rotation == 4 || r.rotation == 6;
    if (r.x < 1 || r.x > 255 || r.y < 1 || r.y > 255 || !rotationOk || r.owner < 0 || r.owner > 8)
        return false;
    out = r;
    return true;
}

void bossCreateSquid(const char* text)
{
    CreateAtText c;
    // Type 0 is a valid parse but nothing that could be created, so it ends here; bossKillArea
    // reads it as a wildcard.
    if (!boss || !parseCreateAtText(text, c) || c.typeNum == 0)
        return;
    Squid* s = createSquid(c.typeNum, allocSERVER);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return;
    int owner = c.owner;
    // Owner 0 means "as the ground": the new squid takes the owner of the squid found on that
    // tile, and stays at 0 if there is none.
    if (owner == 0)
        if (MainSquid* under = getMainSquid(getGridSid(c.x, c.y)))
            owner = under->getOwner();
    m->setOwner(owner);
    if (m->hasHitPoints())
        m->setHitPoints(m->getMaxHitPoints());
    if (hasSpecialCanon(c.typeNum))
    {
        // Rotations 0, 2, 4 and 6 select the letters L, M, N and O; rotation 4 gives index 11 + 2
        // = 13. A negative entry means the type has no frame for that letter, and the frame is
        // left alone. Assigning frame directly is enough before the pop, because popTo computes
        // the hash level from it.
        const int first = m->getRiftType()->firstFrameOf['L' - 'A' + c.rotation / 2];
        if (first >= 0)
            m->frame = static_cast<uint8_t>(first & 0xFF);
    }
    m->popTo(static_cast<float>(c.x), static_cast<float>(c.y), 0);
}

void bossKillArea(const char* text)
{
    // Bomb, vortex, guy, battery, buried, factory, nugget, walker, balloon, emplacement,
    // flyer, priest, dais, blocker, gun, geyser, fence and residence.
    constexpr uint32_t KILLABLE_GENUS = 0x7C77EF00;
    CreateAtText c;
    if (!boss || !parseCreateAtText(text, c))
        return;
    BoardCoord tile(static_cast<float>(c.x), static_cast<float>(c.y));
    tile.roundDown();
    const int tx = static_cast<int>(tile.x), ty = static_cast<int>(tile.y);
    SquidFinder f;
    for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        if (!m || m->isDead() || !(m->getGenus() & KILLABLE_GENUS))
            continue;
        // Type 0 and owner 0 match everything: "(12x34)#0" removes each living squid of these
        // genera on the tile, "(12x34)sunArcher#1" only the ones of that type owned by player 1.
        // The rotation is ignored.
        if ((c.typeNum == 0 || m->getType() == c.typeNum) && (c.owner == 0 || m->getOwner() == c.owner))
            m->destroySquid(pfKILL_COMMAND);
    }
}
