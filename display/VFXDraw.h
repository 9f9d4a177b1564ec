/// @file The drawing interface the game calls: wrappers over the raster primitives in
/// screen coordinates, the pixel hit test through testBuffer, and run-time shape
/// compression.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int TEST_BUFFER_WIDTH = 200;
inline constexpr int TEST_BUFFER_HEIGHT = 200;
inline constexpr size_t TEST_BUFFER_SIZE = size_t(TEST_BUFFER_WIDTH) * TEST_BUFFER_HEIGHT;
/// The second work buffer, used by transformed draws into testBuffer.
inline constexpr size_t SCALE_WORK_BUFFER_SIZE = 40000;
/// Capacity of the buffer compressToShape answers.
inline constexpr int TEMP_BUFFER_SIZE = 8192;

/// Target of drawShapeToTestBuffer and work buffer of the screen's transformed draws.
extern uint8_t testBuffer[TEST_BUFFER_SIZE];

/// Shape n with its hot spot at screen point (x, y), in the current pane; a null table
/// draws nothing.
void drawShape(const void* table, int n, int x, int y);
/// The same through the table set by setTranslationTable.
void drawShapeTranslated(const void* table, int n, int x, int y);
/// Selects the 256-byte table of the translated draws (the bytes are copied).
void setTranslationTable(const uint8_t* table);
/// Rotated (tenths of a degree) and scaled (16.16) draws; 255 is transparent.
void drawShapeScaled(const void* table, int n, int x, int y, int angle, int32_t xScale,
                     int32_t yScale);
void drawShapeScaledTranslated(const void* table, int n, int x, int y, int angle, int32_t xScale,
                               int32_t yScale);
/// The shape's silhouette recolours the pixels under it: d becomes colourTable[d].
void drawShapeRemapped(const void* table, int n, int x, int y, const uint8_t* colourTable);
void drawLine(int x0, int y0, int x1, int y1, int colour);
/// Ellipse outline with half-axes radius and radius - 1.
void drawEllipse(int x, int y, int radius, int colour);

/// Fills testBuffer with 255 and draws the shape into it with its hot spot at (x, y),
/// each clamped to 0..199; answers testBuffer.
uint8_t* drawShapeToTestBuffer(const void* table, int n, int x, int y, int angle, int32_t xScale,
                               int32_t yScale);
/// True when the shape drawn with its hot spot at (x, y) covers (px, py) with a pixel
/// other than 255. A point that falls outside testBuffer after the hot spot's clamping
/// is a miss.
bool shapeHitTest(int px, int py, const void* table, int n, int x, int y, int angle,
                  int32_t xScale, int32_t yScale);

/// Encodes the rectangle (left, top, w, h) of an 8-bit picture of width x height bytes as
/// a one-shape table (or, withoutHead, the shape alone) with the hot spot relative to
/// the rectangle. The answer lives in a buffer of TEMP_BUFFER_SIZE bytes that the next
/// call overwrites; null (size 0) when the shape does not fit or nothing could be read.
const uint8_t* compressToShape(const uint8_t* bits, int width, int height, int left, int top,
                               int w, int h, int hotX, int hotY, int transparent, int* size,
                               bool withoutHead);
