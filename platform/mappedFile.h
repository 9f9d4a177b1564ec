/// @file Read-only memory mapping of a whole file for the life of the object.
#pragma once

#include <cstddef>
#include <cstdint>

class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Maps the file at `path` (a program path, '\\' separators) read-only; false when it cannot be
    /// opened or mapped, or is empty. A previous mapping is released first.
    bool open(const char* path);
    void close();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
