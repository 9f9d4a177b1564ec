/// @file Saving the options changed while running, scrambled, into "options.cfg".
#include "core/ConfigInterface.h"

#include "core/BaseFile.h"
#include "core/configSyntax.h"
#include "core/path.h"
#include "core/scrambleKey.h"
#include "core/trace.h"

#include <cstring>
#include <string>

// Writes a file's section of the main store, followed by the END section, back to that file in
// scrambled form. Keys set while running are appended after the last header, which loading leaves
// as END, so the two sections together hold the file's old keys and the new ones. saveOptions
// builds the path, and saveOptionsIfChanged goes through it only while modified is set.
int saveConfiguration(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string section = configsyntax::fileNameOf(path);
    std::string out;
    int length = 0;
    if (const char* body = theConfiguration.findSection(section.c_str(), &length))
    {
        std::string_view text(body, static_cast<size_t>(length));
        // The marker is a line of its own, so it never hides the first saved key.
        if (text.substr(0, std::strlen(OPTIONS_FILE_MARKER)) != OPTIONS_FILE_MARKER)
        {
            out += OPTIONS_FILE_MARKER;
            out += "\r\n";
        }
        out.append(text);
    }
    // A key changed by Configuration::set is in out just once, because set deletes its old lines
    // from the whole text before appending the new one.
    if (const char* end = theConfiguration.findSection("END", &length))
        out.append(end, static_cast<size_t>(length));
    int saved = 0;
    try
    {
        saved = saveWholeFile(path, out.data(), static_cast<int64_t>(out.size()), SCRAMBLE_KEY);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(9, "Could not save the options to \"%s\".\n", path);
    }
    theConfiguration.modified = 0;
    return saved;
}

int saveOptions(const char* directory)
{
    const char* path = directory && *directory ? buildPath(FS_DIR, directory, FS_DIR, "d", FS_NAME, "options.cfg", 0)
                                               : buildPath(FS_DIR, "d", FS_NAME, "options.cfg", 0);
    return saveConfiguration(path);
}

void saveOptionsIfChanged()
{
    if (theConfiguration.modified)
        saveOptions();
}

