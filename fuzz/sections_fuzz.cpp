/// @file Fuzz target: a sectioned file image (as a fort image arrives from the network)
/// read from arbitrary bytes. An accepted image must write back and read again to the
/// same sections.
#include "core/DataManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

class FuzzFile : public DataManager
{
public:
    const char* fileName() override { return "fuzz.dat"; }
    const char* sectionNames() override { return "/Subscriber/State/Mission/CoreData/Chaff/Badges/Deck//"; }
    void writeHeader(MemStream& out) override { out.writeInt16(0x0102); }
    int readHeader(MemStream& in) override { return in.readUInt16() == 0x0102; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, data, size);
    MemStream in;
    in.adopt(copy, static_cast<int>(size), static_cast<int>(size));
    FuzzFile file;
    if (!file.readHeader(in) || !file.readSections(in))
        return 0;

    // Read every section's contents as the template loader would: lengths and texts.
    for (Section* s = file.root; s; s = s->next)
    {
        s->stream.pos = 0;
        char text[40];
        while (s->stream.remaining() > 0)
            s->stream.readString(text, sizeof text);
    }

    MemStream image;
    if (!file.writeSections(image))
        return 0;
    image.pos = 2;
    FuzzFile again;
    if (!again.readSections(image))
        __builtin_trap();
    MemStream second;
    if (!again.writeSections(second) || second.end != image.end ||
        std::memcmp(second.buffer, image.buffer, static_cast<size_t>(image.end)) != 0)
        __builtin_trap();
    return 0;
}
