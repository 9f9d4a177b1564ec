/// @file The master shape database: one read-only mapping, its shape blocks in type order,
/// and the binding of each world type to its block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/RiftType.h"

class MappedFile;

class ShapeDatabase
{
public:
    ShapeDatabase();
    ~ShapeDatabase();
    ShapeDatabase(const ShapeDatabase&) = delete;
    ShapeDatabase& operator=(const ShapeDatabase&) = delete;

    /// Opens a data file through the file layer: a loose file is mapped, a file inside
    /// a data archive is read into one heap buffer. False when it is found nowhere or
    /// cannot be read.
    bool open(const char* name);
    /// Takes the database from bytes in memory.
    void adopt(std::vector<uint8_t> bytes);
    void close();

    bool isOpen() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    /// Finds the markers of the first `count` blocks: block n is the first 4-byte
    /// aligned "1.10" within 1000 words after block n - 1's marker (after the start
    /// for block 0). A block not found is reported and stays missing; the search never
    /// passes the end of the data. Answers how many blocks were found.
    int findBlocks(int count);
    /// Block n and the bytes from it to the end of the data; null when missing or
    /// when its table is malformed (reported once).
    const uint8_t* block(int n, size_t* available);

private:
    void setBytes(const uint8_t* data, size_t size);

    std::unique_ptr<MappedFile> mapping_;
    std::vector<uint8_t> heap_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<int64_t> blocks_;    ///< offset of each block, -1 when missing
    std::vector<int8_t> validated_;  ///< per block: 0 not checked, 1 good, -1 malformed
};

/// The database of all world types ("_shapes.shp").
extern ShapeDatabase masterShapeDatabase;

/// Name of the master shape database in the data directory.
inline constexpr const char* MASTER_SHAPE_DATABASE_NAME = "d\\_shapes.shp";

/// Gives a world type its own block (block typeNum - 70) of the master database;
/// without one the type has no shapes, and so no frame pictures.
void bindShapeBlock(RiftType& type);
