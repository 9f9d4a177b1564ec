/// @file The current drawing target and its saver.
#include "display/RasterTarget.h"

RasterWindow theRasterWindow;
// With its last column and row at -1, the pane covers no pixels at first.
RasterPane theRasterPane{&theRasterWindow, 0, 0, -1, -1};

RasterTargetSaver::RasterTargetSaver(uint8_t* bits, int width, int height)
    : window_{bits, width - 1, height - 1, 1, 1}, saved_(theRasterPane)
{
    // The current pane now points into this object, so nested savers must end in reverse order.
    theRasterPane = RasterPane{&window_, 0, 0, width - 1, height - 1};
}

RasterTargetSaver::~RasterTargetSaver()
{
    theRasterPane = saved_;
}
