/// @file The root server list: entries "address;name;number" read from the user's list
/// file or the shipped one, merged with the lists that root servers send in their
/// welcome, and saved to the user's file.
#include "net/lobbyLists.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/RegExp.h"
#include "core/strutil.h"
#include "core/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

/// Bytes of a line read from a list file; the rest of a longer line is dropped.
constexpr int LIST_LINE_SIZE = 256;

/// An ordered list of texts with line ends stripped, no duplicates (compared without
/// case).
class StringList
{
public:
    void clear() { items.clear(); }
    int size() const { return int(items.size()); }
    const std::string& at(int i) const { return items[size_t(i)]; }
    void replace(int i, const std::string& s) { items[size_t(i)] = s; }

    // Compares whole lines, so entries that share an address but differ in name or number count as
    // different here; findAddress() is the look-up by address alone.
    int find(const std::string& s) const
    {
        for (int i = 0; i < size(); ++i)
            if (strEqualNoCase(items[size_t(i)].c_str(), s.c_str()))
                return i;
        return -1;
    }
    // False means either an empty text or one already listed. A caller that needs the index has to
    // ask find() afterwards, as addRootServer() does.
    bool add(std::string s)
    {
        // Line ends are removed wherever they stand in the text, because text() writes one entry
        // per line and an inner line end would split the entry at the next load.
        std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
        if (s.empty() || find(s) >= 0)
            return false;
        items.push_back(std::move(s));
        return true;
    }
    void load(BaseFile& file)
    {
        clear();
        char line[LIST_LINE_SIZE];
        while (!file.atEnd())
        {
            // One byte is held back for the terminator written at line[n].
            const int n = file.readLine(line, sizeof line - 1);
            if (n <= 0)
                break;
            line[n] = '\0';
            add(line);
        }
    }
    std::string text() const
    {
        std::string out;
        for (const std::string& s : items)
            out += s + "\n";
        return out;
    }

private:
    std::vector<std::string> items;
};

StringList servers;

struct Entry
{
    char address[ROOT_SERVER_FIELD] = {};
    char name[ROOT_SERVER_FIELD] = {};
    int number = 0;
};

RegExp& entryPattern()
{
    // At least one semicolon is needed for a match. "a:1;Bob;7" gives the parts "a:1", "Bob" and
    // "7"; "a:1;Bob" has no digits and ends up with number 0. The object is shared by all calls,
    // so a caller must take its parts before the next match.
    static RegExp r("([^;]*);([^;]*);?(.*)?");
    return r;
}

bool parseEntry(const char* text, Entry& e)
{
    RegExp& r = entryPattern();
    if (!text || !r.match(text))
        return false;
    r.getSubMatch(1, e.address, sizeof e.address);
    r.getSubMatch(2, e.name, sizeof e.name);
    char digits[ROOT_SERVER_FIELD];
    e.number = r.getSubMatch(3, digits, sizeof digits) ? std::atoi(digits) : 0;
    return true;
}

std::string format(const Entry& e)
{
    // Each text field holds at most ROOT_SERVER_FIELD - 1 characters, which leaves the third share
    // for the two semicolons, the number and the terminator.
    char line[3 * ROOT_SERVER_FIELD];
    std::snprintf(line, sizeof line, "%s;%s;%d", e.address, e.name, e.number);
    return line;
}

/// The index of the entry whose address field is the address (without case).
int findAddress(const char* address)
{
    // Each line is parsed anew and the first hit wins. Lines that do not parse are passed over, so
    // they stay in the list but cannot be found by address.
    for (int i = 0; i < servers.size(); ++i)
    {
        Entry e;
        if (parseEntry(servers.at(i).c_str(), e) && strEqualNoCase(e.address, address))
            return i;
    }
    return -1;
}

bool hasControlCharacters(const char* text)
{
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // be taken for control characters.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return true;
    return false;
}

std::string userListPath()
{
    return joinBasePath(getBasePath(), USER_ROOT_SERVERS_FILE);
}

} // namespace

