/// @file The request line, its checks and the path of the file it names.
#include "net/httpRequest.h"

#include "core/strutil.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{

// Matches ".", ".." and longer runs alike. An empty segment does not count, so the leading slash
// and doubled slashes pass.
bool dotsOnly(const std::string& segment)
{
    return !segment.empty() && segment.find_first_not_of('.') == std::string::npos;
}

/// Whether a segment of the path between slashes and backslashes is all dots.
bool hasDotSegment(const std::string& path)
{
    std::string segment;
    for (char c : path)
    {
        if (c == '/' || c == '\\')
        {
            if (dotsOnly(segment))
                return true;
            segment.clear();
        }
        else
            segment += c;
    }
    // The last segment has no separator after it to trigger the test in the loop, as in "/a/..".
    return dotsOnly(segment);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The uri with its "%XX" escapes decoded; false for a broken escape.
bool percentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != '%')
        {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size())
            return false;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. The output is not decoded again: "%252e" becomes
        // the text "%2e".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

} // namespace

// A line without a blank comes back as version 0.0 with an empty method and uri, which
// checkHttpRequest answers with 400.
HttpRequest parseHttpRequestLine(const std::string& line)
{
    HttpRequest r;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return r;
    r.method = line.substr(0, blank);
    const std::string rest = line.substr(blank + 1);
    const size_t second = rest.find(' ');
    r.uri = rest.substr(0, second);
    const std::string version = second == std::string::npos ? std::string() : rest.substr(second + 1);
    int major = 0, minor = 0;
    char tail = 0;
    // The extra %c catches anything after the version: "HTTP/1.0x" converts three fields, not two,
    // and so counts as unreadable. Such a line is still taken as 0.9 when its method is GET.
    if (std::sscanf(version.c_str(), "HTTP/%d.%d%c", &major, &minor, &tail) == 2 && major >= 0 && minor >= 0)
    {
        r.major = major;
        r.minor = minor;
    }
    else if (strEqualNoCase(r.method.c_str(), "GET"))
        r.minor = 9;
    return r;
}

const char* httpStatusLine(int status)
{
    switch (status)
    {
    case HTTP_OK: return "HTTP/1.0 200 OK\r\n";
    case HTTP_BAD_REQUEST: return "HTTP/1.0 400 Bad Request\r\n";
    case HTTP_NOT_FOUND: return "HTTP/1.0 404 Not Found\r\n";
    case HTTP_NOT_IMPLEMENTED: return "HTTP/1.0 501 Not Implemented\r\n";
    default: return "HTTP/1.0 500 Internal Server Error\r\n";
    }
}

int checkHttpRequest(const HttpRequest& r, std::string& relativePath)
{
    relativePath.clear();
    if (r.major == 0 && r.minor == 0)
        return HTTP_BAD_REQUEST;
    if (r.major > 1)
        return HTTP_NOT_IMPLEMENTED;
    // Methods known but not served get 501; an unknown word gets 400 below.
    if (strEqualNoCase(r.method.c_str(), "HEAD") || strEqualNoCase(r.method.c_str(), "POST"))
        return HTTP_NOT_IMPLEMENTED;
    if (!strEqualNoCase(r.method.c_str(), "GET"))
        return HTTP_BAD_REQUEST;
    // This first dot test sees the raw uri, query included, so "/a?x=/../b" is refused too.
    if (r.uri.size() > size_t(HTTP_MAX_URI) || hasDotSegment(r.uri))
        return HTTP_BAD_REQUEST;
    // Cut before decoding, so an escaped "%3F" stays part of the file name and does not start a
    // query.
    std::string uri = r.uri.substr(0, r.uri.find_first_of(";?"));
    if (uri.empty() || uri[0] != '/')
        return HTTP_BAD_REQUEST;
    std::string path;
    // Tested again after decoding, because "%2e%2e" turns into dots only here.
    if (!percentDecode(uri, path) || hasDotSegment(path))
        return HTTP_BAD_REQUEST;
    for (char& c : path)
    {
        // Compared as unsigned, since with a signed char the bytes from 0x80 up would be negative
        // and be refused as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':')
            return HTTP_BAD_REQUEST;
        if (c == '\\')
            c = '/';
    }
    // Below the root: the leading separators go.
    const size_t first = path.find_first_not_of('/');
    // Read before the leading slashes go: "/" leaves an empty path and still becomes "index.html",
    // and "/a/" becomes "a/index.html". The path starts with a slash here, so back() has a
    // character to read.
    const bool directory = path.back() == '/';
    relativePath = first == std::string::npos ? std::string() : path.substr(first);
    if (directory)
        relativePath += "index.html";
    return HTTP_OK;
}

std::string resolveServedFile(const std::string& canonicalRoot, const std::string& relativePath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // canonical follows the links and fails for a file that does not exist, so the comparison
    // below sees the real location.
    const fs::path real = fs::canonical(fs::path(canonicalRoot) / relativePath, ec);
    if (ec)
        return "";
    const fs::path root(canonicalRoot);
    // Inside the root: the root's components are a prefix of the file's.
    auto r = root.begin(), f = real.begin();
    // Whole components are compared, not characters: as text, "/srv/www2/a" would begin with the
    // root "/srv/www".
    for (; r != root.end() && f != real.end(); ++r, ++f)
        if (*r != *f)
            return "";
    if (r != root.end() || f == real.end() || !fs::is_regular_file(real, ec))
        return "";
    return real.string();
}

int httpHeadEnd(const std::string& received)
{
    const size_t lineEnd = received.find("\r\n");
    if (lineEnd == std::string::npos || lineEnd > size_t(HTTP_MAX_REQUEST_LINE))
        return received.size() >= size_t(HTTP_MAX_REQUEST_LINE) ? -2 : 0;
    const HttpRequest r = parseHttpRequestLine(received.substr(0, lineEnd));
    // Versions 0.9 and 0.0 both end here, as no header lines are awaited for them.
    if (r.major == 0)
        return static_cast<int>(lineEnd + 2);
    const size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return received.size() >= size_t(HTTP_MAX_HEAD) ? -1 : 0;
    if (headEnd + 4 > size_t(HTTP_MAX_HEAD))
        return -1;
    int lines = 0;
    // Starts past the request line and hops from line end to line end. For "GET / HTTP/1.0", "A:
    // b" and the blank line, lineEnd is 14, the scan starts at 16 and headEnd is 20: one header
    // line, and 24 is returned.
    for (size_t at = lineEnd + 2; at < headEnd; at = received.find("\r\n", at) + 2)
        ++lines;
    return lines > HTTP_MAX_HEADER_LINES ? -1 : static_cast<int>(headEnd + 4);
}
