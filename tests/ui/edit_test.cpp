/// @file Edit fields: the buffer's insertion, growth, refused memory, lines and their
/// part of the selection; the key table through the event feeder with Shift selections
/// and their edges, limits, refused characters and the clipboard keys with an over-long
/// paste; Tab completion; scrolling through the bar; how the field paints.
#include "widget_fixture.h"

#include "core/winUtil.h"
#include "ui/EditBuffer.h"
#include "ui/EditGump.h"
#include "ui/ScrollGump.h"

#include <cstring>

using namespace uitest;

namespace
{

/// An allocator that refuses every request after the first `allowed`.
class RefusingAllocator : public EditAllocator
{
public:
    // Allocations and reallocations draw on the same count, and a refused request lowers it
    // further, so once it reaches 0 all later ones fail until a test sets it again.
    int allowed = 1000;
    void* allocate(size_t size) override { return allowed-- > 0 ? EditAllocator::allocate(size) : nullptr; }
    void* reallocate(void* block, size_t size) override
    {
        return allowed-- > 0 ? EditAllocator::reallocate(block, size) : nullptr;
    }
};

// Gives line i as a string and has getLine write the line's part of the selection into sel. A
// negative result from getLine becomes "-", which none of the tested lines contains, so a refused
// line can't be taken for an empty one.
std::string lineOf(EditBuffer& b, int i, int sel[2])
{
    char line[64];
    return b.getLine(i, line, sizeof line, sel) < 0 ? "-" : line;
}

TEST(EditBufferTest, InsertReplacesTheSelectionAndGrowsInSteps)
{
    RefusingAllocator memory;
    EditBuffer b(&memory);
    b.setText("hello world");
    // The ends are given in reverse, yet the start reads 6. The insertion then replaces characters
    // 6 to 11, "world", and leaves the caret behind the new word at 11.
    b.setSelection(11, 6); // ordered
    EXPECT_EQ(b.selectionStart(), 6);
    EXPECT_EQ(b.insert("there"), 1);
    EXPECT_STREQ(b.text(), "hello there");
    EXPECT_EQ(b.selectionStart(), 11);
    // Both ends are pulled into the text: -5 becomes 0 and 99 becomes the length, 11.
    b.setSelection(-5, 99);
    EXPECT_EQ((std::vector<int>{b.selectionStart(), b.selectionEnd()}), (std::vector<int>{0, 11}));

    const std::string big(3000, 'x');
    // The whole text is still selected from the step above. Collapsing the selection to the end
    // makes the insertion append, giving 11 + 3000 = 3011 characters instead of 3000.
    b.setSelection(b.length(), b.length());
    EXPECT_EQ(b.insert(big.c_str()), 1);
    EXPECT_EQ(b.length(), 3011);
    // From here the buffer gets no more memory. The next 2000 characters need more than it holds,
    // so the insertion has to fail before it touches the text or the caret.
    memory.allowed = 0;
    const std::string more(2000, 'y');
    EXPECT_EQ(b.insert(more.c_str()), 0) << "refused memory";
    EXPECT_EQ(b.length(), 3011) << "and nothing changed";
    EXPECT_EQ(b.selectionStart(), 3011);
    // Text that doesn't fit the caller's array is reported as -1 rather than cut.
    char small[10];
    EXPECT_EQ(b.getText(small, sizeof small), -1);
}

TEST(EditBufferTest, LinesAndTheirPartOfTheSelection)
{
    EditBuffer b;
    b.setText("ab\ncdef\n"); // lines "ab\n", "cdef\n", ""
    EXPECT_EQ(b.lineCount(), 3);
    // A line's length includes its newline, the empty line after the last newline counts as a line
    // of length 0, and an index past the end gives -1.
    EXPECT_EQ((std::vector<int>{b.lineLength(0), b.lineLength(1), b.lineLength(2), b.lineLength(3)}),
              (std::vector<int>{3, 5, 0, -1}));
    struct Case
    {
        // Offsets into the whole text, where the three lines start at 0, 3 and 8.
        int start, end, line;
        int first, second;
    } const cases[] = {
        {1, 1, 0, 1, 1},   // the caret inside a line
        {3, 3, 0, -1, -1}, // at the start of the next line, not the end of this one
        {3, 3, 1, 0, 0},
        {1, 5, 0, 1, 3},   // a selection across a newline
        {1, 5, 1, 0, 2},
        {0, 3, 1, -1, -1}, // a selection ending where the line begins
        {8, 8, 2, 0, 0},   // the caret at the end of the text: on the last line only
        {8, 8, 1, -1, -1},
        {0, 8, 1, 0, 5},
    };
    for (const Case& c : cases)
    {
        b.setSelection(c.start, c.end);
        int sel[2];
        // Only the offsets matter here; the returned text is checked after the loop.
        lineOf(b, c.line, sel);
        EXPECT_EQ((std::vector<int>{sel[0], sel[1]}), (std::vector<int>{c.first, c.second}))
            << c.start << ".." << c.end << " line " << c.line;
    }
    int sel[2];
    EXPECT_EQ(lineOf(b, 1, sel), "cdef\n");
    EXPECT_EQ(lineOf(b, 3, sel), "-");
    // Five characters can't go into three bytes, and getLine refuses the line as a whole.
    char tiny[3];
    EXPECT_EQ(b.getLine(1, tiny, sizeof tiny, sel), -1);

    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "line\n";
    b.setText(many.c_str());
    EXPECT_EQ(b.lineCount(), 301) << "the index grows past 128 lines";
    EXPECT_EQ(b.lineStart(300), 1500);
}

// Fixture for whole fields: each one is placed in a probe that fills the screen and records what
// the field reports. Tests send keys through the event feeder, then compare state() and count
// reports with heard().
class EditFields : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        owner = probe("owner", 0, 0, 640, 480, 0);
        // The owner declines what it is sent. The scroll bar test depends on this, because there
        // the bar moves by itself when its request isn't taken.
        owner->answer = 0;
        // Start with an empty clipboard, so that no text set by an earlier test can be pasted.
        setClipboardText("", 0);
    }
    // Places a field at 10, 10 in the owner, so that it covers 10..210 by 10..70 unless the caller
    // brings its own. With a field passed as made, text is ignored and the caller sets it
    // afterwards.
    EditGump* field(const char* text, EditGump* made = nullptr)
    {
        EditGump* f = made ? made : new EditGump(200, 60, text, 0, TF_FILL | INK_BLACK, INK_WHITE);
        f->place(10, 10, owner);
        return f;
    }
    /// The text and the selection as "text[start,end]".
    static std::string state(const EditGump* f)
    {
        return std::string(f->buffer->text()) + "[" + std::to_string(f->buffer->selectionStart()) + "," +
               std::to_string(f->buffer->selectionEnd()) + "]";
    }
    // Queues all the codes first and then runs a single frame without elapsed time, so a sequence
    // is handled together and no blink step comes between.
    static void keys(const std::vector<int32_t>& codes)
    {
        for (int32_t c : codes)
            key(c);
        frame(0);
    }
    // Counts the command among everything the owner has recorded since seen was last cleared, so
    // successive checks in a test add up.
    int heard(int32_t command) const
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.gump == "owner" && s.code == command;
        return n;
    }

    ProbeGump* owner = nullptr;
    // Characters use the low 16 bits and keys without a character the bits above them. LEFT is
    // thus 0x25 shifted up by 16 and can't be mistaken for the character 0x25, a percent sign.
    static constexpr int32_t BACKSPACE = 8, ENTER = 13, TAB = 9, END = 0x230000, HOME = 0x240000, LEFT = 0x250000,
                             UP = 0x260000, RIGHT = 0x270000, INSERT = 0x2D0000, DEL = 0x2E0000;
};

