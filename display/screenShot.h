/// @file Screen shots as GIF files and the capture of consecutive frames as BMP files.
#pragma once

#include <cstdint>
#include <vector>

/// Size of the picture a screen shot or a captured frame holds.
inline constexpr int SCREEN_SHOT_WIDTH = 640;
inline constexpr int SCREEN_SHOT_HEIGHT = 480;
/// Frames kept by one capture; later frames are ignored.
inline constexpr int MAX_CAPTURED_FRAMES = 1000;
/// Names tried by one screen shot before it gives up.
inline constexpr int MAX_SCREEN_SHOT_NAMES = 10000;

/// Sets "GifOutName" to "pic%d.gif" with a counter that only grows while the program
/// runs and expands "GifOutSpec" until it names no existing file, then writes the
/// drawing surface there. Gives up (traced) when the expansion ignores "GifOutName"
/// and that file exists, or after MAX_SCREEN_SHOT_NAMES names. Answers success; the
/// caller then shows the tell "TellGifWritten".
bool takeScreenShot();

/// Writes width x height palette indices (rows pitch bytes apart) as a GIF file in the
/// colours of the palette now shown; answers success.
bool writeScreenGif(const char* path, const uint8_t* bits, int width, int height, int pitch);

/// The palette now shown as 256 red, green, blue triplets.
std::vector<uint8_t> currentPaletteRgb();

/// The capture flag: while it is set the frame step calls captureFrame.
extern int frameCaptureOn;
/// Forgets captured frames and turns the flag on.
void startFrameCapture();
/// Copies the drawing surface into the capture (up to MAX_CAPTURED_FRAMES frames).
void captureFrame();
/// Writes every captured frame as "%s%03d.bmp" with the value of "GifSequenceName",
/// frees them, shows a tell box naming the first and the last file, turns the flag
/// off, and answers the number of files written.
int writeFrameCapture();
