/// @file What the text-entry dialogs accept: a field's text cut at its first line break,
/// fort names and player handles cleaned or refused, and the three answers of the
/// server address dialog checked before they become an entry of the root server list.
#pragma once

#include <string>

/// Characters the fort name field refuses as they are typed.
inline constexpr const char* FORT_NAME_REFUSED = ".?=()[]~\"`;:^&%$#@!*-+'{}|/\\<>,";
/// Characters the handle field refuses; a handle that still holds one is refused.
inline constexpr const char* HANDLE_REFUSED = ".?=()[]~\"`;: ";
/// Lengths of the fields (the text stays shorter than each).
inline constexpr int NAME_FIELD_LENGTH = 40;
inline constexpr int DESCRIPTION_FIELD_LENGTH = 41;
inline constexpr int PORT_FIELD_LENGTH = 7;
/// The list keeps 80 characters of an entry's address field: room for ":65535".
inline constexpr int ADDRESS_FIELD_LENGTH = 74;
inline constexpr int NICKNAME_FIELD_LENGTH = 78;
/// The port the address dialog proposes, and the one it puts in place of 0.
inline constexpr const char* PROPOSED_SERVER_PORT = "6800";
inline constexpr const char* FALLBACK_SERVER_PORT = "80";
inline constexpr int HIGHEST_PORT = 65535;

/// The text up to its first line break ("\r" or "\n").
std::string cutAtLineBreak(const char* text);
/// The text without its trailing blanks.
std::string cutTrailingBlanks(std::string text);
/// Whether a byte is a letter of the program's code page (Latin or Cyrillic).
bool isNameLetter(unsigned char c);

/// A fort name from the field: cut at the line break, and every character that is no
/// letter, digit, "_" or blank made a blank. "" when nothing is left to name a fort.
std::string cleanFortName(const char* field);
/// A handle from the field: cut, trailing blanks cut; "" (refused) when it is empty or
/// holds a character of HANDLE_REFUSED or a control character.
std::string acceptHandle(const char* field);
/// A battle description from the field: cut at the line break, trailing blanks cut.
std::string acceptDescription(const char* field);

/// The server address dialog's steps.
enum class AddressStep
{
    Address,
    Port,
    Nickname,
    Done
};

/// The answers of the server address dialog, one step at a time. Each answer either
/// moves on (and says what the field shows next) or refuses and keeps the step.
class ServerAddressAnswers
{
public:
    /// What an answer did: the step now current and the field's new text (unchanged
    /// when `refill` is false).
    struct Result
    {
        bool accepted = false;
        bool refill = false;
        std::string field;
    };

    AddressStep step() const { return current; }
    /// The answer of the current step, as the field holds it.
    Result answer(const char* fieldText);

    /// "address:port", once the port was given.
    std::string addressAndPort() const;
    /// "address:port;nickname", the entry of the root server list, once done.
    std::string entry() const;

    const std::string& address() const { return host; }
    int port() const { return portNumber; }
    const std::string& nickname() const { return nick; }

private:
    AddressStep current = AddressStep::Address;
    std::string host;
    int portNumber = 0;
    std::string nick;
};