TEST_F(EditFields, TheKeyTable)
{
    // The Shift cases turn on a fixed anchor with a moving caret. From 2 in "abcdef", Shift+End
    // selects 2..6 and Shift+Home then swings round the anchor to 0..2. At the end of "abc",
    // surplus Shift+Right presses aren't stored up, so one Shift+Left goes from 3 back to 2.
    struct Case
    {
        const char* what;
        const char* text;
        int start, end; ///< the selection before the keys (-1: as built)
        std::vector<int32_t> codes;
        const char* after;
    } const cases[] = {
        {"a new field shows all of its text selected; typing replaces it", "name", -1, -1, {'x'}, "x[1,1]"},
        {"typing at the caret", "ab", 1, 1, {'x', 'y'}, "axyb[3,3]"},
        {"Backspace takes the character before the caret", "abc", 2, 2, {BACKSPACE}, "ac[1,1]"},
        {"or the selection", "abcd", 1, 3, {BACKSPACE}, "ad[1,1]"},
        {"Backspace at the start", "abc", 0, 0, {BACKSPACE}, "abc[0,0]"},
        {"Ctrl+Backspace empties the field", "abc", 1, 1, {IE_CTRL | BACKSPACE}, "[0,0]"},
        {"Delete takes the character after the caret", "abc", 1, 1, {DEL}, "ac[1,1]"},
        {"Delete at the end", "abc", 3, 3, {DEL}, "abc[3,3]"},
        {"Enter inserts a newline", "ab", 1, 1, {ENTER}, "a\nb[2,2]"},
        {"Left at the start stays", "abc", 0, 0, {LEFT}, "abc[0,0]"},
        {"Right at the end stays", "abc", 3, 3, {RIGHT}, "abc[3,3]"},
        {"Left leaves a selection one before its start", "abcde", 2, 4, {LEFT}, "abcde[1,1]"},
        {"Right one after its end", "abcde", 1, 3, {RIGHT}, "abcde[4,4]"},
        {"End and Home", "abc", 1, 1, {END, 'x', HOME, 'y'}, "yabcx[1,1]"},
        {"Shift+End then Shift+Home selects from the start to the caret", "abcdef", 2, 2,
         {IE_SHIFT | END, IE_SHIFT | HOME}, "abcdef[0,2]"},
        {"Shift+Right twice, Shift+Left once", "abcdef", 2, 2,
         {IE_SHIFT | RIGHT, IE_SHIFT | RIGHT, IE_SHIFT | LEFT}, "abcdef[2,3]"},
        {"Shift+Right past the end comes straight back", "abc", 2, 2,
         {IE_SHIFT | RIGHT, IE_SHIFT | RIGHT, IE_SHIFT | RIGHT, IE_SHIFT | LEFT}, "abc[2,2]"},
        {"Shift+Left across the anchor", "abcdef", 3, 3, {IE_SHIFT | RIGHT, IE_SHIFT | LEFT, IE_SHIFT | LEFT},
         "abcdef[2,3]"},
        {"Tab, Up and Escape change nothing", "abc", 1, 1, {TAB, UP, 27}, "abc[1,1]"},
        {"Windows-1251 letters are typed", "", 0, 0, {0xC0, 0xFF}, "\xC0\xFF[2,2]"},
    };
    for (const Case& c : cases)
    {
        EditGump* f = field(c.text);
        // A start of -1 keeps the selection the constructor made, which is what the first case is
        // about.
        if (c.start >= 0)
            f->buffer->setSelection(c.start, c.end);
        keys(c.codes);
        EXPECT_EQ(state(f), c.after) << c.what;
        // The old field has to be gone before the next one is placed, as keys are sent without
        // naming a field.
        f->kill();
        frame(0);
    }
}

