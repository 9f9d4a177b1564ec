/// @file The help file: the written pages of data/help/help.html, then one page
/// "<type name>Type" for every type, its description from the "info" tag and the type
/// file's "helpText", in the program's code page.
#include "tools/datagen/helpFile.h"

#include <fstream>
#include <iterator>

#include "platform/system.h"
#include "tools/datagen/typeFiles.h"

namespace datagen {

namespace {

/// A type file's text value as page mark-up: its "\n" escapes become line breaks.
std::string pageText(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        {
            out += "<br>";
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace

std::string helpFileText(const std::string& written, const std::vector<TypeSpec>& types)
{
    std::string out = written;
    const size_t end = out.rfind("</html>");
    std::string tail;
    if (end != std::string::npos)
    {
        tail = out.substr(end);
        out.erase(end);
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    for (const TypeSpec& t : types)
    {
        out += "\n<name \"" + t.name + "Type\">\n<info>\n";
        const std::string help = t.attribute("helptext");
        if (!help.empty()) out += "<p>" + pageText(help) + "\n";
    }
    return out + tail;
}

void writeHelpFile(DataContext& ctx, const std::vector<TypeSpec>& types)
{
    const std::string source = ctx.sourceDir + "/help/help.html";
    std::ifstream in(source, std::ios::binary);
    if (!in)
    {
        ctx.errors.push_back("cannot read " + source);
        return;
    }
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = utf8ToCp1251(helpFileText(written, types).c_str());
    ctx.writeData("help.html", std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace datagen
