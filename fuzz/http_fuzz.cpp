/// @file Fuzz target: bytes as a request head read by the HTTP file server. The head's
/// end must stay in bounds, and a request that is let through must name a path that
/// cannot leave the served directory by its text.
#include "net/httpRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string received(reinterpret_cast<const char*>(data), size);
    const int end = httpHeadEnd(received);
    if (end > int(received.size()) || end > HTTP_MAX_HEAD || end < -2)
        std::abort();
    const HttpRequest request = parseHttpRequestLine(received.substr(0, received.find("\r\n")));
    std::string relative;
    if (checkHttpRequest(request, relative) != HTTP_OK)
        return 0;
    if (!relative.empty() && (relative[0] == '/' || relative.find('\\') != std::string::npos))
        std::abort();
    if (relative.find('\0') != std::string::npos)
        std::abort();
    // No segment of dots alone.
    size_t start = 0;
    for (size_t i = 0; i <= relative.size(); ++i)
        if (i == relative.size() || relative[i] == '/')
        {
            const std::string segment = relative.substr(start, i - start);
            if (!segment.empty() && segment.find_first_not_of('.') == std::string::npos)
                std::abort();
            start = i + 1;
        }
    return 0;
}
