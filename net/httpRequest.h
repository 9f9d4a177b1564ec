/// @file The HTTP file server's reading of a request: the request line split into
/// method, uri and version, the answer it calls for, and the file it names, confined to
/// the served directory. Everything here works on text alone.
#pragma once

#include <string>

/// Bounds of a request: the request line, the head with its header lines, the parts of
/// the request line.
constexpr int HTTP_MAX_REQUEST_LINE = 2047;
constexpr int HTTP_MAX_HEAD = 8192;
constexpr int HTTP_MAX_HEADER_LINES = 100;
constexpr int HTTP_MAX_METHOD = 254;
constexpr int HTTP_MAX_URI = 1023;

/// The answers.
enum HttpStatus : int
{
    HTTP_OK = 200,
    HTTP_BAD_REQUEST = 400,
    HTTP_NOT_FOUND = 404,
    HTTP_SERVER_ERROR = 500,
    HTTP_NOT_IMPLEMENTED = 501,
};

/// A request line split up. A line of a GET and a uri without a readable version word
/// is version 0.9; any other line without one is version 0.0.
struct HttpRequest
{
    std::string method;
    std::string uri;
    int major = 0, minor = 0;
};

HttpRequest parseHttpRequestLine(const std::string& line);
/// The status line of an answer, with its line end ("HTTP/1.0 404 Not Found\r\n").
const char* httpStatusLine(int status);
/// Whether a request asks for a file (HTTP_OK) or the error it is answered with; the
/// file's path below the served directory ('/' separators, percent escapes decoded,
/// "index.html" after a trailing separator) goes to relativePath. No path that leaves
/// the directory by its text gets through: no segment of dots alone, no NUL or control
/// character, no drive or absolute part.
int checkHttpRequest(const HttpRequest& request, std::string& relativePath);
/// The served file of a relative path under a root (both resolved, links included):
/// its real path when that lies inside the root and is a regular file, else "".
std::string resolveServedFile(const std::string& canonicalRoot, const std::string& relativePath);
/// The end of the request head in the bytes read so far: the offset after the blank
/// line (after the request line alone for version 0.9), 0 while more is needed, -1
/// when the head breaks a bound (-2 for a request line without its end in bounds).
int httpHeadEnd(const std::string& received);

/// The MIME tables: lines of a type and its extensions, "#" comments. Answers 0 when the
/// file cannot be opened (the tables stay as they are), else 1.
int loadMimeTypesFrom(const char* nativePath);
/// The Content-Type of a file name.
std::string mimeTypeOf(const std::string& fileName);
void clearMimeTypes();
