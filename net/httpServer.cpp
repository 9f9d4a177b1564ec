/// @file The HTTP file server's thread: it accepts one connection at a time, reads the
/// request head within a time limit, and answers with the whole file or a status line.
/// It shares only the MIME tables, which do not change while it runs, and never traces.
#include "net/httpServer.h"

#include "core/trace.h"
#include "net/SocketAddress.h"
#include "net/httpRequest.h"
#include "net/socket.h"
#include "platform/filesys.h"
#include "platform/served_file.h"
#include "platform/socket.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

double httpClientTimeout = 10.0;

namespace
{

/// How often the thread looks at its stop flag while it waits.
constexpr int STOP_POLL_MS = 100;
/// How long a closing connection waits for the client to finish sending.
constexpr int LINGER_MS = 500;

struct HttpServer
{
    std::atomic<bool> stop{false};
    std::thread thread;
    Socket listener;
    std::string root; ///< resolved
    int port = 0;
    double timeout = 10.0;
};

std::atomic<int> runningServers{0};

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

Clock::time_point deadlineAfter(double seconds)
{
    return Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000.0));
}

/// Waits until the socket is ready or the deadline passes, looking at the stop flag.
bool waitFor(const HttpServer& s, int handle, bool write, Clock::time_point deadline)
{
    for (;;)
    {
        if (s.stop)
            return false;
        const int left = msLeft(deadline);
        if (left <= 0)
            return false;
        const int r = platformPollSocket(handle, !write, write, left < STOP_POLL_MS ? left : STOP_POLL_MS);
        if (r < 0 || (r & PLATFORM_BROKEN && !(r & PLATFORM_READABLE)))
            return false;
        if (r & (write ? PLATFORM_WRITABLE : PLATFORM_READABLE))
            return true;
    }
}

/// Sends all of it; each part must leave within the time limit.
bool sendAll(const HttpServer& s, int handle, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        if (!waitFor(s, handle, true, deadlineAfter(s.timeout)))
            return false;
        const int n = platformSend(handle, data.data() + sent, int(data.size() - sent), true);
        if (n < 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

bool sendFile(const HttpServer& s, int handle, int file, int64_t size)
{
    int64_t sent = 0;
    while (sent < size)
    {
        if (!waitFor(s, handle, true, deadlineAfter(s.timeout)))
            return false;
        const int64_t n = platformSendFile(handle, file, sent, size - sent);
        if (n < 0)
            return false;
        sent += n;
    }
    return true;
}

/// Reads the request head, all of it within the time limit (a client that trickles
/// bytes gets no more time than one that sends nothing). Answers its end (see
/// httpHeadEnd) or 0 when the client went or the time ran out.
int readHead(const HttpServer& s, int handle, std::string& received)
{
    const Clock::time_point deadline = deadlineAfter(s.timeout);
    char chunk[1024];
    for (;;)
    {
        const int end = httpHeadEnd(received);
        if (end != 0)
            return end;
        if (!waitFor(s, handle, false, deadline))
            return 0;
        const int n = platformRecv(handle, chunk, sizeof chunk, true);
        if (n == PLATFORM_WOULD_BLOCK)
            continue;
        if (n <= 0)
            return 0;
        received.append(chunk, size_t(n));
    }
}

/// Answers one request; true when a file was sent.
bool serve(const HttpServer& s, int handle)
{
    std::string received;
    const int end = readHead(s, handle, received);
    if (end == 0)
        return false;
    if (end < 0)
    {
        sendAll(s, handle, std::string(httpStatusLine(end == -2 ? HTTP_SERVER_ERROR : HTTP_BAD_REQUEST)) + "\r\n");
        return false;
    }
    const HttpRequest request = parseHttpRequestLine(received.substr(0, received.find("\r\n")));
    std::string relative;
    int status = checkHttpRequest(request, relative);
    std::string path;
    if (status == HTTP_OK && (path = resolveServedFile(s.root, relative)).empty())
        status = HTTP_NOT_FOUND;
    int64_t size = 0;
    const int file = status == HTTP_OK ? platformOpenRegularFile(path.c_str(), &size) : -1;
    if (status == HTTP_OK && file < 0)
        status = HTTP_NOT_FOUND;
    if (status != HTTP_OK)
    {
        sendAll(s, handle, std::string(httpStatusLine(status)) + "\r\n");
        return false;
    }
    const std::string head = std::string(httpStatusLine(HTTP_OK)) + "Content-Length: " + std::to_string(size) +
                             "\r\nContent-Type: " + mimeTypeOf(path) + "\r\n\r\n";
    const bool sent = sendAll(s, handle, head) && sendFile(s, handle, file, size);
    platformCloseFile(file);
    return sent;
}

/// Ends a connection so that what was sent arrives: the sending half first, then what
/// the client still sends is read away for a moment, then the socket closes.
void finish(int handle)
{
    platformShutdownSend(handle);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LINGER_MS);
    char chunk[1024];
    while (msLeft(deadline) > 0 && platformPollSocket(handle, true, false, msLeft(deadline)) > 0 &&
           platformRecv(handle, chunk, sizeof chunk, true) > 0)
    {
    }
    platformCloseSocket(handle);
}

void run(HttpServer* s)
{
    const int listening = s->listener.handle;
    while (!s->stop)
    {
        const int r = platformPollSocket(listening, true, false, STOP_POLL_MS);
        if (r <= 0 || !(r & PLATFORM_READABLE))
            continue;
        const int connection = platformAccept(listening);
        if (connection < 0)
            continue;
        platformSetNonBlocking(connection, true);
        serve(*s, connection);
        finish(connection);
    }
}

} // namespace

