/// @file Reference expansion: what every reference expands to, cycles cut at the
/// repeated key, and the budget that bounds one expansion whatever the text.
#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/mxassert.h"
#include "tests/support/trace_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class ConfigExpansion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        throwExceptionOnAssert = 0;
        // All four stores are emptied because qualified references such as {fort.q} reach from one
        // into another.
        for (Configuration* c : {&theConfiguration, &globalConfiguration, &fortConfiguration, &languageConfiguration})
            c->clear();
        // This lets a reference that starts with an underscore read an environment variable, as
        // "env" and "e" do below.
        theConfiguration.useEnvironment = 1;
    }
    void TearDown() override
    {
        for (Configuration* c : {&theConfiguration, &globalConfiguration, &fortConfiguration, &languageConfiguration})
            c->clear();
    }

    static std::string get(const char* key)
    {
        std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
        // A lookup that writes nothing then yields an empty string instead of unset memory.
        out[0] = '\0';
        theConfiguration.get(key, out.get());
        return out.get();
    }
};

TEST_F(ConfigExpansion, ValuesWithoutCyclesExpandAsBefore)
{
    TraceCapture trace;
    setenv("CIRROVEX_EXPANSION_ENV", "env {b}", 1);
    // This key competes with q in the fort store. "qualified" expects fortQ, so the prefix selects
    // the store before the whole text is tried as a key.
    for (const char* line : {"fort.q = wholeKey"})
        theConfiguration.append(line);
    fortConfiguration.append("q = fortQ");
    fortConfiguration.append("nested = <{b}>");
    // The chain crosses three stores: {global.g} leads to {fort.nested}, then to "<{b}>", and b is
    // taken from the main store, giving "<2>".
    globalConfiguration.append("g = {fort.nested}");
    languageConfiguration.append("lang = {b}{b}");
    // This value must not be used. The reference {b} inside the language text is looked up from
    // the store where the expansion began, so "lang2" gives "22".
    languageConfiguration.append("b = fromLanguage");
    for (const char* line :
         {"b = 2", "x2 = deep", "a1 = 1{b}3", "a2 = {c|none}", "a3 = {c}", "a4 = {x{b}}", "a5 = {c|[{b}]}",
          "a6 = {c|{d|inner}}", "a7 = {B}{b}", "a8 = {c|a`}b}", "a9 = {c", "twice = {b}{b}{b}{b}",
          "d1 = {d2}{d2}", "d2 = {d3}{d3}", "d3 = {d4}{d4}", "d4 = ab", "chain0 = 0{chain1}",
          "chain1 = 1{chain2}", "chain2 = 2{chain3}", "chain3 = 3{chain4}", "chain4 = 4{chain5}",
          "chain5 = 5{chain6}", "chain6 = 6{chain7}", "chain7 = 7{chain8}", "chain8 = 8{chain9}",
          "chain9 = 9{chainA}", "chainA = A{chainB}", "chainB = B{chainC}", "chainC = C{chainD}",
          "chainD = D", "pipe = {c|x|y}", "spaces = {b}   ", "escapes = `{b`} {b}`n", "trail = a`",
          "env = [{_CIRROVEX_EXPANSION_ENV}]", "missingEnv = [{_CIRROVEX_NO_SUCH_VARIABLE}]",
          "reg = ({&HKEY_USERS\\a#b|{b}})", "qualified = {fort.q}/{FORT.Q}/{global.g}", "lang2 = {lang}",
          "keyFromDefault = {{c|b}}", "emptyKey = [{}]", "emptyDefault = [{c|}]",
          "defaultKeepsBraces = {c|`{b`}}", "pointer = {x{b}|{b}}", "deepDefault = {c|{d|{e|{b}}}}"})
        theConfiguration.append(line);
    // Inner references expand first: "a4" turns {x{b}} into {x2} and so into "deep". Using one key
    // several times side by side is no cycle: "twice" gives four 2s, and "d1" doubles "ab" three
    // times to 16 letters. An empty default counts as none, so "emptyDefault" still reports the
    // key as not found.
    struct Case
    {
        const char* key;
        const char* want;
    } const cases[] = {
        {"a1", "123"},
        {"a2", "none"},
        {"a3", "{Not Found:C}"},
        {"a4", "deep"},
        {"a5", "[2]"},
        {"a6", "inner"},
        {"a7", "22"},
        {"a8", "a}b"},
        {"a9", "{Not Found:C}"},
        {"twice", "2222"},
        {"d1", "abababababababab"},
        {"chain0", "0123456789ABCD"},
        {"pipe", "x|y"},
        {"spaces", "2"},
        {"escapes", "{b} 2\n"},
        {"trail", "a"},
        {"env", "[env 2]"},
        {"missingEnv", "[{Not Found:_CIRROVEX_NO_SUCH_VARIABLE}]"},
        {"reg", "(2)"},
        {"qualified", "fortQ/fortQ/<2>"},
        {"lang2", "22"},
        {"keyFromDefault", "2"},
        {"emptyKey", "[{Not Found:}]"},
        {"emptyDefault", "[{Not Found:C}]"},
        {"defaultKeepsBraces", "{b}"},
        {"pointer", "deep"},
        {"deepDefault", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.key), c.want) << c.key;
    EXPECT_EQ(trace.text().find("cycle"), std::string::npos) << trace.text();
}

