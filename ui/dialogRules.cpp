/// @file The rules of the text-entry dialogs' answers, apart from the gumps that ask.
#include "ui/dialogRules.h"

#include <cstring>

namespace
{

// The byte has to be unsigned: as a signed char, a Cyrillic letter such as 0xC0 would be negative,
// fall below 0x20 and count as a control character.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool holdsAny(const std::string& text, const char* refused)
{
    for (unsigned char c : text)
        if (isControl(c) || std::strchr(refused, c))
            return true;
    return false;
}

std::string trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks only must be answered here, because substr at npos would throw.
    return first == std::string::npos ? std::string() : cutTrailingBlanks(text.substr(first));
}

/// A decimal number with blanks around it; -1 for anything else.
long decimalValue(const std::string& text)
{
    const std::string digits = trimmed(text);
    // Nine digits at most keep the value within 999999999, which fits a 32-bit long. Leading zeros
    // count too, so "0000006800" with its ten digits gives -1.
    if (digits.empty() || digits.size() > 9)
        return -1;
    long value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string cutAtLineBreak(const char* text)
{
    if (!text)
        return std::string();
    return std::string(text, std::strcspn(text, "\r\n"));
}

std::string cutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool isNameLetter(unsigned char c)
{
    // Windows-1251: А..я at 0xC0..0xFF, Ё at 0xA8 and ё at 0xB8.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

std::string cleanFortName(const char* field)
{
    std::string name = cutAtLineBreak(field);
    for (char& ch : name)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!isNameLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != ' ')
            ch = ' ';
    }
    // Trimming only tests whether something is left; the name itself keeps its outer blanks. "a.b"
    // becomes "a b", while "..." becomes three blanks and so "".
    return trimmed(name).empty() ? std::string() : name;
}

std::string acceptHandle(const char* field)
{
    // The trailing blanks must go before the test, because HANDLE_REFUSED contains the blank: "Ann
    // " passes as "Ann", but "Ann B" is refused.
    const std::string handle = cutTrailingBlanks(cutAtLineBreak(field));
    return holdsAny(handle, HANDLE_REFUSED) ? std::string() : handle;
}

std::string acceptDescription(const char* field)
{
    return cutTrailingBlanks(cutAtLineBreak(field));
}

ServerAddressAnswers::Result ServerAddressAnswers::answer(const char* fieldText)
{
    const std::string text = cutAtLineBreak(fieldText);
    // As it starts out, the result refuses and leaves the field alone, so a bare return of it
    // keeps the current step.
    Result result;
    switch (current)
    {
    case AddressStep::Address:
    {
        // The port is asked next, and ";" ends the address field of a list entry.
        const std::string address = trimmed(text);
        // The longest address accepted has 73 characters; with ":65535" that makes 79. A ":" is
        // refused because addressAndPort adds the only one between host and port.
        if (address.empty() || address.size() >= ADDRESS_FIELD_LENGTH || holdsAny(address, ";: "))
            return result;
        host = address;
        current = AddressStep::Port;
        result = {true, true, PROPOSED_SERVER_PORT};
        return result;
    }
    case AddressStep::Port:
    {
        const long value = decimalValue(text);
        // Both "0" and text that is no number (-1) end here. The step stays at Port, so the
        // fallback is only offered and has to be answered in turn.
        if (value <= 0)
            return {false, true, FALLBACK_SERVER_PORT};
        if (value > HIGHEST_PORT)
            return result;
        portNumber = static_cast<int>(value);
        current = AddressStep::Nickname;
        return {true, true, addressAndPort()};
    }
    case AddressStep::Nickname:
    {
        const std::string name = cutTrailingBlanks(text);
        if (holdsAny(name, ";"))
            return result;
        // A nickname of blanks only is replaced by the address and port, so an entry does not end
        // in an empty nickname.
        nick = trimmed(name).empty() ? addressAndPort() : name;
        current = AddressStep::Done;
        result.accepted = true;
        return result;
    }
    case AddressStep::Done:
        break;
    }
    return result;
}

std::string ServerAddressAnswers::addressAndPort() const
{
    return host + ":" + std::to_string(portNumber);
}

std::string ServerAddressAnswers::entry() const
{
    // Neither the host nor the nickname can hold a ";", as answer refuses it in both, so the one
    // written here is the only separator.
    return addressAndPort() + ";" + nick;
}
