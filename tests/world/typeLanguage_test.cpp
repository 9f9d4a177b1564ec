/// @file The type definition language from text to records: grammar, recovery, limits,
/// which record a definition fills, and the frame keys and depths it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typeTestSupport.h"
#include "world/RiftTypeInterpreter.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

/// One definition with a single frame line and the given middle part.
std::string typeText(const std::string& middle, const std::string& frames = "A 0 : : \"p\" # 0 ;")
{
    return "typename t\n" + middle + "\n" + frames + "\n";
}

// Runs whole texts through loadTypeFiles from memory, so scanner, parser, interpreter and the
// choice of record are tested together.
class TypeLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetTypeTable();
        masterShapeDatabase.close();
    }

    /// Loads the texts as files 0, 1, ... named by the type name list.
    int load(const std::vector<std::string>& texts)
    {
        // Text i gets the name of object type i, which ties each text to its place in the load
        // order and to the file name shown in error messages.
        std::vector<std::pair<std::string, std::string>> files;
        for (size_t i = 0; i < texts.size(); ++i)
            files.emplace_back(getObjectTypeName(static_cast<int>(i)), texts[i]);
        MemoryTypeSource source(files);
        // The result is 0 when the parse reaches the end, even after errors it recovered from, and
        // 2 when the parser stack overflows.
        return loadTypeFiles(source);
    }

    RiftType& record(int file) { return *getType(firstObjectType + file); }

    TraceCapture capture;
};

// A frame line and the four key bytes it must give: two letters, the frame number and the marker
// bits.
struct FrameCase
{
    const char* line;
    FrameKey key;
    int reports;
};

TEST_F(TypeLanguageTest, FrameLinesGiveKeys)
{
    // A missing second letter becomes 'P'. The number is cut to a whole number and kept in one
    // byte: 2.9 gives 2, 300 gives 300 - 256 = 44 and -1 gives 255. Marker words add up in the
    // last byte, whatever their case.
    const FrameCase cases[] = {
        {"A 1 : rim : \"a\" # 1 ;", {{'A', 'P', 1, FRAME_RIM}}, 0},
        {"BK 2 : : \"a\" # 1 : \"b\" # 2 ;", {{'B', 'K', 2, 0}}, 0},
        {"C 300 : FRINGE suck Lit unlit cracked hard other : \"a\" # 1 ;", {{'C', 'P', 44, 0x7B}}, 0},
        {"Dx 2.9 : : \"a\" # 1 ;", {{'D', 'x', 2, 0}}, 0},
        {"E -1 : : \"a\" # 1 ;", {{'E', 'P', 255, 0}}, 0},
        // Only 'A'..'P' carry sides: other first letters are refused and become 'P'.
        {"Q 0 : : \"a\" # 1 ;", {{'P', 'P', 0, 0}}, 1},
        {"aB 0 : : \"a\" # 1 ;", {{'P', 'B', 0, 0}}, 1},
    };
    for (const FrameCase& c : cases)
    {
        // Each row is loaded as file 0 and fills the same record, so the table must be reset
        // first.
        SetUp();
        int before = capture.reports();
        ASSERT_EQ(load({typeText("", c.line)}), 0);
        ASSERT_EQ(record(0).numFrames, 1) << c.line;
        const FrameKey& key = record(0).frameKeys[0];
        // Building the strings from a pointer range compares all four bytes. Treated as C strings,
        // the keys would end at the first zero byte, and a frame number of 0 would hide the
        // markers after it.
        EXPECT_EQ(std::string(key.k, key.k + 4), std::string(c.key.k, c.key.k + 4)) << c.line;
        EXPECT_EQ(capture.reports() - before, c.reports) << c.line;
    }
}

