/// @file Switching the language from the options screen.
#include "core/xlat.h"

#include "core/ConfigInterface.h"
#include "core/pending.h"

void changeLanguage(int index)
{
    if (index == getCurrentLanguage() || index < 0 || index >= NUM_LANGUAGES)
        return;
    setConfigString("currentLanguage", languageName(index));
    postCommand(cmdLanguageChanged, 0, 0);
    requestMetaDisplayRefresh();
}
