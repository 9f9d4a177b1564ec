/// @file Losing the X display ends the program at once. Xlib's own handler calls
/// exit(), whose destructors would then wait forever on the dead connection (the
/// window's destructor asks the server to destroy the window), so the process hung
/// and no longer answered SIGTERM.
#include "platform/x11_display_loss.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
int displayLost(Display*)
{
    static const char message[] = "Cirrovex: the connection to the X display was lost\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    _exit(1);
}
} // namespace

void endProcessWhenDisplayIsLost(const char* videoDriver)
{
    if (videoDriver && std::strcmp(videoDriver, "x11") == 0)
        XSetIOErrorHandler(displayLost);
}