TEST_F(EditFields, LimitsRefusedCharactersAndReports)
{
    EditGump* f = field("");
    // The limit is exclusive: with 10 the field holds nine characters, so of the twelve typed, "a"
    // to "i", stay and the last three are dropped.
    f->maxLength = 10;
    f->sendModify = 1;
    for (int i = 0; i < 12; ++i)
        key('a' + i);
    frame(0);
    EXPECT_EQ(state(f), "abcdefghi[9,9]") << "the text stays shorter than the limit";
    EXPECT_EQ(heard(cmdEGModify), 12) << "keys at the limit still count as handled";

    // Start the count of reports again for the refused characters.
    seen.clear();
    f->setIllegalChars("x.\n");
    EXPECT_STREQ(f->getIllegalChars(), "x.") << "a newline is never refused";
    // Zero lifts the limit. Otherwise the "z" below, the tenth character, would be dropped for its
    // length and the test couldn't tell that from a refusal.
    f->maxLength = 0;
    keys({'x', '.', 'z'});
    EXPECT_EQ(state(f), "abcdefghiz[10,10]");
    EXPECT_EQ(heard(cmdEGModify), 1) << "refused keys are not handled";

    f->newlineOnEnter = 0;
    keys({ENTER});
    EXPECT_EQ(heard(cmdEGReturn), 1);
    EXPECT_EQ(state(f), "abcdefghiz[10,10]") << "Enter changes nothing without newlines";

    // Read-only also silences Enter: the count of cmdEGReturn stays at the 1 reached above.
    f->readOnly = 1;
    keys({'q', BACKSPACE, ENTER});
    EXPECT_EQ(state(f), "abcdefghiz[10,10]");
    EXPECT_EQ(heard(cmdEGReturn), 1);
}

