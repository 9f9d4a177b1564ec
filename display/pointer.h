/// @file The mouse pointer: its 18 pictures, shown by the system as colour pointers or
/// drawn by the renderer in the software-pointer mode, with nested visibility.
#pragma once

#include <cstdint>

inline constexpr int NUM_POINTER_IMAGES = 18;
inline constexpr int POINTER_SIZE = 32;
/// The shape table of the pointer pictures in the data set: frame n is image n
/// (frame 0 unused), each with its hot spot as the shape's origin.
inline constexpr const char* POINTER_SHAPES_FILE = "d\\pointers.shp";
/// The cursor resource number of each image (index 0: none).
extern const int pointerResourceIds[NUM_POINTER_IMAGES + 1];

/// Builds the pictures from the data set (a missing or malformed file gives empty
/// pictures) and the hot spots.
void initPointerShapes();
/// Forgets the pictures and the state (tests, the end of the program).
void freePointerShapes();
/// Nested visibility: show lowers the hide count by 1, hide raises it.
void showPointer(bool show);
/// Hide count 1, then one show: the pointer is visible.
void resetPointerShow();
void setPointerShape(int image);
/// Back to the plain pointer; in the software mode hideArrow false shows the desktop's
/// arrow instead (a system dialog is up) and stops drawing the software pointer.
void resetPointer(bool hideArrow);
/// The mouse moved to (x, y) in client pixels.
void moveSoftwarePointer(int x, int y);
/// Draws the software pointer into the drawing target (the renderer, per rectangle).
void drawSoftwarePointer();
/// The system pointers follow a palette change.
void refreshPointerColours();
/// The 32 x 32 picture of an image as the system pointer shows it: 0xFFRRGGBB in the
/// colours now shown, 0 where it is transparent. False when the picture is empty.
bool pointerArgb(int image, uint32_t* argb);

/// State for the renderer and the tests.
int pointerImage();
int pointerHideCount();
bool pointerArrowShown();
/// The software pointer's rectangle (left, top, right, bottom).
void softwarePointerRect(int& left, int& top, int& right, int& bottom);
/// The shape table of the pictures (19 frames), or null before initPointerShapes.
const uint8_t* pointerShapes();
void pointerHotSpot(int image, int& x, int& y);
