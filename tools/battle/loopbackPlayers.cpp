/// @file The loopback players of the headless battle: the connections through which the
/// computer players of the game server log in with their forts, as a client would.
#include "tools/battle/battleRun.h"

#include "core/trace.h"
#include "net/SocketAddress.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"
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
    bool gone = false;
};

LoopbackPlayers::~LoopbackPlayers()
{
    for (Link* link : links_)
        delete link;
}

void LoopbackPlayers::logIn(int first, int last, int port)
{
    for (int id = first; id <= last; ++id)
    {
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
    const bool decided = isBattleDecided();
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
        }
        // A client leaves a decided battle by its own check; the game server leaves last.
        if (n < 0 || decided)
        {
            link->socket.close();
            link->gone = true;
        }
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
