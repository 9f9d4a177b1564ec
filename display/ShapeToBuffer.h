/// @file A squid's current picture drawn into a private buffer, for the effects that
/// break pictures apart.
#pragma once

#include <cstdint>

/// What the picture of a squid needs from the world.
struct SquidPicture
{
    const void* shapes = nullptr; ///< the type's validated shape block (with frame headers)
    int frame = 0;                ///< the current frame
    int numFrames = 0;            ///< the type's frame count
    bool overrideDraw = false;    ///< the OvDraw state flag: base frame plus drawExtra
    int baseFrame = -1;           ///< MainSquid::getBaseFrame; -1 draws no frame
    const uint8_t* colourRow = nullptr; ///< the owner's player-colour row, or null
    int shapeOffsetX = 0;         ///< the type's shape offset in pixels at zoom 1.0
    int shapeOffsetY = 0;
    /// The squid's extra drawing at a point of the current drawing target, or null.
    void (*drawExtra)(int sid, int x, int y) = nullptr;
};

/// Fills the picture of a world squid from the squid table; false for a free sid, a
/// form, or a type without shapes.
bool describeWorldSquid(int sid, SquidPicture& out);

/// The seams to the world, the renderer and the player colours; each may be null.
struct ShapeToBufferHooks
{
    /// False for a squid that cannot be drawn.
    bool (*describeSquid)(int sid, SquidPicture& out) = describeWorldSquid;
    /// The view zoom in 16.16 (1.0 when null).
    int32_t (*viewZoom)() = nullptr;
    /// The owner's row of the type's player colour tables, or null (no tables, owner 0).
    const uint8_t* (*ownerColours)(int typeNum, int owner) = nullptr;
};
extern ShapeToBufferHooks shapeToBufferHooks;

/// A new malloc block (freed by the caller with free) holding the squid's picture at
/// the current zoom on 255, with its size and hot spot. A squid that cannot be drawn
/// gets an 8 x 8 block of 255 with the hot spot (4, 4).
uint8_t* shapeToBuffer(int sid, int* width, int* height, int* hotX, int* hotY);

/// The same for a picture described by the caller.
uint8_t* drawSquidPicture(int sid, const SquidPicture& picture, int32_t zoom, int* width,
                          int* height, int* hotX, int* hotY);
