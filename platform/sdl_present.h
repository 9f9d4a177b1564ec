/// @file Presentation of the window's 8-bit picture: through the window's own
/// framebuffer, where only the changed rectangles are converted and sent, or through a
/// renderer's streaming texture where a graphics processor draws it.
#pragma once

#include "platform/window.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

/// Shows the picture of one window.
class SdlPresenter
{
public:
    virtual ~SdlPresenter() = default;

    /// Converts the rectangles (clipped to the picture, none empty) of the picture
    /// through lut (0xAARRGGBB by colour index) and shows them. Whole: every pixel and
    /// the black border around the picture, as after a palette change or a new size.
    virtual void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count, const uint32_t* lut,
                         bool whole) = 0;

    /// Where the picture lies on the output: the largest whole multiple of its size
    /// that fits (at least 1), centred.
    virtual SDL_Rect outputRect() = 0;

    /// The output as shown, 0xAARRGGBB; false when it cannot be read.
    virtual bool readOutput(std::vector<uint32_t>& pixels, int& width, int& height) = 0;

    /// "framebuffer", or the name of the renderer drawing the texture.
    virtual const char* name() const = 0;
};

/// The cheapest way to show the picture in the window: a renderer where a graphics
/// processor draws (SDL_RENDER_DRIVER names one to use in any case), otherwise the
/// window's framebuffer (no graphics device, an OpenGL that draws in software, the
/// dummy driver). Null when nothing can show it.
std::unique_ptr<SdlPresenter> makeSdlPresenter(SDL_Window* window, int width, int height);

/// The largest whole multiple of width x height that fits in the output (at least 1),
/// centred on it.
SDL_Rect centredWholeMultiple(int outputWidth, int outputHeight, int width, int height);
