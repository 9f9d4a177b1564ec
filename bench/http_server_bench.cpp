/// @file Throughput of the HTTP file server for one large file against Python's own
/// file server (python3 -m http.server) serving the same file side by side: bytes per
/// second of each, and their ratio.
#include "net/httpServer.h"
#include "platform/socket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 64 MiB, or 67,108,864 bytes: a whole number of the 1 MiB blocks written below, so 64 writes give
// exactly this size.
constexpr size_t FILE_BYTES = size_t(64) << 20;
constexpr uint32_t LOOPBACK = 0x7F000001u;

/// The address the game's server listens on: its host name's.
uint32_t hostIp()
{
    char host[256];
    // Stays the answer when the host name cannot be read, since the lookup is then skipped.
    uint32_t ip = LOOPBACK;
    if (platformLocalHostName(host, sizeof host))
        platformLookupHost(host, &ip);
    return ip;
}

// Binds to port 0 so that the system picks an unused port, reads it back and closes the socket,
// which leaves the port for the Python child to bind. Returns 0 when the socket or the bind fails.
int freePort()
{
    const int h = platformOpenSocket(true);
    int port = 0;
    uint32_t ip = 0;
    if (h >= 0 && platformBind(h, LOOPBACK, 0) == 1)
        platformSocketName(h, &ip, &port);
    if (h >= 0)
        platformCloseSocket(h);
    return port;
}

/// One GET of the path read to its end: the bytes received, or -1 without a connection.
int64_t fetch(uint32_t ip, int port, const std::string& path)
{
    const int h = platformOpenSocket(true);
    if (h < 0)
        return -1;
    int64_t total = -1;
    if (platformConnect(h, ip, port) == 1)
    {
        // An HTTP/1.0 request without keep-alive: the server closes the connection after its
        // answer, and that close is what ends the read loop.
        const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
        platformSend(h, request.data(), int(request.size()), false);
        std::vector<char> chunk(1 << 20);
        total = 0;
        // Waits up to 5 seconds for each chunk, not for the whole file; a stall ends the loop with
        // the bytes so far. The count includes the response headers.
        while (platformPollSocket(h, true, false, 5000) > 0)
        {
            const int n = platformRecv(h, chunk.data(), int(chunk.size()), false);
            if (n <= 0)
                break;
            total += n;
        }
    }
    platformCloseSocket(h);
    return total;
}

double secondsOf(const std::function<int64_t()>& get, int64_t& bytes)
{
    const auto start = Clock::now();
    bytes = get();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_HttpServerAgainstPython(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("http-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    {
        // The inner block closes the stream at its end, so the file is complete on disk before a
        // server reads it.
        std::ofstream out(root / "big.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        // Bits 24 to 31 of the product: 0 for i = 0, 0x9E for i = 1, 0x3C for i = 2.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 2654435761u >> 24);
        for (size_t written = 0; written < FILE_BYTES; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
    }

    void* server = startHttpServer(0, root.c_str());
    const int pythonPort = freePort();
    const pid_t python = fork();
    if (python == 0)
    {
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        execlp("python3", "python3", "-m", "http.server", std::to_string(pythonPort).c_str(), "--bind", "127.0.0.1",
               "--directory", root.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit leaves without running the parent's exit handlers in
        // the child.
        _exit(127);
    }
    bool pythonUp = false;
    // Up to 100 tries 50 ms apart. An error page for the absent path has bytes too, so it counts
    // as up; a refused connection gives -1.
    for (int i = 0; i < 100 && !pythonUp; ++i)
    {
        pythonUp = fetch(LOOPBACK, pythonPort, "/none") > 0;
        if (!pythonUp)
            usleep(50'000);
    }
    if (!server || python < 0 || !pythonUp)
        state.SkipWithError("a server did not start (is python3 installed?)");
    else
    {
        const uint32_t ip = hostIp();
        const int port = httpServerPort(server);
        double ours = 0, theirs = 0;
        int64_t ourBytes = 0, theirBytes = 0, got = 0;
        for (auto _ : state)
        {
            ours += secondsOf([&] { return fetch(ip, port, "/big.bin"); }, got);
            ourBytes += got;
            theirs += secondsOf([&] { return fetch(LOOPBACK, pythonPort, "/big.bin"); }, got);
            theirBytes += got;
        }
        // Headers only add to the sums, so a sum below this proves that file bytes are missing.
        const double expected = double(FILE_BYTES) * double(state.iterations());
        if (double(ourBytes) < expected || double(theirBytes) < expected)
            state.SkipWithError("a server sent less than the whole file");
        state.counters["bytes_per_s"] = double(ourBytes) / ours;
        state.counters["python_bytes_per_s"] = double(theirBytes) / theirs;
        state.counters["cirrovex_to_python"] = (double(ourBytes) / ours) / (double(theirBytes) / theirs);
    }

    // The test matters: kill with the -1 of a failed fork would signal every process the user may
    // signal.
    if (python > 0)
    {
        kill(python, SIGTERM);
        waitpid(python, nullptr, 0);
    }
    stopHttpServer(server);
    fs::remove_all(root);
}

} // namespace

BENCHMARK(BM_HttpServerAgainstPython)->Unit(benchmark::kMillisecond)->Iterations(5);
