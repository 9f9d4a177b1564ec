/// @file Helpers of the type table tests: type files held in memory, a shape database
/// made from bytes, and the trace and assertion reports they cause.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/mxassert.h"
#include "core/trace.h"
#include "tests/support/trace_capture.h"
#include "display/ShapeTable.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/typeParser.h"

/// Type files given as (type name, text) pairs; a null text is a missing file.
class MemoryTypeSource : public TypeFileSource
{
public:
    explicit MemoryTypeSource(std::vector<std::pair<std::string, std::string>> files) : files_(std::move(files)) {}

    /// The file "<name>.type" of every object type from dir, in type order.
    static MemoryTypeSource fromDirectory(const std::filesystem::path& dir)
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < NUM_OBJECT_TYPES; ++i)
        {
            std::string name = getObjectTypeName(i);
            std::ifstream in(dir / (name + ".type"), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.emplace_back(name, text.str());
        }
        return MemoryTypeSource(std::move(files));
    }

    int fileCount() const override { return static_cast<int>(files_.size()); }
    const char* fileName(int index) const override { return files_[index].first.c_str(); }
    bool load(int index, std::string& text) override
    {
        text = files_[index].second;
        return !text.empty();
    }

private:
    std::vector<std::pair<std::string, std::string>> files_;
};

/// One frame picture of a test database: a 1 x 1 shape with its frame header.
struct TestFrame
{
    int16_t wx = 0;
    int16_t wy = 0;
    float tileW = 1.0f;
};

/// A master database of blocks in type order: the table heads back to back, then every
/// frame header and shape, `gapBytes` zero bytes after the heads.
inline std::vector<uint8_t> buildShapeDatabase(const std::vector<std::vector<TestFrame>>& blocks, size_t gapBytes = 0)
{
    size_t heads = 0;
    for (const auto& frames : blocks)
        heads += SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * frames.size();
    constexpr size_t SHAPE_BYTES = SHAPE_HEADER_SIZE + 3; // one run of one pixel, end of row
    std::vector<uint8_t> out(heads + gapBytes);
    size_t head = 0;
    for (const auto& frames : blocks)
    {
        std::memcpy(&out[head], SHAPE_TABLE_MARKER, 4);
        shapePutI32(&out[head + 4], static_cast<int32_t>(frames.size()));
        for (size_t n = 0; n < frames.size(); ++n)
        {
            size_t frameAt = out.size();
            out.resize(frameAt + FRAME_HEADER_SIZE + SHAPE_BYTES);
            FrameHeader header;
            header.tileW = frames[n].tileW;
            header.w = header.h = 1;
            header.wx = frames[n].wx;
            header.wy = frames[n].wy;
            writeFrameHeader(&out[frameAt], header);
            ShapeHeader shape; // a 1 x 1 picture at its hot spot
            writeShapeHeader(&out[frameAt + FRAME_HEADER_SIZE], shape);
            out[frameAt + FRAME_HEADER_SIZE + SHAPE_HEADER_SIZE] = 0x02;
            out[frameAt + FRAME_HEADER_SIZE + SHAPE_HEADER_SIZE + 1] = 7;
            int32_t offset = static_cast<int32_t>(frameAt + FRAME_HEADER_SIZE - head);
            shapePutI32(&out[head + SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n], offset);
        }
        head += SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * frames.size();
    }
    return out;
}

