/// @file Services outside the window: file tests and read-only mappings, starting
/// programs and opening links, the text clipboard, registry paths (which have no
/// values on this system), 8-bit BMP files, desktop shortcuts and library versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The name exists (a file or a directory).
bool fileExists(const char* name);

/// The whole file, read-only, for the rest of the run (a loose file is mapped, an
/// archive member copied to the heap). Null on failure; size receives the length.
const uint8_t* mapFileReadOnly(const char* name, size_t* size = nullptr);

/// Starts program with arguments split into words (blanks separate, double quotes
/// group); no shell sees them. wait: until the program ends. False when it could not
/// be started (or, with wait, when it failed).
bool runProgram(const char* program, const char* arguments, bool wait);
/// Words of a command text: blanks separate, double quotes group and are dropped.
std::vector<std::string> splitCommandWords(const char* text);
/// Starts argv[0] with exactly these arguments.
bool runProgramArgs(const std::vector<std::string>& argv, bool wait);

/// Opens an address (http, https or mailto) or an existing document with the desktop's
/// opener. Other schemes are refused.
bool openWithShell(const char* address);

/// Nothing to set up here; true.
bool initCom();

/// At most n characters of the clipboard's text (Windows-1251) into buffer; the buffer
/// is terminated when there is room. Empty when the clipboard holds no text.
void getClipboardText(char* buffer, int n);
/// Gives the keyboard focus back to the main window while the option "alert" is set
/// (it never is after the options are read).
void restoreFocus();
/// Puts the n characters of text on the clipboard.
void setClipboardText(const char* text, int n);

/// Registry path texts: "HIVE\key\path#value".
enum RegistryHive
{
    HKEY_CLASSES_ROOT_HIVE,
    HKEY_CURRENT_USER_HIVE,
    HKEY_LOCAL_MACHINE_HIVE,
    HKEY_USERS_HIVE,
    HKEY_CURRENT_CONFIG_HIVE,
    HKEY_DYN_DATA_HIVE
};
/// Cuts text in place at its first '\' and first '#'; valueName is null without '#'.
/// False when there is no '\' or the hive is none of the six.
bool parseRegistryPath(char* text, RegistryHive* hive, char** keyPath, char** valueName);
/// This system keeps no registry: a well-formed path reads as not present (false).
bool readRegistryString(const char* path, char* out, size_t size);
/// Bytes read of a binary value: always 0 here.
int readRegistryBinary(const char* path, void* out, int size);

/// Writes an 8-bit BMP of the width x height rectangle at (x, y) of a surface with
/// pitch bytes per row; palette is 256 red, green, blue triplets. Rows are padded to
/// 4 bytes. Answers true when the whole file was written.
bool writeBmpFile(const char* fileName, const uint8_t* pixels, int x, int y, int width, int height, int pitch,
                  const uint8_t* palette);

/// Where a link text comes from: "cmd:" links are honoured only from local data.
enum class LinkOrigin
{
    LocalData,
    Remote
};
/// Follows a link: a program command ("cmd:"), a help topic, or an address for a
/// configured program or the desktop's opener.
void autoOpenUrl(const char* link, LinkOrigin origin);
/// Follows the link stored under "<alias> URL".
void openConfiguredUrl(const char* alias);

/// Writes "<directory>/<fileName>.desktop" starting program with arguments (each one
/// argument). Answers true when it was written.
bool createDesktopShortcut(const char* directory, const char* fileName, const char* title,
                           const std::vector<std::string>& command, const char* comment);

/// The version of a shared library as far as its file name tells it ("2.0.0" of
/// "libx.so.2.0.0", following links). False when none can be found.
bool getFileVersionText(const char* path, char* out, size_t size);
