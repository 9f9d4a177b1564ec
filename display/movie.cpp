/// @file The movie that plays over everything: a full-screen, modal movie gump in front
/// of every dialog.
#include "display/movie.h"

#include "core/mxassert.h"
#include "display/MovieGump.h"
#include "display/Screen.h"
#include "platform/movie.h"

// Drives one full-screen movie through the shared pointer currentMovie. playMovie looks there
// first, then creates, sizes and starts a new gump and stores it, while isMoviePlaying just tests
// the pointer.
int initMovieSystem()
{
    movieSystemInit();
    return 1;
}

int shutdownMovieSystem()
{
    return 1;
}

int playMovie(const char* fileName)
{
    if (!MX_ASSERT_TEXT(fileName != nullptr, "filename != NULL"))
        return 0;
    if (currentMovie)
    {
        // A movie short of its last frame is left untouched and the call answers 0; one that has
        // reached it gives way to the new movie.
        if (!currentMovie->atLastFrame())
            return 0;
        currentMovie->kill();
        // Cleared before the new gump is created, so a failed creation leaves no pointer to the
        // killed one.
        currentMovie = nullptr;
    }
    MovieGump* movie = createMovieGump(fileName);
    if (!movie)
        return 0;
    currentMovie = movie;
    movie->width = float(SCREEN_WIDTH);
    movie->height = float(SCREEN_HEIGHT);
    movie->displayWidth = movie->width * movie->scale;
    movie->displayHeight = movie->height * movie->scale;
    movie->setDialog(true);
    movie->setFullScreen(true);
    movie->setOption(MOVIE_CLOSE_WHEN_DONE, 1);
    movie->setOption(MOVIE_MODAL, 1);
    movie->place((float(SCREEN_WIDTH) - movie->width) * 0.5f,
                 (float(SCREEN_HEIGHT) - movie->height) * 0.5f, rootGump, 0);
    movie->depth = MOVIE_GUMP_DEPTH;

    fillScreenRectAndPresent(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    movie->start();
    return 1;
}

bool isMoviePlaying()
{
    return currentMovie != nullptr;
}
