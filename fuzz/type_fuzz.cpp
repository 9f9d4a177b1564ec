/// @file Fuzz target: type definition files from arbitrary bytes (NUL bytes separate up to
/// four files). Parsing, interpretation and every frame lookup must stay inside their
/// buffers and records, whatever the text.
#include "tests/world/typeTestSupport.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool databaseReady = [] {
        // Two frames for each of the first three types, none for the rest.
        masterShapeDatabase.adopt(buildShapeDatabase({{{1, 2}, {3, 4}}, {{5, 6}, {0, 0}}, {{7, 8}, {9, 1}}}));
        masterShapeDatabase.findBlocks(NUM_OBJECT_TYPES);
        return true;
    }();
    (void)databaseReady;

    std::vector<std::pair<std::string, std::string>> files;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size && files.size() < 4; ++i)
        if (i == size || data[i] == 0)
        {
            files.emplace_back(getObjectTypeName(static_cast<int>(files.size())), std::string(text + start, i - start));
            start = i + 1;
        }

    resetTypeTable();
    MemoryTypeSource source(files);
    loadTypeFiles(source);

    FrameHeader header;
    int16_t wx[8], wy[8];
    for (int typeNum = firstObjectType - 1; typeNum < firstObjectType + 5; ++typeNum)
    {
        const RiftType& type = *getType(typeNum);
        for (int frame = -1; frame <= type.numFrames; ++frame)
        {
            (void)type.getFrameHeader(frame, header);
            (void)type.getFrameShape(frame);
        }
        (void)type.getHotPoints(wx, wy, 8);
        for (const FrameKey& key : type.frameKeys)
        {
            (void)type.pickFrame(key.letter(), key.second(), -1);
            (void)type.pickFrame(key.second(), key.letter(), key.flags());
            (void)type.tryFindFrameWithFlags(key.letter(), key.second(), key.variant(), key.flags());
        }
    }
    return 0;
}
