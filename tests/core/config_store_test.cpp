/// @file Configuration store rules: key matching, raw values, refinement, references,
/// qualified stores, sections, and text stored from outside read back unchanged.
#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/mxassert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Exercises the shared global stores directly: each test appends raw lines or sets keys, then
// reads them back. SetUp and TearDown empty the main, global, fort and language stores, because
// they outlive a test and a leftover line would win over a new one. Reading has two depths: raw()
// shows the value as it stands in the line, while get() also resolves escapes and references. A
// get() on one store can be answered by another, so tests that care where a line landed ask the
// store itself through raw() or look at its text.
class ConfigStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With throwing off, a provoked assertion only raises assertReportCount, which the
        // overflow tests compare before and after.
        throwExceptionOnAssert = 0;
        theConfiguration.clear();
        // The environment test switches this off and leaves it off, so it is set again for each
        // test.
        theConfiguration.useEnvironment = 1;
        globalConfiguration.clear();
        fortConfiguration.clear();
        languageConfiguration.clear();
    }
    void TearDown() override
    {
        theConfiguration.clear();
        globalConfiguration.clear();
        fortConfiguration.clear();
        languageConfiguration.clear();
    }

    static void lines(Configuration& c, std::initializer_list<const char*> text)
    {
        for (const char* line : text)
            c.append(line);
    }

    // The store's get is given no buffer size, so the buffer must hold LONGEST_SYMBOL characters.
    // It starts as an empty string, so that a lookup that writes nothing still returns valid text.
    // The found flag tells a missing key from one with an empty value, such as "v =".
    static std::string get(const Configuration& c, const char* key, bool* found = nullptr)
    {
        std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
        out[0] = '\0';
        int f = c.get(key, out.get());
        if (found)
            *found = f != 0;
        return out.get();
    }

    // Drops the result of rawValue, so a missing key and an empty value both come back as "".
    static std::string raw(const Configuration& c, const char* key)
    {
        std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
        out[0] = '\0';
        c.rawValue(key, out.get());
        return out.get();
    }

    // The search resumes one character after each hit, so overlapping matches count too.
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }
};

TEST_F(ConfigStore, FirstDefinitionWinsUntilSetReplacesEveryLine)
{
    theConfiguration.beginSection("ARGS");
    lines(theConfiguration, {"speed = 5"});
    theConfiguration.beginSection("user.cfg");
    lines(theConfiguration, {"  speed=9", "speedy = 3"});
    theConfiguration.beginSection("END");
    EXPECT_EQ(get(theConfiguration, "speed"), "5");
    EXPECT_EQ(get(theConfiguration, "SPEED"), "5");
    EXPECT_EQ(get(theConfiguration, "Speedy"), "3");

    // A nonzero answer means the key existed. Both old lines go, the one in ARGS and the one in
    // user.cfg, and a single new line is added at the end of the text.
    EXPECT_NE(theConfiguration.set("Speed", "7"), 0);
    EXPECT_EQ(get(theConfiguration, "speed"), "7");
    EXPECT_EQ(get(theConfiguration, "speedy"), "3");
    std::string text = theConfiguration.getText();
    // The first letter is left out of the pattern so that the check holds for either case of the
    // key.
    EXPECT_EQ(count(text, "peed = 5"), 0);
    EXPECT_EQ(count(text, "peed=9"), 0);
    EXPECT_EQ(theConfiguration.modified, 1);
    // A key that was not there answers 0 and is added.
    EXPECT_EQ(theConfiguration.set("fresh", "1"), 0);
    EXPECT_EQ(get(theConfiguration, "fresh"), "1");

    // The deleted lines leave the sections intact.
    auto section = [](const char* name) {
        int len = 0;
        const char* body = theConfiguration.findSection(name, &len);
        return body ? std::string(body, len) : std::string("(none)");
    };
    // Deletion starts at the key, not at the line start: "  speed=9" loses its key, value and line
    // end, and its two leading blanks now stand before the next line, "speedy = 3".
    EXPECT_EQ(section("user.cfg"), "  speedy = 3\r\n");
    // END is the last section, so lines that set() adds fall into it. The key keeps the spelling
    // given to set(), and the value is put in quotes.
    EXPECT_EQ(section("END"), "Speed = \"7\"\r\nfresh = \"1\"\r\n");
}

