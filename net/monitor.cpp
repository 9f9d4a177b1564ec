/// @file Monitor alerts: the periodic time line, the greeting of arriving players and
/// the window brought back to its owner.
#include "net/monitor.h"

#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "net/chat.h"

#include <ctime>
#include <string>

namespace
{

double dueTime = 0.0;

std::string localName()
{
    return mySubHandle[0] ? mySubHandle : CHAT_NAMELESS;
}

/// A handle that is one name: anything else would address other players, or everyone,
/// with text the arriving player chose.
bool isPlainHandle(const char* handle)
{
    if (!handle || !*handle)
        return false;
    for (const char* p = handle; *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == ':' || c == 0x7F)
            return false;
    }
    return true;
}

void sayMonitored(const std::string& line)
{
    if (TheChatSystem)
        sendChatAs(getConfigString("monitorFormat"), line.c_str(), false);
}

} // namespace

void monitorTick()
{
    if (!monitorOption && !alertOption)
    {
        dueTime = 0.0;
        return;
    }
    if (dueTime == 0.0)
        dueTime = now() + MONITOR_INTERVAL;
    if (now() < dueTime)
        return;
    const std::time_t t = std::time(nullptr);
    sayMonitored(localName() + ": !" + std::ctime(&t) + "\n");
    dueTime = now() + MONITOR_INTERVAL;
}

void sendMonitorMessage(const char* handle)
{
    if (alertOption)
        restoreFocus();
    if (!monitorOption)
        return;
    const std::string message = getConfigString("monitorMessage");
    if (handle && strEqualNoCase(handle, localName().c_str()))
        sayMonitored("EVERYONE: " + message + "\n");
    else if (isPlainHandle(handle))
        sayMonitored(std::string(handle) + ": " + message + "\n");
    else
        trace(19, "No monitor greeting for the handle \"%s\"\n", handle ? handle : "");
}

double monitorDueTime()
{
    return dueTime;
}