TEST_F(EditFields, ClipboardKeys)
{
    EditGump* f = field("one two");
    f->buffer->setSelection(4, 7);
    keys({IE_CTRL | INSERT});
    // One byte fewer than the array is offered, so the last zero always ends the string.
    char clip[64] = {};
    getClipboardText(clip, 63);
    EXPECT_STREQ(clip, "two");
    f->buffer->setSelection(0, 0);
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(state(f), "twoone two[3,3]");
    f->buffer->setSelection(2, 2);
    keys({IE_SHIFT | DEL});
    EXPECT_EQ(state(f), "[0,0]") << "Shift+Delete with nothing selected cuts the whole text";
    getClipboardText(clip, 63);
    EXPECT_STREQ(clip, "twoone two");

    // An over-long paste keeps 255 characters, loses the refused ones and never takes
    // the field past its limit.
    std::string longText;
    // Every third character is a dash, beginning with the first. Among the 255 that a paste keeps,
    // i = 0 to 254, there are 85 dashes, which leaves 170 once the dash is refused.
    for (int i = 0; i < 300; ++i)
        longText += char(i % 3 == 0 ? '-' : 'a' + i % 26);
    setClipboardText(longText.c_str(), int(longText.size()));
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(f->buffer->length(), 255);
    f->setText("");
    f->setIllegalChars("-");
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(f->buffer->length(), 170) << "255 taken, 85 refused";
    EXPECT_EQ(std::strchr(f->buffer->text(), '-'), nullptr);
    f->setText("ab");
    // A limit of 41 leaves room for 40 characters, far fewer than the 170 the clipboard would
    // supply.
    f->maxLength = 41;
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(f->buffer->length(), 40);
    // Replacing ten characters of a full field frees ten places, and the paste fills exactly
    // those. The paste after it finds no selection and no room, and adds nothing.
    f->buffer->setSelection(0, 10);
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(f->buffer->length(), 40) << "a selection makes room";
    keys({IE_SHIFT | INSERT});
    EXPECT_EQ(f->buffer->length(), 40);
}

TEST_F(EditFields, TabCompletesTheWordAfterAColonAndCyclesInPlace)
{
    auto* f = new CompletionEditGump(200, 20, nullptr, 0, TF_FILL, INK_WHITE);
    field(nullptr, f);
    std::vector<std::string> asked;
    const char* const candidates[] = {"abel", "abbot", "abigail"};
    int next = 0;
    // Stands in for the source of candidates. A word starts a new search from the first candidate;
    // a null word asks for the next one, and a null result ends the list. The word comes with a
    // length and is copied by it. The requests are logged, with "<" marking a backwards search.
    f->completion = [&](const char* word, int length, bool backwards) -> const char* {
        asked.push_back(word ? std::string(word, size_t(length)) + (backwards ? "<" : "") : "(next)");
        if (word)
            next = 0;
        return next < 3 ? candidates[next++] : nullptr;
    };
    std::string entered;
    f->onEnter = [&](const char* text) { entered = text; };
    f->setText("to:ab");
    keys({TAB});
    EXPECT_EQ(state(f), "to:abel[7,7]");
    // The first code leaves the completion running: both Tabs after it still ask for the next
    // candidate instead of searching for "abel".
    keys({IE_SHIFT | 0x100000, TAB, TAB});
    EXPECT_EQ(state(f), "to:abigail[10,10]") << "each Tab replaces the last candidate";
    keys({TAB});
    EXPECT_EQ(state(f), "to:abigail[10,10]") << "no more candidates";
    EXPECT_EQ(asked, (std::vector<std::string>{"ab", "(next)", "(next)", "(next)"}));
    // The space also begins a new word, so only "c" is asked for, and Shift+Tab passes on the
    // backwards flag.
    keys({' ', 'c', IE_SHIFT | TAB});
    EXPECT_EQ(asked.back(), "c<") << "another key starts a new word";
    f->setText("x");
    f->newlineOnEnter = 0;
    keys({ENTER});
    // Both ways of hearing about Enter work together: the callback gets the text and the owner
    // still gets its command.
    EXPECT_EQ(entered, "x");
    EXPECT_EQ(heard(cmdEGReturn), 1);
}