TEST_F(ConfigStore, KeysMatchWholeWordsWithoutCase)
{
    // None of these defines "speed": a longer word, a comment, a second word before the equals
    // sign, a bracketed line, and a line with no equals sign.
    lines(theConfiguration, {"speedy = 1", "// speed = 2", "speed x = 3", "[speed = 4]", "speed"});
    // Starts as true, so the first check passes only if the lookup reports the miss.
    bool found = true;
    get(theConfiguration, "speed", &found);
    EXPECT_FALSE(found);
    get(theConfiguration, "spee", &found);
    EXPECT_FALSE(found);
    lines(theConfiguration, {"\t SPEED \t= 6"});
    EXPECT_EQ(get(theConfiguration, "speed", &found), "6");
    EXPECT_TRUE(found);
}

TEST_F(ConfigStore, RawAndRefinedValues)
{
    struct Case
    {
        const char* line;
        const char* raw;
        const char* refined;
    };
    // The raw value has lost its quotes and any // comment outside them, but keeps its backticks.
    // Refining then resolves the backtick escapes and cuts trailing blanks, though not the first
    // character: two quoted blanks become one. The unquoted "http: //x.org" is cut at the slashes,
    // while the quoted address keeps them. A lone backtick at the end disappears.
    const Case cases[] = {
        {"v = \"http://x.org\" // a note", "http://x.org ", "http://x.org"},
        {"v = http: //x.org", "http: ", "http:"},
        {"v == \t plain text   ", "plain text   ", "plain text"},
        {"v = `\"quoted`\"", "`\"quoted`\"", "\"quoted\""},
        {"v = a`nb`tc`rd", "a`nb`tc`rd", "a\nb\tc\rd"},
        {"v = `{not a reference`}", "`{not a reference`}", "{not a reference}"},
        {"v = tick``", "tick``", "tick`"},
        {"v = end`", "end`", "end"},
        {"v = \"  \"", "  ", " "},
        {"v = \"a\"b\"c\"", "abc", "abc"},
        {"v =", "", ""},
    };
    for (const Case& c : cases)
    {
        // The first definition wins, so without this every case would read the value of the first
        // one.
        theConfiguration.clear();
        theConfiguration.append(c.line);
        EXPECT_EQ(raw(theConfiguration, "v"), c.raw) << c.line;
        bool found = false;
        EXPECT_EQ(get(theConfiguration, "v", &found), c.refined) << c.line;
        EXPECT_TRUE(found) << c.line;
    }
}

