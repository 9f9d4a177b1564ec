/// @file The squid dump file "squids.txt".
#include "world/squidTable.h"

#include "core/BaseFile.h"
#include "core/debugFlags.h"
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

/// Collects a dump line as the trace would write it: the indentation after the style
/// pairs in front, and Windows line ends.
void collect(const std::string& text)
{
    size_t pairs = 0;
    while (pairs + 1 < text.size() && text[pairs] == '~')
        pairs += 2;
    *collected += text.substr(0, pairs);
    collected->append(static_cast<size_t>(getTraceIndent()), ' ');
    for (char c : text.substr(pairs))
    {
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
            dumpSid(sid);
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
