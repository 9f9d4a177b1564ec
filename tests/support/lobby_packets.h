/// @file The root server's lobby packets as the lobby tests build them: arrivals,
/// updates and departures of players, battles, options, descriptions and the layout,
/// and their delivery to the lobby's handlers.
#pragma once

#include "net/catalogue_support.h"

#include "net/ch.h"
#include "net/packetCatalogue.h"

#include <cstring>
#include <string>
#include <vector>

namespace lobbytest
{

using nettest::build;

/// The local player's subscriber id and challenge player id in the tests.
constexpr uint32_t MY_SUB = 1002;
constexpr int ME = 7;

// The defaults describe the local player outside any battle (battle 0), so a test sets only the
// fields that differ, such as id, subId and name for a second player.
struct Arrival
{
    int id = ME;
    uint32_t subId = MY_SUB;
    const char* name = "Lobbyist";
    uint32_t flags = CPF_VALID;
    float x = 10.0f, y = 12.0f;
    int battle = 0, slot = 0;
    int oldest = 32, minor = 37;
};

// The 64 bytes asked for behind the fixed fields hold the name. Ids and slots are ints here and
// are cut to the wire's single byte, so an id of 263 would arrive as 7.
inline std::vector<uint8_t> playerAdd(const Arrival& a)
{
    return build<MxChalPlayerAdd>(64, [&](MxChalPlayerAdd& p) {
        p.chalPlayerId(static_cast<uint8_t>(a.id));
        p.subscriberId(static_cast<int32_t>(a.subId));
        p.oldestMinor(static_cast<uint16_t>(a.oldest));
        p.minor(static_cast<uint16_t>(a.minor));
        p.language(0);
        const uint8_t zero[10] = {};
        p.spare14(zero);
        p.territory(zero);
        p.coreData(zero);
        p.chalFlags(a.flags);
        p.x(a.x);
        p.y(a.y);
        p.battleId(static_cast<uint8_t>(a.battle));
        p.battleSlot(static_cast<uint8_t>(a.slot));
        p.value(0);
        p.nameText(a.name);
    });
}

// Flags are cut to 16 bits here, while playerAdd passes all 32, so a flag above bit 15 can be set
// by an arrival but not by an update.
inline std::vector<uint8_t> playerUpdate(int id, int flags, float x, float y, int battle, int slot)
{
    return build<MxChalPlayerUpdate>(0, [&](MxChalPlayerUpdate& p) {
        p.chalPlayerId(static_cast<uint8_t>(id));
        p.flags(static_cast<int16_t>(flags));
        p.x(x);
        p.y(y);
        p.battleId(static_cast<uint8_t>(battle));
        p.battleSlot(static_cast<uint8_t>(slot));
    });
}

// Each id takes one byte, so the number of ids is also the size of the tail.
inline std::vector<uint8_t> playerDel(std::vector<uint8_t> ids)
{
    return build<MxChalPlayerDel>(static_cast<int>(ids.size()), [&](MxChalPlayerDel& p) {
        p.playersPut(ids.data(), static_cast<int>(ids.size()));
    });
}

inline std::vector<uint8_t> battleAdd(int id, float x, float y, int flags = 2)
{
    return build<MxChalBattleAdd>(0, [&](MxChalBattleAdd& p) {
        p.battleId(static_cast<uint8_t>(id));
        p.flags(static_cast<uint8_t>(flags));
        const uint8_t zero[6] = {};
        p.territory(zero);
        p.x(x);
        p.y(y);
    });
}

inline std::vector<uint8_t> battleDel(int id)
{
    return build<MxChalBattleDel>(0, [&](MxChalBattleDel& p) { p.battleId(static_cast<uint8_t>(id)); });
}

// Every option byte is 1, which leaves only the battle and the length to the caller.
inline std::vector<uint8_t> options(int battle, int length)
{
    return build<MxBattleOptions>(length, [&](MxBattleOptions& p) {
        p.battleId(static_cast<uint8_t>(battle));
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 1);
        p.dataPut(bytes.data(), length);
    });
}

// The extra byte is for the terminating zero: "abc" asks for 4 bytes.
inline std::vector<uint8_t> description(int battle, const std::string& text)
{
    return build<MxChalBattleUpdate>(static_cast<int>(text.size()) + 1, [&](MxChalBattleUpdate& p) {
        p.battleId(static_cast<uint8_t>(battle));
        p.value(0);
        p.descriptionText(text.c_str());
    });
}

// Each contact value takes 4 bytes, so three floats make a tail of 12. Both tails are sized before
// the contact offset is asked for.
inline std::vector<uint8_t> zoneInfo(std::vector<float> contact)
{
    const int bytes = static_cast<int>(contact.size() * 4);
    return build<MxChalZoneInfo>(bytes, [&](MxChalZoneInfo& p) {
        p.width(100);
        p.height(80);
        p.modResize(0);
        p.contactResize(bytes);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (bytes)
            std::memcpy(p.bytesAt(p.tailOffset(MxChalZoneInfo::contactTail), bytes), contact.data(),
                        static_cast<size_t>(bytes));
    });
}

// Calls the handler directly, with no connection involved. The packet is a view into this
// function's own copy of the bytes, so it is valid only until the return.
inline void lobbyPacket(std::vector<uint8_t> bytes)
{
    MxPacket* p = MxPacket::at(bytes.data());
    switch (p->type())
    {
    case MxChalPlayerAdd::TYPE: handleChalPlayerAdd(p); break;
    case MxChalPlayerDel::TYPE: handleChalPlayerDel(p); break;
    case MxChalPlayerUpdate::TYPE: handleChalPlayerUpdate(p); break;
    case MxChalBattleAdd::TYPE: handleChalBattleAdd(p); break;
    case MxChalBattleDel::TYPE: handleChalBattleDel(p); break;
    case MxBattleOptions::TYPE: handleChalBattleOptions(p); break;
    case MxChalBattleUpdate::TYPE: handleChatBattleUpdate(p); break;
    case MxChalZoneInfo::TYPE: handleChalZoneInfo(p); break;
    // FAIL returns from the enclosing function, which must therefore return void; the calling test
    // carries on after it.
    default: FAIL() << "no lobby packet";
    }
}

} // namespace lobbytest