TEST_F(ConfigStore, ReferencesDefaultsAndMarkers)
{
    // Inner references are expanded before outer ones: in a4, {b} gives 2, which makes {x2}, which
    // gives "deep". Text after the bar is used when the key is missing, and it may hold references
    // itself. With no default, the marker names the key in upper case. In a9 the unclosed brace
    // runs to the end of the value.
    lines(theConfiguration, {"b = 2", "x2 = deep", "a1 = 1{b}3", "a2 = {c|none}", "a3 = {c}", "a4 = {x{b}}",
                             "a5 = {c|[{b}]}", "a6 = {c|{d|inner}}", "a7 = {B}{b}", "a8 = {c|a`}b}",
                             "a9 = {c", "cycle = <{cycle}>", "ping = {pong}", "pong = {ping}"});
    struct Case
    {
        const char* key;
        const char* want;
    } const cases[] = {
        {"a1", "123"},       {"a2", "none"},  {"a3", "{Not Found:C}"}, {"a4", "deep"},
        {"a5", "[2]"},       {"a6", "inner"}, {"a7", "22"},            {"a8", "a}b"},
        {"a9", "{Not Found:C}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(theConfiguration, c.key), c.want) << c.key;

    // A cycle ends at the repeated key, which expands as empty.
    EXPECT_EQ(get(theConfiguration, "cycle"), "<>");
    // ping asks for pong, which asks for ping again; that repeat yields nothing, so nothing is
    // left of the whole chain.
    EXPECT_EQ(get(theConfiguration, "ping"), "");
}

TEST_F(ConfigStore, DefaultsDoNotExpandTheTextOfTheirReferences)
{
    // A value that holds escaped braces stays literal when it reaches a default.
    theConfiguration.set("name", "{_HOME}");
    // "missing" has no definition, so the default {name} is used and yields the text {_HOME}. A
    // second expansion of that result would put the environment variable in its place, since
    // environment keys are enabled here.
    lines(theConfiguration, {"greet = Hi {missing|{name}}!"});
    EXPECT_EQ(get(theConfiguration, "greet"), "Hi {_HOME}!");
}

TEST_F(ConfigStore, QualifiedKeysReachTheirStores)
{
    lines(fortConfiguration, {"x = fortX"});
    lines(theConfiguration, {"fort.y = wholeKey", "x = mainX"});
    lines(languageConfiguration, {"lang = texts", "x = langX"});
    // A prefix that names a store selects it. When that store lacks the rest of the key, as with
    // fort.y, the whole key is still found in the main store.
    EXPECT_EQ(get(theConfiguration, "fort.x"), "fortX");
    EXPECT_EQ(get(theConfiguration, "FORT.y"), "wholeKey");
    // Both the main and the language store define x, and the main one wins; "lang" is only in the
    // language store and is found there.
    EXPECT_EQ(get(theConfiguration, "x"), "mainX");
    EXPECT_EQ(get(theConfiguration, "lang"), "texts");
    EXPECT_EQ(get(fortConfiguration, "x"), "mainX"); // every lookup goes through the table

    // set: a named store takes the key without its prefix; an unnamed store keeps it whole.
    theConfiguration.set("global.inMission", "1");
    // Asking the global store for the short key shows that the line went there and lost its
    // prefix.
    EXPECT_EQ(raw(globalConfiguration, "inMission"), "1");
    EXPECT_EQ(get(theConfiguration, "global.inMission"), "1");
    theConfiguration.set("window.left", "12");
    EXPECT_EQ(get(theConfiguration, "window.left"), "12");
    // No store is called "window", so the prefix was kept and the bare key "left" is undefined.
    EXPECT_EQ(raw(theConfiguration, "left"), "");
}

TEST_F(ConfigStore, EnvironmentKeysOnlyWhereEnabled)
{
    setenv("CIRROVEX_TEST_ENV", "from env", 1);
    lines(theConfiguration, {"e = {_CIRROVEX_TEST_ENV}"});
    EXPECT_EQ(get(theConfiguration, "e"), "from env");
    // From here the leading underscore no longer reaches the environment, and the same reference
    // ends as an ordinary missing key.
    theConfiguration.useEnvironment = 0;
    EXPECT_EQ(get(theConfiguration, "e"), "{Not Found:_CIRROVEX_TEST_ENV}");
    // Registry keys have no values here: the default applies, never the marker.
    lines(theConfiguration, {"r = {&HKEY_LOCAL_MACHINE\\SOFTWARE\\X#Value|fallback}", "r2 = [{&HKEY_USERS\\a#b}]"});
    EXPECT_EQ(get(theConfiguration, "r"), "fallback");
    EXPECT_EQ(get(theConfiguration, "r2"), "[]");
}

TEST_F(ConfigStore, OutsideTextReadsBackUnchangedAndUnexpanded)
{
    // The variable must exist: only then would a wrongly expanded reference show up as "leaked" in
    // the results.
    setenv("CIRROVEX_TEST_SECRET", "leaked", 1);
    const std::vector<std::string> hostile = {
        "{_CIRROVEX_TEST_SECRET}",
        "a \"quoted\" name // not a comment",
        "pipe|brace}{open|",
        "back`tick` at end`",
        "line\nbreak\r\nand\ttab",
        "{&HKEY_LOCAL_MACHINE\\x#y}{@mission.key}",
        "  leading blanks",
        "[section]",
    };
    theConfiguration.append("dummy = 1");
    for (const std::string& text : hostile)
    {
        // Each round replaces the one "handle" line, so the lookup below sees the current text and
        // not the first one.
        theConfiguration.set("handle", text.c_str());
        EXPECT_EQ(get(theConfiguration, "handle"), text);
        // The text keeps to its one line: nothing after it is disturbed.
        theConfiguration.append("after = ok");
        EXPECT_EQ(get(theConfiguration, "after"), "ok");
        char sections[64];
        // The stored text "[section]" must not be taken for a section header.
        EXPECT_EQ(std::string(theConfiguration.listSections("", sections, sizeof sections)).find("section"),
                  std::string::npos);
    }
    // The same through the accessors that bind arguments.
    theConfiguration.append("welcome = Welcome, {local.1} and {local.2}!");
    for (const std::string& text : hostile)
    {
        // The argument stands in the middle of the sentence, so blanks or a backtick at its end
        // are not at the end of the result.
        std::string want = "Welcome, " + text + " and x!";
        std::string got = getConfigString("welcome", text.c_str(), "x");
        // Trailing blanks and the 511-character limit are the only changes.
        EXPECT_EQ(got, want);
        EXPECT_EQ(got.find("leaked"), std::string::npos);
        char out[256];
        // Here the template is passed in directly instead of being looked up by key.
        expandConfigTextInto(out, "<{local.1}>", sizeof out, text.c_str());
        EXPECT_EQ(std::string(out), "<" + text + ">");
    }
}

TEST_F(ConfigStore, OverlongValuesAreCutWithinTheirBuffers)
{
    int before = assertReportCount;
    std::string longValue(6000, 'x');
    theConfiguration.set("long", longValue.c_str());
    std::string got = get(theConfiguration, "long");
    // The lower bound shows that the value was shortened, not dropped; the upper one leaves room
    // for the terminator in a buffer of LONGEST_SYMBOL characters.
    EXPECT_GT(got.size(), 4000u);
    EXPECT_LT(got.size(), static_cast<size_t>(LONGEST_SYMBOL));
    EXPECT_GT(assertReportCount, before);
    // A reference that grows past the limit is cut the same way.
    theConfiguration.append("twice = {long}{long}");
    EXPECT_LT(get(theConfiguration, "twice").size(), static_cast<size_t>(LONGEST_SYMBOL));
    // The line itself keeps the whole value.
    EXPECT_NE(std::string(theConfiguration.getText()).find(longValue), std::string::npos);
}

TEST_F(ConfigStore, SectionsAndListings)
{
    // A header may be indented and followed by other text. A section's body starts on the line
    // after its header and ends before the next header.
    lines(theConfiguration, {"top = 1", "[mission.one]", "a = 1", "b = 2", "  [Mission.two] trailing text",
                             "c = 3", "[other]", "d = 4", "[empty]"});
    // Starts at -1 so that the 0 expected for a missing section must have been written by the
    // call.
    int len = -1;
    const char* body = theConfiguration.findSection("mission.one", &len);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, len), "a = 1\r\nb = 2\r\n");
    // The name may be given with its brackets and in another case.
    body = theConfiguration.findSection("[MISSION.TWO]", &len);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, len), "c = 3\r\n");
    EXPECT_EQ(theConfiguration.findSection("missing", &len), nullptr);
    EXPECT_EQ(len, 0);

    std::unique_ptr<char[]> copy(theConfiguration.getAlloc("other"));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy.get(), "d = 4\r\n");
    // An empty section and a missing one both give null, so a caller cannot tell them apart.
    EXPECT_EQ(theConfiguration.getAlloc("empty"), nullptr);
    EXPECT_EQ(theConfiguration.getAlloc("nowhere"), nullptr);

    char names[128];
    // The prefix is matched without case, and names are listed as spelled in their headers, each
    // followed by a semicolon.
    EXPECT_STREQ(theConfiguration.listSections("mission.", names, sizeof names), "mission.one;Mission.two;");
    // The header on the last line, with nothing after it, is not listed.
    EXPECT_STREQ(theConfiguration.listSections("", names, sizeof names), "mission.one;Mission.two;other;");
    theConfiguration.clear();
    EXPECT_STREQ(theConfiguration.listSections("", names, sizeof names), "");
}

