/// @file Translation files and run-time translation: the file format's edge cases,
/// languages, and translated formats that reorder their arguments.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/xlat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Translations, the current language and the configurations are process-wide, so the fixture
// resets them before and after each test. With empty base paths the loaders find the relative
// names given to write().
class Translation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second German load in the file format test raises a report, and the test then goes
        // on to read the count, so a failed assertion must not throw.
        throwExceptionOnAssert = 0;
        setBasePath("");
        setSecondBasePath("");
        freeTranslations();
        theConfiguration.clear();
        // The placeholder takes the language's name, so German reads lang\german.cfg.
        theConfiguration.append("LanguageSpec = lang\\{local.1}.cfg");
    }
    void TearDown() override
    {
        // A switch of language can load that language's texts, so the clearing comes after it.
        setLanguage(LANG_ENGLISH);
        freeTranslations();
        theConfiguration.clear();
        languageConfiguration.clear();
    }
    static void write(const char* path, const std::string& text)
    {
        fs::path p(path);
        if (p.has_parent_path())
            fs::create_directories(p.parent_path());
        // Binary mode keeps each \r\n as written on every platform. The temporary stream closes at
        // the end of the statement, so the file is complete before a loader opens it.
        std::ofstream(p, std::ios::binary) << text;
    }
};

TEST_F(Translation, FileFormatEdgeCases)
{
    // A line starting with * opens an entry, one starting with - ends the key and one starting
    // with = ends the translation. Text lines lose their \r\n and are joined by a single \n, which
    // is why the two-line key below is looked up with one \n in it.
    write("d/xlat.german",
          "ignored line before any entry\r\n"
          "*first\r\nYes\r\n-\r\nJa\r\n=\r\n"
          "*two lines\r\nLine one\r\nLine two\r\n-- the dash line's text is ignored\r\nZeile eins\r\nZeile zwei\r\n"
          "= and so is this\r\n"
          "*empty key\r\n-\r\nleer\r\n=\r\n"
          "*empty translation\r\nBlank\r\n-\r\n=\r\n"
          "*bad formats\r\n%d forts\r\n-\r\n%s Festungen\r\n=\r\n"
          "*last, without a final line feed\r\nNo\r\n-\r\nNein\r\n=");
    // Bare line feeds are accepted too. The last entry has no = line, so it is dropped and Maybe
    // stays untranslated.
    write("d/xlat.portuguese", "*\nYes\n-\nSim\n=\n*\nOnly here\n-\nSomente aqui\n=\n*unterminated\nMaybe\n-\nTalvez\n");
    EXPECT_EQ(loadTranslations(), 1);

    struct Case
    {
        int language;
        const char* key;
        const char* want;
    } const cases[] = {
        {LANG_GERMAN, "Yes", "Ja"},
        {LANG_GERMAN, "Line one\nLine two", "Zeile eins\nZeile zwei"},
        {LANG_GERMAN, "", "leer"},
        {LANG_GERMAN, "Blank", ""},
        {LANG_GERMAN, "%d forts", "%d forts"}, // a translation with other arguments is not used
        {LANG_GERMAN, "No", "Nein"},
        {LANG_GERMAN, "Only here", "Only here"},
        {LANG_PORTUGUESE, "Yes", "Sim"},
        {LANG_PORTUGUESE, "Only here", "Somente aqui"},
        {LANG_PORTUGUESE, "No", "No"},
        {LANG_PORTUGUESE, "Maybe", "Maybe"},
        {LANG_FRENCH, "Yes", "Yes"},
        {LANG_ENGLISH, "Yes", "Yes"},
    };
    for (const Case& c : cases)
    {
        setLanguage(c.language);
        EXPECT_STREQ(translateText(c.key), c.want) << languageName(c.language) << ": " << c.key;
    }
    const char* untranslated = "Never in a file";
    // This compares pointers, not texts: without a translation the caller gets its own string
    // back.
    EXPECT_EQ(translateText(untranslated), untranslated);

    // A second load of the same language is refused; a missing file changes nothing.
    int before = assertReportCount;
    EXPECT_EQ(loadLanguageFile(LANG_GERMAN, "d\\xlat.german"), 0);
    EXPECT_GT(assertReportCount, before);
    EXPECT_EQ(loadLanguageFile(LANG_SPANISH, "d\\xlat.spanish"), 0);
}

