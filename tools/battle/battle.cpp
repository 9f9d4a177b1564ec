/// @file The headless battle: a battle of computer players run to its end without a
/// window or sound, on a clock that advances one frame a pass, so that one seed gives
/// one battle. Its last line on standard output is "outcome <text> checksum <hex>".
///
///   cirrovex_battle DATA DIR [KEY=VALUE...]
///
/// DATA is the build directory that holds the data set "d", DIR a working directory
/// that the run makes anew (its "d" a copy of the data set). The keys are configuration
/// lines read after the data set's: battleSeed (1), battlePlayers (2..8, 2),
/// battleSeconds (the game-time limit, read from the data set's setup.cfg), and
/// battleTcpPlayer, battlePort and battleChecks of the run with a client over TCP
/// (tools/battle/battleRun.h).
#include "tools/battle/battleRun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: cirrovex_battle DATA DIR [KEY=VALUE...]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // No window and no sound, whatever the environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    battle::ConfigLines lines{{"sound", "0"}, {"music", "0"}};
    for (int i = 3; i < argc; ++i)
    {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq || eq == argv[i])
        {
            std::fprintf(stderr, "cirrovex_battle: \"%s\" is no KEY=VALUE line\n", argv[i]);
            return 2;
        }
        lines.emplace_back(std::string(argv[i], static_cast<size_t>(eq - argv[i])), eq + 1);
    }
    return battle::run(argv[1], argv[2], lines);
}
