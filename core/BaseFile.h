/// @file The file object of every loader and the file layer around it: two data
/// directories, each with loose files and data archives, searched in a fixed order.
#pragma once

#include "core/exceptions.h"

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int BF_MAX_PATH = 256;

/// Open modes.
constexpr int BF_READ = 0;   ///< "rb"
constexpr int BF_UPDATE = 1; ///< "r+b"; "w+b" when missing and creation is allowed
constexpr int BF_WRITE = 2;  ///< "w+b": created or emptied

/// Location codes of findFileLocation and resolveFileName.
constexpr int FL_NOT_FOUND = 0;
constexpr int FL_LOOSE_1 = 1;
constexpr int FL_ARCHIVE_1 = 2;
constexpr int FL_LOOSE_2 = 3;
constexpr int FL_ARCHIVE_2 = 4;
constexpr int FL_ABSOLUTE = 5;

/// The install directory (base path 1) and the second data directory (base path 2,
/// the same as base path 1 until one is set; a null path unsets it). 256 characters
/// or more are refused.
void setBasePath(const char* path);
void setSecondBasePath(const char* path);
const char* getBasePath();
const char* getSecondBasePath();

/// A name with a drive or a server part, or with a leading separator that names a real
/// place: inside a data directory, or under a directory that exists at the root. Other
/// names with a leading separator ("\d\x.type", as archives and the file finder write
/// them) are relative to the data directories.
bool isAbsoluteName(const char* name);

/// The data directory joined with a relative name ("." and leading separators of the
/// name absorbed); an empty base leaves the name relative to the current directory.
std::string joinBasePath(const char* base, const char* name);

class BaseFile
{
public:
    BaseFile() = default;
    ~BaseFile();
    BaseFile(const BaseFile&) = delete;
    BaseFile& operator=(const BaseFile&) = delete;

    /// Opens a relative name as a loose file under base path 1, in archive list 1, as
    /// a loose file under base path 2, in archive list 2; an absolute name as it stands
    /// (and, for reading, in the archives by its part inside a data directory). A file
    /// from an archive is a read-only window onto it, unscrambled as it is read.
    /// Throws EX_UNABLE_TO_OPEN_FILE with the name when it is found nowhere.
    void open(const char* name, int mode = BF_READ, bool allowCreate = false);
    /// The stream's close result (0 when already closed).
    int close();

    /// XOR key applied by file position (copied; null or "" clears it).
    void setKey(const char* key);

    int64_t tell();
    /// origin 0 start, 1 current, 2 end (of the window for an archived file). Answers
    /// 0 on success; a position before the start is refused.
    int seek(int64_t offset, int origin);
    int64_t size();
    /// Reads up to n bytes (from position unless it is -1); answers the count read.
    /// An archived file never reads past its window.
    int64_t read(void* buffer, int64_t n, int64_t position = -1);
    /// Writes n bytes (at position unless -1); an archived file refuses ("!subfile").
    int64_t write(const void* buffer, int64_t n, int64_t position = -1);
    /// Reads through the next line feed (stored) or the end; at most n bytes are stored,
    /// the rest of a longer line is read and dropped; no terminator is added. Answers
    /// the count stored.
    int readLine(char* buffer, int n);
    bool isOpen() const { return stream != nullptr; }
    bool isSubfile() const { return (flags & 1) != 0; }
    /// An archived file at or past its window's end; a loose file at end of file.
    bool atEnd();

private:
    bool openLoose(const char* path, int mode, bool allowCreate);
    bool openArchived(int which, const char* name);
    void prepareDirection(bool writing);
    void applyKey(unsigned char* bytes, int64_t n, int64_t position) const;

    FILE* stream = nullptr;
    int flags = 0;
    int64_t windowStart = 0;
    int64_t windowLength = 0;
    char* key = nullptr;
    int keyLength = 0;
    int lastDirection = 0; ///< 1 read, 2 write: C streams need a seek between the two
};

/// The file read whole into a block from std::malloc (size + spare bytes, at least 4;
/// the caller frees it). With checkExists a file found nowhere gives null; otherwise it
/// throws as BaseFile::open does.
char* loadWholeFile(const char* name, bool checkExists, int64_t* sizeOut, int spare = 0);
char* loadWholeFile(const char* name, bool checkExists, int* sizeOut, int spare = 0);

/// Saves data as the whole file: a new file is written beside it, put on disk and
/// renamed over the old one, so the result is exactly data (XORed by position with key
/// when one is given). A relative name lands under base path 1. Throws
/// EX_UNABLE_TO_OPEN_FILE when the file cannot be created or is read-only; answers 1
/// when saved, 0 when writing failed (traced; the old file is kept).
int saveWholeFile(const char* name, const void* data, int64_t length, const char* key = nullptr);

/// The name opens for reading as it stands.
bool canOpenForRead(const char* name);
/// Where the file is found: FL_NOT_FOUND .. FL_ABSOLUTE.
int findFileLocation(const char* name);
/// The name to open (the full path of a loose file, the name itself for an archived or
/// absolute one), or null; code receives the location. The answer stays valid until
/// the fourth following call.
const char* resolveFileName(const char* name, int* code = nullptr);
/// Deletes the file (a relative name under base path 1); answers success.
bool removeFile(const char* name);
/// 1 when the file may not be written: archived, or without write permission.
int isFileReadOnly(const char* name);
/// Gives the file write permission.
void makeFileWritable(const char* name);
