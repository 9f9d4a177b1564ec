/// @file Font faces through FreeType with the sizing of the classic text interface:
/// faces found in font folders, Windows face names resolved to them, and glyphs of
/// Windows-1251 codes rendered as one-bit ink at a cell height.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One face of a font file.
struct PlatformFontFace
{
    std::string family; ///< as the file names it ("Liberation Sans")
    std::string style;  ///< "Regular", "Bold Italic", ...
    std::string path;   ///< native path of the file
    int index = 0;      ///< face number inside the file
    bool bold = false;
    bool italic = false;
};

/// The scalable faces with Latin letters in the font files under the native directories
/// (searched recursively), sorted by family, style and path.
std::vector<PlatformFontFace> platformListFontFaces(const std::vector<std::string>& directories);

/// The face to use for a face name: the family itself, else its metric-compatible
/// stand-in ("Arial", "Courier New", "Times New Roman"), else a plain or monospaced
/// fallback, else the first face; null when there is none. The style nearest to bold
/// and italic is taken; what it lacks is reported for synthesis.
const PlatformFontFace* platformFindFontFace(const std::vector<PlatformFontFace>& faces, const char* name, bool bold,
                                             bool italic, bool& synthBold, bool& synthItalic);

/// One rendered glyph: ink is width x rows bytes, 1 where the glyph is drawn. left is the
/// distance from the pen to the ink, top the height of the ink's top above the baseline.
struct PlatformGlyph
{
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> ink;
};

class PlatformFont
{
public:
    /// Opens a face at a cell height (ascent + descent) in pixels; synthetic bold and
    /// slant when asked. Null when the file cannot be used.
    static std::unique_ptr<PlatformFont> open(const PlatformFontFace& face, int cellHeight, bool embolden, bool oblique);
    virtual ~PlatformFont() = default;

    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    /// Renders a Windows-1251 character code; false when the code is a control code,
    /// has no character, or the face has no glyph for it.
    virtual bool renderCode(uint8_t code, PlatformGlyph& glyph) = 0;
};
