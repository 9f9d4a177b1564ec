/// @file FreeType faces, face-name resolution and one-bit glyph rendering (hinted for
/// one-bit output, so that widths are the same on every run).
#include "platform/freetype_font.h"

#include "platform/system.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace
{

// Starts FreeType on the first call and returns the same handle afterwards. A failed start is
// remembered and not tried again, so callers must be ready for null.
FT_Library library()
{
    static FT_Library lib = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
    }
    return lib;
}

bool isFontFile(const std::filesystem::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Appends the usable faces of one file. The caller has checked that library() is not null.
void addFaces(const std::string& path, std::vector<PlatformFontFace>& out)
{
    // A file is taken to hold one face until the first opens and tells the real number; a
    // collection then goes on, up to 64 faces.
    FT_Long count = 1;
    for (FT_Long i = 0; i < count && i < 64; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library(), path.c_str(), i, &face) != 0)
            return;
        count = face->num_faces;
        // renderCode looks glyphs up by Unicode character, so a face without a Unicode map is of
        // no use; the test for 'A' also drops faces without Latin letters.
        if (FT_IS_SCALABLE(face) && face->family_name && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
            FT_Get_Char_Index(face, 'A') != 0)
        {
            PlatformFontFace f;
            // The strings are copied because family_name and style_name belong to the face, which
            // is released below.
            f.family = face->family_name;
            f.style = face->style_name ? face->style_name : "";
            f.path = path;
            f.index = int(i);
            f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            out.push_back(f);
        }
        FT_Done_Face(face);
    }
}

/// Windows face names and the families drawn in their place.
struct Alias
{
    const char* name;
    const char* family;
    bool monospaced;
};
constexpr Alias ALIASES[] = {
    {"Arial", "Liberation Sans", false},
    {"Courier New", "Liberation Mono", true},
    {"Courier", "Liberation Mono", true},
    {"Times New Roman", "Liberation Serif", false},
    {"Arial Narrow", "Liberation Sans Narrow", false},
};

/// The best style of a family for the wanted one, or null when the family is missing.
const PlatformFontFace* pickStyle(const std::vector<PlatformFontFace>& faces, const char* family, bool bold,
                                  bool italic)
{
    const PlatformFontFace* best = nullptr;
    int bestScore = -1;
    // Weight counts three times, so it outranks slant. For bold upright, a bold face scores 2*3+2
    // = 8, bold italic 6, regular 1*3+2 = 5 and italic 3. For regular, italic scores 6 but bold
    // only 2.
    for (const PlatformFontFace& f : faces)
    {
        if (strcasecmp(f.family.c_str(), family) != 0)
            continue;
        // A missing slant or weight can be synthesised; an unwanted one cannot be removed.
        int score = (f.bold == bold ? 2 : (f.bold ? 0 : 1)) * 3 + (f.italic == italic ? 2 : (f.italic ? 0 : 1));
        // Strictly greater, so among equal scores the earliest face in the list wins; since the
        // lowest score is 0, a family with at least one face always yields one.
        if (score > bestScore)
        {
            // Points into the caller's vector, so the result is valid only while that vector is
            // unchanged.
            best = &f;
            bestScore = score;
        }
    }
    return best;
}

// Owns a face that PlatformFont::open has already sized and, if asked, slanted.
class FreeTypeFont final : public PlatformFont
{
public:
    FreeTypeFont(FT_Face face, bool embolden) : face_(face), embolden_(embolden) {}
    ~FreeTypeFont() override { FT_Done_Face(face_); }

    int ascent() const override { return int(face_->size->metrics.ascender >> 6); }
    // FreeType measures in 1/64 pixel and gives the descender as negative below the baseline: -192
    // >> 6 is -3, returned as 3.
    int descent() const override { return int(-(face_->size->metrics.descender >> 6)); }

