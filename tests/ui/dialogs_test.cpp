/// @file The text-entry dialogs: what each field accepts and refuses (line breaks cut,
/// hostile server addresses), the entry the address dialog writes into the root server
/// list file and the list reader reads back, and the fort name dialog's answers.
#include "widget_fixture.h"

#include "core/commands.h"
#include "net/lobbyLists.h"
#include "tests/support/test_files.h"
#include "ui/ButtonGump.h"
#include "ui/EditGump.h"
#include "ui/dialogs.h"
#include "ui/ui.h"

#include <filesystem>
#include <fstream>

using namespace uitest;

namespace
{

// The field is cut at its first line break, then each refused character becomes one blank, so the
// length stays: the six characters of "../../" give six blanks. A result of nothing but blanks
// counts as empty, though blanks beside other letters are kept, as the last row shows.
TEST(DialogRules, FortNamesKeepLettersDigitsUnderscoresAndBlanks)
{
    struct Case
    {
        const char* field;
        const char* name;
    } const cases[] = {
        {"My Fort_2", "My Fort_2"},
        {"Крепость Ёжика", "Крепость Ёжика"},
        {"a.b?c=d(e)f", "a b c d e f"},
        {"../../etc/passwd", "      etc passwd"},
        {"Home\nReadFort#x", "Home"},
        {"Home\r\n", "Home"},
        {"\nHidden", ""},
        {"", ""},
        {"   ", ""},
        {"~[Wboom.wav]", "  Wboom wav "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanFortName(c.field), c.name) << c.field;
}

// Both functions cut at the line break and drop trailing blanks. A handle with a blank, semicolon,
// tilde or tab in it is refused whole, giving an empty string and not a shortened name, while a
// description keeps these characters.
TEST(DialogRules, HandlesAndDescriptionsAreCutAndChecked)
{
    struct Case
    {
        const char* field;
        const char* handle;
        const char* description;
    } const cases[] = {
        {"Dana", "Dana", "Dana"},
        {"Dana   ", "Dana", "Dana"},
        {"Dana\nSecond line", "Dana", "Dana"},
        {"Dana Smith", "", "Dana Smith"},
        {"Dana;drop", "", "Dana;drop"},
        {"~rRed", "", "~rRed"},
        {"Da\tna", "", "Da\tna"},
        {"\n", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(acceptHandle(c.field), c.handle) << c.field;
        EXPECT_EQ(acceptDescription(c.field), c.description) << c.field;
    }
}

// Each row feeds its answers in order to a fresh ServerAddressAnswers. An accepted answer moves to
// the next step and a refused one leaves the step as it was. Port 0 is not accepted as 80 straight
// away: 80 is put into the field and the port step waits for another answer.
TEST(DialogRules, TheServerAddressStepsAcceptOrRefuse)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> answers;
        AddressStep step;     ///< after the last answer
        const char* field;    ///< the field after the last answer ("-": left as it was)
        const char* entry;    ///< once done
    } const cases[] = {
        {"a whole entry", {"host.example", "7000", "Home"}, AddressStep::Done, "-", "host.example:7000;Home"},
        {"blanks around the address go", {"  host  ", "6800", "Home  "}, AddressStep::Done, "-", "host:6800;Home"},
        {"an empty nickname is the address", {"host", "6800", ""}, AddressStep::Done, "-", "host:6800;host:6800"},
        {"an empty address", {""}, AddressStep::Address, "-", ""},
        {"an address with a line break is cut", {"host\nevil:1;x;9", "80", "n"}, AddressStep::Done, "-", "host:80;n"},
        {"a line break first leaves nothing", {"\nhost"}, AddressStep::Address, "-", ""},
        {"a semicolon would start the name field", {"evil;name;5"}, AddressStep::Address, "-", ""},
        {"the port is asked apart", {"host:7000"}, AddressStep::Address, "-", ""},
        {"a blank inside", {"two words"}, AddressStep::Address, "-", ""},
        {"a control character", {"ho\x01st"}, AddressStep::Address, "-", ""},
        {"an address too long for the list",
         {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
         AddressStep::Address, "-", ""},
        {"the port is proposed", {"host"}, AddressStep::Port, "6800", ""},
        {"port 0 becomes 80", {"host", "0"}, AddressStep::Port, "80", ""},
        {"no number becomes 80", {"host", "http"}, AddressStep::Port, "80", ""},
        {"a negative port becomes 80", {"host", "-5"}, AddressStep::Port, "80", ""},
        {"above 65535 is refused", {"host", "65536"}, AddressStep::Port, "-", ""},
        {"65535 is the last port", {"host", "65535"}, AddressStep::Nickname, "host:65535", ""},
        {"the port's line break is cut", {"host", "7001\n;x"}, AddressStep::Nickname, "host:7001", ""},
        {"a nickname with a semicolon", {"host", "1", "a;b"}, AddressStep::Nickname, "-", ""},
        {"a nickname's line break is cut", {"host", "1", "Nick\nother:2;x;3"}, AddressStep::Done, "-", "host:1;Nick"},
    };
    for (const Case& c : cases)
    {
        ServerAddressAnswers answers;
        // Holds the result of the latest answer, so the field check below concerns the last step
        // and not the proposals made on the way there.
        ServerAddressAnswers::Result last;
        for (const char* a : c.answers)
            last = answers.answer(a);
        EXPECT_EQ(answers.step(), c.step) << c.what;
        // A dash stands for a field left alone, which keeps that case apart from a refill with
        // some text.
        EXPECT_EQ(last.refill ? last.field : std::string("-"), c.field) << c.what;
        // The entry is complete only in the last step, so the empty entry column of the unfinished
        // rows is not compared with anything.
        if (c.step == AddressStep::Done)
            EXPECT_EQ(answers.entry(), c.entry) << c.what;
    }
}

// Works the dialogs through their gumps: a test opens one, sets the field's text, sends Enter and
// then looks at the gump, the command ring and the files written.
class Dialogs : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The files these tests write stay in a directory of the test's own, as other
        // tests run in the same working directory at the same time.
        home = std::filesystem::current_path();
        const auto own = home / ("dialogs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an earlier run would change the outcome, for example a server list already
        // holding the new entry or a fort whose name should be free.
        std::filesystem::remove_all(own);
        std::filesystem::create_directories(own / "d");
        // From here on relative paths such as "d/Taken.fort" and "tell.cfg" lead into the test's
        // own directory.
        std::filesystem::current_path(own);
        // Makes a fort name stand for a file in "d", so that the file d/Taken.fort written by the
        // name test makes the name "Taken" count as in use.
        theConfiguration.append("fortSpec = \"d\\{local.1}.fort\"");
        std::ofstream("tell.cfg") << "NameRequired = \"Taken.\"\n";
        theConfiguration.append("missionSpec = \"{local.1}.cfg\"");
    }
    // The working directory belongs to the whole process. Without going back, the next SetUp would
    // take this test's directory as its home and nest its own inside. The files stay until the
    // same test runs again.
    void TearDown() override
    {
        WidgetFixture::TearDown();
        std::filesystem::current_path(home);
    }

    // Gives null when no dialog is open or the top one is of another kind, so check it before use
    // when a dialog may have closed.
    static EntryDialog* top() { return dynamic_cast<EntryDialog*>(topDialog()); }
    /// Enter, straight to the gumps: what the answer posts stays in the ring.
    static void enter() { deliver(13, 320, 240); }
    /// Puts the text into the field of the top dialog (as typing or a paste would) and
    /// answers with Enter.
    static void answer(const char* text)
    {
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // goes on.
        ASSERT_NE(top(), nullptr);
        top()->field->setText(text);
        enter();
    }
    /// The commands waiting in the ring, by their code (with the text of a text command).
    static std::vector<std::pair<int32_t, std::string>> posted()
    {
        // Empties the ring: events other than commands are thrown away, and a second call returns
        // only what was posted since. Modifier bits are masked off so that codes compare equal,
        // and a command without text gives an empty string.
        std::vector<std::pair<int32_t, std::string>> commands;
        for (InputEvent e = getNextEvent(false); e.code; e = getNextEvent(false))
            if (e.code & COMMAND_BIT)
            {
                const char* text = commandText(e.y);
                commands.emplace_back(e.code & EVENT_WITHOUT_MODIFIERS, text ? text : "");
            }
        return commands;
    }
    // The handle is a local copy, which is what gets cleared here. The frame with no time passing
    // then lets the interface deal with the killed gump before the test goes on.
    static void closeTell()
    {
        int tell = openTellGumpHandle();
        killGumpAndClearHandle(tell);
        frame(0);
    }
    using Posted = std::vector<std::pair<int32_t, std::string>>;

    // The working directory before SetUp moved into the test's own; TearDown returns to it.
    std::filesystem::path home;
};

// The numbers follow from one another. The field is centred at (300 - 240) / 2 = 30, and the
// background reaches 4 pixels beyond it at each side and 2 above and below, giving x 26, width
// 248, y 43 and height 18 + 4 = 22.
TEST_F(Dialogs, TheFieldStandsCentredOnItsBackgroundAboveTheAnswers)
{
    openAddServerDialog();
    EntryDialog* d = top();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->depth, -156);
    EXPECT_EQ(d->width, 300);
    EXPECT_EQ(d->height, 104);
    EXPECT_EQ(d->field->width, 240);
    EXPECT_EQ(d->field->x, 30);
    EXPECT_EQ(d->field->y, 45);
    EXPECT_EQ(d->background->x, 26);
    EXPECT_EQ(d->background->y, 43);
    EXPECT_EQ(d->background->width, 248);
    EXPECT_EQ(d->background->height, 22);
    EXPECT_EQ(d->acceptButton->y, 45 + 18 + 15);
    EXPECT_EQ(d->x, (640 - 300) / 2);
    EXPECT_EQ(d->y, (480 - 104) / 2);
}

