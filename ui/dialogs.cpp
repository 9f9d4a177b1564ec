/// @file The text-entry dialogs: their field, layout and answers.
#include "ui/dialogs.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "net/ch.h"
#include "net/lobbyLists.h"
#include "ui/EditGump.h"
#include "ui/TextureGump.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"

#include <string>

namespace
{

// The field's part of the dialog's width, cut to a whole number: a dialog 200 wide gets a field of
// 160, one 300 wide a field of 240.
constexpr float FIELD_WIDTH_SHARE = 0.8f;
/// The background is this much larger than the field, and stands this far up and left.
constexpr float BACK_GROW_W = 8, BACK_GROW_H = 4, BACK_LEFT = 4, BACK_UP = 2;
constexpr float BELOW_FIELD = 15, HEIGHT_GROWTH = 4;
/// Characters read from a field before it is cut.
constexpr int FIELD_READ = 256;

} // namespace

EntryDialog::EntryDialog(float w, const char* titleText, const char* text, int maxLength, const char* refused)
{
    // The height set by the base class grows here, before layout measures anything against the
    // dialog.
    setSize(w, height + HEIGHT_GROWTH);
    const float fieldW = float(int(width * FIELD_WIDTH_SHARE));
    field = new EditGump(fieldW, ENTRY_FIELD_H, text ? text : "", 0, 0, colorYellow);
    field->maxLength = maxLength;
    field->setIllegalChars(refused);
    // Enter answers; a line break would replace the text that starts selected. A pasted
    // one still arrives, and every answer cuts the text there.
    field->newlineOnEnter = 0;
    // The buttons have to be added before layout, which ends by positioning them below the field.
    addButtons(0);
    layout(titleText);
}

// Runs at construction and again on each restep, so it first removes what an earlier run placed:
// the old background is killed and rebuilt, while the field is kept and placed anew.
void EntryDialog::layout(const char* titleText)
{
    if (background)
        background->kill();
    voidIfPlaced(field);
    // Centres the field on a whole pixel. With a dialog 200 wide and a field of 160 this gives 20;
    // the background is then 168 wide and starts at 16, leaving a rim of 4 on both sides.
    const float fx = float(int((width - field->width) * 0.5f));
    background = new TextureGump(field->width + BACK_GROW_W, field->height + BACK_GROW_H, TF_SUNKEN_PANEL, GF_SHOWN,
                                 defaultPanelType, defaultPanelFrame);
    background->place(fx - BACK_LEFT, ENTRY_FIELD_Y - BACK_UP, this, 0);
    field->place(fx, ENTRY_FIELD_Y, this, 0);
    setTitle(0, titleText);
    layoutButtons(ENTRY_FIELD_Y + field->height + BELOW_FIELD);
}

std::string EntryDialog::fieldText() const
{
    // The extra zeroed byte keeps the text terminated even when FIELD_READ characters are copied
    // into it.
    char text[FIELD_READ + 1] = {};
    field->getText(text, FIELD_READ);
    return cutAtLineBreak(text);
}

void EntryDialog::restep(const char* titleText, const char* text, int maxLength)
{
    // The new limit is in force before the new text goes in. Layout comes last, since it takes its
    // measures from the field.
    if (maxLength > 0)
        field->maxLength = maxLength;
    field->setText(text);
    layout(titleText);
}

// Answers false in every case, so an accept can return it directly. Writing the cut text back
// drops whatever a paste put after the line break.
bool EntryDialog::refuse()
{
    field->setText(fieldText().c_str());
    return false;
}

void EntryDialog::open(Gump* parent)
{
    place(float(int((SCREEN_WIDTH - width) * 0.5f)), float(int((SCREEN_HEIGHT - height) * 0.5f)),
          parent ? parent : rootGump, 0);
    // The dialog's own depth is part of the amount added, so it counts twice: at -40 the amount is
    // -116, which leads to -156.
    addDepth(depth - ENTRY_DIALOG_DEPTH_STEP);
    setDialog(true);
}

// --- The fort name ------------------------------------------------------------------------

NameDialog::NameDialog(bool save, bool cancelAllowed, const char* initialName)
    : EntryDialog(200, translateText(save ? "Save Fortress As?" : "Новое Имя Игры?"),
                  initialName ? initialName : curFortName(), NAME_FIELD_LENGTH, FORT_NAME_REFUSED),
      saveFort(save), mayCancel(cancelAllowed)
{
}

