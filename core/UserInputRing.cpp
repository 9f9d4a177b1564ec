/// @file The ring of input events, command posting with text parameters, and the
/// scope that keeps text from other players away from the sensitive commands.
#include "core/UserInput.h"

#include "core/trace.h"

#include <string>

namespace
{

InputEvent ring[INPUT_RING_SIZE];
int readIndex = 0;
int writeIndex = 0;

/// Texts of command parameters: a handle is TEXT_HANDLE_BASE + generation x 64 + slot.
constexpr int TEXT_SLOTS = 64;
constexpr int32_t TEXT_HANDLE_BASE = 0x10000;
constexpr int TEXT_GENERATIONS = 0x8000;
std::string texts[TEXT_SLOTS];
int32_t textHandles[TEXT_SLOTS];
int nextText = 0;
int textGeneration = 0;

int remoteTextDepth = 0;

/// Commands that change configuration, open addresses, stall the program or act with
/// the game server's authority.
bool isSensitiveCommand(int id)
{
    switch (id & (SQUID_COMMAND_BIT | 0xFFFF))
    {
    case cmdConfig & 0xFFFF:
    case cmdURL & 0xFFFF:
    case cmdURLAlias & 0xFFFF:
    case cmdStall & 0xFFFF:
    case cmdCreateAt & 0xFFFF:
    case cmdDestroyAt & 0xFFFF:
        return true;
    default:
        return false;
    }
}

bool refusedFromRemoteText(int id)
{
    if (remoteTextDepth == 0 || !isSensitiveCommand(id))
        return false;
    const char* name = commandName(id);
    trace(19, "Command %s from another player's text refused.\n", name ? name : "?");
    return true;
}

} // namespace

void postInputEvent(int32_t code, int32_t x, int32_t y)
{
    ring[writeIndex] = InputEvent{code, x, y};
    writeIndex = (writeIndex + 1) % INPUT_RING_SIZE;
    if (writeIndex == readIndex) // full: the event just written is not kept
        writeIndex = (writeIndex + INPUT_RING_SIZE - 1) % INPUT_RING_SIZE;
}

void postEvent(int32_t code, int32_t x, int32_t y)
{
    postInputEvent(code, x, y);
}

void postCommand(int id, int param1, int param2)
{
    if (refusedFromRemoteText(id))
        return;
    postInputEvent((id & (SQUID_COMMAND_BIT | 0xFFFF)) | COMMAND_BIT, param1, param2);
}

int32_t keepCommandText(const char* text)
{
    const int slot = nextText;
    nextText = (nextText + 1) % TEXT_SLOTS;
    if (slot == 0)
        textGeneration = (textGeneration + 1) % TEXT_GENERATIONS;
    texts[slot] = text ? text : "";
    textHandles[slot] = TEXT_HANDLE_BASE + textGeneration * TEXT_SLOTS + slot;
    return textHandles[slot];
}

void postCommandText(int id, int param1, const char* text)
{
    if (refusedFromRemoteText(id))
        return;
    postCommand(id, param1, keepCommandText(text));
}

const char* commandText(int32_t p)
{
    if (p < TEXT_HANDLE_BASE)
        return nullptr;
    const int slot = (p - TEXT_HANDLE_BASE) % TEXT_SLOTS;
    return textHandles[slot] == p ? texts[slot].c_str() : nullptr;
}

InputEvent getNextEvent(bool skipRelease)
{
    if (readIndex == writeIndex)
        return InputEvent{};
    InputEvent e = ring[readIndex];
    readIndex = (readIndex + 1) % INPUT_RING_SIZE;
    if ((e.code & 0x03FFFFFF) == 127) // DEL from Ctrl+Backspace reads as Ctrl + 8
        e.code = static_cast<int32_t>((static_cast<uint32_t>(e.code) & 0xFF000000u) | 0x10000008u);
    if (skipRelease && e.code < 0)
        return InputEvent{};
    return e;
}

int pendingInputEvents()
{
    return (writeIndex - readIndex + INPUT_RING_SIZE) % INPUT_RING_SIZE;
}

RemoteTextScope::RemoteTextScope()
{
    ++remoteTextDepth;
}

RemoteTextScope::~RemoteTextScope()
{
    --remoteTextDepth;
}

void clearInputRing()
{
    readIndex = writeIndex = 0;
    for (int i = 0; i < TEXT_SLOTS; ++i)
    {
        texts[i].clear();
        textHandles[i] = 0;
    }
    nextText = 0;
}
