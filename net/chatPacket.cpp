/// @file The chat packet on the wire: a line sent to the server of the current mode,
/// relayed by the game server to each addressee after its sender is checked, and a
/// received line made safe to show.
#include "net/chat.h"

#include "core/fortIdentity.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr int MAX_ADDRESSEES = 255;
/// Bytes read of a received name and text.
constexpr int RECEIVED_NAME_SIZE = 256;
constexpr int RECEIVED_TEXT_SIZE = 4096;

/// The connection a line goes out on in the current mode, 0 in none.
int chatConnection()
{
    if (inBattleMode)
        return GAME_SERVER_ID;
    if (inMetamapMode)
        return CHALLENGE_SERVER_ID;
    if (inFortMode)
        return FIRST_REAL_PLAYER;
    return 0;
}

/// A chat packet of the parts given, in buffer.
MxChat buildChat(std::vector<uint8_t>& buffer, int flags, int32_t sender, const char* name, const char* text,
                 const std::vector<int32_t>& addressees)
{
    const size_t count = std::min<size_t>(addressees.size(), MAX_ADDRESSEES);
    buffer.assign(MxChat::FIXED_SIZE + std::strlen(name) + std::strlen(text) + 2 + 4 * count, 0);
    MxChat p(buffer.data(), static_cast<int>(buffer.size()));
    p.packet()->setVersion(CHAT_PACKET_VERSION);
    p.flags(static_cast<uint8_t>(flags));
    p.senderSubscriberId(sender);
    p.nameText(name);
    p.textText(text);
    p.addresseesResize(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
        p.addressees(static_cast<int>(i), addressees[i]);
    return p;
}

/// The game server's relay: the sender must be the player of the connection, one copy
/// goes to each addressee once, and the local player's copy is shown here.
void relayChat(int transceiverId, MxPacket* packet)
{
    MxChat in(packet);
    const Player* from = getPlayer(transceiverId);
    if (!from || in.senderSubscriberId() != from->subId || from->subId == INVALID_SUBSCRIBER_ID)
    {
        refusePacket(transceiverId, "MxChat", "sender is not the player of the connection");
        return;
    }
    if (in.flags() & CHAT_FLAG_NOTICE)
    {
        refusePacket(transceiverId, "MxChat", "a player may not send a server notice");
        return;
    }
    char name[RECEIVED_NAME_SIZE], text[RECEIVED_TEXT_SIZE];
    in.nameText(name, sizeof name);
    in.textText(text, sizeof text);
    std::vector<int32_t> seen;
    bool showHere = false;
    for (int i = 0; i < in.addresseesCount(); ++i)
    {
        const int32_t subId = in.addressees(i);
        if (subId == INVALID_SUBSCRIBER_ID || std::find(seen.begin(), seen.end(), subId) != seen.end())
            continue;
        seen.push_back(subId);
        if (subId == mySubId)
        {
            showHere = true;
            continue;
        }
        const Player* to = findPlayerBySubId(subId);
        if (!to || !isTransceiverOpen(to->getPlayerId()))
            continue;
        std::vector<uint8_t> buffer;
        MxChat copy = buildChat(buffer, in.flags(), in.senderSubscriberId(), name, text, {subId});
        copy.packet()->header[0] = packet->header[0];
        sendToTransceiver(to->getPlayerId(), copy.packet());
    }
    if (showHere)
        receiveChatPacket(packet, getTransceiverAddressText(transceiverId));
}

} // namespace

void Chat::sendPacket(const std::string& line)
{
    const std::string name = mySubHandle[0] ? mySubHandle : CHAT_NAMELESS;
    addRecipient(mySubId);
    lastLine = line;
    std::vector<uint8_t> buffer;
    MxChat p = buildChat(buffer, CHAT_FLAG_ASCII, mySubId > 0 ? mySubId : 0, name.c_str(), line.c_str(), recipients);
    const int id = chatConnection();
    if (id == 0)
        trace(9, "ERROR: No transceiver on which to chat!\n");
    // A line that cannot go anywhere is still shown to the one who typed it.
    if (id == 0 || !isTransceiverOpen(id) || !sendToTransceiver(id, p.packet()))
        receiveChatPacket(p.packet(), "0.0.0.0");
}

void handleChatPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (server && isBattlePlayerId(transceiverId))
    {
        relayChat(transceiverId, packet);
        return;
    }
    receiveChatPacket(packet, getTransceiverAddressText(transceiverId));
}

std::string sanitizeChatText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            continue;
        if (c != '~')
        {
            out += *p;
            continue;
        }
        const char next = p[1];
        // A "~" before a dropped character would reach the character after it.
        if (next == '\0' || static_cast<unsigned char>(next) < 0x20 || next == 0x7F)
            continue;
        if (next >= '0' && next <= '6')
        {
            ++p;
            continue;
        }
        if (next == '[')
        {
            // The parser reads a directive up to the first "]"; only a picture stays.
            const char* close = std::strchr(p + 2, ']');
            if (!close)
                break;
            const std::string directive(p, size_t(close - p + 1));
            const bool plain = std::none_of(directive.begin(), directive.end(),
                                            [](char d) { return static_cast<unsigned char>(d) < 0x20; });
            if (p[2] == 'I' && plain)
                out += directive;
            p = close;
            continue;
        }
        out += '~';
        if (next == '~')
        {
            out += '~';
            ++p;
        }
    }
    return out;
}
