/// @file Desktop shortcuts as freedesktop ".desktop" files, and library versions as
/// far as file names tell them.
#include "core/winUtil.h"

#include "core/BaseFile.h"
#include "core/trace.h"
#include "platform/filesys.h"
#include "platform/system.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

/// One Exec argument: quoted when it holds a reserved character, with '"', '`', '$'
/// and '\' escaped inside the quotes; '%' doubled (field codes).
std::string execArgument(const std::string& arg)
{
    // An empty argument is quoted too, since it would otherwise vanish from the command line.
    bool quote = arg.empty() || arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string out;
    if (quote)
        out += '"';
    for (char c : arg)
    {
        // The four escaped characters are all in the reserved set above, so an argument that holds
        // one is always quoted.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    if (quote)
        out += '"';
    return out;
}

/// A string value of the file: backslashes and line breaks escaped.
std::string desktopValue(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // Each escape takes one line of the file; a raw line break in a title would end the value
        // and start a new entry line.
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

bool createDesktopShortcut(const char* directory, const char* fileName, const char* title,
                           const std::vector<std::string>& command, const char* comment)
{
    // A separator in fileName is refused so that the shortcut stays directly in the given
    // directory.
    if (!directory || !fileName || !*fileName || std::strpbrk(fileName, "/\\") || command.empty())
        return false;
    std::string exec;
    for (const std::string& arg : command)
    {
        // From the second argument on exec is never empty, as even an empty argument adds a pair
        // of quotes.
        if (!exec.empty())
            exec += ' ';
        exec += execArgument(arg);
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + desktopValue(title ? title : fileName) + "\n";
    if (comment && *comment)
        text += "Comment=" + desktopValue(comment) + "\n";
    // Two layers of escaping apply, first the Exec quoting and then that of string values. The
    // argument a\b becomes "a\\b" and is written as "a\\\\b"; a reader undoes them in reverse
    // order.
    text += "Exec=" + desktopValue(exec) + "\n";
    text += "Terminal=false\nCategories=Game;StrategyGame;\n";
    // The text is converted as a whole, after all parts are joined, because desktop files are
    // UTF-8.
    std::string utf8 = cp1251ToUtf8(text.c_str());
    std::string path = std::string(directory);
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += std::string(fileName) + ".desktop";
    try
    {
        return saveWholeFile(path.c_str(), utf8.data(), static_cast<int64_t>(utf8.size())) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(9, "Could not write the shortcut \"%s\".\n", path);
        return false;
    }
}

bool getFileVersionText(const char* path, char* out, size_t size)
{
    if (out && size)
        *out = '\0';
    if (!path || !out || size == 0)
        return false;
    std::error_code ec;
    // Resolving links turns a short name such as libx.so into the real file that carries the
    // version. When that fails, for instance because the file does not exist, the given name
    // itself is examined.
    std::filesystem::path real = std::filesystem::canonical(platformNativePath(path), ec);
    std::string name = ec ? std::filesystem::path(platformNativePath(path)).filename().string()
                          : real.filename().string();
    // In "libx.so.2.0.0" the match is at 4, so the version starts at 8. A name ending in ".so."
    // has nothing behind it and is refused.
    size_t so = name.find(".so.");
    if (so == std::string::npos || so + 4 >= name.size())
        return false;
    std::string version = name.substr(so + 4);
    // strncpy leaves no terminator when it cuts, so the last byte is set by hand. With size 4,
    // "2.0.0" becomes "2.0" and the answer is still true.
    std::strncpy(out, version.c_str(), size - 1);
    out[size - 1] = '\0';
    return true;
}
