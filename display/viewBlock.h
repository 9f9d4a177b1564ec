/// @file The renderer's view block: scroll position, tile size and zoom of the board
/// view, kept by the renderer and published for every other reader.
#pragma once

#include <cstdint>

/// Pixels per tile at zoom 1.0.
inline constexpr int BASE_TILE_W = 16;
inline constexpr int BASE_TILE_H = 11;
/// 1.0 in the 16.16 zoom.
inline constexpr int32_t ZOOM_ONE = 0x10000;

/// 64 bytes; the main loop copies them into its view snapshot after every frame.
struct ViewBlock
{
    float viewX = 0, viewY = 0;     ///< scroll position in tiles
    int32_t tileW = BASE_TILE_W;    ///< BASE_TILE_W * zoom >> 16
    int32_t tileH = BASE_TILE_H;
    int32_t baseTileW = BASE_TILE_W;
    int32_t baseTileH = BASE_TILE_H;
    int32_t zoom = ZOOM_ONE;        ///< 16.16
    int32_t scrollPixX = 0;         ///< scroll position in pixels, never negative
    int32_t scrollPixY = 0;
    float tileWf = BASE_TILE_W, tileHf = BASE_TILE_H;
    float zoomf = 1.0f;             ///< zoom / 65536: the factor effects scale their time by
    float scrollPixXf = 0, scrollPixYf = 0;
    int32_t maxScrollX = 0;         ///< board width * tileW - screen width
    int32_t maxScrollY = 0;
};
static_assert(sizeof(ViewBlock) == 64, "the view snapshot copies 64 bytes");

/// The copy of the view that conversions, the cloud layer and the meta display read.
extern ViewBlock publishedView;
