/// @file Movies: no movie library yet, so no movie ever plays.
#include "display/movie.h"

#include "core/standInCalls.h"

void initMovieSystem() {} // STAND-IN
void shutdownMovieSystem() {} // STAND-IN
int playMovie(const char*) { noteStandInCall("playMovie"); return 0; } // STAND-IN
bool isMoviePlaying() { return false; } // STAND-IN
