/// @file The page mark-up converter: tags into "~" escapes, conditional sections from
/// the configuration, links into the link table, bounded output.
#include "ui/HtmlConverter.h"

#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "ui/ui.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

/// The final "\n" and terminator always have room.
constexpr size_t END_BYTES = 2;

char lower(char c)
{
    // The cast is needed because std::tolower is defined only for EOF and values that fit an
    // unsigned char; a byte from 0x80 up would be negative in a signed char.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

/// A remote page's text with every character that could start or end an escape or a
/// directive left out.
std::string withoutEscapes(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '~' && c != '[' && c != ']')
            out += c;
    return out;
}

} // namespace

const char* linkTableTarget(const char* links, int size, int number)
{
    // Rejecting 0 also keeps links[number - 1] inside the table. With "ab" stored at 1 and "cd" at
    // 4, number 4 answers "cd", while 5 is refused because the byte before it is 'c'.
    if (!links || number <= 0 || number >= size)
        return nullptr;
    // Only the start of an entry is a link number: the byte before it ends the entry
    // in front.
    if (links[number - 1] != '\0' || links[number] == '\0')
        return nullptr;
    return links + number;
}

std::string quotedText(const std::string& tag)
{
    const size_t open = tag.find('"');
    if (open == std::string::npos)
        return {};
    const size_t close = tag.find('"', open + 1);
    // A missing closing quote turns the count into npos, which makes substr take the rest of the
    // tag.
    return tag.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

HtmlConverter::HtmlConverter(char* d, int destSize, char* l, int lSize, LinkOrigin o)
    : dest(d), size(destSize > 0 ? size_t(destSize) : 0), links(l), linksSize(lSize > 0 ? size_t(lSize) : 0),
      origin(o)
{
    // Byte 0 acts as the terminator in front of the first entry, which linkTableTarget looks for
    // when it is asked for number 1.
    if (links && linksSize > 0)
        links[0] = '\0';
}

bool HtmlConverter::put(const char* text, size_t n)
{
    // The size is tested first because size - END_BYTES would wrap around for a smaller buffer.
    // Text goes in whole or not at all, so an escape is never cut in half.
    if (size < END_BYTES || pos + n > size - END_BYTES)
        return false;
    std::memcpy(dest + pos, text, n);
    pos += n;
    return true;
}

int HtmlConverter::storeLink(const std::string& target)
{
    std::string t = target;
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    // The extra byte is the terminator. Starting at offset 1, "#help" is stored as "help" and gets
    // number 1, and the next target gets number 6.
    if (!links || linksPos + t.size() + 1 > linksSize)
        return 0;
    const size_t at = linksPos;
    std::memcpy(links + at, t.c_str(), t.size() + 1);
    linksPos += t.size() + 1;
    return int(at);
}

int HtmlConverter::convert(const char* source)
{
    if (!MX_ASSERT_TEXT(source != nullptr, "s") || !MX_ASSERT_TEXT(dest != nullptr && size > 0, "dest"))
        return 0;
    run(source);
    if (size >= END_BYTES)
    {
        // This write needs no check: put never lets pos pass size - 2. Afterwards pos stands on
        // the terminator, so it equals the length returned.
        dest[pos++] = '\n';
        dest[pos] = '\0';
    }
    else
        dest[0] = '\0';
    return int(pos);
}

// A hook may call this in the middle of a run, because run keeps its place in the source in a
// local variable. The output position, link nesting and skipping state are shared with the outer
// run, and the final newline is left to convert.
void HtmlConverter::insertMarkup(const char* source)
{
    if (source && dest && size > 0)
        run(source);
}

void HtmlConverter::run(const char* source)
{
    for (const char* s = source; *s;)
    {
        const char c = *s;
        if (c == '<')
        {
            // The first '>' ends the tag, even one inside quotes.
            const char* end = std::strchr(s + 1, '>');
            if (!end) // a tag left open at the end of the page writes nothing
                break;
            tag(std::string(s + 1, end));
            s = end + 1;
            continue;
        }
        ++s;
        if (c == '>' || skipping || !outputOn)
            continue;
        // This ends the whole page, later tags included, but only when a character of text is
        // reached. In a 4096-byte buffer, text stops once pos exceeds 3840; the rest is left for
        // the codes that tags write.
        if (linkNesting <= 0 || size - pos < HTML_TEXT_RESERVE)
            break;
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters are dropped, except that a newline becomes one space unless the
        // output is empty or already ends in a space or newline: "a\n\nb" gives "a b".
        if (u >= ' ')
        {
            if (c == '~' && origin == LinkOrigin::Remote)
                putText("~~");
            else
                put(&c, 1);
            // Spaces do not count as text here, so a paragraph that follows a heading and some
            // blanks is still treated as following the heading directly.
            if (c != ' ')
                freshLine = false;
        }
        else if (c == '\n' && pos > 0 && last() != ' ' && last() != '\n')
            putText(" ");
    }
}

void HtmlConverter::tag(const std::string& body)
{
    const bool closing = !body.empty() && body[0] == '/';
    const std::string name = closing ? body.substr(1) : body;
    const char first = name.empty() ? '\0' : lower(name[0]);
    // The hook comes before the output and section tests, so it sees tags even inside a false
    // section. A tag it takes has no further effect, not even on link nesting.
    if (tagHook && tagHook(*this, name, closing, tagHookData))
        return;
    if (!outputOn)
        return;
    if (skipping)
    {
        // Nothing inside a false section is looked at but the end of a section.
        if (closing && first == '?')
            skipping = false;
        return;
    }
    if (first == 'a')
        linkNesting += closing ? -1 : 1;
    if (closing)
        closeTag(name);
    else
        openTag(name);
}

void HtmlConverter::openTag(const std::string& name)
{
    const char first = name.empty() ? '\0' : lower(name[0]);
    const char second = name.size() > 1 ? lower(name[1]) : '\0';
    // Apart from a few second letters, only the first letter chooses the case, so longer names
    // with the same start act alike.
    switch (first)
    {
    case '!':
    {
        const std::string picture = quotedText(name);
        if (!picture.empty())
            put("~[I" + (origin == LinkOrigin::Remote ? withoutEscapes(picture) : picture) + "]");
        break;
    }
    case '$':
        if (origin == LinkOrigin::Remote)
            trace(29, "A page from another player asked to run \"%s\"; it is not run.\n", name.c_str() + 1);
        else if (!runCommands)
            trace(29, "A text shown at a peer's request asked to run \"%s\"; it is not run.\n", name.c_str() + 1);
        else
            postCommandString(name.c_str() + 1);
        break;
    case '?':
    {
        const bool inverted = second == '!';
        const size_t from = inverted ? 2 : 1;
        const size_t equals = name.find('=', from);
        const std::string key = name.substr(from, equals == std::string::npos ? std::string::npos : equals - from);
        const bool value = std::atoi(getConfigString(key.c_str())) != 0;
        // "?key" skips its section when the value is 0, and "?!key" skips it when the value is not
        // 0. Text that atoi cannot read as a number counts as 0.
        skipping = value == inverted;
        break;
    }
    case 'a':
        // The third character is the 'h' of "a href". Other tags starting with 'a' write nothing
        // here, though tag has already counted them in the nesting.
        if (name.size() > 2 && lower(name[2]) == 'h')
        {
            const std::string target = quotedText(name);
            const int number = target.empty() ? 0 : storeLink(target);
            put("~[T" + std::to_string(number) + "]~l~E");
        }
        break;
    case 'b':
        if (second == 'r')
        {
            putText("\n");
            freshLine = false;
        }
        else if (second == 'a')
        {
            const size_t equals = name.find('=');
            if (equals == std::string::npos)
                break;
            // The opening quote is optional, and the value runs to the next quote or the end of
            // the tag: both ba="stone" and ba=stone give "stone".
            size_t from = equals + 1;
            if (from < name.size() && name[from] == '"')
                ++from;
            const size_t quote = name.find('"', from);
            background = name.substr(from, quote == std::string::npos ? std::string::npos : quote - from);
            if (background.size() > size_t(HTML_BACKGROUND_SIZE))
                background.resize(size_t(HTML_BACKGROUND_SIZE));
        }
        else
            putText("~N~B");
        break;
    case 'c': putText("~N~i"); break;
    case 'h':
        if (second == '3')
            putText("~N~5~B~E");
        else
            putText("~N~3~E");
        break;
    case 'i': putText("~N~j"); break;
    case 'p':
        if (freshLine)
            putText("~*\n");
        else
            putText("~*\n \n");
        freshLine = false;
        break;
    case 'q': putText("~N~q"); break;
    case '~':
        // A remote page gets style codes only: never a directive or a literal "~".
        if (second != '\0' && !(origin == LinkOrigin::Remote && (second == '[' || name[1] == '~')))
        {
            // The character is taken from name, not from second, to keep its case. The array has
            // no terminator, so its length is passed explicitly.
            const char code[2] = {'~', name[1]};
            put(code, 2);
        }
        break;
    default: break;
    }
}

void HtmlConverter::closeTag(const std::string& name)
{
    const char first = name.empty() ? '\0' : lower(name[0]);
    const char second = name.size() > 1 ? lower(name[1]) : '\0';
    switch (first)
    {
    case 'a': putText("~[T0]~N~."); break;
    case 'b': putText("~N"); break;
    case 'c':
    case 'i':
    case 'q': putText("~."); break;
    case 'h':
        if (second == '1')
            putText("~*~N~.\n \n");
        else
            putText("~*~N~.\n");
        freshLine = true;
        break;
    default: break;
    }
}
