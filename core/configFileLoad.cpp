/// @file Filling a store from files and argument texts.
#include "core/config.h"

#include "core/BaseFile.h"
#include "core/scrambleKey.h"

#include <cstdlib>
#include <string>

// Fills a store from files and argument texts; included files are appended as they are met, an
// argument's own text only at the end.
int Configuration::loadFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return 0;
    int size = 0;
    char* data = loadWholeFile(fileName, true, &size, 1);
    if (!data)
        return 0;
    // Has to precede append, which takes a C string and would see a leading 0 byte as empty text.
    if (size >= 3 && data[0] == 0 && data[2] == 0)
        scrambleBytes(reinterpret_cast<unsigned char*>(data), size, 0);
    data[size] = '\0';
    append(data);
    std::free(data);
    return 1;
}

void Configuration::appendArgs(const char* args)
{
    if (!args || !*args)
        return;
    std::string lines;
    // With "a=1;@x.cfg;b=2", x.cfg is appended first, then "a=1", an empty line and "b=2".
    for (const char* p = args; *p;)
    {
        if (*p == '@')
        {
            const char* end = p + 1;
            while (*end && *end != ' ' && *end != '\t' && *end != ';')
                ++end;
            std::string file(p + 1, end);
            if (!file.empty() && findFileLocation(file.c_str()) != FL_NOT_FOUND)
                loadFile(file.c_str());
            // The delimiter stays for the next round, so a ';' here still breaks the line.
            p = end;
            continue;
        }
        if (*p == ';')
            lines += "\r\n";
        else
            lines += *p;
        ++p;
    }
    if (!lines.empty())
        append(lines.c_str());
}