TEST_F(EditFields, TheVerticalBarScrollsTheField)
{
    std::string text;
    // Twenty lines with a newline after each make 21, the last one empty. The bar's maximum of 20
    // is the index of that line.
    for (int i = 0; i < 20; ++i)
        text += "line " + std::to_string(i) + "\n";
    EditGump* f = field(text.c_str());
    f->setShowScrollBars(true);
    ScrollBarGump* bar = f->verticalBar;
    ASSERT_TRUE(bar->flags & GF_SHOWN);
    EXPECT_FALSE(f->horizontalBar->flags & GF_SHOWN);
    const int lh = f->lineHeight();
    ASSERT_GT(lh, 0);
    EXPECT_EQ(bar->page, 60 / lh);
    EXPECT_EQ(bar->max, 20);
    // The bar's down arrow: nobody takes the request, the bar moves and the field follows.
    press(10 + 195, 10 + 55);
    // The button is held for one frame and released for the next, which amounts to a single step
    // of one line.
    frame(0);
    release(10 + 195, 10 + 55);
    frame(0);
    EXPECT_EQ(f->topLine, 1);
    f->scrollToEnd();
    EXPECT_EQ(f->topLine, 21 - 60 / lh - 1);
    f->scrollTo(-5, 0);
    EXPECT_EQ(f->topLine, 0);
    const int before = reports();
    // The event names the owner's handle instead of one of the field's bars, and the field answers
    // with exactly one report.
    f->handleEvent(InputEvent{cmdSGValChanged, owner->uniqueHandle, 0}, 0, 0);
    EXPECT_EQ(reports(), before + 1) << "a change from a bar that is not the field's";
}

TEST_F(EditFields, PaintShowsTheSelectionReversedAndTheBlinkingCaret)
{
    EditGump* f = field("abcd");
    f->buffer->setSelection(1, 3);
    fullFrame();
    int before = 0, selected = 0;
    // Measured with the field's own font, so the columns checked below follow the letters whatever
    // their widths.
    f->textExtent("a", before, selected);
    int selW = 0, selH = 0;
    f->textExtent("bc", selW, selH);
    // The selected part is a white block with the panel's black letters in it.
    int white = 0;
    // One pixel row just below the field's top edge is sampled. Black letter strokes may cross it,
    // so more than half white is asked for rather than all.
    for (int x = 10 + before; x < 10 + before + selW; ++x)
        white += pixel(x, 11) == INK_WHITE;
    EXPECT_GT(white, selW / 2);
    EXPECT_EQ(pixel(10 + before + selW + 1, 10), INK_BLACK) << "the face after it";

    f->buffer->setSelection(2, 2);
    const int caretX = [&] {
        int w = 0, h = 0;
        f->textExtent("ab", w, h);
        return 10 + w;
    }();
    // The caret counts as shown only if its column is white over the full line height; a letter's
    // stroke alone wouldn't pass.
    auto caretShown = [&] {
        fullFrame();
        for (int y = 10; y < 10 + f->lineHeight(); ++y)
            if (pixel(caretX, y) != INK_WHITE)
                return false;
        return true;
    };
    // The phase at the start isn't known, so the test compares with it: half a second must flip
    // the caret and another half must bring it back.
    const bool first = caretShown();
    frame(0.5);
    EXPECT_NE(caretShown(), first) << "a blink step each half second";
    frame(0.5);
    EXPECT_EQ(caretShown(), first);

    // A line far longer than a line is ever drawn is cut, not refused.
    const std::string longLine(2000, 'w');
    const int reportsBefore = reports();
    f->setText(longLine.c_str());
    fullFrame();
    EXPECT_EQ(reports(), reportsBefore);
}

} // namespace