TEST_F(TypeLanguageTest, FrameMarkersChooseDefaultHelpBaseAndGumpFrames)
{
    // File 0 uses each marker, file 1 puts help before default, and file 2 has neither. Several
    // frame lines may share one text line, since the semicolon ends them.
    load({typeText("", "A 0 : : \"a\"#0; A 1 : default : \"a\"#1; A 2 : HELP : \"a\"#2; A 3 : baseframe gumpframe : \"a\"#3;"),
          typeText("", "A 0 : help : \"a\"#0; A 1 : default : \"a\"#1;"),
          typeText("", "A 0 : : \"a\"#0; B 1 : rim : \"a\"#1;")});
    EXPECT_EQ(record(0).defaultFrame, 1);
    EXPECT_EQ(record(0).helpFrame, 2);
    // One frame may carry two markers, so frame 3 is both base and gump frame.
    EXPECT_EQ(record(0).baseFrame, 3);
    EXPECT_EQ(record(0).gumpFrame, 3);
    EXPECT_EQ(record(0).numFrames, 4);
    // A frame marked help wins over a later default.
    EXPECT_EQ(record(1).helpFrame, 0);
    EXPECT_EQ(record(1).defaultFrame, 1);
    // Without markers.
    EXPECT_EQ(record(2).defaultFrame, 0);
    // Only the default frame falls back to 0; the help, base and gump frames stay at -1 to say
    // that there is none.
    EXPECT_EQ(record(2).helpFrame, -1);
    EXPECT_EQ(record(2).baseFrame, -1);
    EXPECT_EQ(record(2).gumpFrame, -1);
    // The frames start with different side letters, A and B, which gives two orientations.
    EXPECT_EQ(record(2).orientationCount, 2);
}

TEST_F(TypeLanguageTest, EveryClauseOfTheGrammarIsAccepted)
{
    // Puts the optional clauses into one definition: quoted name, client, constructor with a
    // value, flags, attributes, frames with one and two pictures, and canons. The second file adds
    // a constructor without a value.
    std::string text = "typename \"quoted name\" client constructor = Maker\n"
                       "typeflags surface blocking ;\n"
                       "{ maxHitPoints = 40; theme = \"rain\"; crew = anything; }\n"
                       "A 1 : : \"a\" # 1 ;\n"
                       "B 2 : rim : \"a\" # 1 : \"b\" # 2 ;\n"
                       "canons probability = 3 , sym2 A 1 ... ; B 2 ;\n"
                       "probability = 1 C 0 ;\n";
    ASSERT_EQ(load({text, typeText("constructor")}), 0);
    // Comparing the whole list, not just its size, prints the messages when the test fails.
    EXPECT_EQ(capture.parseErrors(), std::vector<std::string>{});
    EXPECT_EQ(record(0).name, "dude"); // the name list names the record, not the file
    EXPECT_EQ(record(0).maxHitPoints, 40);
    EXPECT_EQ(record(0).theme, themeRAIN);
    EXPECT_NE(record(0).typeFlags & TYPE_FLAG_SURFACE, 0u);
    EXPECT_EQ(record(0).genus & (gBLOCKING | gDROP_BLOCKING), gBLOCKING | gDROP_BLOCKING);
    // The A, B and C entries after canons are not counted as frames; only the two lines before
    // them are.
    EXPECT_EQ(record(0).numFrames, 2);
    EXPECT_EQ(record(1).numFrames, 1);
}

TEST_F(TypeLanguageTest, EachFileFillsTheRecordOfItsName)
{
    // The three costs differ, so a definition that landed in a neighbouring record would show.
    load({typeText("{ cost = 1; }"), typeText("{ cost = 2; }"), typeText("{ cost = 3; }")});
    for (int file = 0; file < 3; ++file)
    {
        EXPECT_EQ(record(file).name, getObjectTypeName(file));
        EXPECT_FLOAT_EQ(record(file).cost, static_cast<float>(file + 1));
    }
}

TEST_F(TypeLanguageTest, SecondDefinitionInAFileOverwritesThePreviousRecord)
{
    // Record 0 first takes cost 1 from file 0 and is then overwritten with cost 2 from file 1.
    load({typeText("{ cost = 1; }"), typeText("{ cost = 2; }") + typeText("{ speed = 5; }"), typeText("{ cost = 4; }")});
    // The first definition of file 1 is taken when its second "typename" is seen,
    // so it lands in record 0; the second one fills record 1.
    EXPECT_FLOAT_EQ(record(0).cost, 2.0f);
    EXPECT_EQ(record(0).name, getObjectTypeName(0));
    EXPECT_FLOAT_EQ(record(1).speed, 5.0f);
    // The shift ends with file 1: file 2 still fills its own record.
    EXPECT_FLOAT_EQ(record(2).cost, 4.0f);
}

