/// @file The squid dump file "squids.txt".
#include "world/squidTable.h"

#include "core/BaseFile.h"
#include "core/exceptions.h"
#include "core/path.h"
#include "core/trace.h"
#include "world/MainSquid.h"

namespace
{

/// Ground pieces get one short line each instead of a dump.
bool isGroundType(int typeNum)
{
    return typeNum == isleType || typeNum == fringeType || typeNum == edgeFarmType;
}

/// Drops every '~' together with the character after it.
std::string withoutEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '~')
            ++i;
        else
            out += text[i];
    }
    return out;
}

std::string* collected = nullptr;

void collect(const std::string& text)
{
    for (char c : text)
    {
        // The dump file uses Windows line ends.
        if (c == '\n')
            *collected += "\r\n";
        else
            *collected += c;
    }
}

} // namespace

std::string squidDumpText()
{
    std::string text;
    collected = &text;
    auto saved = squidDumpSink;
    squidDumpSink = collect;
    for (int sid = 2; sid < numSquids; ++sid)
    {
        Squid& s = *getSquid(sid);
        if (s.isFree() || s.typeNum == 0 || s.isContained())
            continue;
        if (isGroundType(s.typeNum))
            text += formatString("%04d %s (%d,%d)\r\n", sid, s.getTypeName(), static_cast<int>(s.x), static_cast<int>(s.y));
        else
        {
            s.dump();
            text += "\r\n";
        }
    }
    squidDumpSink = saved;
    collected = nullptr;
    return withoutEscapes(text);
}

int dumpSquids()
{
    std::string text = squidDumpText();
    try
    {
        return saveWholeFile(buildPath(FS_DIR, "d", FS_NAME, "squids.txt", 0), text.data(),
                             static_cast<int64_t>(text.size()));
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(19, "cannot write squids.txt\n");
        return 0;
    }
}
