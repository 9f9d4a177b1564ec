/// @file Battle peers as processes for the tests: each a battle_peer program with a home
/// and a data directory of its own, commanded through its standard input and read line
/// by line from its standard output.
#pragma once

#include "catalogue_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace battletest
{

namespace fs = std::filesystem;

class Peer
{
public:
    Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { stop(); }

    /// Starts `battle_peer role DIR args...` in a fresh copy of the data set named dir.
    bool start(const std::string& role, const std::string& dir, const std::vector<std::string>& args)
    {
        home = fs::absolute(fs::path("peers") / dir);
        fs::remove_all(home);
        fs::create_directories(home);
        fs::copy(fs::path(CIRROVEX_BINARY_DIR) / "d", home / "d", fs::copy_options::recursive);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        pid = fork();
        if (pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int err = open((home / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            setenv("HOME", home.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<std::string> all = prefix;
            all.insert(all.end(), {BATTLE_PEER_PROGRAM, role, home.string()});
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toPeer = in[1];
        fromPeer = out[0];
        return pid > 0;
    }

    void send(const std::string& line)
    {
        std::string l = line + "\n";
        if (toPeer >= 0 && write(toPeer, l.data(), l.size()) < 0)
            return;
    }

    /// Reads until a line starting with prefix (after the lines already taken); answers
    /// it, or "" when none came in time or the peer ended.
    std::string waitFor(const std::string& prefix, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            for (; taken < lines.size(); ++taken)
                if (lines[taken].rfind(prefix, 0) == 0)
                    return lines[taken++];
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count())))
                return "";
        }
    }

    /// Reads whatever comes within ms.
    void drain(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (!readSome(static_cast<int>(left.count()) + 1))
                break;
        }
    }

    /// The lines that start with prefix, among all read so far.
    std::vector<std::string> linesStarting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

    /// Ends the peer: "quit" first, then a kill after a while.
    int stop()
    {
        if (pid <= 0)
            return -1;
        send("quit");
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0)
        {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        closeFds();
        pid = -1;
        return status;
    }

    /// Ends it at once, as a crash would.
    void killNow()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        closeFds();
        pid = -1;
    }

    bool alive() const { return pid > 0 && ::kill(pid, 0) == 0; }

    std::vector<std::string> lines;
    fs::path home;
    /// A command the peer runs under (as "ip netns exec NAME"), empty for none.
    std::vector<std::string> prefix;
    /// Variables set in the peer's environment (as BATTLE_PEER_SEED).
    std::vector<std::pair<std::string, std::string>> environment;

private:
    bool readSome(int timeoutMs)
    {
        pollfd p{fromPeer, POLLIN, 0};
        if (fromPeer < 0 || poll(&p, 1, timeoutMs) <= 0)
            return false;
        char chunk[8192];
        const ssize_t n = read(fromPeer, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        partial.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;)
        {
            lines.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
        return true;
    }
    void closeFds()
    {
        if (toPeer >= 0)
            ::close(toPeer);
        if (fromPeer >= 0)
            ::close(fromPeer);
        toPeer = fromPeer = -1;
    }

    pid_t pid = -1;
    int toPeer = -1, fromPeer = -1;
    std::string partial;
    size_t taken = 0;
};

/// The packet types a peer reported, in order.
inline std::vector<int> packetTypes(const Peer& p)
{
    std::vector<int> out;
    for (const std::string& l : p.linesStarting("PKT "))
        out.push_back(std::stoi(l.substr(4)));
    return out;
}

/// The host verifies every sid with the client: the number of differences the client
/// found (their lines printed), -1 when the answer did not come.
inline int verifyBoard(Peer& host, Peer& client)
{
    host.send("verify");
    if (host.waitFor("VERIFY-SENT").empty())
        return -1;
    const std::string line = client.waitFor("VERIFIED");
    const int found = line.empty() ? -1 : std::stoi(line.substr(9));
    if (found != 0)
        for (const std::string& l : client.linesStarting("VERIFY "))
            std::printf("%s\n", l.c_str());
    return found;
}

/// Sends a command that lays something and answers the sid of the answer line
/// "ANSWER sid" (0 when none came).
inline int laid(Peer& p, const std::string& command, const std::string& answer)
{
    p.send(command);
    const std::string line = p.waitFor(answer + " ");
    return line.empty() ? 0 : std::stoi(line.substr(answer.size() + 1));
}

/// The answer to "hp SID" that the peer was sent: the hit points, -1 once it is gone.
inline int hitPointsAnswer(Peer& p, int sid)
{
    const std::string line = p.waitFor("HP " + std::to_string(sid) + " ");
    const std::string value = line.substr(line.rfind(' ') + 1);
    return value == "gone" || value.empty() ? -1 : std::stoi(value);
}

/// The hit points of a squid on a peer; -1 once it is gone.
inline int hitPoints(Peer& p, int sid)
{
    p.send("hp " + std::to_string(sid));
    return hitPointsAnswer(p, sid);
}

/// The hit points of a squid on two peers, both asked before either answer is read, so
/// that the two values are of one moment (within a frame of each peer), not a round trip
/// apart on a loaded machine.
inline std::pair<int, int> hitPointsOnBoth(Peer& a, Peer& b, int sid)
{
    a.send("hp " + std::to_string(sid));
    b.send("hp " + std::to_string(sid));
    const int onA = hitPointsAnswer(a, sid);
    return {onA, hitPointsAnswer(b, sid)};
}

/// Waits until cond holds, asking every 100 ms for at most seconds.
template <class F>
bool eventually(F&& cond, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end)
    {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return cond();
}

} // namespace battletest
