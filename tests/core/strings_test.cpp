/// @file Tokens, the temporary-string ring, separator lists, case and rounding.
#include "core/IntList.h"
#include "core/mxassert.h"
#include "core/snart.h"
#include "core/staticString.h"
#include "core/strutil.h"
#include "core/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds the cursor that next moves on back into it until the terminator is reached. The end is
// tested before blanks are skipped, so a text of blanks gives one empty token and an empty text
// gives none.
std::vector<std::string> allTokens(const char* text, const char* separators = nullptr)
{
    std::vector<std::string> out;
    Token t;
    const char* cursor = text;
    // The guard ends the loop after 20 tokens, so a cursor that stops advancing fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 20 && *cursor; ++guard)
        out.push_back(t.next(cursor, separators));
    return out;
}

TEST(Token, SplitsQuotesAndSeparators)
{
    struct Case
    {
        const char* text;
        const char* separators;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  alpha beta", nullptr, {"alpha", "beta"}},
        {"\"two words\",third", nullptr, {"two words", "third"}},
        {"a,,b", nullptr, {"a", "b"}},
        {"key = value ; next", "=;", {"key", "value", "next"}},
        {"\"a,b\" c", nullptr, {"a,b", "c"}},
        {"   ", nullptr, {""}},
        {"tail\t \t", nullptr, {"tail"}},
    };
    // "a,,b" shows that a run of separators makes no empty token, and "tail" with its trailing
    // blanks that those are consumed along with the word; left behind, they would add an empty
    // token.
    for (const Case& c : cases)
        EXPECT_EQ(allTokens(c.text, c.separators), c.tokens) << c.text;
}

TEST(Token, CursorStopsAtTheNextWordAndAtTheEnd)
{
    const char* text = "  word second";
    Token t;
    // The returned cursor has already passed the blank and points at the 's' of "second". Six
    // characters on is the terminator, where another call gives an empty token and does not move.
    const char* after = nextToken(t, text);
    EXPECT_STREQ(t.text, "word");
    EXPECT_STREQ(after, "second");
    const char* end = nextToken(t, after + 6);
    EXPECT_STREQ(t.text, "");
    EXPECT_EQ(end, after + 6);
}

TEST(Token, LongWordsAreCutAt78AndContinue)
{
    // The 'y' at index 78 marks the cut: the first token takes indexes 0 to 77, the second starts
    // at the 'y' and holds the other 22 characters, and no character is lost between them.
    std::string word(100, 'x');
    word[78] = 'y';
    std::string text = word + " z";
    auto tokens = allTokens(text.c_str());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], std::string(78, 'x'));
    EXPECT_EQ(tokens[1].size(), 22u);
    EXPECT_EQ(tokens[1][0], 'y');
    EXPECT_EQ(tokens[2], "z");
    // Quotes count toward the limit but are not stored.
    std::string quoted = "\"" + std::string(90, 'q') + "\"";
    // The opening quote uses one of the 78 places, which leaves 77 for the text.
    Token t;
    nextToken(t, quoted.c_str());
    EXPECT_EQ(std::string(t.text), std::string(77, 'q'));
}

// The ring is one global object that is created once and then keeps its size, so it is freed
// before and after each test; otherwise a test would inherit the size and position of an earlier
// one.
class StaticRing : public ::testing::Test
{
protected:
    void SetUp() override { freeStaticString(); }
    void TearDown() override { freeStaticString(); }
};

TEST_F(StaticRing, PiecesAreGuardedAndWrapToByteOne)
{
    initStaticString(1000);
    ASSERT_NE(theStaticString, nullptr);
    char* base = theStaticString->buffer;
    EXPECT_EQ(static_cast<unsigned char>(base[0]), STATIC_STRING_GUARD);
    // Each piece is followed by one guard byte. Here a takes bytes 1 to 10 with its guard at 11,
    // so b starts at 12, which is a + 11.
    char* a = staticAlloc(10);
    EXPECT_EQ(a, base + 1);
    EXPECT_EQ(static_cast<unsigned char>(a[10]), STATIC_STRING_GUARD);
    char* b = staticAlloc(20);
    EXPECT_EQ(b, a + 11);
    // Fill up to 50 bytes before the end; 100 more start over at byte 1.
    staticAlloc(1000 - 50 - theStaticString->next - 1);
    EXPECT_EQ(theStaticString->next, 1000 - 50);
    // Only 50 bytes are left, so the piece is not split over the end. It starts at byte 1 again
    // and overlays a, which is why a temporary string must not be kept for long.
    char* wrapped = staticAlloc(100);
    EXPECT_EQ(wrapped, base + 1);
    EXPECT_EQ(theStaticString->last, wrapped);
}