TEST_F(TypeLanguageTest, SecondDefinitionInTheFirstFileIsRefused)
{
    int before = capture.reports();
    // The second "typename" is met while file 0 is still being read, so the first definition would
    // belong to the record before firstObjectType. It is reported and dropped, and the second one
    // fills record 0.
    load({typeText("{ cost = 1; }") + typeText("{ cost = 2; }")});
    EXPECT_FLOAT_EQ(record(0).cost, 2.0f);
    EXPECT_EQ(capture.reports() - before, 1);
    // Guards the neighbour below the first object type against a write at index -1.
    EXPECT_EQ(getType(firstObjectType - 1)->numFrames, 0);
}

TEST_F(TypeLanguageTest, ErrorsReportLineFromZeroAndRecoverAtNextTypename)
{
    load({"typename t\ntypeflags surface ;\n{ cost = ; }\nA 0 : : \"p\" # 0 ;\n",
          "  @\ntypename u { cost = 7; }\nA 0 : : \"p\" # 0 ;\n", typeText("{ cost = 9; }")});
    EXPECT_EQ(capture.parseErrors(), (std::vector<std::string>{
                                         "Parse error parse error on line 2 of dude",
                                         "Parse error Unknown character in file. on line 0 of sunArcher",
                                         "Parse error bunk on line 1 of sunArcher",
                                     }));
    // The broken definition keeps what was read before the error.
    EXPECT_NE(record(0).typeFlags & TYPE_FLAG_SURFACE, 0u);
    // The frame line comes after the error, so it is skipped with the rest of the definition.
    EXPECT_EQ(record(0).numFrames, 0);
    // The next definition is read from its name on.
    EXPECT_FLOAT_EQ(record(1).cost, 7.0f);
    EXPECT_EQ(record(1).numFrames, 1);
    EXPECT_FLOAT_EQ(record(2).cost, 9.0f);
}

TEST_F(TypeLanguageTest, KeywordTypenameIsLowerCaseOnly)
{
    // In capitals the word is an ordinary identifier, so the parse fails at the first token and
    // skips ahead to the "typename" of file 1.
    load({"TYPENAME v A 0 : : \"p\" # 0 ;\n", typeText("{ cost = 9; }")});
    EXPECT_EQ(capture.parseErrors(), (std::vector<std::string>{
                                         "Parse error parse error on line 0 of dude",
                                         "Parse error bunk on line 0 of sunArcher",
                                     }));
    EXPECT_EQ(record(0).numFrames, 0);
    EXPECT_FLOAT_EQ(record(1).cost, 9.0f);
}

TEST_F(TypeLanguageTest, StrayTokenAfterADefinitionIsAnErrorOfThatDefinition)
{
    // The extra brace comes after a complete definition, so the error costs nothing already read:
    // cost and frame of file 0 are both kept.
    load({typeText("{ cost = 1; }") + "}\n", typeText("{ cost = 2; }")});
    EXPECT_EQ(capture.parseErrors().size(), 2u); // the error and "bunk"
    EXPECT_FLOAT_EQ(record(0).cost, 1.0f);
    EXPECT_EQ(record(0).numFrames, 1);
    EXPECT_FLOAT_EQ(record(1).cost, 2.0f);
}

TEST_F(TypeLanguageTest, MissingFileIsReportedAndSkipped)
{
    int before = capture.reports();
    // An empty text stands for a missing file, since the loader's check also refuses a size of 0.
    load({typeText("{ cost = 1; }"), "", typeText("{ cost = 3; }")});
    EXPECT_EQ(capture.reports() - before, 1);
    EXPECT_NE(capture.text().find("curFileBuffer != NULL && curFileSize != 0"), std::string::npos);
    // File 0's definition is taken at the first token of file 2.
    EXPECT_FLOAT_EQ(record(1).cost, 1.0f);
    // File 0's cost went to record 1, one before file 2, which was being read by then. File 2's
    // own definition still fills record 2.
    EXPECT_FLOAT_EQ(record(2).cost, 3.0f);
}

