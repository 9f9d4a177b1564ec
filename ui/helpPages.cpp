/// @file The help file and its pages: topics found by name or by the type they name,
/// the page of a topic cut out of the file and converted, and the description lines of
/// a piece.
#include "ui/helpPanel.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/gameTexts.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "pieces/Mana.h"
#include "ui/HtmlConverter.h"
#include "world/RiftType.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

std::string helpFile;
// Set before the read is tried, so a file that cannot be read is looked for and traced once, not
// on each call; forgetHelpFile() clears it to allow another try.
bool helpFileLoaded = false;
std::vector<std::string> history;

/// Type flag of a piece whose effect is special.
constexpr uint32_t TYPE_FLAG_SPECIAL = 0x1;

// Only the text is lowered before the comparison, so the tail has to be given in lower case.
bool endsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

std::string lineOf(const char* format, const FormatArg& a)
{
    char text[512];
    xlatSprintf(text, translateText(format), a);
    return text;
}

/// What the conversion of one page needs: the topic, the type whose description the
/// "info" tag inserts, and the dump that receives the section's raw text.
struct PageState
{
    std::string topic;
    int typeNum = 0;
    std::string* dump = nullptr;
    bool inTopic = false;
};

// The converter's hook, answering true for the tags it has dealt with. Only the first two letters
// of a tag are compared, and closing tags are refused before that, so a section ends at the next
// name tag and not at a closing one.
bool helpTag(HtmlConverter& converter, const std::string& body, bool closing, void* data)
{
    auto& page = *static_cast<PageState*>(data);
    const char first = body.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(body[0])));
    const char second = body.size() > 1 ? char(std::tolower(static_cast<unsigned char>(body[1]))) : '\0';
    if (closing)
        return false;
    if (first == 'n' && second == 'a')
    {
        // Each name tag decides afresh: output goes on for the wanted topic and off for another.
        // Two sections of the same name would therefore both be shown, while sectionText() takes
        // just the first.
        page.inTopic = strEqualNoCase(quotedText(body).c_str(), page.topic.c_str());
        converter.outputOn = page.inTopic;
        if (page.inTopic)
            converter.putRaw("~5~w");
        return true;
    }
    if (first == 'i' && second == 'n')
    {
        // The hook runs over the whole file, so without the topic test the info tags of other
        // sections would add this type's description to the dump as well.
        if (page.inTopic && page.typeNum > 0)
        {
            const std::string lines = pieceDescription(page.typeNum);
            if (page.dump)
                *page.dump += lines + "\n";
            converter.insertMarkup(lines.c_str());
        }
        return true;
    }
    return false;
}

/// The raw text of a topic's section: its name tag and what follows up to the next one.
std::string sectionText(const std::string& file, const std::string& topic)
{
    for (size_t at = file.find('<'); at != std::string::npos; at = file.find('<', at + 1))
    {
        const size_t end = file.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string body = file.substr(at + 1, end - at - 1);
        // The length is tested first, so that the two letters read after it exist.
        if (body.size() < 2 || std::tolower(static_cast<unsigned char>(body[0])) != 'n' ||
            std::tolower(static_cast<unsigned char>(body[1])) != 'a' || !strEqualNoCase(quotedText(body).c_str(), topic.c_str()))
            continue;
        // The section runs to the next tag that starts with "na" in either case. When there is
        // none, the search ends at npos and the rest of the file is taken.
        size_t next = end + 1;
        while ((next = file.find('<', next)) != std::string::npos)
        {
            if (next + 2 < file.size() && std::tolower(static_cast<unsigned char>(file[next + 1])) == 'n' &&
                std::tolower(static_cast<unsigned char>(file[next + 2])) == 'a')
                break;
            ++next;
        }
        std::string text = file.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // The description lines stand in for the "info" tag in the list.
        for (size_t i = 0; (i = text.find("<info>", i)) != std::string::npos;)
            text.erase(i, 6);
        return text;
    }
    return {};
}

} // namespace

bool helpTopicExists(const char* topic)
{
    // The section text starts with its own name tag, so a topic whose tag has nothing behind it
    // still counts as existing.
    return topic && !sectionText(helpFileText(), topic).empty();
}

const std::string& helpFileText()
{
    if (helpFileLoaded)
        return helpFile;
    helpFileLoaded = true;
    const char* name = getConfigString("Quick Help Spec");
    int size = 0;
    // An empty setting skips the read and takes the same path as a file that cannot be read: the
    // text stays empty and no topic is found in it.
    char* data = *name ? loadWholeFile(name, true, &size) : nullptr;
    if (!data)
    {
        trace(9, "Failed to load help file \"%s\"\n", name);
        helpFile.clear();
        return helpFile;
    }
    helpFile.assign(data, size_t(size));
    std::free(data);
    helpFile += "\n";
    return helpFile;
}

void forgetHelpFile()
{
    helpFile.clear();
    helpFileLoaded = false;
}

// One ending at most is dropped. "hutType" becomes "hut", which is looked up as "hut", "sunhut"
// and "windhut" in that order; the first with a number above 0 wins.
int typeOfTopic(const char* topic)
{
    if (!topic)
        return 0;
    std::string stem = topic;
    if (endsWithNoCase(stem, "type") || endsWithNoCase(stem, "help"))
        stem.resize(stem.size() - 4);
    // A topic of just "help" or "type" leaves nothing; going on would look up the bare prefixes
    // "sun" and "wind" as type names.
    if (stem.empty())
        return 0;
    for (const char* prefix : {"", "sun", "wind"})
    {
        const int t = findTypeNum((prefix + stem).c_str());
        if (t > 0)
            return t;
    }
    return 0;
}

