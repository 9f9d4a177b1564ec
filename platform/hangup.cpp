/// @file SIGHUP as a request to read the options again: the handler only sets a flag.
#include "platform/hangup.h"

#include <atomic>
#include <signal.h>

namespace
{

std::atomic<bool> hangup{false};
bool installed = false;

void onHangup(int)
{
    hangup.store(true);
}

} // namespace

void platformWatchHangup()
{
    if (installed)
        return;
    struct sigaction action = {};
    action.sa_handler = onHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = sigaction(SIGHUP, &action, nullptr) == 0;
}

bool platformTakeHangup()
{
    return hangup.exchange(false);
}
