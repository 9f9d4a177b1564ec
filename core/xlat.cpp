/// @file The translation table and translation files.
#include "core/xlat.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/path.h"
#include "core/trace.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Keeps a table from English texts to their translations and answers lookups in the current
// language. loadLanguageFile reads a file into a buffer that stays allocated, parseEntries cuts it
// into keys and texts in place, and storeTranslation enters those whose format arguments fit. The
// table holds pointers into these buffers, not copies, so buffers and entries must be released
// together, as freeTranslations does. translateText falls back to the text it was given, so an
// absent file or entry merely shows English.
constexpr const char* LANGUAGE_NAMES[NUM_LANGUAGES] = {"english", "french", "german", "spanish", "japanese",
                                                       "portuguese"};

// One entry serves all languages. The key points into the buffer of whichever file brought it
// first; a null text means that language has no translation.
struct Entry
{
    const char* key = nullptr;
    const char* text[NUM_LANGUAGES] = {};
};

// -1 until the first setLanguage, so that even choosing English (0) then counts as a change and
// loads its configuration texts.
int currentLanguage = -1;
// Each bucket is kept sorted by strcmp, which the binary searches in findEntry and addEntry rely
// on.
std::vector<Entry*> buckets[256];
// A deque, because adding or removing at its end leaves the other entries where they are; the
// buckets point to them.
std::deque<Entry> entryPool;
// A non-null buffer also marks its language as loaded.
std::unique_ptr<char[]> textBuffer[NUM_LANGUAGES];

int bucketOf(const char* key)
{
    // The byte sum ignores order, so "on" and "no" share bucket (111 + 110) % 256 = 221; strcmp
    // tells them apart. Bytes are read unsigned so that characters above 127 add positive values.
    unsigned sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
        sum += *p;
    return static_cast<int>(sum % 256);
}

Entry* findEntry(const char* key)
{
    if (!MX_ASSERT(key != NULL))
        return nullptr;
    const std::vector<Entry*>& bucket = buckets[bucketOf(key)];
    auto at = std::lower_bound(bucket.begin(), bucket.end(), key,
                               [](const Entry* e, const char* k) { return std::strcmp(e->key, k) < 0; });
    // lower_bound gives the first key not less than the wanted one, which may be a different key,
    // hence the second comparison.
    return at != bucket.end() && std::strcmp((*at)->key, key) == 0 ? *at : nullptr;
}

bool addEntry(Entry* node)
{
    if (!MX_ASSERT(node->key != NULL))
        return false;
    std::vector<Entry*>& bucket = buckets[bucketOf(node->key)];
    auto at = std::lower_bound(bucket.begin(), bucket.end(), node->key,
                               [](const Entry* e, const char* k) { return std::strcmp(e->key, k) < 0; });
    if (at != bucket.end() && std::strcmp((*at)->key, node->key) == 0)
    {
        trace(9, "Duplicate key in language hash bucket: \"%s\". Not added.\n", node->key);
        MX_ASSERT(false);
        return false;
    }
    bucket.insert(at, node);
    return true;
}

void storeTranslation(int which, const char* key, const char* text)
{
    // Checked before anything is stored: a text with other conversions would make the formatting
    // code read arguments of the wrong type.
    if (!formatsAgree(key, text))
    {
        trace(9, "Translation of \"%s\" does not take the same arguments; not used.\n", key);
        return;
    }
    // The key is usually known from another language's file. If one file repeats a key, the later
    // text replaces the earlier.
    if (Entry* existing = findEntry(key))
    {
        existing->text[which] = text;
        return;
    }
    entryPool.emplace_back();
    Entry* node = &entryPool.back();
    node->key = key;
    node->text[which] = text;
    // The new entry is still the last in the pool, so pop_back removes exactly that one.
    if (!addEntry(node))
        entryPool.pop_back();
}

