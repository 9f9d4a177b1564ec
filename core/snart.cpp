/// @file Separator lists, parsed once per distinct list text, and the name tables.
#include "core/snart.h"

#include "core/mxassert.h"
#include "core/strutil.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using NameList = std::vector<std::string>;

/// Parsed lists by their text; map nodes never move, so answers stay valid.
std::unordered_map<std::string, NameList>& parsedLists()
{
    static std::unordered_map<std::string, NameList> lists;
    return lists;
}

const NameList& parse(const char* list)
{
    static const NameList none;
    if (!list || !MX_ASSERT_TEXT(*list == SNART_SEPARATOR, "*src == SNART_SEPARATOR"))
        return none;
    auto& lists = parsedLists();
    auto found = lists.find(list);
    if (found != lists.end())
        return found->second;
    NameList names;
    std::string current;
    for (const char* p = list + 1; *p; ++p)
    {
        if (*p == SNART_SEPARATOR)
        {
            names.push_back(current);
            current.clear();
        }
        else
            current += *p;
    }
    // A name ended by the end of the text rather than by '/' still counts.
    if (!current.empty())
        names.push_back(current);
    return lists.emplace(list, std::move(names)).first->second;
}

const char* const ROMAN_NUMERALS = "/I/II/III/IV/V/VI/VII/VIII/IX/X/";

} // namespace

const char* const pieceClassNames[] = {"archer",  "cannon", "blocker", "aviary",  "flyer", "battery",
                                       "fence",   "walker", "balloon", "misc",    nullptr};

const char* snartItem(const char* list, int n)
{
    const NameList& names = parse(list);
    if (n < 0 || n >= static_cast<int>(names.size()))
        return "";
    return names[static_cast<size_t>(n)].c_str();
}

int snartIndexOf(const char* list, const char* name)
{
    const NameList& names = parse(list);
    for (size_t i = 0; i < names.size(); ++i)
        if (strEqualNoCase(names[i].c_str(), name ? name : ""))
            return static_cast<int>(i);
    return -1;
}

const char* romanNumeral(int n)
{
    return snartItem(ROMAN_NUMERALS, n);
}

int stringTableIndex(const char* name)
{
    for (int i = 0; pieceClassNames[i]; ++i)
        if (strEqualNoCase(pieceClassNames[i], name))
            return i;
    return -1;
}