int loadRootServers()
{
    servers.clear();
    const std::string user = userListPath();
    // The two files are not merged: the shipped list is read only when the user's cannot be
    // opened.
    const char* path = canOpenForRead(user.c_str()) ? user.c_str() : ROOT_SERVERS_FILE;
    if (findFileLocation(path) != FL_NOT_FOUND)
    {
        try
        {
            BaseFile file;
            file.open(path);
            servers.load(file);
        }
        catch (const EX_UNABLE_TO_OPEN_FILE&)
        {
            servers.clear();
        }
    }
    // This also catches a list file that exists but holds no entry. The entry made from the
    // configuration carries no number, so it reads back as 0.
    if (servers.size() == 0)
    {
        const std::string host = getConfigString("masterServer");
        const std::string port = getConfigString("rootServerBasePort");
        char entry[3 * ROOT_SERVER_FIELD];
        std::snprintf(entry, sizeof entry, "%s:%s;Halvorn's Server", host.c_str(), port.c_str());
        servers.add(entry);
        trace(9, "Root server file %s not found.  Using %s from the configuration.\n", path, entry);
    }
    return servers.size();
}

int saveRootServers()
{
    const std::string text = servers.text();
    try
    {
        return saveWholeFile(USER_ROOT_SERVERS_FILE, text.data(), static_cast<int64_t>(text.size()));
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(9, "The root server list %s cannot be written\n", USER_ROOT_SERVERS_FILE);
        return 0;
    }
}

int getRootServerCount()
{
    return servers.size();
}

// Each output pointer may be null. False is kept for an index out of range; a listed line that
// does not parse still answers true, with the outputs emptied beforehand.
bool getRootServer(int index, char* address, int addressSize, char* name, int nameSize, int* number)
{
    if (index < 0 || index >= servers.size())
        return false;
    if (address && addressSize > 0)
        address[0] = '\0';
    if (name && nameSize > 0)
        name[0] = '\0';
    if (number)
        *number = 0;
    Entry e;
    if (!parseEntry(servers.at(index).c_str(), e))
        return true;
    if (address && addressSize > 0)
        copyText(address, size_t(addressSize), e.address);
    if (name && nameSize > 0)
        copyText(name, size_t(nameSize), e.name);
    if (number)
        *number = e.number;
    return true;
}

// Answers the index at which the entry now stands, or -1 when it is refused. A known address has
// its line replaced in place, so the indexes of the other entries do not move.
int addRootServer(const char* entry, int keepNumber)
{
    Entry e;
    if (!entry || hasControlCharacters(entry) || !parseEntry(entry, e) || e.address[0] == '\0')
    {
        trace(19, "Root server entry \"%s\" refused\n", entry ? entry : "");
        return -1;
    }
    strToLower(e.address);
    const int found = findAddress(e.address);
    if (found < 0)
    {
        servers.add(format(e));
        return servers.find(format(e));
    }
    Entry old;
    // With "a:1;Old;7" listed, the entry "a:1;New;3" becomes "a:1;New;7" when keepNumber is set
    // and "a:1;New;3" when it is not.
    if (keepNumber && parseEntry(servers.at(found).c_str(), old))
        e.number = old.number;
    const std::string line = format(e);
    // The same line elsewhere in the list would make a duplicate.
    const int same = servers.find(line);
    // The entry at found is then left as it was. With "a:1;X;1" and "a:1;Y;2" listed, adding
    // "a:1;Y;2" first finds index 0 by address, but answers 1.
    if (same >= 0 && same != found)
        return same;
    servers.replace(found, line);
    return found;
}

void setRootServerNumber(int index, int number)
{
    Entry e;
    if (index < 0 || index >= servers.size() || !parseEntry(servers.at(index).c_str(), e))
        return;
    e.number = number;
    // The entry itself is rewritten, so that an address loaded in capitals keeps it.
    servers.replace(index, format(e));
}

int findRootServer(const char* address)
{
    return address ? findAddress(address) : -1;
}

// Uses the same indexes as getRootServer(). The text is emptied first, so an index out of range
// leaves an empty address along with the answer 0.
int getChallengeServer(int index, char* out, int size)
{
    if (out && size > 0)
        out[0] = '\0';
    return getRootServer(index, out, size, nullptr, 0, nullptr) ? 1 : 0;
}