/// Cuts the text that runs from start up to the line beginning at lineStart (without
/// the line end before it) and answers it.
const char* cutBefore(char* start, char* lineStart)
{
    if (lineStart <= start)
        return "";
    // The byte before a line start is the previous line's '\n'; overwriting it ends the text
    // without touching the line being parsed.
    lineStart[-1] = '\0';
    return start;
}

// Walks the lines with three states, and a marker counts only in the state that expects it: a line
// starting with '*' inside a key, or with '-' inside a translation, is ordinary text. An entry is
// stored when its '=' line arrives, so one cut off by the end of the file is dropped.
void parseEntries(int which, char* text, size_t length)
{
    enum
    {
        OUTSIDE,
        KEY,
        TRANSLATION
    } state = OUTSIDE;
    char* keyStart = nullptr;
    char* textStart = nullptr;
    const char* key = nullptr;
    char* end = text + length;
    for (char* line = text; line < end;)
    {
        char* lf = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        char* next = lf ? lf + 1 : end;
        if (state == OUTSIDE && *line == '*')
        {
            state = KEY;
            keyStart = next;
        }
        else if (state == KEY && *line == '-')
        {
            key = cutBefore(keyStart, line);
            textStart = next;
            state = TRANSLATION;
        }
        else if (state == TRANSLATION && *line == '=')
        {
            storeTranslation(which, key, cutBefore(textStart, line));
            state = OUTSIDE;
        }
        line = next;
    }
}

/// A conversion's argument kind: 'i' integer or character, 'r' real, 's' text,
/// 'p' pointer.
char argumentKind(char conversion)
{
    switch (conversion)
    {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return 'r';
    case 's':
    case 'S':
        return 's';
    case 'p':
        return 'p';
    default:
        return 'i';
    }
}

/// Argument number -> kind for every conversion of a format; false when one number is
/// used with two kinds or a conversion is incomplete.
bool argumentKinds(const char* format, std::map<int, char>& kinds)
{
    int next = 0;
    // emplace keeps an existing kind, so an argument used twice passes only if both uses agree.
    auto use = [&](int index, char kind) {
        auto [at, fresh] = kinds.emplace(index, kind);
        return fresh || at->second == kind;
    };
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        const char* q = p + 1;
        int number = -1;
        // Digits are an argument number only when '!' follows, as in "%1!s!"; in "%5d" they are
        // left for the width below.
        if (*q >= '0' && *q <= '9')
        {
            const char* d = q;
            int n = 0;
            while (*d >= '0' && *d <= '9')
                n = n * 10 + (*d++ - '0');
            if (*d == '!')
            {
                number = n;
                q = d + 1;
            }
        }
        int index = number >= 0 ? number : next;
        // The test for the end is needed because strchr also finds the terminator of its set and
        // would let q run past the text.
        while (*q && std::strchr("-+ #0'", *q))
            ++q;
        // The first round reads the width, the second the precision after a '.'. Each '*' takes an
        // integer argument of its own: "%*.*f" gives 0 and 1 kind 'i' and 2 kind 'r'.
        for (int part = 0; part < 2; ++part)
        {
            if (*q == '*')
            {
                if (!use(index++, 'i'))
                    return false;
                ++q;
            }
            else
                while (*q >= '0' && *q <= '9')
                    ++q;
            if (part == 0 && *q == '.')
                ++q;
            else
                break;
        }
        while (*q && std::strchr("hlLqjzt", *q))
            ++q;
        if (q[0] == 'I' && q[1] == '6' && q[2] == '4')
            q += 3;
        if (!*q)
            return false;
        if (!use(index, argumentKind(*q)))
            return false;
        // Numbered conversions do not move the running count of the unnumbered ones.
        if (number < 0)
            next = index + 1;
        p = q;
        if (number >= 0 && p[1] == '!')
            ++p;
    }
    return true;
}

} // namespace

