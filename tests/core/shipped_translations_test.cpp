/// @file The translation files of the generated data set: every entry takes the
/// arguments of its text, so that none is thrown away at run time; the files load,
/// translate the texts they hold and leave every other text, and the program's own
/// language, with the text the program has.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/xlat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

const std::string buildDir = CIRROVEX_BINARY_DIR;

/// The entries of a translation file, read by its documented format.
std::vector<std::pair<std::string, std::string>> entries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<std::string, std::string>> out;
    std::string line, key, text;
    int part = 0; // 0 outside, 1 key, 2 translation
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (part == 0 && line.starts_with("*"))
            part = 1, key.clear(), text.clear();
        else if (part == 1 && line.starts_with("-"))
            part = 2;
        else if (part == 2 && line.starts_with("="))
            part = 0, out.emplace_back(key, text);
        else if (part == 1)
            key += (key.empty() ? "" : "\n") + line;
        else if (part == 2)
            text += (text.empty() ? "" : "\n") + line;
    }
    return out;
}

class ShippedTranslations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setBasePath(buildDir.c_str());
        freeTranslations();
        theConfiguration.clear();
        theConfiguration.append("LanguageSpec = d\\lang\\{local.1}.cfg");
    }
    void TearDown() override
    {
        setLanguage(LANG_ENGLISH);
        freeTranslations();
        theConfiguration.clear();
        languageConfiguration.clear();
        setBasePath("");
    }
};

} // namespace

TEST_F(ShippedTranslations, EveryEntryTakesTheArgumentsOfItsText)
{
    // Every file translates the same texts: a text added to one is added to all.
    std::vector<std::string> keys;
    for (const auto& entry : entries(buildDir + "/d/xlat.german"))
        keys.push_back(entry.first);
    EXPECT_GT(keys.size(), 40u);
    for (const char* language : {"french", "german", "spanish", "japanese", "portuguese"})
    {
        const auto all = entries(buildDir + "/d/xlat." + language);
        std::vector<std::string> own;
        for (const auto& entry : all)
            own.push_back(entry.first);
        EXPECT_EQ(own, keys) << language;
        for (const auto& [key, text] : all)
        {
            EXPECT_FALSE(text.empty()) << language << ": " << key;
            EXPECT_TRUE(formatsAgree(key.c_str(), text.c_str())) << language << ": " << key << " -> " << text;
        }
    }
}

TEST_F(ShippedTranslations, TextsAreTranslatedAndFallBackToTheProgramsOwn)
{
    ASSERT_EQ(loadTranslations(), 1);
    struct Case
    {
        int language;
        const char* text;
        const char* shown;
    } cases[] = {
        {LANG_GERMAN, "Отмена", "Abbrechen"},
        {LANG_PORTUGUESE, "Отмена", "Cancelar"},
        {LANG_GERMAN, "Salvage costs %d~[IfortGump.3]", "Abbau kostet %d~[IfortGump.3]"},
        {LANG_FRENCH, "Отмена", "Annuler"},
        {LANG_SPANISH, "Отмена", "Cancelar"},
        {LANG_JAPANESE, "Отмена", "Kyanseru"},
        {LANG_FRENCH, " Уровень %s", " Niveau %s"},
        {LANG_GERMAN, "a text no file holds", "a text no file holds"},
        {LANG_JAPANESE, "a text no file holds", "a text no file holds"},
        {LANG_ENGLISH, "Отмена", "Отмена"},
    };
    for (const Case& c : cases)
    {
        setLanguage(c.language);
        EXPECT_STREQ(translateText(c.text), c.shown) << languageName(c.language);
    }
    // Each language has its own settings, the help word among them.
    for (int language = 0; language < NUM_LANGUAGES; ++language)
    {
        setLanguage(language);
        EXPECT_STRNE(getConfigString("helpWord"), "") << languageName(language);
    }
    setLanguage(LANG_GERMAN);
    EXPECT_STREQ(getConfigString("helpWord"), "Hilfe");
}
