/// @file The colours of a GIF picture: its colour table and transparent index, and the
/// picture loaded as RGBA pixels (the program icon).
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The transparent index of pictures that name none (the game's transparent colour).
inline constexpr int GIF_DEFAULT_TRANSPARENT = 255;

/// The first image's colours: its local table, else the global one; entries the file
/// does not give stay black. transparent is the index named by a graphic control
/// extension before the image, else GIF_DEFAULT_TRANSPARENT. False when the file is
/// not a GIF or has no colour table.
bool readGifColours(const uint8_t* data, size_t size, PaletteColor (&colours)[256], int& transparent);

/// Widest and tallest picture loadGifPicture takes.
inline constexpr int GIF_PICTURE_MAX_SIDE = 1024;

/// A decoded picture with the colours it was drawn in.
struct GifPicture
{
    std::vector<uint8_t> pixels; ///< width * height palette indices, rows top down
    int width = 0;
    int height = 0;
    PaletteColor colours[256] = {};
    int transparent = GIF_DEFAULT_TRANSPARENT;
};

/// Reads the named GIF through the file layer with its colours. False, with a trace
/// line and out empty, when the file is missing, refused or larger than
/// GIF_PICTURE_MAX_SIDE on a side.
bool loadGifPicture(const char* name, GifPicture& out);

/// The picture as width * height RGBA pixels (rows top down, 4 bytes each, the
/// transparent index with alpha 0); false, with the outputs empty, as loadGifPicture.
bool loadGifRgba(const char* name, std::vector<uint8_t>& rgba, int& width, int& height);
