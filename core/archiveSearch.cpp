/// @file Archive listing by wildcard through a regular expression.
#include "core/archiveSearch.h"

#include "core/RegExp.h"
#include "core/archive.h"
#include "core/mxassert.h"

#include <cstring>

namespace
{

// The limit counts escapes and both anchors. 126 stars give 2 * 126 + 2 = 254 characters and pass;
// 127 give 256 and are refused.
constexpr size_t MAX_EXPRESSION = 256;

ArchiveSearch* startSearch(int which, const char* pattern)
{
    std::string expression = wildcardToExpression(pattern);
    // Only a refused pattern comes back empty: even an empty one translates to "^$".
    if (expression.empty())
        return nullptr;
    auto compiled = std::make_unique<RegExp>(expression.c_str(), true);
    if (!compiled->isValid())
        return nullptr;
    auto* search = new ArchiveSearch(archiveList(which), std::move(compiled));
    // The constructor has already sought the first match, so a null name means the whole list was
    // walked without one.
    if (!search->name())
    {
        delete search;
        return nullptr;
    }
    return search;
}

} // namespace

ArchiveSearch::ArchiveSearch(const Archive* first, std::unique_ptr<RegExp> expr)
    : archive(first), expression(std::move(expr))
{
    seek();
}

ArchiveSearch::~ArchiveSearch() = default;

// Tests the current entry first, then later ones. When nothing is left, archive is null, which
// name() and next() take as the end.
bool ArchiveSearch::seek()
{
    for (; archive; archive = archive->next, entry = 0)
        for (; entry < archive->entryCount(); ++entry)
            if (expression->match(archive->entryName(entry)))
                return true;
    return false;
}

const char* ArchiveSearch::name() const
{
    return archive ? archive->entryName(entry) : nullptr;
}

int ArchiveSearch::next()
{
    if (!archive)
        return 0;
    // Steps off the current match first, or seek() would find the same entry again.
    ++entry;
    return seek() ? 1 : 0;
}

std::string wildcardToExpression(const char* pattern)
{
    // Stored names begin with '\', so a pattern is taken from the archive's root the
    // way names are looked up: ".\" counts as "\", and a leading '\' is implied.
    std::string text = pattern ? pattern : "";
    for (char& c : text)
        if (c == '/')
            c = '\\';
    if (text.size() >= 2 && text[0] == '.' && text[1] == '\\')
        text.erase(0, 1);
    // "a.dat" becomes "\a.dat", matching at the root only, while "*.dat" stays as it is and
    // matches in every folder, since ".*" also runs over '\'.
    if (!text.empty() && text[0] != '\\' && text[0] != '*')
        text.insert(text.begin(), '\\');

    // For example "*.d?t" becomes "^.*\.d.t$": the dot of the pattern is escaped, the one made
    // from '?' is not.
    std::string expr = "^";
    for (const char* p = text.c_str(); *p; ++p)
    {
        if (*p == '*')
            expr += ".*";
        else if (*p == '?')
            expr += '.';
        else if (std::strchr("()+.[\\]{|}^$", *p))
        {
            expr += '\\';
            expr += *p;
        }
        else
            expr += *p;
    }
    expr += '$';
    if (!MX_ASSERT_TEXT(expr.size() < MAX_EXPRESSION, "there - expr < 256"))
        return {};
    return expr;
}

ArchiveSearch* findArchiveEntries(const char* pattern)
{
    return startSearch(1, pattern);
}

ArchiveSearch* findSecondArchiveEntries(const char* pattern)
{
    return startSearch(2, pattern);
}

const char* archiveSearchName(const ArchiveSearch* search)
{
    return search ? search->name() : nullptr;
}

void endArchiveSearch(ArchiveSearch* search)
{
    delete search;
}
