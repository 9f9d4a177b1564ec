/// @file The loopback players of the headless battle: the connections through which the
/// computer players of the game server log in with their forts, as a client would.
#include "tools/battle/battleRun.h"

#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/SocketAddress.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"
#include "core/battleLogin.h"
#include "pieces/battleEnd.h"

#include <cstdio>
#include <cstring>

namespace battle
{

struct LoopbackPlayers::Link
{
    int playerId = 0;
    Socket socket;
    std::vector<uint8_t> unsent;
    std::vector<uint8_t> received; ///< the start of a packet not yet whole
    bool ready = false;
    bool gone = false;

    /// A client answers the game server's first ready packet with the same packet: the
    /// player has its board and is ready. Everything else the server sends is dropped.
    void take(const uint8_t* packet, int length)
    {
        if (ready || length != MxReady::FIXED_SIZE || packet[1] != MxReady::TYPE)
            return;
        ready = true;
        unsent.insert(unsent.end(), packet, packet + length);
    }
    /// The whole packets received, those inside containers one by one.
    void readPackets()
    {
        size_t at = 0;
        while (at + MX_HEADER_SIZE <= received.size())
        {
            const int length = received[at + 2] | received[at + 3] << 8;
            if (length < MX_HEADER_SIZE || at + static_cast<size_t>(length) > received.size())
                break;
            const uint8_t* packet = received.data() + at;
            if (packet[1] == MX_CONTAINER)
                for (int in = MX_HEADER_SIZE; in + MX_HEADER_SIZE <= length;)
                {
                    const int n = packet[in + 2] | packet[in + 3] << 8;
                    if (n < MX_HEADER_SIZE || in + n > length)
                        break;
                    take(packet + in, n);
                    in += n;
                }
            else
                take(packet, length);
            at += static_cast<size_t>(length);
        }
        received.erase(received.begin(), received.begin() + static_cast<long>(at));
    }
};

LoopbackPlayers::~LoopbackPlayers()
{
    for (Link* link : links_)
        delete link;
}

void LoopbackPlayers::logIn(int first, int last, int port, int skip)
{
    for (int id = first; id <= last; ++id)
    {
        if (id == skip)
            continue;
        Link* link = new Link;
        link->playerId = id;
        links_.push_back(link);
        char address[48];
        std::snprintf(address, sizeof address, "mxlocal,*:%d,c", port);
        const std::vector<uint8_t> image = fortImage(subscriberOf(id));
        char name[32];
        std::snprintf(name, sizeof name, "Fort%d", subscriberOf(id));
        const int nameBytes = static_cast<int>(std::strlen(name)) + 1;
        if (image.empty() || !link->socket.openSocket(SocketAddress(address)))
        {
            trace(9, "The loopback player %d cannot log in: %s\n", id, image.empty() ? "no fort" : "no connection");
            link->gone = true;
            continue;
        }
        link->unsent.resize(MxLoginRequest::FIXED_SIZE + nameBytes + image.size());
        MxLoginRequest r(link->unsent.data(), static_cast<int>(link->unsent.size()));
        r.subscriberId(subscriberOf(id));
        r.nameText(name);
        r.fortFilePut(image.data(), static_cast<int>(image.size()));
    }
}

void LoopbackPlayers::frame()
{
    // A client's own end check: a decided battle, or one whose living players all
    // offered a draw (the game server's test without waiting for its clients).
    const bool decided = isBattleDecided() || allAgreeToDraw(0);
    for (Link* link : links_)
    {
        if (link->gone)
            continue;
        while (!link->unsent.empty())
        {
            const int n = link->socket.write(link->unsent.data(), static_cast<int>(link->unsent.size()), 1);
            if (n <= 0)
                break;
            link->unsent.erase(link->unsent.begin(), link->unsent.begin() + n);
        }
        uint8_t chunk[16384];
        int n = 0;
        while ((n = link->socket.read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0)
        {
            link->received.insert(link->received.end(), chunk, chunk + n);
            link->readPackets();
        }
        // A client leaves a decided battle by its own check, which runs only in a battle
        // that has begun; the game server leaves last.
        if (n < 0 || (decided && link->ready && !isLoginWaitRunning()))
        {
            link->socket.close();
            link->gone = true;
        }
    }
}

bool LoopbackPlayers::gone(int id) const
{
    for (const Link* link : links_)
        if (link->playerId == id)
            return link->gone;
    return false;
}

void LoopbackPlayers::send(int id, const uint8_t* packet, int length)
{
    for (Link* link : links_)
        if (link->playerId == id && !link->gone)
            link->unsent.insert(link->unsent.end(), packet, packet + length);
}

void LoopbackPlayers::leave(int id)
{
    for (Link* link : links_)
        if (link->playerId == id && !link->gone)
        {
            link->socket.close();
            link->gone = true;
        }
}

bool LoopbackPlayers::allGone() const
{
    for (const Link* link : links_)
        if (!link->gone)
            return false;
    return true;
}

} // namespace battle
