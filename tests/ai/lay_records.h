/// @file What a player's client hears over the loopback: the lay records among the
/// packets read from its socket.
#pragma once

#include "net/packetCatalogue.h"
#include "net/socket.h"

#include <cstdint>
#include <vector>

namespace aitest
{

/// The lay records read from the client's socket since the last call; a packet cut
/// short waits in `waiting` for the rest.
inline int readLayRecords(Socket& client, std::vector<uint8_t>& waiting)
{
    uint8_t chunk[4096];
    for (int n; (n = client.read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0;)
        waiting.insert(waiting.end(), chunk, chunk + n);
    int records = 0;
    size_t at = 0;
    while (at + 4 <= waiting.size())
    {
        const size_t n = waiting[at + 2] | waiting[at + 3] << 8;
        if (n < 4 || at + n > waiting.size())
            break;
        records += waiting[at + 1] == MxLayPiece::TYPE;
        at += n;
    }
    waiting.erase(waiting.begin(), waiting.begin() + long(at));
    return records;
}

} // namespace aitest
