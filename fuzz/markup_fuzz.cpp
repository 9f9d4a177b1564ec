/// @file Fuzz target: any text as a page of the mark-up and as styled text. The page is
/// converted as the program's own and as another player's, every write checked against
/// guard bytes past the text and the link table; the converted text and the raw text
/// are parsed into a pane's buffer and wrapped, and into a label's line; a remote text
/// must come back as one run of exactly its own characters, and a quoted one as the
/// same characters; a chat line made safe to show links nothing, and making it safe
/// again changes nothing; words a tell shows as they stand keep no directive or tag and
/// come back as their printable characters.
#include "game_support.h"

#include "core/ConfigInterface.h"
#include "net/chat.h"
#include "ui/HtmlConverter.h"
#include "ui/StyleText.h"
#include "ui/tellText.h"
#include "world/RiftTypeTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int GUARD = 64;
constexpr uint8_t GUARD_BYTE = 0xA5;

void checkGuard(const std::vector<char>& buffer, size_t from)
{
    for (size_t i = from; i < buffer.size(); ++i)
        if (uint8_t(buffer[i]) != GUARD_BYTE)
            std::abort();
}

/// The characters of every run and picture of a line, pictures as '@'.
std::string textOf(const MarkupLine& line)
{
    std::string out;
    for (const auto& e : line)
        out += e->isText() ? static_cast<const TextRun&>(*e).text : std::string("@");
    return out;
}

void convertAndShow(const std::string& page, LinkOrigin origin)
{
    std::vector<char> text(HTML_TEXT_SIZE + GUARD, char(GUARD_BYTE)), links(HTML_LINKS_SIZE + GUARD, char(GUARD_BYTE));
    HtmlConverter converter(text.data(), HTML_TEXT_SIZE, links.data(), HTML_LINKS_SIZE, origin);
    const int n = converter.convert(page.c_str());
    checkGuard(text, HTML_TEXT_SIZE);
    checkGuard(links, HTML_LINKS_SIZE);
    if (n < 1 || n >= HTML_TEXT_SIZE || text[size_t(n)] != '\0' || text[size_t(n) - 1] != '\n')
        std::abort();
    StyleText buffer;
    parseStyleEscapes(buffer, text.data(), TextContext{});
    buffer.wrap(200);
    if (buffer.textHeight() < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        fuzzgame::start();
        resetTypeTable();
        theConfiguration.append("on = 1");
        started = true;
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));

    convertAndShow(input, LinkOrigin::LocalData);
    convertAndShow(input, LinkOrigin::Remote);

    StyleText small(4);
    parseStyleEscapes(small, input.c_str(), TextContext{}, true);
    small.wrap(1);
    MarkupLine line;
    parseLabelEscapes(line, input.c_str(), TextContext{});

    MarkupLine remote;
    parseLabelEscapes(remote, input.c_str(), TextContext{}, LinkOrigin::Remote);
    if (textOf(remote) != input)
        std::abort();
    MarkupLine quoted;
    parseLabelEscapes(quoted, quoteStyleText(input.c_str()).c_str(), TextContext{});
    if (textOf(quoted) != input)
        std::abort();

    // Words a tell shows as they stand hold nothing the directives or the mark-up read,
    // and show exactly their printable characters once the marks are put back.
    std::string literal = literalTellText(input.c_str());
    if (literal.find_first_of("$<>(),\n") != std::string::npos)
        std::abort();
    restoreLiteralMarks(literal);
    std::string printable;
    for (const char c : input)
        if (c == '\n')
            printable += ' ';
        else if (uint8_t(c) >= ' ' && uint8_t(c) != 127 && uint8_t(c) != 0x98)
            printable += c;
    MarkupLine told;
    parseLabelEscapes(told, literal.c_str(), TextContext{});
    if (textOf(told) != printable)
        std::abort();

    const std::string safe = sanitizeChatText(input.c_str());
    if (sanitizeChatText(safe.c_str()) != safe)
        std::abort();
    StyleText chat;
    parseStyleEscapes(chat, safe.c_str(), TextContext{});
    for (int i = 0; i <= chat.lineCount(); ++i)
        for (const auto& e : chat.line(i))
            if (e->link > 0)
                std::abort();
    return 0;
}
