/// @file Bitmap fonts: seven slots rendered once from a font face into run-length
/// glyph pictures (cached in ".chfnt" files), text measured and drawn glyph by glyph
/// in palette colours.
#pragma once

#include "display/TextContext.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int FT_NUM_FONTS = 7;
inline constexpr int FONT_CHARSET_LEN = 256;
inline constexpr int FONT_RECORD_VERSION = 1;
/// Longest face name kept, without the terminator.
inline constexpr int MAX_FACE_NAME = 31;
/// The palette index of glyph pixels; drawing translates it to the text's colour.
inline constexpr int GLYPH_COLOR = 100;
/// The background of the rendering canvas, transparent in the glyph pictures.
inline constexpr int XCOLOR = 32;

/// One variant of a slot. A code without a glyph has an empty picture and widths 0.
struct FontRecord
{
    int32_t version = 0;
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t widths[FONT_CHARSET_LEN] = {};   ///< measuring width per code
    int32_t bearings[FONT_CHARSET_LEN] = {}; ///< left bearing per code (stored only)
    int32_t advances[FONT_CHARSET_LEN] = {}; ///< drawing advance per code
    std::vector<uint8_t> glyphs[FONT_CHARSET_LEN]; ///< one-shape tables, ink GLYPH_COLOR
    bool built = false;
};

/// Start-up: enumerates the faces and builds the fonts of the option "fontFaceName"
/// ("Arial" when empty).
void initFontSystem();
/// Rebuilds every slot for the face (null: "Arial"), from the caches where they are good.
void initFonts(const char* faceName);
void freeFonts();

int getWindowsFaceCount();
/// Face n of the enumeration, null when n is out of range.
const char* getWindowsFaceName(int n);
const char* getFontFaceName();

/// Width (the sum of the codes' widths) and the slot's nominal height; the shadow flag
/// adds the shadow offsets to both. length -1: up to the NUL.
void measureText(const char* text, int& outWidth, int& outHeight, const TextContext& context, int length = -1);
void getFontMetrics(int& outHeight, int& outAscent, int& outDescent, const TextContext& context);
/// Draws the text with its top left at (x, y) into the locked drawing target: the
/// shadow, then the outline, then the text. Answers the x after the text.
int drawText(const char* text, int x, int y, const TextContext& context, int length = -1);
void measureTextInFont(const char* text, int& outWidth, int& outHeight, int font, int length = -1);
int drawTextInFont(const char* text, int x, int y, int font, int colour, int length = -1);

/// The record a context draws with (the slot's normal record for a style it lacks).
const FontRecord* fontRecordFor(const TextContext& context);
/// The nominal pixel height of a slot (0 for the empty slot).
int fontSlotHeight(int slot);

// The cache files.

/// The cache file name of a variant ("normal", "italic", "bold") in the data
/// directory; the face name is made safe for a file name.
std::string fontCacheName(const char* face, const char* variant, int height, int weight);
/// The face name with every character that could change the file's place replaced.
std::string safeFaceName(const char* face);
/// Reads a cache file; false (the record untouched) unless every field and glyph is sound.
bool readFontCache(const char* fileName, FontRecord& record);
/// Writes a cache file by replacing it whole; false when it cannot be written.
bool writeFontCache(const char* fileName, const FontRecord& record);
