/// @file The master shape database and the frame pictures and headers of the type records.
#include "world/shapeDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"
#include "platform/mappedFile.h"

// Holds the bytes of a shape file, finds the shape blocks in them and serves frame pictures to the
// type records. Both open and adopt end in setBytes, which drops all block offsets, so findBlocks
// has to run after them and before block or bindShapeBlock can give anything. A block is validated
// when it is first asked for. bindShapeBlock stores a plain pointer into the data in the type
// record, where the RiftType methods read it, so types must be bound again whenever the database
// is closed or replaced.
ShapeDatabase masterShapeDatabase;

namespace
{

constexpr int MARKER_WINDOW_WORDS = 1000;

} // namespace

ShapeDatabase::ShapeDatabase() : mapping_(std::make_unique<MappedFile>()) {}
ShapeDatabase::~ShapeDatabase()
{
    // Runs while the mapping and the heap buffer still exist, as members are destroyed after this
    // body.
    forgetImmutableShapes(data_);
}

void ShapeDatabase::setBytes(const uint8_t* data, size_t size)
{
    // The bytes never change while they are the database, so their shapes may be drawn
    // from decoded copies; the copies go with the bytes.
    forgetImmutableShapes(data_);
    // An empty buffer counts as no database: data_ becomes null and isOpen answers false.
    data_ = size ? data : nullptr;
    size_ = data_ ? size : 0;
    adoptImmutableShapes(data_, size_);
    blocks_.clear();
    validated_.clear();
}

bool ShapeDatabase::open(const char* name)
{
    // The old database goes first, so a failed open leaves none at all.
    close();
    int location = FL_NOT_FOUND;
    const char* resolved = resolveFileName(name, &location);
    if (!resolved)
        return false;
    if (location == FL_LOOSE_1 || location == FL_LOOSE_2 || location == FL_ABSOLUTE)
    {
        std::string path = resolved;
        if (!mapping_->open(path.c_str()))
            return false;
        setBytes(mapping_->data(), mapping_->size());
        return true;
    }
    // Archive members may be scrambled, so they are read (and unscrambled) whole.
    int64_t size = 0;
    char* bytes = nullptr;
    try
    {
        bytes = loadWholeFile(name, true, &size);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        return false;
    }
    if (!bytes || size <= 0)
    {
        std::free(bytes);
        return false;
    }
    std::vector<uint8_t> copy(bytes, bytes + size);
    std::free(bytes);
    if (copy.empty())
        return false;
    adopt(std::move(copy));
    return true;
}

void ShapeDatabase::adopt(std::vector<uint8_t> bytes)
{
    close();
    heap_ = std::move(bytes);
    // data_ now points into heap_, which must not be resized while these bytes are in use.
    setBytes(heap_.data(), heap_.size());
}

void ShapeDatabase::close()
{
    mapping_->close();
    heap_.clear();
    setBytes(nullptr, 0);
}

int ShapeDatabase::findBlocks(int count)
{
    blocks_.assign(count > 0 ? count : 0, -1);
    validated_.assign(blocks_.size(), 0);
    size_t cursor = 0;
    int found = 0;
    for (size_t n = 0; n < blocks_.size(); ++n)
    {
        int i = 0;
        size_t position = cursor;
        // The cursor starts at 0 and moves in steps of 4, which keeps the search aligned. After a
        // marker at offset 0, the next search looks at offsets 4 to 4000.
        for (; i < MARKER_WINDOW_WORDS && position + 4 <= size_; ++i, position += 4)
            if (std::memcmp(data_ + position, SHAPE_TABLE_MARKER, 4) == 0)
                break;
        if (i < MARKER_WINDOW_WORDS && position + 4 <= size_)
        {
            blocks_[n] = static_cast<int64_t>(position);
            cursor = position + 4;
            ++found;
            continue;
        }
        MX_ASSERT_TEXT(false, "i < 1000");
        if (position + 4 > size_)
        {
            trace(19, "shape database: %d of %d blocks found before its end\n", found, count);
            // The blocks not reached keep their -1 and so count as missing.
            break;
        }
        cursor = position + 4;
    }
    return found;
}

const uint8_t* ShapeDatabase::block(int n, size_t* available)
{
    if (n < 0 || n >= static_cast<int>(blocks_.size()) || blocks_[n] < 0)
        return nullptr;
    const uint8_t* table = data_ + blocks_[n];
    size_t bytes = size_ - static_cast<size_t>(blocks_[n]);
    // The result is remembered either way, so a malformed table is checked and reported once and
    // later calls just answer null.
    if (validated_[n] == 0)
    {
        const char* name = n < NUM_OBJECT_TYPES ? getObjectTypeName(n) : "";
        validated_[n] = validateShapeTable(table, bytes, true, name) ? 1 : -1;
    }
    if (validated_[n] < 0)
        return nullptr;
    if (available)
        *available = bytes;
    return table;
}

void bindShapeBlock(RiftType& type)
{
    size_t available = 0;
    type.shapes = masterShapeDatabase.block(type.getTypeNum() - firstObjectType, &available);
    type.shapesSize = type.shapes ? available : 0;
    // A shortage is only traced; pictureCount limits the frames to what the table holds.
    if (type.shapes && shapeTableCount(type.shapes) < type.numFrames)
        trace(19, "type %s: %d frames, but %d pictures in its shape block\n", type.name,
              type.numFrames, shapeTableCount(type.shapes));
}

// ---- frame pictures of a type record --------------------------------------------------

int RiftType::pictureCount() const
{
    if (!shapes)
        return 0;
    // Types with shadows keep one shadow picture per frame after their own frames.
    const int own = (typeFlags & (TYPE_FLAG_SHADOW | TYPE_FLAG_FLYER_SHADOW)) ? 2 * numFrames : numFrames;
    // With shadows, 12 frames ask for 24 pictures; a table of 20 limits the count to 20.
    return std::min(own, shapeTableCount(shapes));
}

const uint8_t* RiftType::getFrameShape(int frame, size_t* available) const
{
    if (!shapes || frame < 0 || frame >= pictureCount())
        return nullptr;
    const uint8_t* shape = shapeAt(shapes, frame);
    if (shape && available)
        *available = shapesSize - static_cast<size_t>(shape - shapes);
    return shape;
}

bool RiftType::getFrameHeader(int frame, FrameHeader& out) const
{
    // The shape itself is not needed here; the call checks the frame's range before the header is
    // read. On failure out stays untouched.
    if (!getFrameShape(frame))
        return false;
    out = readFrameHeader(shapes, frame);
    return true;
}

int RiftType::getHotPoints(int16_t* wx, int16_t* wy, int maxPoints) const
{
    int stored = 0;
    FrameHeader header;
    for (int frame = 0; frame < numFrames && stored < maxPoints; ++frame)
    {
        // A zero in either coordinate means no hot point. Skipped frames leave no gap, so an index
        // in wx and wy is not a frame number: points in frames 0 and 2 land at 0 and 1.
        if (!getFrameHeader(frame, header) || header.wx == 0 || header.wy == 0)
            continue;
        wx[stored] = header.wx;
        wy[stored] = header.wy;
        ++stored;
    }
    return stored;
}