TEST_F(Dialogs, TheAddressDialogWritesAnEntryThatTheListReadsBack)
{
    std::ofstream("d/rootservers.dat") << "shipped:6800;Shipped;0\n";
    loadRootServers();
    openAddServerDialog();
    // The handle is kept because the dialog goes after the last answer; looking it up then gives
    // null, where a kept pointer would dangle.
    const int handle = top()->uniqueHandle;
    // The text is cut at the line break, and the file check below shows that the address is also
    // stored in lower case.
    answer("Play.Example\nother:1;x;2");
    EXPECT_EQ(top()->field->maxLength, PORT_FIELD_LENGTH);
    answer("0");
    char field[16] = {};
    top()->field->getText(field, sizeof field);
    EXPECT_STREQ(field, "80") << "port 0 proposes 80 and stays";
    answer("99999");
    EXPECT_NE(findGump(handle), nullptr) << "a port above 65535 is refused";
    answer("7010");
    answer("Friends;evil");
    EXPECT_NE(findGump(handle), nullptr) << "a nickname with ';' is refused";
    answer("Friends\n;x;3");
    EXPECT_EQ(findGump(handle), nullptr) << "the last answer closes the dialog";
    EXPECT_EQ(posted(), (Posted{{cmdUpdateMultiplayerOptions, ""}}));
    // The list is written to a file of its own beside the shipped one. It repeats the shipped
    // entry and adds the new one, so curServer, which counts from 0, points at entry 1.
    EXPECT_EQ(readFile("d/!rootservers.dat"), "shipped:6800;Shipped;0\nplay.example:7010;Friends;0\n");
    EXPECT_EQ(getConfigInt("curServer"), 1);

    ASSERT_EQ(loadRootServers(), 2);
    char address[80], name[80];
    // Starts at -1 so that the 0 expected below must have been written by getRootServer.
    int number = -1;
    ASSERT_TRUE(getRootServer(1, address, sizeof address, name, sizeof name, &number));
    EXPECT_STREQ(address, "play.example:7010");
    EXPECT_STREQ(name, "Friends");
    EXPECT_EQ(number, 0);
}

