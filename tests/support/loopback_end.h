/// @file The far end of an in-process loopback connection that a test makes one of the
/// peer's transceivers: the whole packets the peer sends over it, in order.
#pragma once

#include "net/MuxletListener.h"
#include "net/mxtrans.h"
#include "net/socket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{

class LoopbackEnd
{
public:
    using Bytes = std::vector<uint8_t>;

    /// The peer's connection `id` ends here; `port` is a loopback port of the test's own.
    void open(int id, int port)
    {
        const std::string at = "mxlocal,*:" + std::to_string(port);
        listener = std::make_unique<MuxletListener>((at + ",s").c_str(), 65536);
        far.openSocket(SocketAddress((at + ",c").c_str()));
        listener->accept();
        setTransceiver(id, getPendingStream(-1));
        removePending(-1);
        transceiver = id;
    }
    void close()
    {
        if (transceiver)
            closeTransceiver(transceiver);
        transceiver = 0;
        far.close();
        listener.reset();
        waiting.clear();
    }
    /// The packets that arrived since the last call (a packet still coming waits).
    std::vector<Bytes> packets()
    {
        flushTransceivers();
        uint8_t chunk[4096];
        for (int n; (n = far.read(chunk, sizeof chunk, SOCKET_READ_POLL)) > 0;)
            waiting.insert(waiting.end(), chunk, chunk + n);
        std::vector<Bytes> out;
        size_t at = 0;
        while (at + 4 <= waiting.size())
        {
            const size_t n = waiting[at + 2] | waiting[at + 3] << 8;
            if (n < 4 || at + n > waiting.size())
                break;
            out.emplace_back(waiting.begin() + long(at), waiting.begin() + long(at + n));
            at += n;
        }
        waiting.erase(waiting.begin(), waiting.begin() + long(at));
        return out;
    }

private:
    std::unique_ptr<MuxletListener> listener;
    Socket far;
    Bytes waiting;
    int transceiver = 0;
};

} // namespace testsupport