TEST_F(ConfigExpansion, CyclesEndAtTheRepeatedKey)
{
    // The variable names itself, so the cycle guard has to cover environment values as well as
    // keys.
    setenv("CIRROVEX_EXPANSION_LOOP", "({_CIRROVEX_EXPANSION_LOOP})", 1);
    for (const char* line :
         {"a = {a}{a}{a}", "b = x{b}y{b}z", "p = <{q}>", "q = [{p}]", "d = {missing|{d}}d", "k = {{k}}",
          "e = {_CIRROVEX_EXPANSION_LOOP}", "fort.f = {fort.f}", "missionSpec = missions\\{@m1.x}.cfg",
          "money = {@m1.x}"})
        theConfiguration.append(line);
    fortConfiguration.append("f = <{fort.f}>");
    // Only the repeated reference vanishes; the text around it stays. For "p", <{q}> becomes
    // <[{p}]>, and the inner p is cut, leaving "<[]>". For "k", the inner {k} becomes empty, so
    // the outer reference looks up an empty key.
    struct Case
    {
        const char* key;
        const char* want;
    } const cases[] = {
        {"a", ""},
        {"b", "xyz"},
        {"p", "<[]>"},
        {"q", "[<>]"},
        {"d", "{Not Found:MISSING}d"}, // the default held only the cycle
        {"k", "{Not Found:}"},
        {"e", "()"},
        {"fort.f", "<>"},
        // The file name of a mission reference needs the reference itself.
        {"money", "{Not Found:@M1.X}"},
    };
    for (const Case& c : cases)
    {
        // A capture for each key ensures that the message comes from this expansion and not from
        // an earlier one.
        TraceCapture trace;
        EXPECT_EQ(get(c.key), c.want) << c.key;
        EXPECT_NE(trace.text().find("refers to itself"), std::string::npos) << c.key;
    }
}

/// Lines "name<i> = <prefix>{name<i+1>}...": count keys, fan references each, the last
/// key holding leaf.
std::vector<std::string> referenceTree(const std::string& name, int count, int fan, const std::string& prefix,
                                       const std::string& leaf)
{
    // With count 2, fan 2, no prefix and leaf x the lines are "k0 = {k1}{k1}", "k1 = {k2}{k2}" and
    // "k2 = x", so there is one line more than count.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
    {
        std::string line = name + std::to_string(i) + " = " + prefix;
        for (int f = 0; f < fan; ++f)
            line += "{" + name + std::to_string(i + 1) + "}";
        out.push_back(line);
    }
    out.push_back(name + std::to_string(count) + " = " + leaf);
    return out;
}

