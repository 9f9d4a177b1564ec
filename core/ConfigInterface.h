/// @file The program's permanent configuration stores, the start-up load of the
/// configuration files, saving the changed options, and the typed option accessors.
#pragma once

#include "core/config.h"

#include <string>

/// Texts of the current language (unnamed, registered first: the last fallback).
extern Configuration languageConfiguration;
/// Command line, version lines, configuration files and every change while running.
extern Configuration theConfiguration;
extern Configuration globalConfiguration; ///< "global."
extern Configuration fortConfiguration;   ///< "fort."

using ConfigChangeHook = int (*)();

/// Size of getConfigString results (511 characters and the NUL).
constexpr int CONFIG_STRING_SIZE = 512;

// --- Loading and saving -------------------------------------------------------------

/// The start-up load: finds the data directory by its "setup.cfg", makes its parent
/// the install directory (current directory and base path 1), adds the data archives,
/// then reads the command line, the version lines and the configuration files.
/// Answers 1 when the data directory was found.
int loadConfiguration(ConfigChangeHook hook, const char* commandLine, int major, int minor);

/// Rebuilds theConfiguration from texts (ended by null): texts before the first one
/// that begins with '@' are argument texts, every later text names a file.
void loadConfigurationTexts(ConfigChangeHook hook, const char* const* texts);

/// Stores the change hook (called after every setConfigString) and wires the
/// configured "Crash HTML" text into the assertion report.
void setConfigChangeHook(ConfigChangeHook hook);
/// Runs the change hook; a change made from inside the hook is taken up by another
/// pass once the hook returns, never by re-entering it.
void runConfigChangeHook();

/// The directory from which "setup.cfg" is looked for (the start-up's base directory;
/// empty: the current directory).
void setConfigBaseDirectory(const char* directory);
/// An optional second data directory (read after the install directory); empty: none.
void setSecondDataDirectory(const char* directory);
/// The data directory found by the last load (ends with a separator).
const char* getDataDirectory();

/// Writes the section of theConfiguration named by path's file name and the section
/// "END", scrambled, to path (as a new file renamed over the old one).
int saveConfiguration(const char* path);
/// saveConfiguration of "options.cfg" in "d" under directory (install directory: null).
int saveOptions(const char* directory = nullptr);
/// Once per frame: saves when theConfiguration was modified.
void saveOptionsIfChanged();
/// Reloads languageConfiguration from the file named by "LanguageSpec" (argument 1:
/// the language name).
void loadLanguageSpec(const char* languageName);
bool isConfigurationLoaded();

/// The saved options file begins with this line; its first and third letters are
/// those of the scramble key, so the scrambled file begins with 0, ?, 0.
inline constexpr char OPTIONS_FILE_MARKER[] = "qxmvo";

// --- Typed accessors ----------------------------------------------------------------

int getConfigInt(const char* key);
/// The refined value with arguments bound as local.1 .. local.3 (stored escaped, so an
/// argument is never expanded), in a 512-byte temporary string; "" when absent.
const char* getConfigString(const char* key, const char* arg1 = nullptr, const char* arg2 = nullptr,
                            const char* arg3 = nullptr);
/// The same into a temporary string of size bytes.
const char* getConfigStringSized(const char* key, int size, const char* arg1 = nullptr,
                                 const char* arg2 = nullptr, const char* arg3 = nullptr);
/// Element n (from 0) of a ';'-separated list, in a temporary string; "" past the end.
const char* getConfigListItem(const char* text, int n);

/// When key is present with another value: stores it and answers 1.
int updateConfigInt(const char* key, int& variable);
/// When key is present with another (case-sensitive) text: copies at most size - 1
/// characters into buffer and answers 1.
int updateConfigString(const char* key, char* buffer, size_t size = CONFIG_STRING_SIZE);
/// Heap text options: replaced when the key is present, not empty, and differs
/// without regard to case.
int updateConfigStringAlloc(const char* key, std::string& variable);
/// 1 when key is present and its nonzero integer value equals value.
int configIntEquals(const char* key, int value);

/// Sets key (a dotted key reaches the store it names) and runs the change hook.
int setConfigString(const char* key, const char* value);
void setConfigInt(const char* key, int value);
/// "key = value": the first field up to '=' and the rest of the line.
int setKeyword(const char* text);

/// Refines text (escapes and references, arguments as local.1 .. local.3) into output.
char* expandConfigTextInto(char* output, const char* text, int size, const char* arg1 = nullptr,
                           const char* arg2 = nullptr, const char* arg3 = nullptr);
/// The same into a temporary string of size bytes.
const char* expandConfigText(const char* text, int size, const char* arg1 = nullptr,
                             const char* arg2 = nullptr, const char* arg3 = nullptr);
/// Another name of expandConfigTextInto used by the interface code.
inline char* getConfigStringInto(char* output, const char* text, int size, const char* arg1 = nullptr,
                                 const char* arg2 = nullptr, const char* arg3 = nullptr)
{
    return expandConfigTextInto(output, text, size, arg1, arg2, arg3);
}
