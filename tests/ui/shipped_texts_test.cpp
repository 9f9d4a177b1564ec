/// @file The help pages and tells of the generated data set: every page and every tell
/// converts whole, with its tags matched and its links leading to pages that exist, and
/// every directive of a tell names a command of the table.
#include <gtest/gtest.h>

#include "core/commands.h"
#include "ui/HtmlConverter.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path dataDir = std::filesystem::path(CIRROVEX_BINARY_DIR) / "d";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// The pages of the help file by topic (lower case), each from its name tag to the next.
std::map<std::string, std::string> helpPages()
{
    const std::string text = readFile(dataDir / "help.html");
    std::map<std::string, std::string> pages;
    static const std::regex nameTag(R"re(<name\s+"([^"]+)"\s*>)re", std::regex::icase);
    std::vector<std::pair<std::string, size_t>> starts;
    for (std::sregex_iterator it(text.begin(), text.end(), nameTag), end; it != end; ++it)
        starts.emplace_back(lower((*it)[1].str()), size_t(it->position() + it->length()));
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const size_t stop = i + 1 < starts.size() ? text.rfind('<', starts[i + 1].second - 1) : text.size();
        pages[starts[i].first] = text.substr(starts[i].second, stop - starts[i].second);
    }
    return pages;
}

/// Opening and closing counts of the tags that must come in pairs; "" when every pair
/// matches, else the first that does not.
std::string unmatchedTag(const std::string& page)
{
    std::map<std::string, int> open;
    static const std::regex tag(R"(<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>)");
    for (std::sregex_iterator it(page.begin(), page.end(), tag), end; it != end; ++it)
    {
        const std::string name = lower((*it)[2].str());
        if (name == "br" || name == "p" || name == "name" || name == "info" || name == "html")
            continue;
        open[name] += (*it)[1].length() ? -1 : 1;
        if (open[name] < 0)
            return "</" + name + ">";
    }
    for (const auto& [name, count] : open)
        if (count != 0)
            return "<" + name + ">";
    return "";
}

struct Converted
{
    int length = 0;
    std::vector<std::string> links;
};

Converted convertPage(const std::string& page)
{
    std::vector<char> out(HTML_TEXT_SIZE), links(HTML_LINKS_SIZE, '\0');
    HtmlConverter c(out.data(), HTML_TEXT_SIZE, links.data(), HTML_LINKS_SIZE);
    Converted r;
    r.length = c.convert(page.c_str());
    for (size_t p = 1; p < links.size() && links[p];)
    {
        r.links.emplace_back(links.data() + p);
        p += r.links.back().size() + 1;
    }
    return r;
}

/// The tells file as name -> raw text (between its quotes), first definition winning.
std::map<std::string, std::string> tells()
{
    std::map<std::string, std::string> out;
    std::ifstream in(dataDir / "missions" / "tell.cfg", std::ios::binary);
    static const std::regex line(R"re(^\s*([^=/\s][^=]*?)\s*=\s*"(.*)"\s*$)re");
    for (std::string l; std::getline(in, l);)
    {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        std::smatch m;
        if (std::regex_match(l, m, line))
            out.emplace(m[1].str(), m[2].str());
    }
    return out;
}

} // namespace

TEST(ShippedHelp, EveryPageConvertsWholeWithItsTagsMatchedAndItsLinksLeadingToPages)
{
    const auto pages = helpPages();
    ASSERT_GT(pages.size(), 100u) << "the help file has a page for every type";
    for (const char* topic : {"introhelp", "pyrospherehelp", "challengehelp", "f1help"})
        EXPECT_TRUE(pages.count(topic)) << topic;
    for (const auto& [topic, page] : pages)
    {
        SCOPED_TRACE(topic);
        EXPECT_EQ(unmatchedTag(page), "");
        const Converted c = convertPage(page);
        EXPECT_LT(c.length, HTML_TEXT_SIZE - HTML_TEXT_RESERVE) << "the page is cut";
        for (const std::string& link : c.links)
            if (link.find("://") == std::string::npos)
                EXPECT_TRUE(pages.count(lower(link))) << "link to " << link;
    }
}

TEST(ShippedTells, EveryTellConvertsWholeAndItsDirectivesNameCommands)
{
    const auto all = tells();
    ASSERT_TRUE(all.count("OkButton"));
    // The fields of the directives, as the tell box reads them.
    static const std::regex directive(R"(\$(Button|ButtonInstant|Menu|Timeout|OnExit|Key)[ \t]*=[ \t]*([^,]+),([^,]+),([^$ ]+))");
    static const std::regex checked(R"(\$Checked[ \t]*=[ \t]*([^,]+),([^,]+),([^,]+),([^,]+),([^$ ]+))");
    for (const auto& [name, text] : all)
    {
        SCOPED_TRACE(name);
        const std::string page = std::regex_replace(text, std::regex("`n"), "\n");
        EXPECT_EQ(unmatchedTag(page), "");
        const Converted c = convertPage(page);
        EXPECT_LT(c.length, HTML_TEXT_SIZE - HTML_TEXT_RESERVE);
        int directives = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), directive), end; it != end; ++it, ++directives)
            EXPECT_NE(lookupCommand((*it)[3].str().c_str()), -1) << (*it)[0].str();
        for (std::sregex_iterator it(page.begin(), page.end(), checked), end; it != end; ++it, ++directives)
            EXPECT_NE(lookupCommand((*it)[2].str().c_str()), -1) << (*it)[0].str();
        size_t dollars = 0;
        for (char ch : page)
            dollars += ch == '$';
        EXPECT_EQ(size_t(directives), dollars) << "a directive the box would not read";
    }
}
