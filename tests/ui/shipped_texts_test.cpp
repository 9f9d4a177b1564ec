/// @file The help pages, tells and missions of the generated data set: every page and
/// every tell converts whole, with its tags matched and its links leading to pages that
/// exist, every directive and command tag names a command of the table, and every
/// mission names its kind, types that exist, its tells and the steps of its lesson.
#include <gtest/gtest.h>

#include "core/commands.h"
#include "ui/HtmlConverter.h"
#include "units/tutorialLessons.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

/// The values of a configuration file by key (a quoted value without its quotes, a bare
/// one up to a comment), first definition winning.
std::map<std::string, std::string> quotedValues(const std::filesystem::path& file)
{
    std::map<std::string, std::string> out;
    std::ifstream in(file, std::ios::binary);
    static const std::regex line(R"re(^\s*([^=/\s\[][^=]*?)\s*=\s*(?:"(.*)"|([^"]*?))\s*(?://.*)?$)re");
    for (std::string l; std::getline(in, l);)
    {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        std::smatch m;
        if (std::regex_match(l, m, line))
            out.emplace(m[1].str(), m[2].matched ? m[2].str() : m[3].str());
    }
    return out;
}

/// Checks the texts of a tells file: each converts whole with its tags matched, and every
/// "$" outside a command tag starts a directive that names a command of the table.
void checkTellTexts(const std::map<std::string, std::string>& all)
{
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
        int dollars = 0;
        for (size_t i = 0; i < page.size(); ++i)
            dollars += page[i] == '$' && (i == 0 || page[i - 1] != '<');
        EXPECT_EQ(directives, dollars) << "a directive the box would not read";
        static const std::regex commandTag(R"(<\$([^#>]+))");
        for (std::sregex_iterator it(page.begin(), page.end(), commandTag), end; it != end; ++it)
            EXPECT_NE(lookupCommand((*it)[1].str().c_str()), -1) << (*it)[0].str();
    }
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
    const auto all = quotedValues(dataDir / "missions" / "tell.cfg");
    ASSERT_TRUE(all.count("OkButton"));
    checkTellTexts(all);
}

TEST(ShippedMissions, EveryMissionNamesItsKindTypesAndTellsAndEveryLessonHasItsSteps)
{
    std::set<std::string> missions, named;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir / "missions"))
        if (entry.path().filename() != "tell.cfg")
            missions.insert(entry.path().stem().string());
    for (const char* wanted : {"DemoStormRages", "FirstStorm", "Lesson1", "Lesson6"})
        EXPECT_TRUE(missions.count(wanted)) << wanted;
    for (const std::string& mission : missions)
    {
        SCOPED_TRACE(mission);
        const auto values = quotedValues(dataDir / "missions" / (mission + ".cfg"));
        checkTellTexts(values);
        const std::string kind = values.count("missionType") ? values.at("missionType") : "";
        EXPECT_TRUE(kind == "Normal" || kind == "Tutorial") << kind;
        EXPECT_TRUE(values.count("title"));
        for (const char* list : {"techAllowed", "tech", "myTech", "aiTech", "buildCriteria", "researchCriteria"})
        {
            if (!values.count(list))
                continue;
            std::stringstream items(values.at(list));
            for (std::string item; std::getline(items, item, ';');)
                if (!item.empty() && item != "all" && item != "deny" && item != "allow")
                    EXPECT_TRUE(std::filesystem::exists(dataDir / (item + ".type"))) << list << ": " << item;
        }
        if (kind == "Normal")
            for (const char* tell : {"Objective", "Success", "Failure"})
                EXPECT_TRUE(values.count(tell)) << tell;
        const std::string lesson = values.count("tutorialNumber") ? values.at("tutorialNumber") : "0";
        // Keys are compared without case: a value "demo" would be read as the tell "Demo".
        // A demo is one because StartDemo begins it, and its restart timer says so.
        EXPECT_FALSE(values.count("demo") && values.count("Demo")) << "the value demo hides the tell Demo";
        if (kind == "Tutorial" && values.count("demoRestartTimer"))
            EXPECT_TRUE(values.count("Demo"));
        // The steps of the lesson's script; its tells run one letter further, to the
        // closing one.
        if (kind == "Tutorial" && lessonStepCount(std::atoi(lesson.c_str())) > 0)
            for (int step = 0; step <= lessonStepCount(std::atoi(lesson.c_str())); ++step)
                EXPECT_TRUE(values.count(std::string(1, char('A' + step)) + ".")) << "step " << char('A' + step);
        // A timed tell is the section "[@<seconds>]" and the tell of that name.
        std::ifstream file(dataDir / "missions" / (mission + ".cfg"), std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const auto& [key, text] : values)
            if (key[0] == '@')
            {
                EXPECT_TRUE(key.size() > 1 && std::all_of(key.begin() + 1, key.end(), ::isdigit)) << key;
                EXPECT_NE(raw.find("[" + key + "]"), std::string::npos) << "the section of " << key;
            }
        static const std::regex begin(R"(MissionBegin,([^ $]+))");
        for (const auto& [key, text] : values)
            for (std::sregex_iterator it(text.begin(), text.end(), begin), end; it != end; ++it)
                named.insert((*it)[1].str());
    }
    for (const auto& [key, text] : quotedValues(dataDir / "missions" / "tell.cfg"))
    {
        static const std::regex begin(R"(MissionBegin,([^ $`]+))");
        for (std::sregex_iterator it(text.begin(), text.end(), begin), end; it != end; ++it)
            named.insert((*it)[1].str());
    }
    for (const std::string& mission : named)
        EXPECT_TRUE(missions.count(mission)) << "a button begins the mission " << mission;
}
