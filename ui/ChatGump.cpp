/// @file The chat window: its parts and their places, its keys and commands, and the
/// addressee prefix of its input line.
#include "ui/ChatGump.h"

#include "core/commands.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "net/chat.h"
#include "net/playerIdent.h"
#include "ui/EditBuffer.h"
#include "ui/EditGump.h"
#include "ui/StyleText.h"
#include "ui/TextureGump.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace
{

/// Keys, as their codes stand in bits 16..23 of a key event.
constexpr int32_t KEY_PAGE_UP = 0x210000, KEY_PAGE_DOWN = 0x220000, KEY_END = 0x230000, KEY_HOME = 0x240000;
constexpr int32_t KEY_UP = 0x260000, KEY_DOWN = 0x280000;
// In the units of the window's height, by which the page keys scroll.
constexpr int LINE_SCROLL = 5;
/// The width the backdrop and the pane leave free at the right.
constexpr float RIGHT_MARGIN = 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Any run of white space separates words, so none is empty: "  Bob  Ann " gives "Bob" and "Ann".
// joinWords puts single blanks back.
std::vector<std::string> wordsOf(const std::string& names)
{
    std::vector<std::string> words;
    std::istringstream in(names);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string joinWords(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

/// The text's names before its first ":" and what follows; names are empty when
/// there is no colon or when they are not all players or channels.
void splitAddressees(const std::string& text, std::string& names, std::string& message)
{
    // With Bob and Ann valid, "Bob Ann: hi" gives the names "Bob Ann" and the message " hi": the
    // colon goes, the blank stays. Both results are written while text is still needed, so neither
    // may be the same string as text.
    const size_t colon = text.find(':');
    names.clear();
    message = text;
    if (colon == std::string::npos)
        return;
    const std::string before = text.substr(0, colon);
    if (!validateChatRecipients(before.c_str()))
        return;
    names = before;
    message = text.substr(colon + 1);
}

// The width is measured but dropped; the height of one line sets that of the input line.
int lineHeightOf(const TextContext& context)
{
    int w = 0, h = 0;
    measureText("M", w, h, context);
    return h;
}

} // namespace

// Lays the parts out with room for the input line at the bottom, though that line starts hidden;
// place works the sizes out anew. The pane is a child of the backdrop, the input a child of the
// window itself.
ChatGump::ChatGump(float w, float h, StyleText* history) : Gump(GUMP_TYPE_CHAT, w, h, GF_SHOWN)
{
    textContext = TextContext{};
    textContext.font = CHAT_FONT;
    textContext.color = colorWhite;
    const float t = static_cast<float>(lineHeightOf(textContext));
    backdrop = new TextureGump(w - RIGHT_MARGIN, h - t, TF_STIPPLE | uint32_t(colorBlack), GF_SHOWN, 0, 0);
    backdrop->place(float(left), 0, this, PLACE_NO_CLAMP);
    input = new CompletionEditGump(w - RIGHT_MARGIN, t, nullptr, CHAT_FONT, TF_FILL | uint32_t(colorCharcoal),
                                   colorPaleYellow);
    input->maxLength = CHAT_INPUT_LENGTH;
    // Enter puts no line end into the text; enterLine adds it when cmdEGReturn arrives.
    input->newlineOnEnter = 0;
    input->sendModify = 1;
    input->completion = [](const char* word, int length, bool backwards) {
        return completeChatName(word, length, backwards);
    };
    input->flags &= ~GF_SHOWN;
    input->place(float(left), h - t, this, PLACE_NO_CLAMP);
    pane = new StyleTextGump(w - RIGHT_MARGIN, h - t, CHAT_FONT, colorWhite);
    pane->setBuffer(history, false);
    pane->setScrollBarShown(true);
    pane->setScrollBarEnabled(true);
    pane->place(0, 0, backdrop, PLACE_NO_CLAMP);
    flags |= GF_MOUSE | GF_KEYS | GF_COMMANDS;
    input->setText(savedPrefix.c_str());
}

ChatGump::~ChatGump() = default;

// Lays the parts out again in a fixed order: the pane takes its size from the backdrop, and the
// input its width from the pane. With height 200 and an input of 14, the backdrop is 186 high
// while the input shows and 200 while it is hidden; the input sits at 186 either way.
void ChatGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    const bool inputShown = (input->flags & GF_SHOWN) != 0;
    const float inputH = input->height;
    voidIfPlaced(backdrop);
    backdrop->setSize(width - float(left), inputShown ? height - inputH : height);
    backdrop->place(float(left), 0, this, PLACE_NO_CLAMP);
    // Read before the pane is taken out and set again once it is back, so that the reader keeps
    // the place in the history.
    const int position = pane->scrollPosition();
    voidIfPlaced(pane);
    pane->setSize(backdrop->width, backdrop->height);
    pane->place(0, 0, backdrop, PLACE_NO_CLAMP);
    pane->scrollTo(position);
    voidIfPlaced(input);
    input->setSize(pane->width, inputH);
    input->place(float(left), height - inputH, this, PLACE_NO_CLAMP);
}

// Turns a null text into an empty string, as a std::string must not be built from null.
std::string ChatGump::inputText() const
{
    const char* text = input->buffer->text();
    return text ? text : "";
}

void ChatGump::setInputText(const char* text)
{
    input->setText(text);
}

// Remembers who the line is addressed to: "Bob: hi" leaves "Bob:". A prefix of
// CHAT_SAVED_PREFIX_SIZE characters or more is dropped whole, since cutting it could leave part of
// a name.
void ChatGump::keepPrefix()
{
    std::string names, message;
    splitAddressees(inputText(), names, message);
    savedPrefix = names.empty() ? std::string() : names + ":";
    if (savedPrefix.size() >= CHAT_SAVED_PREFIX_SIZE)
        savedPrefix.clear();
}

// Puts the saved prefix into the input line, replacing what is there. Saved text without a colon
// goes in as a plain message, and savedPrefix is then empty, so it is restored only once. The
// names are not validated again.
void ChatGump::restorePrefix()
{
    const std::string text = savedPrefix;
    const size_t colon = text.find(':');
    std::string names = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string message = colon == std::string::npos ? text : text.substr(colon + 1);
    if (!names.empty())
        names += ":";
    setInputText((names + message).c_str());
    savedPrefix = names;
}

// Takes the line apart, changes the list of names and puts it together again. Adding Ann to "Bob:
// hi" gives "Bob Ann: hi"; a name outside the known players and channels would make
// splitAddressees treat the whole line as message next time.
void ChatGump::editAddressees(const char* name, int op)
{
    if (!name || (op != ADD_TO && op != REMOVE_FROM))
        return;
    std::string names, message;
    splitAddressees(inputText(), names, message);
    std::vector<std::string> words = wordsOf(names);
    // Whole words: "Bob" is not among "Bobby".
    auto same = [name](const std::string& w) { return strEqualNoCase(w.c_str(), name); };
    const bool present = std::any_of(words.begin(), words.end(), same);
    // True in two cases: adding a name already there and removing one that is not. Case is ignored
    // in the comparison.
    if (present == (op == ADD_TO))
    {
        // Nothing to add or to remove: the line stays as typed.
        savedPrefix = names.empty() ? std::string() : names + ":";
        return;
    }
    if (op == ADD_TO)
        words.emplace_back(name);
    else
        std::erase_if(words, same);
    names = joinWords(words);
    if (!names.empty())
        names += ":";
    // Adding Bob to "hello" gives "Bob: hello". No blank is put in when no names are left or the
    // message already starts with one.
    if (!names.empty() && !message.empty() && !isBlank(message[0]))
        message = " " + message;
    setInputText((names + message).c_str());
    savedPrefix = names;
}

// Sends the line and leaves the input ready for the next one to the same people: after "Bob: hi"
// it holds "Bob:", after "hi" nothing.
void ChatGump::enterLine()
{
    input->appendText("\n", false);
    const std::string text = inputText();
    // The line is parsed only if the line end really went into the text and a chat system exists.
    // The input is reset in either case.
    if (text.find('\n') != std::string::npos && TheChatSystem)
        TheChatSystem->parseLine(text.c_str());
    // The order matters: keepPrefix reads the names from the line that restorePrefix then
    // overwrites.
    keepPrefix();
    restorePrefix();
}

int ChatGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    // The scrolling keys act on the press only; their releases go on to Gump::handleEvent.
    // Modifiers are masked out, so they make no difference here.
    if (!(event.code & IE_RELEASE))
        switch (code)
        {
        case KEY_PAGE_UP: pane->scrollBy(-int(height)); return 1;
        case KEY_PAGE_DOWN: pane->scrollBy(int(height)); return 1;
        case KEY_END: pane->scrollToEnd(); return 1;
        case KEY_HOME: pane->scrollTo(0); return 1;
        case KEY_UP: pane->scrollBy(-LINE_SCROLL); return 1;
        case KEY_DOWN: pane->scrollBy(LINE_SCROLL); return 1;
        default: break;
        }
    if (code == cmdEGModify)
    {
        showChatGump();
        return 1;
    }
    // The handle in x is compared so that Return in another edit field does not send this line.
    if (code == cmdEGReturn && event.x == input->uniqueHandle)
    {
        enterLine();
        return 1;
    }
    if (code == cmdChatTo)
    {
        PlayerIdent id;
        id.subId = event.x;
        // The subId is compared again after resolve, so a name is used only if it belongs to the
        // very player asked for.
        if (id.resolve() && id.subId == event.x)
            editAddressees(id.name, ADD_TO);
        else
            trace(19, "Could not lookup a name for subId == %d\n", event.x);
        return 1;
    }
    if (code == cmdLanguageChanged)
    {
        // Takes the window out and has it positioned anew. The answer is 0, unlike for the other
        // commands here, so the event does not count as used up.
        voidIfPlaced(this);
        reposition();
        return 0;
    }
    return Gump::handleEvent(event, px, py);
}
