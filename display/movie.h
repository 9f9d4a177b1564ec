/// @file Full-screen movies played in a movie gump: the movie system's set-up and the
/// movie that plays over everything.
#pragma once

/// The movie decoder's set-up at start-up; answers 1.
int initMovieSystem();
/// Answers 1; nothing is held that the end of the program must release.
int shutdownMovieSystem();
/// Starts a full-screen modal movie that closes when done; 1 when one was started, 0
/// when the file cannot be played or another movie still plays.
int playMovie(const char* fileName);
/// Whether the movie playMovie started still exists.
bool isMoviePlaying();