TEST_F(Translation, TranslatedFormatsReorderTheirArguments)
{
    // In %N!spec! the N counts the arguments from 0 in the key's order. With "Anna" and 7, %1!d!
    // prints 7 and %0!s! prints Anna.
    write("d/xlat.german", "*\n%s has %d forts\n-\n%1!d! Festungen hat %0!s!\n=\n"
                           "*\n%d%% of %s\n-\n%1!s!: %0!d!%%\n=\n"
                           "*\nwind %2.1f\n-\nWind %0!2.1f!\n=\n"
                           "*\nmismatch %s %d\n-\n%1!s! %0!d!\n=\n");
    loadTranslations();
    setLanguage(LANG_GERMAN);
    char buf[64];
    xlatSprintf(buf, translateText("%s has %d forts"), "Anna", 7);
    EXPECT_STREQ(buf, "7 Festungen hat Anna");
    xlatSprintf(buf, translateText("%d%% of %s"), 40, "mana");
    EXPECT_STREQ(buf, "mana: 40%");
    xlatSprintf(buf, translateText("wind %2.1f"), 2.25f);
    EXPECT_STREQ(buf, "Wind 2.2");
    // Swapped kinds would print a number as a text: the key is kept instead.
    EXPECT_STREQ(translateText("mismatch %s %d"), "mismatch %s %d");

    // A translation may leave arguments out, but may not read one the key lacks or read one as
    // another kind. Unnumbered conversions take the arguments in order, so "%s and %d" would read
    // the number of "%d and %s" as a text. A star uses up an argument of its own: in "%.*s" the
    // precision is argument 0 and the text is argument 1.
    struct Case
    {
        const char* key;
        const char* translation;
        bool agree;
    } const pairs[] = {
        {"%s has %d", "%1!d! hat %0!s!", true},  {"%d and %s", "%s and %d", false},
        {"%*d items", "%0!*d! Dinge", true},     {"%d items", "Dinge", true},
        {"no arguments", "%d", false},           {"%.*s", "%1!s!", true},
        {"%p", "%0!x!", false},                  {"%c%c", "%1!c!%0!c!", true},
    };
    for (const Case& c : pairs)
        EXPECT_EQ(formatsAgree(c.key, c.translation), c.agree) << c.key << " / " << c.translation;
}

TEST_F(Translation, LanguagesByNameAndTheirConfigurationTexts)
{
    EXPECT_EQ(languageIndex("german"), LANG_GERMAN);
    EXPECT_EQ(languageIndex("portuguese"), LANG_PORTUGUESE);
    EXPECT_EQ(languageIndex("German"), LANG_ENGLISH); // exact names only
    EXPECT_EQ(languageIndex(""), LANG_ENGLISH);
    EXPECT_STREQ(languageName(4), "japanese");
    EXPECT_STREQ(languageName(6), "");
    EXPECT_EQ(std::string(LANGUAGE_LETTERS), "EFGSJP");

    write("lang/german.cfg", "greeting = Hallo\n");
    write("lang/english.cfg", "greeting = Hello\n");
    // Puts a known language in force, so the switch to German is a real change and returns 1.
    setLanguage(LANG_ENGLISH);
    EXPECT_EQ(setLanguage(LANG_GERMAN), 1);
    EXPECT_EQ(getCurrentLanguage(), LANG_GERMAN);
    EXPECT_STREQ(getConfigString("greeting"), "Hallo");
    // The same language again reloads nothing.
    write("lang/german.cfg", "greeting = Anders\n");
    EXPECT_EQ(setLanguage(LANG_GERMAN), 0);
    EXPECT_STREQ(getConfigString("greeting"), "Hallo");
    EXPECT_EQ(setLanguage(LANG_ENGLISH), 1);
    EXPECT_STREQ(getConfigString("greeting"), "Hello");
}

} // namespace
