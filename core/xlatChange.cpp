/// @file Switching the language from the options screen.
#include "core/xlat.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/state.h"

void changeLanguage(int index)
{
    if (index == getCurrentLanguage() || index < 0 || index >= NUM_LANGUAGES)
        return;
    setConfigString("currentLanguage", languageName(index));
    postCommand(cmdLanguageChanged, 0, 0);
    ++metaDisplayRequest;
}
