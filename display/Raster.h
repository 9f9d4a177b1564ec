/// @file The raster primitives: 8-bit pixels written into a memory bitmap through a
/// clip rectangle (shapes plain, translated, transformed and remapped, lines,
/// ellipses, fills, and the shape scanner).
#pragma once

#include <cstddef>
#include <cstdint>

/// The bitmap being drawn into; rows follow each other at xMax + 1 bytes.
struct RasterWindow
{
    uint8_t* bits = nullptr; ///< the top-left pixel
    int32_t xMax = -1;       ///< row length (pitch) - 1
    int32_t yMax = -1;       ///< number of rows - 1
    int32_t pixelStride = 1;
    int32_t bytesPerPixel = 1;
};

/// A clip rectangle within a window. (x0, y0) is also the origin of the coordinates
/// passed to every primitive; the corners are inclusive and clamped to the window
/// before use.
struct RasterPane
{
    RasterWindow* window = nullptr;
    int32_t x0 = 0, y0 = 0;
    int32_t x1 = -1, y1 = -1;
};

/// Result codes of the shape and fill primitives; callers need not act on them.
enum RasterResult : int
{
    RASTER_DONE = 0,
    RASTER_EMPTY_WINDOW = -1,  ///< xMax + 1 <= 0 or yMax + 1 <= 0
    RASTER_EMPTY_PANE = -2,    ///< nothing left after clamping to the window
    RASTER_OUTSIDE = -3,       ///< the shape lies wholly outside the pane
    RASTER_EMPTY_SHAPE = -4,   ///< xmax < xmin or ymax < ymin, or no such shape
    RASTER_WORK_TOO_SMALL = -5 ///< a transformed draw's box does not fit its work buffer
};

/// Results of rasterLine besides the two window and pane codes.
enum RasterLineResult : int
{
    RASTER_LINE_DRAWN = 0,
    RASTER_LINE_CLIPPED = 1,
    RASTER_LINE_OUTSIDE = 2
};

/// Full turn of the angles taken by the transformed draws, in tenths of a degree.
inline constexpr int RASTER_FULL_TURN = 3600;
/// 1.0 in the 16.16 scales.
inline constexpr int32_t RASTER_UNIT_SCALE = 0x10000;

struct RasterPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

/// Solid line of the low byte of colour, both ends included. A clipped line lights
/// exactly the pixels of the unclipped line that lie inside the pane.
int rasterLine(const RasterPane* pane, int x0, int y0, int x1, int y1, int colour);

/// Shape n of a table with its hot spot at (x, y).
int rasterDrawShape(const RasterPane* pane, const void* table, int n, int x, int y);
/// The same, every drawn pixel p written as translation[p].
int rasterDrawShapeTranslated(const RasterPane* pane, const void* table, int n, int x, int y);
/// Copies 256 bytes into the translation table of the translated draws.
void rasterSetTranslation(const uint8_t* table);
/// The module's current translation table (256 bytes).
const uint8_t* rasterTranslation();

/// Shape n rotated by angle about its hot spot and scaled, the hot spot at (x, y); with
/// translate every pixel passes the translation table. work holds at least the shape
/// box's width * height bytes (workSize tells how many it has); colour 255 is
/// transparent.
int rasterTransformShape(const RasterPane* pane, const void* table, int n, int x, int y,
                         uint8_t* work, size_t workSize, int angle, int32_t xScale,
                         int32_t yScale, bool translate);
/// The shape's silhouette, transformed like rasterTransformShape, recolours what is in
/// the window: every covered pixel d becomes colourTable[d].
int rasterTransformShapeRemap(const RasterPane* pane, const void* table, int n, int x, int y,
                              uint8_t* work, size_t workSize, int angle, int32_t xScale,
                              int32_t yScale, const uint8_t* colourTable);
/// The untransformed silhouette (angle 0, both scales 1), which needs no work buffer:
/// what rasterTransformShapeRemap does then with a buffer large enough.
int rasterRemapShape(const RasterPane* pane, const void* table, int n, int x, int y, const uint8_t* colourTable);

/// Fills the clamped pane with one colour.
int rasterWipePane(const RasterPane* pane, int colour);

/// Encodes the pane's pixels as a one-shape table with the given transparent colour
/// and hot spot (relative to the pane origin). Answers the size in bytes (or -1/-2);
/// bytes are written only while they fit into capacity, so a result larger than
/// capacity means the buffer holds no usable shape. A null buffer only measures.
int rasterScanShape(const RasterPane* pane, int transparent, int hotX, int hotY, uint8_t* buffer,
                    size_t capacity);

/// (width << 16) | height of shape n; both halves read back as signed 16-bit.
int32_t rasterShapeSize(const void* table, int n);
/// (xmin << 16) | (ymin & 0xFFFF) of shape n.
int32_t rasterShapeOrigin(const void* table, int n);

/// Ellipse outline with half-axes rx, ry about (xc, yc); a zero half-axis draws the
/// line across, a negative one draws nothing.
int rasterEllipse(const RasterPane* pane, int xc, int yc, int rx, int ry, int colour);

/// Cosine and sine of an angle in tenths of a degree, 16.16, from the 901-entry table.
void rasterCosSin(int angle, int32_t* cosine, int32_t* sine);
/// The transformed draws' point map: scale the offset from centre, rotate it, add centre.
void rasterRotatePoint(const RasterPoint& src, RasterPoint& dst, const RasterPoint& centre,
                       int angle, int32_t xScale, int32_t yScale);
