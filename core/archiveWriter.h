/// @file Making data archives in the format the file layer reads.
#pragma once

#include <string>
#include <vector>

struct ArchiveMember
{
    std::string name; ///< path relative to the data directory; stored with a leading '\'
    std::vector<unsigned char> data;
};

/// The whole archive image: header, index, entry block, then the members' data in
/// order, scrambled by position inside each member when asked.
std::vector<unsigned char> buildArchiveImage(const std::vector<ArchiveMember>& members, bool scrambled);

/// Writes the image to path (a new file renamed over the old one); answers success.
bool writeArchiveFile(const char* path, const std::vector<ArchiveMember>& members, bool scrambled);
