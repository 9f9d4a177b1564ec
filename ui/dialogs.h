/// @file The text-entry dialogs: a message box with one edit field over a framed
/// background, for a fort's name, the player's handle, a challenge battle's description
/// and a root server's address. Each answer reads the field cut at its first line break.
#pragma once

#include "ui/MessageBoxGump.h"
#include "ui/dialogRules.h"

#include <string>

class EditGump;
class TextureGump;

/// The depth a text-entry dialog moves by beyond its own (-40 becomes -156).
inline constexpr int ENTRY_DIALOG_DEPTH_STEP = 76;
/// The field's height value and its top inside the dialog.
inline constexpr float ENTRY_FIELD_H = 18, ENTRY_FIELD_Y = 45;

/// A message box with one edit field; subclasses answer accept and cancel.
class EntryDialog : public MessageBoxGump
{
public:
    /// A dialog of that width with the title, the field's first text, its length limit
    /// and the characters it refuses (null: none).
    EntryDialog(float w, const char* titleText, const char* text, int maxLength, const char* refused);

    /// The field's text cut at its first line break.
    std::string fieldText() const;
    /// Puts text into the field with a new limit (0 keeps it) and a new title, and lays
    /// the dialog out again; it keeps its place and size.
    void restep(const char* titleText, const char* text, int maxLength);
    /// Centres the dialog on the screen under parent (null: the root), moves it in front
    /// and pushes it on the dialog stack.
    void open(Gump* parent = nullptr);

    EditGump* field = nullptr;
    TextureGump* background = nullptr;

protected:
    /// A refused answer leaves the field's text cut at its line break.
    bool refuse();

private:
    void layout(const char* titleText);
};

/// The fort name: "Save Fortress As?" when saving, else a new game's name.
class NameDialog : public EntryDialog
{
public:
    NameDialog(bool saveFort, bool mayCancel, const char* initialName);
    bool accept() override;
    bool cancel() override;

    bool saveFort, mayCancel;
};

/// The local player's handle for the current subscriber.
class HandleDialog : public EntryDialog
{
public:
    HandleDialog(bool mayCancel, const char* initialName);
    bool accept() override;
    bool cancel() override;

    bool mayCancel;
};

/// The description of the challenge battle the local player leads.
class DescriptionDialog : public EntryDialog
{
public:
    explicit DescriptionDialog(const char* text);
    bool accept() override;
};

/// A root server's address, port and nickname, asked one after another; the last
/// answer adds the entry to the root server list and saves it.
class ServerAddressDialog : public EntryDialog
{
public:
    ServerAddressDialog();
    bool accept() override;

    ServerAddressAnswers answers;
};
