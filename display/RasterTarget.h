/// @file The current drawing target of the drawing wrappers: the raster window over
/// the locked drawing surface and the current clip pane, both published by the screen.
#pragma once

#include "display/Raster.h"

/// The window over the locked drawing surface (bits null while it is not locked).
extern RasterWindow theRasterWindow;
/// The current clip pane; its window is theRasterWindow unless drawing is redirected
/// into a private buffer.
extern RasterPane theRasterPane;

/// Makes a window and pane over a private buffer current and puts the previous pane
/// back when it ends.
class RasterTargetSaver
{
public:
    RasterTargetSaver(uint8_t* bits, int width, int height);
    ~RasterTargetSaver();
    RasterTargetSaver(const RasterTargetSaver&) = delete;
    RasterTargetSaver& operator=(const RasterTargetSaver&) = delete;

private:
    RasterWindow window_;
    RasterPane saved_;
};