const char* defaultHelpTopic()
{
    if (inBattleMode)
        return "pyrosphereHelp";
    if (inMetamapMode)
        return "challengeHelp";
    return "introHelp";
}

std::string pieceDescription(int typeNum)
{
    const RiftType* type = getType(typeNum);
    if (!type)
        return {};
    std::vector<std::string> lines;
    lines.push_back(lineOf("<h2>%s</h2>", FormatArg(type->getDescription())));
    // The range test keeps an index outside the elements away from elementName(); such a theme is
    // shown as none.
    if (type->theme >= 0 && type->theme < NUM_ELEMENTS)
        lines.push_back(lineOf("Стихия   : <c>%s</c>", FormatArg(elementName(type->theme))));
    else
        lines.push_back(translateText("Стихия   : <c>нет </c>"));
    if (type->className[0])
    {
        char expanded[256];
        expandConfigTextInto(expanded, type->className, sizeof expanded);
        lines.push_back(lineOf("Класс: <c>%s</c>", FormatArg(expanded)));
    }
    if (type->typeFlags & TYPE_FLAG_HAS_HIT_POINTS)
        lines.push_back(lineOf("Прчн: <c>%d</c>", FormatArg(type->getMaxHitPoints())));
    else
        lines.push_back(translateText("Прчн: <c>НЕУЯЗВИМЫЙ</c>"));
    if (type->range > 0)
        lines.push_back(lineOf("Дист. :   <c>%d</c>", FormatArg(int(type->range))));
    else
        lines.push_back(translateText("Дист. :  <c>н/д</c>"));
    // The flag matters only where a value is missing. With hpPerSec at 0 the effect reads "спец."
    // with the flag and "н/д" without it; with no mana the need reads "н/д" with it and "нет"
    // without.
    const bool special = (type->typeFlags & TYPE_FLAG_SPECIAL) != 0;
    if (type->hpPerSec > 0)
        lines.push_back(lineOf("Эффект: <c>%d</c>", FormatArg(int(type->hpPerSec))));
    else
        lines.push_back(translateText(special ? "Эффект: <c>спец.  </c>" : "Эффект: <c>н/д</c>"));
    if (type->cost > 0)
        lines.push_back(lineOf("Цена в ед. Энергии : <c>%d</c>~[IfortGump.3]", FormatArg(int(type->cost))));
    else
        lines.push_back(translateText("Цена в ед. Энергии : <c>н/д</c>"));
    std::string need;
    if (type->mana[0])
    {
        std::string letters = type->mana;
        for (char& c : letters)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        ManaString icons(letters.c_str());
        icons.toIcons(0);
        need = std::string("<c>") + icons.c_str() + "</c>";
    }
    else
        need = translateText(special ? "<c>н/д</c>" : "<c>нет </c>");
    // This line takes two values, so it is formatted here and not by lineOf(), which takes one.
    char line[512];
    xlatSprintf(line, translateText("%s создания: %s"), FormatArg(getConfigString("influence")), FormatArg(need.c_str()));
    lines.push_back(line);
    std::string out;
    for (const std::string& l : lines)
        out += l + "<br>";
    return out;
}

// Converts the whole file while the hook lets just the wanted section through, then expands config
// text from the raw buffer into the caller's, and last checks that something visible came out.
void buildHelpPage(const char* topic, int typeNum, char* converted, int convertedSize, char* links, int linksSize,
                   std::string* dump)
{
    PageState page;
    page.topic = topic && *topic ? topic : defaultHelpTopic();
    page.typeNum = typeNum;
    page.dump = dump;
    const std::string& file = helpFileText();
    char raw[HTML_TEXT_SIZE];
    HtmlConverter converter(raw, sizeof raw, links, linksSize, LinkOrigin::LocalData);
    converter.tagHook = helpTag;
    converter.tagHookData = &page;
    // Output stays off until the hook meets the wanted name tag; otherwise text ahead of the first
    // name tag would land on the page.
    converter.outputOn = false;
    converter.convert(file.c_str());
    // The hook has put the description into the dump during convert(), so the raw section follows
    // it.
    if (dump)
        *dump += sectionText(file, page.topic);
    expandConfigTextInto(converted, raw, convertedSize);
    // Nothing but blanks, line breaks and style codes: the topic had no page.
    bool empty = true;
    // A tilde and the character after it count as one style code. The hook's own "~5~w" is thus
    // passed over as two codes, and a section with nothing else in it counts as empty.
    for (const char* c = converted; *c && empty; ++c)
    {
        if (*c == '~' && c[1])
            ++c;
        else if (!std::isspace(static_cast<unsigned char>(*c)))
            empty = false;
    }
    if (empty)
        xlatSnprintf(converted, size_t(convertedSize), "%s", translateText("No help information available"));
}

// Hands out the list itself, not a copy: the panel inserts, erases and clears through this
// reference.
std::vector<std::string>& helpHistory()
{
    return history;
}