    bool renderCode(uint8_t code, PlatformGlyph& glyph) override
    {
        // Cleared first, so a false answer leaves an empty glyph.
        glyph = PlatformGlyph{};
        const uint32_t cp = codePoint(code);
        if (cp == 0)
            return false;
        const FT_UInt index = FT_Get_Char_Index(face_, cp);
        // Index 0 is the face's missing-glyph box, which must not pass for a real character.
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0)
            return false;
        FT_GlyphSlot slot = face_->glyph;
        // Must come between loading and rendering, as it thickens the outline that is then
        // rendered. It can also widen the advance, which is therefore read afterwards.
        if (embolden_)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return false;
        const FT_Bitmap& bm = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = int(bm.width);
        glyph.rows = int(bm.rows);
        // Rounds to the nearest pixel: 480/64 = 7.5 gives 512 >> 6 = 8, while 479 gives 7.
        glyph.advance = int((slot->advance.x + 32) >> 6);
        glyph.ink.assign(size_t(glyph.width) * glyph.rows, 0);
        for (int y = 0; y < glyph.rows; ++y)
        {
            // With a negative pitch the top row lies last in memory: for 3 rows and pitch -2, row
            // 0 is at (0-3+1)*-2 = 4 and row 2 at 0.
            const uint8_t* row = bm.buffer + (bm.pitch >= 0 ? y : y - glyph.rows + 1) * bm.pitch;
            // Eight pixels share a byte, leftmost in the highest bit: x = 10 reads bit 5 of byte
            // 1.
            for (int x = 0; x < glyph.width; ++x)
                glyph.ink[size_t(y) * glyph.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return true;
    }

private:
    /// The Unicode character of a Windows-1251 code, 0 for control codes and the one
    /// code without a character.
    static uint32_t codePoint(uint8_t code)
    {
        if (code < 0x20 || code == 0x7F)
            return 0;
        const char text[2] = {char(code), 0};
        const std::string utf8 = cp1251ToUtf8(text);
        // A "?" that did not come from '?' itself marks a code without a character.
        if (utf8 == "?" && code != '?')
            return 0;
        const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
        if (utf8.size() == 1)
            return s[0];
        // Code 0xC0 arrives as the bytes D0 90: 0x10 << 6 | 0x10 = 0x410, the Cyrillic capital A.
        if (utf8.size() == 2)
            return uint32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
        if (utf8.size() == 3)
            return uint32_t(s[0] & 0x0F) << 12 | uint32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        return 0;
    }

    FT_Face face_;
    // Applied to each glyph in renderCode, unlike the slant, which is set once on the face.
    bool embolden_;
};

} // namespace

std::vector<PlatformFontFace> platformListFontFaces(const std::vector<std::string>& directories)
{
    std::vector<PlatformFontFace> faces;
    if (!library())
        return faces;
    namespace fs = std::filesystem;
    for (const std::string& dir : directories)
    {
        // Errors go here instead of being thrown: a missing directory is skipped, and a failed
        // step ends that directory's walk with the files found so far kept.
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            continue;
        std::vector<std::string> files;
        for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && isFontFile(it->path()))
                files.push_back(it->path().string());
        // Directory iteration has no defined order; sorting makes the list, and the choices made
        // from it, repeatable.
        std::sort(files.begin(), files.end());
        for (const std::string& f : files)
            addFaces(f, faces);
    }
    // Being stable, it leaves faces of equal family and style in the order of the directories
    // given, so pickStyle prefers the earlier directory.
    std::stable_sort(faces.begin(), faces.end(), [](const PlatformFontFace& a, const PlatformFontFace& b) {
        const int c = strcasecmp(a.family.c_str(), b.family.c_str());
        if (c != 0)
            return c < 0;
        return a.style < b.style;
    });
    return faces;
}

const PlatformFontFace* platformFindFontFace(const std::vector<PlatformFontFace>& faces, const char* name, bool bold,
                                             bool italic, bool& synthBold, bool& synthItalic)
{
    if (!name)
        name = "";
    const PlatformFontFace* found = pickStyle(faces, name, bold, italic);
    bool monospaced = false;
    // Runs even when the name itself was found, but then changes nothing that matters: monospaced
    // is read only while found is null.
    for (const Alias& a : ALIASES)
        if (strcasecmp(a.name, name) == 0)
        {
            monospaced = a.monospaced;
            if (!found)
                found = pickStyle(faces, a.family, bold, italic);
        }
    // "Courier New" without Liberation Mono ends at "DejaVu Sans Mono"; an unknown name ends at
    // "DejaVu Sans".
    if (!found)
        found = pickStyle(faces, monospaced ? "DejaVu Sans Mono" : "DejaVu Sans", bold, italic);
    if (!found && !faces.empty())
        found = &faces.front();
    // Set only for a trait that was asked for and is lacking; a bold face returned for a plain
    // request sets nothing. Both are false when no face was found.
    synthBold = found && bold && !found->bold;
    synthItalic = found && italic && !found->italic;
    return found;
}

std::unique_ptr<PlatformFont> PlatformFont::open(const PlatformFontFace& f, int cellHeight, bool embolden,
                                                 bool oblique)
{
    FT_Face face = nullptr;
    if (!library() || cellHeight <= 0 || FT_New_Face(library(), f.path.c_str(), f.index, &face) != 0)
        return nullptr;
    // Scales the face so that ascender to descender fills the cell. The height is in 1/64 pixel,
    // so 16 pixels are 1024; width 0 means the same scale as the height.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(cellHeight) << 6, 0, 0};
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Request_Size(face, &request) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    if (oblique)
    {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
        // Stays on the face and takes effect in each FT_Load_Glyph of renderCode. The factor
        // 0x366A/0x10000 is about 0.21, so a point 10 pixels above the baseline moves about 2 to
        // the right.
        FT_Set_Transform(face, &shear, nullptr);
    }
    // The new object takes over the face and releases it in its destructor.
    return std::make_unique<FreeTypeFont>(face, embolden);
}