bool formatsAgree(const char* key, const char* translation)
{
    std::map<int, char> keyKinds, textKinds;
    if (!argumentKinds(key, keyKinds) || !argumentKinds(translation, textKinds))
        return false;
    // A translation may leave out arguments of the key but not add or change any. For the key "%d
    // of %s", "%1!s!: %0!d!" agrees, while "%s" alone fails because argument 0 is an integer.
    for (const auto& [index, kind] : textKinds)
    {
        auto at = keyKinds.find(index);
        if (at == keyKinds.end() || at->second != kind)
            return false;
    }
    return true;
}

int loadLanguageFile(int which, const char* fileName)
{
    if (!MX_ASSERT(which >= 0 && which < NUM_LANGUAGES) || !fileName)
        return 0;
    // A second load would free the buffer that existing entries point into, so it is refused until
    // freeTranslations.
    if (!MX_ASSERT_TEXT(textBuffer[which] == NULL, "textBuffer[which] == NULL"))
        return 0;
    if (findFileLocation(fileName) == FL_NOT_FOUND)
    {
        trace(9, "Failed to open the translation file \"%s\"\n", fileName);
        return 0;
    }
    BaseFile bf;
    try
    {
        bf.open(fileName, BF_READ);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
    }
    if (!MX_ASSERT_TEXT(bf.isOpen(), "bf.isOpen()"))
        return 0;
    int64_t size = bf.size();
    if (size < 0)
    {
        trace(9, "Failed to get translation file length for \"%s\"\n", fileName);
        bf.close();
        return 0;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
    int64_t got = bf.read(buffer.get(), size, 0);
    bf.close();
    if (got < 0)
        got = 0;
    // Every byte read is text: a file without a final line feed keeps its last entry.
    char* out = buffer.get();
    // Removes carriage returns in place; out never overtakes i, and the extra byte allocated above
    // holds the terminator.
    for (int64_t i = 0; i < got; ++i)
        if (buffer[i] != '\r')
            *out++ = buffer[i];
    *out = '\0';
    size_t length = static_cast<size_t>(out - buffer.get());
    textBuffer[which] = std::move(buffer);
    parseEntries(which, textBuffer[which].get(), length);
    return 1;
}

int loadTranslations()
{
    // One file for every language the language menu offers but the program's own.
    for (int language = LANG_ENGLISH + 1; language < NUM_LANGUAGES; ++language)
    {
        const std::string name = std::string("xlat.") + languageName(language);
        loadLanguageFile(language, buildPath(FS_DIR, "d", FS_NAME, name.c_str(), 0));
    }
    return 1;
}

// Every translated text handed out earlier becomes invalid here. The current language stays set,
// so lookups go on and return their argument.
void freeTranslations()
{
    for (auto& bucket : buckets)
        bucket.clear();
    entryPool.clear();
    for (auto& buffer : textBuffer)
        buffer.reset();
}

const char* translateText(const char* text)
{
    if (!text || currentLanguage <= LANG_ENGLISH)
        return text;
    const Entry* entry = findEntry(text);
    return entry && entry->text[currentLanguage] ? entry->text[currentLanguage] : text;
}

int setLanguage(int index)
{
    if (!MX_ASSERT(index >= 0 && index < NUM_LANGUAGES))
        return 0;
    if (index == currentLanguage)
        return 0;
    // Set before the configuration texts are loaded, so code reached from there already sees the
    // new language.
    currentLanguage = index;
    loadLanguageSpec(languageName(index));
    return 1;
}

int getCurrentLanguage()
{
    return currentLanguage;
}

const char* languageName(int index)
{
    return index >= 0 && index < NUM_LANGUAGES ? LANGUAGE_NAMES[index] : "";
}

const char* translatedLanguageName(int index)
{
    return translateText(languageName(index));
}

int languageIndex(const char* name)
{
    // The comparison is case-sensitive; a null name skips the loop and gives English.
    for (int i = 0; name && i < NUM_LANGUAGES; ++i)
        if (std::strcmp(name, LANGUAGE_NAMES[i]) == 0)
            return i;
    return LANG_ENGLISH;
}
