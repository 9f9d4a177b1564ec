/// @file The text of the debug command that creates a squid at a point.
#include <cstdlib>
#include <cstring>
#include <string>

#include "world/DamageableMoney.h"
#include "world/RiftType.h"

namespace
{

/// Decimal digits only (an optional minus sign); false for anything else or nothing.
bool readNumber(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    out = std::atoi(text.c_str());
    return true;
}

} // namespace

bool parseCreateAtText(const char* text, CreateAtText& out)
{
    if (!text)
        return false;
    std::string t(text);
    const size_t end = t.find_first_of("\r\n");
    if (end != std::string::npos)
        t.resize(end);
    size_t pos = !t.empty() && t[0] == '(' ? 1 : 0;
    const size_t xEnd = t.find('x', pos);
    const size_t yEnd = xEnd == std::string::npos ? xEnd : t.find(')', xEnd + 1);
    const size_t typeEnd = yEnd == std::string::npos ? yEnd : t.find('#', yEnd + 1);
    if (typeEnd == std::string::npos)
        return false;
    CreateAtText r;
    if (!readNumber(t.substr(pos, xEnd - pos), r.x) || !readNumber(t.substr(xEnd + 1, yEnd - xEnd - 1), r.y) ||
        !readNumber(t.substr(typeEnd + 1), r.owner))
        return false;
    std::string field = t.substr(yEnd + 1, typeEnd - yEnd - 1);
    const size_t slash = field.find('/');
    if (slash != std::string::npos)
    {
        if (!readNumber(field.substr(slash + 1), r.rotation))
            return false;
        field.resize(slash);
    }
    if (!field.empty())
    {
        r.typeNum = findTypeNum(field.c_str());
        if (r.typeNum < firstObjectType)
            return false;
    }
    // The frame of a rotation indexes a table of 16 letters, and owners are 0..8.
    const bool rotationOk = r.rotation == 0 || r.rotation == 2 || r.rotation == 4 || r.rotation == 6;
    if (r.x < 1 || r.x > 255 || r.y < 1 || r.y > 255 || !rotationOk || r.owner < 0 || r.owner > 8)
        return false;
    out = r;
    return true;
}