TEST_F(TypeLanguageTest, ParserStackOverflowStopsTheParse)
{
    std::string words;
    // Runs to MAX_TYPE_PARSE_DEPTH inclusive, which gives one word more than the limit and keeps
    // the test valid if the limit changes.
    for (int i = 0; i <= MAX_TYPE_PARSE_DEPTH; ++i)
        words += "w ";
    EXPECT_EQ(load({typeText("{ cost = 1; }"), typeText("typeflags " + words + ";"), typeText("{ cost = 3; }")}), 2);
    std::vector<std::string> errors = capture.parseErrors();
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(errors.back().rfind("Parse error parser stack overflow on line 1 of sunArcher", 0), 0u);
    // File 0 was taken when the "typename" of file 1 was read, before the overflow.
    EXPECT_FLOAT_EQ(record(0).cost, 1.0f);
    // Nothing after the overflow is read; those records stay as constructed.
    EXPECT_EQ(record(2).numFrames, 0);
    EXPECT_FLOAT_EQ(record(2).cost, 0.0f);
    EXPECT_EQ(record(2).footX, 1);
}

TEST_F(TypeLanguageTest, NodeLimitOfOneDefinitionDropsTheRestAndGoesOn)
{
    std::string words;
    // The count has to exceed the node limit yet stay within the parser depth; otherwise load()
    // would return 2 and a different limit would be tested.
    for (int i = 0; i < 6000; ++i)
        words += "surface ";
    ASSERT_EQ(load({typeText("typeflags " + words + ";"), typeText("{ cost = 2; }")}), 0);
    EXPECT_NE(capture.text().find("nextBud - budArray < 10000"), std::string::npos);
    // Words read before the limit was reached still count.
    EXPECT_NE(record(0).typeFlags & TYPE_FLAG_SURFACE, 0u);
    EXPECT_EQ(record(0).numFrames, 0); // no room left for the frame
    // The limit applies to each definition separately, so the next one has room again.
    EXPECT_FLOAT_EQ(record(1).cost, 2.0f);
    EXPECT_EQ(record(1).numFrames, 1);
}

// The depth is compared only when found is true; in the other rows it is a filler.
struct ZOrderCase
{
    const char* text;
    bool found;
    int depth;
};

TEST(TypeZOrderTest, DepthNamesAndOffsets)
{
    // A word matches when a name in the table contains it, and an offset is then added: "FLYERS -
    // 2" gives -30 - 2 = -32 and "zoRISING+5" gives -31 + 5 = -26. Leading blanks are skipped.
    const ZOrderCase cases[] = {
        {"zoBRIDGE", true, 0},          // the first name containing the word wins
        {"BRIDGE_C", true, -10},        //
        {"FLYERS - 2", true, -32},      //
        {"zoRISING+5", true, -26},      //
        {"  EMPLACEMENTS", true, -20},  //
        {"FLYERS -", true, -30},        // no digits: no offset
        {"zoflyers", false, 0},         // case matters
        {"nothing", false, 0},          //
        {"", true, -127},               // the empty word is in every name
    };
    for (const ZOrderCase& c : cases)
    {
        // A value no row expects, so the check below can show that a failed lookup leaves the
        // caller's depth untouched.
        int depth = 1234;
        EXPECT_EQ(zOrderFromText(c.text, depth), c.found) << c.text;
        if (c.found)
            EXPECT_EQ(depth, c.depth) << c.text;
        else
            EXPECT_EQ(depth, 1234) << c.text;
    }
}

TEST_F(TypeLanguageTest, DepthAttributesTakeNumbersOrNames)
{
    // File 0 gives a number, file 1 gives names for both depths, and file 2 follows a valid number
    // with an unknown name.
    load({typeText("{ zorder = -22; }"), typeText("{ zorder = \"zoFLYERS - 2\"; cursorzorder = \"zoUBERGUMP\"; }"),
          typeText("{ zorder = 5; zorder = \"nowhere\"; }")});
    EXPECT_EQ(record(0).depth, -22);
    EXPECT_EQ(record(0).cursorDepth, -22); // without cursorzorder it follows zorder
    EXPECT_EQ(record(0).hasCursorDepth, 0);
    EXPECT_EQ(record(1).depth, -32);
    EXPECT_EQ(record(1).cursorDepth, -40);
    EXPECT_EQ(record(1).hasCursorDepth, 1);
    // The unknown name is reported and the 5 set before it stays.
    EXPECT_EQ(record(2).depth, 5);
    EXPECT_NE(capture.text().find("zo<COUNTOF(zOrderDefs)"), std::string::npos);
}

} // namespace
