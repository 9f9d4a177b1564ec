/// @file Named configuration stores: texts of "key = value" lines with sections,
/// references in braces and escapes, looked up through every registered store.
#pragma once

#include "core/format.h"

#include <cstddef>
#include <string>
#include <string_view>

constexpr int MAX_CONFIGS = 40;       ///< registered stores at most
constexpr int LONGEST_SYMBOL = 4096;  ///< every key, default and value buffer


/// One store. Keys are compared without case; the first definition in a store wins.
class Configuration
{
public:
    /// Registers the store; name (without its '.') may be null for an unnamed store.
    explicit Configuration(const char* name = nullptr);
    ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    void clear();
    bool isValid() const { return hasText; }
    /// The whole text (lines ended by CR LF), or null while the store is empty.
    const char* getText() const { return hasText ? text.c_str() : nullptr; }
    /// The name with its '.', "" for an unnamed store.
    const char* getName() const { return name.c_str(); }
    int getNameLength() const { return static_cast<int>(name.size()); }

    /// Appends one line (the given text less its trailing CR and LF) and CR LF.
    void append(const char* line);
    /// Appends the header "[name]".
    void beginSection(const char* sectionName);
    /// Appends a whole file, unscrambling it when bytes 0 and 2 are both 0. A missing
    /// file appends nothing. Answers 1 when the file was read.
    int loadFile(const char* fileName);
    /// Turns an argument text into lines: ';' breaks lines and "@file" words include
    /// files, whose lines come before the argument's own.
    void appendArgs(const char* args);

    /// Sets key to value as literal text (escaped so that it reads back unchanged and
    /// never expands). A dotted key goes to the store it names. Answers nonzero when
    /// the key existed in the target store.
    int set(const char* key, const char* value);
    /// Removes every line of the key; nonzero when one was removed.
    int deleteKey(const char* key);

    /// The refined value of key into out (LONGEST_SYMBOL bytes); 1 when found.
    int get(const char* key, char* out) const;
    /// Looks key up through the registered stores and writes the refined value (or the
    /// refined default, or "{Not Found:KEY}" when markMissing) at cursor, which is left
    /// behind the text. room bounds the write including the NUL. 1 when found.
    int lookup(const char* key, const char* defaultText, char*& cursor, bool markMissing,
               size_t room = LONGEST_SYMBOL) const;
    /// Resolves escapes and references of value into output (LONGEST_SYMBOL bytes).
    void refine(char* output, const char* value) const;
    /// Expands the one reference starting at the '{' under in; advances both cursors.
    void expand(char*& out, const char*& in, size_t room = LONGEST_SYMBOL) const;

    /// The text of a section (after its header line, up to the next header), or null.
    const char* findSection(const char* sectionName, int* length) const;
    /// A heap copy (new[]) of a section's text, or null when absent or empty.
    char* getAlloc(const char* sectionName) const;
    /// Names of the sections whose names begin with prefix, each followed by ';'.
    char* listSections(const char* prefix, char* out, size_t room = LONGEST_SYMBOL) const;

    /// Value sources of a lookup; each answers whether it found a text.
    int rawValue(const char* key, char* out) const;
    int registryValue(const char* key, char* out) const;
    int environmentValue(const char* key, char* out) const;

    /// std::string forms used inside the configuration code.
    bool rawValueText(std::string_view key, std::string& out) const;
    bool lookupText(std::string_view key, std::string_view defaultText, std::string& out,
                    bool markMissing) const;
    void refineText(std::string_view value, std::string& out) const;

    int useEnvironment = 0; ///< keys beginning with '_' read the environment
    int modified = 0;       ///< set by set(), cleared when the options are saved

private:
    friend struct ConfigRefiner;

    void appendRaw(std::string_view line);
    /// Offset of the line that defines key, or npos.
    size_t keyLine(std::string_view key) const;
    /// The raw value of the key line at offset at.
    void rawValueAt(size_t at, std::string& out) const;

    std::string text;
    bool hasText = false;
    std::string name; ///< with its '.'
};

/// Registration table (the constructor and destructor use them).
void registerConfig(Configuration* store);
void unregisterConfig(Configuration* store);
int registeredConfigCount();
Configuration* registeredConfig(int index);

/// The registered store named name (compared without case), or null.
Configuration* findConfig(const char* name);

/// Appends one formatted line; the line is never cut.
void configPrintfArgs(Configuration& store, const char* format, const FormatArg* args, int count);

template <class... A>
void configPrintf(Configuration& store, const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    configPrintfArgs(store, format, list, static_cast<int>(sizeof...(A)));
}

/// Escapes text for storage between quotes: backquote before '`', '"', '{', '}' and
/// '|'; line feeds, carriage returns and tabs become `n, `r and `t. Refinement gives
/// the text back unchanged and unexpanded.
std::string escapeConfigText(std::string_view text);