bool NameDialog::accept()
{
    const std::string name = cleanFortName(fieldText().c_str());
    // This check must precede fortSpecName, which asserts on an empty name.
    if (name.empty())
        return refuse();
    const char* file = fortSpecName(name.c_str());
    // A name whose file already exists is refused like an unusable one, so neither saving nor a
    // new game takes over an existing fort's file.
    if (!*file || findFileLocation(file) != FL_NOT_FOUND)
    {
        showTell("NameRequired");
        return refuse();
    }
    // Saving gives the open fort the new name through setCurFort, which also moves its file. A new
    // game only posts the command with the name. The cleaned name passes isValidFortName, as dots,
    // slashes and control characters have become blanks.
    if (saveFort)
        setCurFort(name.c_str());
    else
        postCommandText(cmdReadFort, 0, name.c_str());
    return true;
}

bool NameDialog::cancel()
{
    // Where a name is compulsory, cancelling is answered with the same message as a bad name, and
    // false.
    if (mayCancel)
        return true;
    showTell("NameRequired");
    return false;
}

// --- The handle ---------------------------------------------------------------------------

HandleDialog::HandleDialog(bool cancelAllowed, const char* initialName)
    : EntryDialog(200, translateText("Пожалуйста, введите свое имя."), initialName ? initialName : curFortName(),
                  NAME_FIELD_LENGTH, HANDLE_REFUSED),
      mayCancel(cancelAllowed)
{
}

bool HandleDialog::accept()
{
    const std::string handle = acceptHandle(fieldText().c_str());
    // An empty result stands for both an empty field and a handle with a refused character.
    if (handle.empty())
        return refuse();
    // The handle is renamed before the command is posted, so the options are updated with the new
    // one.
    renameFortHandle(handle.c_str());
    postCommand(cmdUpdateMultiplayerOptions, 0, 0);
    return true;
}

bool HandleDialog::cancel()
{
    if (mayCancel)
        return true;
    showTell("NameRequired");
    return false;
}

// --- The battle description ---------------------------------------------------------------

DescriptionDialog::DescriptionDialog(const char* text)
    : EntryDialog(200, translateText("New battle description:"),
                  text && *text ? text : translateText("Your Description Here"), DESCRIPTION_FIELD_LENGTH, nullptr)
{
}

bool DescriptionDialog::accept()
{
    // An empty description is sent as well; nothing is refused here. The temporary strings live
    // until the call returns, so the pointer passed stays valid for its duration.
    sendChalBattleUpdate(-1, acceptDescription(fieldText().c_str()).c_str(), 0);
    return true;
}

// --- The root server's address ------------------------------------------------------------

ServerAddressDialog::ServerAddressDialog() : EntryDialog(300, translateText("Адрес Сервера?"), "", 0, nullptr)
{
    // Replaces the 0 given to the base constructor with the limit of the first step; the later
    // steps bring theirs through restep.
    field->maxLength = ADDRESS_FIELD_LENGTH;
}

bool ServerAddressDialog::accept()
{
    // The step has to be read before answer is called, because an accepted answer moves it on and
    // the question just answered could no longer be told.
    const AddressStep before = answers.step();
    const ServerAddressAnswers::Result result = answers.answer(fieldText().c_str());
    if (!result.accepted)
    {
        // Only a port of 0 or one that is no number brings a refill, the fallback port. Other
        // refusals keep what was typed, cut at its line break.
        if (result.refill)
            field->setText(result.field.c_str());
        else
            refuse();
        return false;
    }
    if (before == AddressStep::Address)
    {
        restep(translateText("Номер Порта Сервера?"), result.field.c_str(), PORT_FIELD_LENGTH);
        // The answer was accepted, yet false is returned because the dialog still has the port to
        // ask for.
        return false;
    }
    if (before == AddressStep::Port)
    {
        restep(translateText("Nickname Сервера?"), result.field.c_str(), NICKNAME_FIELD_LENGTH);
        return false;
    }
    // Only an accepted nickname gets this far, so host, port and nickname are all set when the
    // entry is built.
    const std::string entry = answers.entry();
    if (addRootServer(entry.c_str(), 1) < 0)
        return false;
    saveRootServers();
    // The new server is looked up by "address:port", without the nickname, and its index in the
    // list becomes the current server's setting. If it is not found, the setting stays as it was.
    const int index = findRootServer(answers.addressAndPort().c_str());
    if (index >= 0)
    {
        setConfigString("curServer", std::to_string(index).c_str());
        postCommand(cmdUpdateMultiplayerOptions, 0, 0);
    }
    trace(19, "Root server \"%s\" added\n", entry);
    return true;
}
