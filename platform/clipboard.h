/// @file The system clipboard's text. Texts here are Windows-1251; the clipboard holds
/// UTF-8. Without a video system the clipboard is one held by this process.
#pragma once

#include <string>

/// The clipboard's text, "" when it holds none; characters that Windows-1251 lacks
/// are left out.
std::string platformGetClipboardText();
/// Puts text on the clipboard; false when the system refused it.
bool platformSetClipboardText(const char* text);
