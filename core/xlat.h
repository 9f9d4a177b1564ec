/// @file Text translation: the program's English texts replaced at run time by the
/// texts of the current language, read from translation files.
///
/// File format: a line beginning with '*' starts an entry; the key (the English text)
/// is every following line up to a line beginning with '-', the translation every line
/// after it up to a line beginning with '='; both without their last line end.
#pragma once

constexpr int NUM_LANGUAGES = 6;
enum Language
{
    LANG_ENGLISH,
    LANG_FRENCH,
    LANG_GERMAN,
    LANG_SPANISH,
    LANG_JAPANESE,
    LANG_PORTUGUESE
};
/// The languages' letters in index order.
inline constexpr char LANGUAGE_LETTERS[] = "EFGSJP";

/// Loads "xlat.german" (language 2) and "xlat.portuguese" (5) from "d"; answers 1.
int loadTranslations();
/// Loads one translation file as language which; 0 when it is missing or unreadable.
int loadLanguageFile(int which, const char* fileName);
/// Forgets every translation (program exit, tests).
void freeTranslations();

/// The text in the current language; the text itself when there is no translation.
/// The answer lives as long as the program (or until freeTranslations).
const char* translateText(const char* text);

/// Makes index the current language and reloads its configuration texts; answers 1
/// when the language changed.
int setLanguage(int index);
/// From the options screen: stores the language under "currentLanguage" and has the
/// program switch to it.
void changeLanguage(int index);
int getCurrentLanguage();
/// "english" .. "portuguese"; "" for an index out of range.
const char* languageName(int index);
const char* translatedLanguageName(int index);
/// The index of an exact language name; english when none matches.
int languageIndex(const char* name);

/// Whether a translation takes the same arguments, with the same kinds of conversion,
/// as its key; a translation that does not is never used.
bool formatsAgree(const char* key, const char* translation);