TEST_F(Dialogs, TheFortNameDialogRefusesTakenAndEmptyNames)
{
    std::ofstream("d/Taken.fort") << "x";
    openNameDialog(0, 0, "Taken");
    const int handle = top()->uniqueHandle;
    EXPECT_EQ(top()->field->maxLength, NAME_FIELD_LENGTH);
    EXPECT_STREQ(top()->field->getIllegalChars(), FORT_NAME_REFUSED);
    // Answers with the proposed name unchanged; d/Taken.fort exists, so the dialog stays open and
    // a tell explains why.
    enter();
    EXPECT_EQ(std::string(lastTellName()), "NameRequired") << "the proposed name's fort exists";
    closeTell();
    answer("\nHidden");
    EXPECT_NE(findGump(handle), nullptr) << "nothing before the line break";
    char field[64] = {};
    top()->field->getText(field, sizeof field);
    EXPECT_STREQ(field, "") << "a refusal leaves the field cut at its line break";
    // The cancel button does not close this dialog either while the field is empty: the click
    // brings up the tell again.
    const GumpRect cancel = top()->cancelButton->screenRect();
    click(cancel.left + 3, cancel.top + 3);
    EXPECT_NE(findGump(handle), nullptr) << "a name is required";
    EXPECT_NE(openTellGumpHandle(), 0);
    closeTell();
    // The answer is cleaned before it is posted: the line break is cut and the dot becomes a
    // blank. No fort called "New Fort" exists, so the command goes out and the dialog closes.
    answer("New.Fort\n");
    EXPECT_EQ(posted(), (Posted{{cmdReadFort, "New Fort"}}));
    EXPECT_EQ(findGump(handle), nullptr);
}

} // namespace