int loadMimeTypes(const char* path)
{
    // The server thread reads the tables without a lock: they do not change under it.
    if (runningServers > 0 || !path || !*path)
        return 0;
    return loadMimeTypesFrom(platformNativePath(path).c_str());
}

void* startHttpServer(int port, const char* rootPath)
{
    namespace fs = std::filesystem;
    // Without a root the server would hand out the whole file system.
    if (!rootPath || !*rootPath)
    {
        trace(29, "HTTP server: no httpRootPath is set, so it does not start\n");
        return nullptr;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(platformNativePath(rootPath), ec);
    if (ec || !fs::is_directory(root, ec))
    {
        trace(29, "HTTP server: the root %s is no directory\n", rootPath);
        return nullptr;
    }
    char host[256] = "127.0.0.1";
    if (!platformLocalHostName(host, sizeof host))
        std::snprintf(host, sizeof host, "127.0.0.1");
    char text[320];
    std::snprintf(text, sizeof text, "tcp,%s:%d,s", host, port);
    SocketAddress address;
    auto* s = new HttpServer;
    s->root = root.string();
    s->timeout = httpClientTimeout;
    if (parseSocketAddress(address, text) != mxeNO_ERROR || !s->listener.openSocket(address))
    {
        trace(29, "HTTP server: cannot listen on %s (error %d, system error %d)\n", text, s->listener.error,
              s->listener.systemError);
        delete s;
        return nullptr;
    }
    platformSetNonBlocking(s->listener.handle, true);
    s->port = s->listener.localAddress().port();
    trace(19, "HTTP server: serving %s on %s\n", s->root.c_str(), formatSocketAddress(s->listener.localAddress(), 1, 0, 0));
    ++runningServers;
    s->thread = std::thread(run, s);
    return s;
}

bool stopHttpServer(void* handle)
{
    auto* s = static_cast<HttpServer*>(handle);
    if (!s)
        return false;
    s->stop = true;
    if (s->thread.joinable())
        s->thread.join();
    s->listener.close();
    --runningServers;
    delete s;
    return true;
}

int httpServerPort(void* handle)
{
    return handle ? static_cast<HttpServer*>(handle)->port : 0;
}
