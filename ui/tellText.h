/// @file Text that a tell must show as it stands (the arguments of a tell name, the
/// arguments of a formatted message, another peer's words): no configuration
/// reference, mark-up tag, style escape or "$" directive can be made of it.
#pragma once

#include <string>

/// The text for a tell that still runs through the mark-up and the directives: "~" is
/// doubled, and "$", "<", ">", "(", ")" and "," become marks that nothing reads (restored by
/// restoreLiteralMarks once the directives are taken out); control characters and the
/// mark byte itself are dropped, line breaks become "<br>" with keepLines, else blanks.
/// Configuration references are not touched: callers escape the result for the store.
std::string literalTellText(const char* text, bool keepLines = false);
/// Puts back the characters that literalTellText marked.
void restoreLiteralMarks(std::string& text);
/// A button label: the marks restored and "~~" read as "~" (a label shows no escapes).
std::string plainTellLabel(const char* label);
/// Words of another peer (a name, a chat line) as an argument of a tell name: they reach
/// the tell's text as they stand, and never end the argument.
std::string quoteTellArgument(const char* words);
