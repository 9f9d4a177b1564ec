/// @file Full-screen movies played in a movie gump.
#pragma once

/// The movie library's set-up and end (start-up and the out-of-memory exit).
void initMovieSystem();
void shutdownMovieSystem();
/// Starts a movie; 1 when one was started, 0 otherwise.
int playMovie(const char* fileName);
/// Whether a movie plays.
bool isMoviePlaying();