TEST_F(StaticRing, CreatedOnFirstUseAndOnlyOnce)
{
    staticAlloc(4);
    ASSERT_NE(theStaticString, nullptr);
    EXPECT_EQ(theStaticString->size, STATIC_STRING_DEFAULT_SIZE);
    int before = assertReportCount;
    // A second initialization reports one assert and leaves the existing ring at its size, so
    // pieces already handed out stay valid.
    initStaticString(10240);
    EXPECT_EQ(assertReportCount, before + 1);
    EXPECT_EQ(theStaticString->size, STATIC_STRING_DEFAULT_SIZE);
}

TEST_F(StaticRing, OversizedRequestsNeverOverrunTheRing)
{
    initStaticString(64);
    int before = assertReportCount;
    // 500 bytes can never fit a ring of 64. The request is reported, yet the caller still gets a
    // full block outside the ring, with a guard of its own behind it.
    char* big = staticAlloc(500);
    EXPECT_EQ(assertReportCount, before + 1);
    ASSERT_NE(big, nullptr);
    memset(big, 'x', 500); // must be writable without touching the ring
    EXPECT_EQ(static_cast<unsigned char>(big[500]), STATIC_STRING_GUARD);
    EXPECT_EQ(static_cast<unsigned char>(theStaticString->buffer[0]), STATIC_STRING_GUARD);
}

TEST_F(StaticRing, PrintfHelpersAreBounded)
{
    // The size counts the terminator: of the nine characters in "abcdef-42" seven are kept, and
    // the guard follows at s[8].
    char* s = staticPrintf(8, "%s-%d", "abcdef", 42);
    EXPECT_STREQ(s, "abcdef-");
    EXPECT_EQ(static_cast<unsigned char>(s[8]), STATIC_STRING_GUARD);
    // Numbered arguments count from 0, so %1 takes "x" and %0 takes 2.25, whatever their order in
    // the format.
    EXPECT_STREQ(staticPrintf(32, "%1!s! %0!.1f!", 2.25, "x"), "x 2.2");

    char text[12] = "ab";
    // The bound is the size of the whole array, not of the added part: 11 characters and the
    // terminator fill the 12 bytes. An array that is already full, as small below, stays as it
    // was.
    strcatPrintf(text, "%d|%s", 123, "long tail here");
    EXPECT_STREQ(text, "ab123|long ");
    char small[4] = "abc";
    strcatPrintf(small, "%s", "zzz");
    EXPECT_STREQ(small, "abc");
}

TEST(TextCase, ChangesInPlaceAndKeepsHighBytes)
{
    char word[] = "mIxEd \xC4\xE0";
    // Only ASCII letters change. Bytes above 127 pass through both directions untouched, and a
    // null text is accepted.
    EXPECT_STREQ(strToUpper(word), "MIXED \xC4\xE0");
    strToLower(word);
    EXPECT_STREQ(word, "mixed \xC4\xE0");
    char name[] = "hELLO";
    capitalize(name);
    EXPECT_STREQ(name, "Hello");
    EXPECT_EQ(strToLower(nullptr), nullptr);
    capitalize(nullptr);
}

TEST(Rounding, HalfUpThenTruncate)
{
    struct Case
    {
        float x;
        int toInt;
        float toFloat;
    } cases[] = {{2.5f, 3, 3.0f}, {-0.4f, 0, 0.0f}, {-1.7f, -1, -2.0f}, {-2.5f, -2, -2.0f}, {7.49f, 7, 7.0f}};
    // Both add a half first, but roundToInt then cuts toward zero while roundFloat goes down. For
    // -1.7 the sum is -1.2, which gives -1 and -2; for -2.5 it is exactly -2, so they agree.
    for (const Case& c : cases)
    {
        EXPECT_EQ(roundToInt(c.x), c.toInt) << c.x;
        EXPECT_EQ(roundFloat(c.x), c.toFloat) << c.x;
    }
    // Values beyond the range of int are clamped, since converting them directly is undefined in
    // C++.
    EXPECT_EQ(roundToInt(1e20f), INT_MAX);
    EXPECT_EQ(roundToInt(-1e20f), INT_MIN);
}

