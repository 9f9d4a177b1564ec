/// @file The MIME tables of the HTTP file server: types by extension, read from a file
/// of lines "type ext ext ..." before the server starts and only read afterwards.
#include "net/httpRequest.h"

#include "core/strutil.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{

/// Characters kept of a type and of an extension.
constexpr size_t MIME_TYPE_SIZE = 255;
constexpr size_t MIME_EXTENSION_SIZE = 63;

struct Extension
{
    std::string extension; ///< lower case
    size_t type = 0;
};

std::vector<std::string> types;
std::vector<Extension> extensions;

std::string lower(std::string s)
{
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

} // namespace

void clearMimeTypes()
{
    types.clear();
    extensions.clear();
}

int loadMimeTypesFrom(const char* nativePath)
{
    std::ifstream in(nativePath ? nativePath : "");
    if (!in)
        return 0;
    clearMimeTypes();
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string type;
        if (!(words >> type) || type[0] == '#')
            continue;
        types.push_back(type.substr(0, MIME_TYPE_SIZE));
        for (std::string ext; words >> ext;)
            extensions.push_back(Extension{lower(ext.substr(0, MIME_EXTENSION_SIZE)), types.size() - 1});
    }
    return 1;
}

std::string mimeTypeOf(const std::string& fileName)
{
    // The extension of the last component: after its last dot, before any separator.
    const size_t component = fileName.find_last_of("/\\:");
    const std::string name = component == std::string::npos ? fileName : fileName.substr(component + 1);
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
    for (const Extension& e : extensions)
        if (e.extension == ext)
            return types[e.type];
    if (ext.rfind("htm", 0) == 0)
        return "text/html";
    return "application/octet-stream";
}
