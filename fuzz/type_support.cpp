/// @file What the type table calls outside the readers, for its fuzz target: no sounds,
/// no tutorial, texts untranslated and unexpanded, option changes dropped, a still clock.
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "display/sound.h"
#include "units/mission.h"
#include "core/xlat.h"

Sound* getSound(const char*) { return nullptr; }
bool inTutorial = false;

const char* translateText(const char* text) { return text; }

const char* expandConfigText(const char* text, int, const char*, const char*, const char*) { return text; }

void setConfigInt(const char*, int) {}

double now() { return 0.0; }
