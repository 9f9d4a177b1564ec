/// @file Host files and directories: path translation, case-insensitive lookup with
/// a per-directory cache, directory listing by wildcard.
#include "platform/filesys.h"

#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace
{

/// A listing is trusted without a rescan only when it was taken this long after the
/// directory's last change, since a change within one tick of the file-system clock
/// does not move the directory's time stamp.
constexpr int64_t TRUST_AFTER_NS = 2'000'000'000;

// Only the bytes A to Z change, whatever the locale; the bytes of multibyte UTF-8 characters pass
// through as they are, so the result stays valid UTF-8.
std::string lowerAscii(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int64_t nanoseconds(const timespec& ts)
{
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One directory as last scanned. A new entry has both times at 0, which fails the trust test in
// findInDirectory and so forces a first scan.
struct DirListing
{
    int64_t changedNs = 0;
    int64_t scannedNs = 0;
    std::unordered_map<std::string, std::string> byLowerName; ///< lower case -> name on disk
};

// Guards dirCache. findInDirectory holds it through a whole scan, so no other thread sees a
// half-filled listing.
std::mutex cacheMutex;
std::unordered_map<std::string, DirListing> dirCache;

/// The entry of dir whose name equals name without case, or "" (dir is native).
std::string findInDirectory(const std::string& dir, const std::string& name)
{
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    // Read before the scan: a change made while the entries are being read moves the time stamp
    // past this value, and the next lookup scans again.
    const int64_t changed = nanoseconds(st.st_mtim);
    std::lock_guard<std::mutex> lock(cacheMutex);
    DirListing& listing = dirCache[dir];
    // With a directory changed at 10 s, a scan at 11 s is not trusted (11 is not above 12) and the
    // next lookup repeats it; a scan at 13 s serves until the time stamp moves.
    const bool trusted = listing.changedNs == changed && listing.scannedNs > changed + TRUST_AFTER_NS;
    if (!trusted)
    {
        listing.byLowerName.clear();
        if (DIR* d = opendir(dir.c_str()))
        {
            while (dirent* e = readdir(d))
            {
                std::string entry = e->d_name;
                auto [it, added] = listing.byLowerName.emplace(lowerAscii(entry), entry);
                // Of "Readme" and "README" the second is kept, being smaller in byte order,
                // whatever order readdir returns them in.
                if (!added && entry < it->second)
                    it->second = entry; // names that differ only in case: a fixed choice
            }
            closedir(d);
        }
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        listing.changedNs = changed;
        listing.scannedNs = nanoseconds(now);
    }
    auto found = listing.byLowerName.find(lowerAscii(name));
    return found == listing.byLowerName.end() ? std::string() : found->second;
}

bool existsNative(const std::string& path)
{
    // lstat does not follow links, so a dangling symbolic link still counts as existing and keeps
    // its name as written.
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

std::string joinNative(const std::string& dir, const std::string& name)
{
    // An empty dir must not gain a slash, or a relative path would turn into one from the root.
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string toNativeText(const char* path)
{
    // Slashes are replaced after the conversion. This cannot damage a character, since a UTF-8
    // multibyte sequence has no byte below 0x80. Null becomes an empty string.
    std::string s = cp1251ToUtf8(path ? path : "");
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Walks the path from the left, correcting one component at a time. If the disk holds "data/maps",
// "Data/MAPS/new.txt" becomes "data/maps/new.txt" even when new.txt is missing, so a file to be
// created lands in the existing directory.
std::string resolveCase(const std::string& path)
{
    // A path that exists exactly as written wins over other spellings and needs no directory scan.
    if (path.empty() || existsNative(path))
        return path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        // Drops the empty pieces that doubled, leading and trailing slashes leave; the root and a
        // final slash are put back separately below.
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string current = path[0] == '/' ? "/" : "";
    size_t i = 0;
    for (; i < parts.size(); ++i)
    {
        const std::string& part = parts[i];
        std::string candidate = joinNative(current, part);
        if (part == "." || part == ".." || existsNative(candidate))
        {
            current = candidate;
            continue;
        }
        // The first component found in no case ends the search, since nothing can exist below it;
        // the loop after this one appends the rest unchanged.
        std::string actual = findInDirectory(current.empty() ? "." : current, part);
        if (actual.empty())
            break;
        current = joinNative(current, actual);
    }
    for (; i < parts.size(); ++i)
        current = joinNative(current, parts[i]);
    if (path.back() == '/' && (current.empty() || current.back() != '/'))
        current += '/';
    return current;
}

} // namespace

std::string platformNativePath(const char* path)
{
    return resolveCase(toNativeText(path));
}

FILE* platformOpenFile(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    std::string native = platformNativePath(path);
    FILE* f = std::fopen(native.c_str(), mode);
    if (!f)
        return nullptr;
    struct stat st{};
    // On Linux fopen can open a directory for reading, so the opened stream itself is examined.
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))
    {
        std::fclose(f);
        // Set after fclose, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

bool platformFileInfo(const char* path, PlatformFileInfo& info)
{
    // Reset first, so that a failed call leaves the defaults and not values of an earlier path.
    info = PlatformFileInfo{};
    if (!path || !*path)
        return false;
    struct stat st{};
    if (stat(platformNativePath(path).c_str(), &st) != 0)
        return false;
    info.exists = true;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.writable = (st.st_mode & S_IWUSR) != 0;
    info.size = static_cast<int64_t>(st.st_size);
    return true;
}

bool platformMakeWritable(const char* path)
{
    std::string native = platformNativePath(path);
    struct stat st{};
    if (stat(native.c_str(), &st) != 0)
        return false;
    return chmod(native.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool platformRemoveFile(const char* path)
{
    if (!path || !*path)
        return false;
    return unlink(platformNativePath(path).c_str()) == 0;
}

bool platformRenameFile(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    // Both names are resolved, so an existing target spelled in another case is replaced under its
    // name on disk.
    return std::rename(platformNativePath(from).c_str(), platformNativePath(to).c_str()) == 0;
}

bool platformFlushToDisk(FILE* stream)
{
    // The order matters: fflush hands the stream's buffer to the system, and fsync covers only
    // what the system already has.
    if (!stream || std::fflush(stream) != 0)
        return false;
    return fsync(fileno(stream)) == 0;
}

bool platformSyncDirectoryOf(const char* path)
{
    if (!path || !*path)
        return false;
    std::string native = platformNativePath(path);
    size_t slash = native.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "save/a.txt" gives "save".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL and ENOTSUP are how a file system says it cannot flush directories. errno is read
    // before close can overwrite it.
    bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    close(fd);
    return ok;
}

std::vector<std::string> platformListDirectory(const char* dir, const char* pattern)
{
    std::vector<std::string> names;
    std::string native = (dir && *dir) ? platformNativePath(dir) : std::string(".");
    std::string glob = toNativeText(pattern ? pattern : "*");
    // To fnmatch "*.*" demands a dot, which would leave out a name such as "Makefile".
    if (glob == "*.*")
        glob = "*";
    // Windows wildcards know no bracket expressions.
    std::string escaped;
    for (char c : glob)
    {
        // "save[1].dat" becomes "save\[1\].dat". toNativeText has already turned every backslash
        // into a slash, so the only escapes in the pattern are those added here.
        if (c == '[' || c == ']')
            escaped += '\\';
        escaped += c;
    }
    glob = escaped;
    DIR* d = opendir(native.c_str());
    // A directory that cannot be opened gives the same empty list as one without matches.
    if (!d)
        return names;
    while (dirent* e = readdir(d))
        if (fnmatch(glob.c_str(), e->d_name, FNM_CASEFOLD) == 0)
            names.push_back(utf8ToCp1251(e->d_name));
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = lowerAscii(a), lb = lowerAscii(b);
        // Names equal without case fall back to byte order, so the result does not depend on the
        // order of readdir.
        return la != lb ? la < lb : a < b;
    });
    return names;
}

void platformForgetDirectoryCache()
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    dirCache.clear();
}
