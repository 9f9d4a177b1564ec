/// @file Read-only mappings of whole files for the rest of the run.
#include "core/winUtil.h"

#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "platform/mappedFile.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

/// Mappings and heap copies handed out stay until the program ends.
std::vector<std::unique_ptr<MappedFile>>& mappings()
{
    static std::vector<std::unique_ptr<MappedFile>> all;
    return all;
}

struct FreeBlock
{
    void operator()(char* p) const { std::free(p); }
};
std::vector<std::unique_ptr<char, FreeBlock>>& copies()
{
    static std::vector<std::unique_ptr<char, FreeBlock>> all;
    return all;
}

} // namespace

const uint8_t* mapFileReadOnly(const char* name, size_t* size)
{
    if (size)
        *size = 0;
    int code = FL_NOT_FOUND;
    const char* resolved = resolveFileName(name, &code);
    if (resolved && (code == FL_LOOSE_1 || code == FL_LOOSE_2 || code == FL_ABSOLUTE))
    {
        auto map = std::make_unique<MappedFile>();
        bool mapped = map->open(resolved);
        if (!MX_ASSERT_TEXT(mapped, "p"))
            return nullptr;
        if (size)
            *size = map->size();
        mappings().push_back(std::move(map));
        return mappings().back()->data();
    }
    // An archived file has no file of its own to map: a heap copy serves.
    int length = 0;
    char* copy = resolved ? loadWholeFile(name, true, &length, 0) : nullptr;
    if (!MX_ASSERT_TEXT(copy != nullptr, "fh != INVALID_HANDLE_VALUE"))
        return nullptr;
    if (size)
        *size = static_cast<size_t>(length);
    copies().emplace_back(copy);
    return reinterpret_cast<const uint8_t*>(copy);
}

