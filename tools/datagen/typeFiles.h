/// @file The type files as the generator reads them: the frame lines (which picture each
/// frame is) and the few attributes the pictures depend on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

/// One frame line: its key and its picture reference ("pose" # number).
struct FrameSpec
{
    int index = 0;
    char k0 = 'A', k1 = 'P';
    int variant = 0;
    uint8_t flags = 0;               ///< frame flag bits (fringe 0x1 .. hard 0x40)
    std::vector<std::string> words;  ///< every word between the colons, as written
    std::string pose;
    int number = 0;

    bool has(const char* word) const;
};

struct TypeSpec
{
    std::string name;
    int number = 0; ///< 70 + position in the name list
    std::vector<std::string> flags;
    std::map<std::string, std::string> attributes; ///< names lower-cased, values as written
    std::vector<FrameSpec> frames;
    std::string sourceText; ///< the file as read (UTF-8)

    bool hasFlag(const char* word) const;
    std::string attribute(const char* name, const char* fallback = "") const;
    double number_(const char* name, double fallback) const;
    int footX() const { return int(number_("footx", 1)); }
    int footY() const { return int(number_("footy", 1)); }
    int height() const { return int(number_("height", 0)); }
    int theme() const; ///< 0 wind, 1 rain, 2 thunder, 3 sun, 4 none
};

/// Reads one type file's text; problems (a frame line that does not scan) are added to
/// errors as "name: text".
TypeSpec readTypeSpec(const std::string& name, int number, const std::string& text,
                      std::vector<std::string>& errors);

/// Reads the 101 type files "<dir>/<name>.type" in name-list order.
std::vector<TypeSpec> readTypeSpecs(const std::string& dir, std::vector<std::string>& errors);

/// The type name list (70 + index).
const std::vector<std::string>& objectTypeNames();

} // namespace datagen