TEST_F(ConfigStore, DeleteKeyRemovesEveryDefinition)
{
    lines(theConfiguration, {"k = 1", "other = 2", "K = 3", "last = 4"});
    // The answer is a flag and not a count: two lines are removed and it is still 1.
    EXPECT_EQ(theConfiguration.deleteKey("k"), 1);
    EXPECT_EQ(theConfiguration.deleteKey("k"), 0);
    EXPECT_EQ(std::string(theConfiguration.getText()), "other = 2\r\nlast = 4\r\n");
}

TEST_F(ConfigStore, RegistrationTableHoldsFortyStores)
{
    // The global stores already hold places in the table, so the test fills only what is left.
    int base = registeredConfigCount();
    // A store enters the table when it is constructed and leaves it when destroyed, so clearing
    // this vector gives the places back.
    std::vector<std::unique_ptr<Configuration>> extra;
    for (int i = base; i < MAX_CONFIGS; ++i)
        extra.push_back(std::make_unique<Configuration>());
    EXPECT_EQ(registeredConfigCount(), MAX_CONFIGS);
    int before = assertReportCount;
    {
        Configuration overflow("overflow");
        EXPECT_GT(assertReportCount, before);
        EXPECT_EQ(findConfig("overflow"), nullptr);
    }
    // The store that found no place has now been destroyed, and its destructor must not have taken
    // out another store's entry.
    EXPECT_EQ(registeredConfigCount(), MAX_CONFIGS);
    extra.clear();
    EXPECT_EQ(registeredConfigCount(), base);
    EXPECT_EQ(findConfig("FORT"), &fortConfiguration);
    lines(theConfiguration, {"main = 1"});
    {
        Configuration temp("temp");
        EXPECT_EQ(findConfig("temp"), &temp);
        lines(temp, {"t = visible"});
        // A newly registered store can be reached by prefix from the main store at once.
        EXPECT_EQ(get(theConfiguration, "temp.t"), "visible");
    }
    EXPECT_EQ(findConfig("temp"), nullptr);
}

} // namespace