TEST_F(ConfigExpansion, LongChainsOfDistinctKeysExpandWhole)
{
    TraceCapture trace;
    for (const std::string& line : referenceTree("c", 200, 1, "x", "end"))
        theConfiguration.append(line.c_str());
    // Each of the 200 keys adds one x before the leaf. This depth must stay within the nesting
    // limit, while the chain of 2000 below must pass it.
    EXPECT_EQ(get("c0"), std::string(200, 'x') + "end");
    EXPECT_EQ(get("c199"), "xend");
    EXPECT_EQ(trace.text().find("stopped"), std::string::npos);
}

TEST_F(ConfigExpansion, BudgetStopsAnExpansionWithTheTextSoFar)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
        const char* limit; ///< the limit the trace line names
    };
    // Nine levels of two references need only 1023 lookups but would give 512 copies of this text,
    // about 1.5 million characters, so the limit on writing is reached before the one on lookups.
    const std::string wide(3000, 'w');
    const Case cases[] = {
        // Three references per level, sixteen levels: 43 million lookups unbounded.
        {"fan of three", referenceTree("k", 16, 3, "", "x"), "keys looked up"},
        // Few lookups, but every level copies a whole buffer upwards.
        {"wide values", referenceTree("k", 9, 2, "", wide), "characters written"},
        {"deep chain", referenceTree("k", 2000, 1, "x", "end"), "nested references"},
    };
    for (const Case& c : cases)
    {
        // The cases reuse the names k0, k1 and so on, so keys of a larger tree must not remain.
        theConfiguration.clear();
        TraceCapture capture;
        for (const std::string& line : c.lines)
            theConfiguration.append(line.c_str());
        std::string got = get("k0");
        EXPECT_LT(got.size(), static_cast<size_t>(LONGEST_SYMBOL)) << c.what;
        // Stopping keeps what was already written. In the deep chain only x may appear, because
        // the leaf "end" lies beyond the point of the stop; the check below recognises that case
        // by the last letter of its leaf.
        EXPECT_FALSE(got.empty()) << c.what;
        // The text so far: a prefix of what the unbounded expansion would give.
        EXPECT_EQ(got.find_first_not_of(c.lines.back().back() == 'd' ? "x" : "xw"), std::string::npos) << c.what;
        std::string trace = capture.text();
        EXPECT_NE(trace.find("stopped"), std::string::npos) << c.what;
        EXPECT_NE(trace.find(c.limit), std::string::npos) << c.what << ": " << trace;
        // The next expansion has a budget of its own.
        theConfiguration.append(("plain = {k" + std::to_string(c.lines.size() - 1) + "}").c_str());
        // The last line holds the leaf: the first case has 17 lines, so "plain" refers to k16 and
        // must give "x". A budget carried over from the stopped expansion would fail here.
        EXPECT_EQ(get("plain"), c.lines.back().substr(c.lines.back().find("= ") + 2)) << c.what;
    }
}

TEST_F(ConfigExpansion, TextExpandedOutsideAStoreIsBoundedToo)
{
    TraceCapture trace;
    // Braces nested far deeper than any reference may nest: parsed, never recursed into.
    std::string text = std::string(100000, '{') + "b" + std::string(100000, '}') + "tail";
    theConfiguration.append("b = 2");
    std::string out;
    theConfiguration.refineText(text, out);
    // More than 200000 characters of input shrink to a few, since the stopped reference
    // contributes almost nothing.
    EXPECT_LT(out.size(), 16u);
    EXPECT_NE(trace.text().find("nested references"), std::string::npos);
    std::unique_ptr<char[]> buf(new char[LONGEST_SYMBOL]);
    char* cursor = buf.get();
    const char* in = text.c_str();
    // expand moves the input pointer itself. Even when it gives up it must pass the matching
    // closing brace, or a caller that continues from there would read the inner braces again.
    theConfiguration.expand(cursor, in, LONGEST_SYMBOL);
    EXPECT_STREQ(in, "tail"); // the cursor is past the whole reference
}

} // namespace