TEST(SeparatorList, ItemsIndexesAndTheRomanList)
{
    EXPECT_STREQ(romanNumeral(0), "I");
    EXPECT_STREQ(romanNumeral(3), "IV");
    EXPECT_STREQ(romanNumeral(9), "X");
    EXPECT_STREQ(romanNumeral(10), "");
    EXPECT_STREQ(romanNumeral(-1), "");
    // Items are compared whole and without regard to case, and indexes count from 0.
    EXPECT_EQ(snartIndexOf("/I/II/III/IV/V/VI/VII/VIII/IX/X/", "ii"), 1);
    EXPECT_EQ(snartIndexOf("/I/II/", "XI"), -1);

    // A list ending in an empty name, as the sectioned files use; a literal list is
    // read without being written.
    const char* sections = "/Head/Body//";
    EXPECT_STREQ(snartItem(sections, 0), "Head");
    EXPECT_STREQ(snartItem(sections, 1), "Body");
    EXPECT_STREQ(snartItem(sections, 2), "");
    EXPECT_STREQ(sections, "/Head/Body//");

    int before = assertReportCount;
    // A list has to open with its slash; without it the item is empty and one assert is reported.
    EXPECT_STREQ(snartItem("no/slash/", 0), "");
    EXPECT_EQ(assertReportCount, before + 1);
}

TEST(NameTables, PieceClasses)
{
    EXPECT_EQ(stringTableIndex("CANNON"), 1);
    EXPECT_EQ(stringTableIndex("misc"), 9);
    EXPECT_EQ(stringTableIndex("dragon"), -1);
    EXPECT_EQ(stringTableIndex(nullptr), -1);
}

TEST(ListRegistry, TwentySlotsAndEmptyingKeepsStorage)
{
    // The game's own lists may hold slots already.
    const int free = MAX_REGISTERED_LISTS - registeredListCount();
    std::vector<std::unique_ptr<IntList>> lists;
    // One list more than there are free slots, so that the last registration finds the registry
    // full.
    for (int i = 0; i < free + 1; ++i)
    {
        lists.push_back(std::make_unique<IntList>(4));
        lists.back()->add(i);
        registerList(lists.back().get());
    }
    EXPECT_EQ(registeredListCount(), MAX_REGISTERED_LISTS);
    // Emptying resets the count only; capacity and the old items stay, so a list can be filled
    // again without allocating.
    emptyRegisteredLists();
    for (int i = 0; i < free; ++i)
    {
        EXPECT_EQ(lists[i]->count, 0);
        EXPECT_EQ(lists[i]->capacity, 4);
        EXPECT_EQ(lists[i]->items[0], i);
    }
    EXPECT_EQ(lists.back()->count, 1) << "the list past the twentieth slot was not registered";
    // The registry holds plain pointers, so the lists must leave it before the vector destroys
    // them. Unregistering the last one, which never got a slot, has to be harmless too.
    for (auto& l : lists)
        unregisterList(l.get());
    lists[0]->add(7);
    emptyRegisteredLists();
    EXPECT_EQ(lists[0]->count, 1);
}

TEST(IntListBounds, FullListRefusesAndRemoveKeepsOrder)
{
    IntList list(3);
    EXPECT_TRUE(list.add(1));
    EXPECT_TRUE(list.add(2));
    EXPECT_TRUE(list.add(3));
    EXPECT_FALSE(list.add(4));
    // Removal goes by value, not by index: the 2 goes and the 3 moves down to index 1.
    EXPECT_TRUE(list.remove(2));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.at(1), 3);
    int before = assertReportCount;
    // An index past the count gives 0 and reports an assert.
    EXPECT_EQ(list.at(5), 0);
    EXPECT_EQ(assertReportCount, before + 1);
}

} // namespace

namespace
{

TEST(UsedChars, DistinctBytesInTheOrderFirstNotedUntilEmptied)
{
    struct Case
    {
        std::vector<const char*> texts;
        std::string set;
    } cases[] = {
        {{"abca"}, "abc"},
        {{"ab", "bcd", "da"}, "abcd"},
        {{"", nullptr}, ""},
        {{"\x82\x9e", "\x9e\x01"}, "\x82\x9e\x01"}, // type numbers above 127 too
    };
    for (const Case& c : cases)
    {
        // The set is global and grows over calls, so it is emptied before each case.
        clearUsedChars();
        for (const char* t : c.texts)
            noteUsedChars(t);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(usedChars()), size_t(usedCharCount())), c.set);
    }
    // Every byte value but 0: the set is full at 255 and no text overflows it.
    std::string all;
    // Counting down makes the noted order differ from the numeric one, so a set kept sorted would
    // fail the checks on its first and last entry.
    for (int b = 255; b >= 1; --b)
        all += char(b);
    clearUsedChars();
    noteUsedChars(all.c_str());
    noteUsedChars(all.c_str());
    EXPECT_EQ(usedCharCount(), 255);
    EXPECT_EQ(usedChars()[0], 255);
    EXPECT_EQ(usedChars()[254], 1);
    clearUsedChars();
    EXPECT_EQ(usedCharCount(), 0);
}

} // namespace
