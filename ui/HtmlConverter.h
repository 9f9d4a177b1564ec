/// @file The page mark-up of help and tell pages: a small HTML-like language turned into
/// "~" styled text plus a table of link targets.
#pragma once

#include "core/winUtil.h"

#include <cstring>
#include <string>

/// Size of the converted text and of the link table of a page.
inline constexpr int HTML_TEXT_SIZE = 4096;
inline constexpr int HTML_LINKS_SIZE = 4096;
/// Running text stops this many bytes before the end of the converted text.
inline constexpr int HTML_TEXT_RESERVE = 256;
/// Longest background name kept, without its terminator.
inline constexpr int HTML_BACKGROUND_SIZE = 79;

/// One conversion. The text is written into dest (with a final "\n" and a terminator,
/// every write bounded by destSize); link targets go into links, each with its
/// terminator, from offset 1 on, so that the link number of a target is its offset and
/// 0 stands for none. A full table gives further links the number 0.
///
/// A page of LinkOrigin::Remote runs no "<$" command, and its text and tags cannot make
/// escapes that play sounds: its "~" are shown as they stand.
class HtmlConverter
{
public:
    HtmlConverter(char* dest, int destSize, char* links, int linksSize, LinkOrigin origin = LinkOrigin::LocalData);

    /// Answers the length of the converted text (without the terminator).
    int convert(const char* source);
    /// Converts more mark-up into the same output, at the current place (a tag hook's
    /// insertion).
    void insertMarkup(const char* source);

    /// A tag its owner handles itself: called first for every tag (with its body, and
    /// whether it closes), also while the output is off; answers true when it took it.
    using TagHook = bool (*)(HtmlConverter& converter, const std::string& body, bool closing, void* data);
    TagHook tagHook = nullptr;
    void* tagHookData = nullptr;
    /// While off, text is left out and only the tag hook sees tags.
    bool outputOn = true;
    /// Writes text into the output as it stands (a tag hook's style codes).
    bool putRaw(const char* text) { return putText(text); }

    /// The value of a "<ba...=value>" tag, when the page had one.
    std::string background;
    /// Whether "<$" tags post their commands; a text shown at another peer's request
    /// turns it off, whatever its origin.
    bool runCommands = true;

private:
    /// Writes text when all of it fits before the final "\n" and terminator.
    bool put(const char* text, size_t n);
    bool put(const std::string& text) { return put(text.data(), text.size()); }
    bool putText(const char* text) { return put(text, std::strlen(text)); }
    char last() const { return pos > 0 ? dest[pos - 1] : '\0'; }
    void run(const char* source);
    void tag(const std::string& body);
    void openTag(const std::string& body);
    void closeTag(const std::string& body);
    /// Stores a link target; answers its number, 0 when it has none or there is no room.
    int storeLink(const std::string& target);

    char* dest;
    size_t size;
    size_t pos = 0;
    char* links;
    size_t linksSize;
    size_t linksPos = 1;
    LinkOrigin origin;
    bool skipping = false;  ///< inside a false conditional section
    int linkNesting = 1;    ///< an unmatched "</a>" brings it to 0, which ends the page
    bool freshLine = false; ///< a heading just closed: a paragraph needs no blank line
};

/// The target of a link number in a link table of size bytes, or null: a number is only
/// the start of an entry.
const char* linkTableTarget(const char* links, int size, int number);

/// The text inside the first pair of double quotes of a tag (up to its end when the
/// closing quote is missing); empty when it has none.
std::string quotedText(const std::string& tag);
