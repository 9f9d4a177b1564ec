/// @file The HTTP file server on a port the system chooses: request lines of every kind
/// answered as they should be, files byte for byte to curl and Python's http.client,
/// paths that would leave the served directory refused, silent and trickling clients
/// timed out while others are served, and the MIME tables.
#include "core/ConfigInterface.h"
#include "net/httpRequest.h"
#include "net/httpServer.h"
#include "platform/socket.h"
#include "tests/support/test_files.h"
#include "tests/support/trace_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The missing parent directories are made first, so a nested name such as docs/index.html needs no
// setup of its own. Callers pass absolute paths, so parent_path() is never empty here.
void writeFile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream is flushed and closed at the
    // end of the statement, so a server or a tool started next sees the whole file.
    std::ofstream(p, std::ios::binary) << bytes;
}

/// The output of a shell command.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char chunk[4096];
        // The output is gathered by count and not as a C string, so zero bytes in it survive. A
        // command that cannot be started gives an empty string, and its exit status is dropped:
        // the tests judge by the output alone.
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.append(chunk, n);
        pclose(p);
    }
    return out;
}

bool have(const char* program)
{
    // The shell prints something for a program it can find and nothing otherwise, so any output
    // means yes. The program's own version or behaviour is not looked at.
    return run(std::string("command -v ") + program + " 2>/dev/null").size() > 0;
}

/// The address the server listens on: this machine's host name's, as the server looks
/// it up (127.0.0.1 on some machines, 127.0.1.1 on others).
uint32_t serverIp()
{
    char host[256];
    uint32_t ip = 0x7F000001u;
    if (platformLocalHostName(host, sizeof host))
        platformLookupHost(host, &ip);
    return ip;
}

std::string serverIpText()
{
    // The longest dotted address has 15 characters and a terminator, so 32 bytes are ample.
    char text[32];
    platformFormatIpv4(serverIp(), text, sizeof text);
    return text;
}

/// A raw client connection over the platform's sockets.
class Client
{
public:
    explicit Client(int port)
    {
        handle = platformOpenSocket(true);
        // A refused connection is only recorded here and not asserted, because one test expects it
        // once the server has stopped. A negative handle skips the connect.
        connected = handle >= 0 && platformConnect(handle, serverIp(), port) == 1;
    }
    // Each object owns its handle, so clients are used in place and not copied. The connection
    // stays open until the end of the scope, which is what keeps the silent and idle clients of
    // the tests waiting.
    ~Client()
    {
        if (handle >= 0)
            platformCloseSocket(handle);
    }
    // The result is dropped: the server may refuse a request and close before it has taken all of
    // it. What came of a send shows only in what readAll returns.
    void send(const std::string& bytes) { platformSend(handle, bytes.data(), int(bytes.size()), false); }
    /// Everything until the server closes (or the time passes).
    std::string readAll(int timeoutMs = 5000)
    {
        std::string out;
        // The deadline is fixed once, so arriving data does not extend it. With 5000 ms given and
        // a chunk after 2000 ms, the next poll waits 3000 ms at most.
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        char chunk[65536];
        while (Clock::now() < end)
        {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            // Running out of time or a failed poll ends the loop with whatever has arrived so far,
            // and closedByServer stays false.
            if (platformPollSocket(handle, true, false, left) <= 0)
                break;
            const int n = platformRecv(handle, chunk, sizeof chunk, false);
            if (n <= 0)
            {
                // Only a receive of zero bytes, the orderly end of the stream, counts as the
                // server closing. A negative result is an error and leaves the flag false, so the
                // flag can tell a cut-off client from one that is still waiting.
                closedByServer = n == 0;
                break;
            }
            out.append(chunk, size_t(n));
        }
        return out;
    }
    int handle = -1;
    bool connected = false;
    bool closedByServer = false;
};

std::string statusOf(const std::string& answer)
{
    // Without a line end, find gives npos and the whole answer is returned, so a truncated answer
    // shows up in full in the failure message.
    return answer.substr(0, answer.find("\r\n"));
}

std::string bodyOf(const std::string& answer)
{
    // The body starts four bytes after the start of the blank line's "\r\n\r\n". An answer without
    // one gives an empty string, just as an empty file does, so the request test checks the
    // Content-Length as well.
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// Each test gets its own file tree, MIME table and running server. The order in SetUp matters:
// files, table and time limit are in place before the server thread starts, and TearDown stops the
// thread before it touches the tables again.
class HttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root lies in the working directory, with secret.txt beside it and so outside it.
        // create_symlink throws if the link is already there, so a test must start in a directory
        // without the www of an earlier one.
        root = fs::absolute("www");
        writeFile(root / "index.html", "<p>home</p>");
        writeFile(root / "docs" / "index.html", "<p>docs</p>");
        writeFile(root / "a.txt", "alpha");
        writeFile(root / "a..b.txt", "dots inside");
        writeFile(root / "b.txt", "bee");
        // The two b.txt files differ in content so that an answer tells which path was taken:
        // "nested bee" can come only from a/b.txt, and "bee" only from the one in the root.
        writeFile(root / "a" / "b.txt", "nested bee");
        writeFile(root / "empty.txt", "");
        writeFile(root / "readme.HTM", "<b>r</b>");
        // The length is given because the first byte is zero: built from the literal alone, the
        // string would be empty.
        writeFile(root / "data.bin", std::string("\0\1\2", 3));
        writeFile(root / "notes.TXT", "plain");
        writeFile(root / "space name.txt", "spaced");
        writeFile(fs::absolute("secret.txt"), "outside");
        fs::create_symlink(fs::absolute("secret.txt"), root / "link-out.txt");
        fs::create_symlink(root / "a.txt", root / "link-in.txt");
        // This link leads back to the parent of www, so up/secret.txt leaves the root through a
        // directory in the middle of the path and not through its last part.
        fs::create_directory_symlink(fs::absolute("."), root / "up");
        // Opening a fifo to read normally blocks until a writer comes, and none does here. A
        // server that simply opened it would hang instead of answering 404.
        mkfifo((root / "fifo").c_str(), 0644);
        // The table has a comment, an empty line and an indented entry for the parser. It lists
        // neither bin nor htm, so data.bin tests the fallback type and readme.HTM has to be
        // matched through the html entry.
        writeFile(fs::absolute("mime.types"), "# comment\n\ntext/plain txt\ntext/html html\n  image/png png\n");
        loadMimeTypes(fs::absolute("mime.types").c_str());
        // Half a second keeps the timeout tests short. It is set before the start so that it holds
        // from the server's first client on, and TearDown puts back 10 seconds for later tests.
        httpClientTimeout = 0.5;
        server = startHttpServer(0, root.c_str());
        ASSERT_NE(server, nullptr);
        port = httpServerPort(server);
    }
    void TearDown() override
    {
        // The server may be null here, after the test that stops it itself. The stop comes before
        // clearMimeTypes because a running server reads those tables.
        stopHttpServer(server);
        clearMimeTypes();
        httpClientTimeout = 10.0;
    }
    // One connection carries one request. readAll comes back early only because the server closes
    // after its answer; if it kept the connection open, every request would take the full five
    // seconds.
    std::string request(const std::string& bytes)
    {
        Client c(port);
        EXPECT_TRUE(c.connected);
        c.send(bytes);
        return c.readAll();
    }
    std::string url(const std::string& path) const
    {
        return "http://" + serverIpText() + ":" + std::to_string(port) + path;
    }

    // As a member it is made before SetUp and destroyed after TearDown, so the capture covers the
    // server's whole life.
    TraceCapture trace;
    fs::path root;
    void* server = nullptr;
    int port = 0;
};

TEST_F(HttpServerTest, RequestLinesGetTheAnswersTheirKindCallsFor)
{
    struct Case
    {
        const char* line;
        const char* status;
        const char* body; ///< null: no body expected
    };
    // The refusals come in kinds. A ".." or "." segment is 400 even where it would resolve inside
    // the root, as /a/../b.txt would, while a path that leaves the root through a link is 404.
    // HEAD and POST get 501 but PUT gets 400. Every answer says HTTP/1.0, also to a 1.1 request.
    const Case cases[] = {
        {"GET / HTTP/1.0", "HTTP/1.0 200 OK", "<p>home</p>"},
        {"GET /docs/ HTTP/1.0", "HTTP/1.0 200 OK", "<p>docs</p>"},
        {"get /a.txt HTTP/1.0", "HTTP/1.0 200 OK", "alpha"},
        {"GET /a.txt", "HTTP/1.0 200 OK", "alpha"},
        {"GET /a.txt HTTP/1.1", "HTTP/1.0 200 OK", "alpha"},
        {"GET /a.txt HTTP/2.0", "HTTP/1.0 501 Not Implemented", nullptr},
        {"HEAD /a.txt HTTP/1.0", "HTTP/1.0 501 Not Implemented", nullptr},
        {"POST /a.txt HTTP/1.0", "HTTP/1.0 501 Not Implemented", nullptr},
        {"PUT /a.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GARBAGE", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a/../b.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a/./b.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a/.. HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /..\\b.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a..b.txt HTTP/1.0", "HTTP/1.0 200 OK", "dots inside"},
        {"GET /a.txt?x=1 HTTP/1.0", "HTTP/1.0 200 OK", "alpha"},
        {"GET /a.txt;p HTTP/1.0", "HTTP/1.0 200 OK", "alpha"},
        {"GET /a\\b.txt HTTP/1.0", "HTTP/1.0 200 OK", "nested bee"},
        {"GET /space%20name.txt HTTP/1.0", "HTTP/1.0 200 OK", "spaced"},
        {"GET /missing.txt HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
        {"GET /empty.txt HTTP/1.0", "HTTP/1.0 200 OK", ""},
        // Percent escapes are decoded before the path is checked.
        {"GET /%2e%2e/secret.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a%2F..%2Fb.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /a.txt%00.html HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET /%zz HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        {"GET a.txt HTTP/1.0", "HTTP/1.0 400 Bad Request", nullptr},
        // Links and special files: only regular files inside the root.
        {"GET /link-out.txt HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
        {"GET /up/secret.txt HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
        {"GET /link-in.txt HTTP/1.0", "HTTP/1.0 200 OK", "alpha"},
        {"GET /fifo HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
        {"GET /docs HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
        {"GET //etc/passwd HTTP/1.0", "HTTP/1.0 404 Not Found", nullptr},
    };
    for (const Case& c : cases)
    {
        // A line that names no version is sent as an old-style request: one line end and no
        // headers. The server has to answer it without waiting for a blank line. "GARBAGE" goes
        // this way too.
        const bool old = std::string(c.line).find("HTTP/") == std::string::npos;
        const std::string answer = request(std::string(c.line) + (old ? "\r\n" : "\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(statusOf(answer), c.status) << c.line;
        // A null body means that the whole answer is the status line and a blank line, with no
        // headers. An empty string is different: /empty.txt must still come with "Content-Length:
        // 0".
        if (c.body)
        {
            EXPECT_EQ(bodyOf(answer), c.body) << c.line;
            EXPECT_NE(answer.find("Content-Length: " + std::to_string(std::strlen(c.body)) + "\r\n"),
                      std::string::npos)
                << c.line;
        }
        else
            EXPECT_EQ(answer, std::string(c.status) + "\r\n\r\n") << c.line;
    }
}

TEST_F(HttpServerTest, FilesAreTypedFromTheMimeTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/notes.TXT", "text/plain"},
        {"/readme.HTM", "text/html"},
        {"/data.bin", "application/octet-stream"},
        {"/index.html", "text/html"},
    };
    for (auto [path, type] : cases)
    {
        const std::string answer = request(std::string("GET ") + path + " HTTP/1.0\r\n\r\n");
        // The pattern runs from the line end before the header to the blank line after it, so
        // Content-Type must be the last header and carry nothing after the type, such as a
        // charset.
        EXPECT_NE(answer.find(std::string("\r\nContent-Type: ") + type + "\r\n\r\n"), std::string::npos) << path;
    }
    EXPECT_EQ(loadMimeTypes("/etc/mime.types"), 0) << "the tables stay put while a server reads them";
}

TEST_F(HttpServerTest, OverlongAndOverfullRequestsAreRefusedInBounds)
{
    // A line feed alone does not end the request line: the line runs out its bound.
    EXPECT_EQ(statusOf(request("GET /a.txt HTTP/1.0\n" + std::string(2100, 'x'))), "HTTP/1.0 500 Internal Server Error");
    // Each header is short and there is one more than the limit, so that it is their number that
    // is tested.
    std::string headers = "GET /a.txt HTTP/1.0\r\n";
    for (int i = 0; i < HTTP_MAX_HEADER_LINES + 1; ++i)
        headers += "X-" + std::to_string(i) + ": y\r\n";
    EXPECT_EQ(statusOf(request(headers + "\r\n")), "HTTP/1.0 400 Bad Request");
    // This single header value is already as long as the limit for the whole head, so the request
    // line before it takes the head over the limit.
    EXPECT_EQ(statusOf(request("GET /a.txt HTTP/1.0\r\nX: " + std::string(HTTP_MAX_HEAD, 'y') + "\r\n\r\n")),
              "HTTP/1.0 400 Bad Request");
    // With its leading slash the path is two characters longer than HTTP_MAX_URI.
    EXPECT_EQ(statusOf(request("GET /" + std::string(HTTP_MAX_URI + 1, 'u') + " HTTP/1.0\r\n\r\n")),
              "HTTP/1.0 400 Bad Request");
}

TEST_F(HttpServerTest, CurlAndHttpClientGetLargeFilesByteForByte)
{
    // The size is 5,243,003 bytes: the odd 123 leave a partial last block for any power-of-two
    // buffer above one byte. The fixed seed below gives the same content on every run.
    std::string big(5 * 1024 * 1024 + 123, '\0');
    std::mt19937 random(7);
    for (char& c : big)
        c = char(random());
    // The file is written while the server is running, so it must be found at the time of the
    // request.
    writeFile(root / "big.bin", big);
    if (!have("curl"))
        GTEST_SKIP() << "curl is not installed";
    EXPECT_EQ(run("curl -s -o got.bin -w '%{http_code} %{size_download}' " + url("/big.bin")),
              "200 " + std::to_string(big.size()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both five-megabyte strings.
    EXPECT_TRUE(readFile("got.bin") == big);
    // Without --path-as-is curl would resolve the ".." itself, and the server would never see it.
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' --path-as-is " + url("/docs/../../secret.txt")), "400");
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' " + url("/link-out.txt")), "404");
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' -X DELETE " + url("/a.txt")), "400");

    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const std::string script = "import hashlib,http.client\n"
                               "c=http.client.HTTPConnection('" + serverIpText() + "'," +
                               std::to_string(port) +
                               ")\n"
                               "c.request('GET','/big.bin')\n"
                               "r=c.getresponse();b=r.read()\n"
                               "print(r.status,r.getheader('Content-Length'),r.getheader('Content-Type'),"
                               "hashlib.sha256(b).hexdigest())\n"
                               "for p in ['/a.txt','/%2e%2e/secret.txt','/nope']:\n"
                               "  c=http.client.HTTPConnection('" + serverIpText() + "'," +
                               std::to_string(port) +
                               ")\n"
                               "  c.request('GET',p);r=c.getresponse();print(r.status,r.read())\n";
    // Running the script from a file keeps its quotes and line breaks away from the shell.
    writeFile(fs::absolute("client.py"), script);
    // The digest keeps the newline that print adds, which is why the expected text below has no
    // line break of its own after it.
    const std::string digest = run("python3 -c \"import hashlib,sys;"
                                   "print(hashlib.sha256(open('www/big.bin','rb').read()).hexdigest())\"");
    EXPECT_EQ(run("python3 client.py"), "200 " + std::to_string(big.size()) + " application/octet-stream " + digest +
                                            "200 b'alpha'\n400 b''\n404 b''\n");
}

TEST_F(HttpServerTest, ASilentOrTricklingClientIsCutOffAndTheNextOneServed)
{
    Client silent(port);
    ASSERT_TRUE(silent.connected);
    // The pause lets the server take up the silent client first, so that the next one really has
    // to wait behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    Client next(port);
    next.send("GET /a.txt HTTP/1.0\r\n\r\n");
    const std::string answer = next.readAll(5000);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(bodyOf(answer), "alpha");
    // Of the 0.5 s limit about 0.45 s are left when the timing starts, after the 50 ms pause. The
    // bound of 0.3 s leaves room for jitter and still fails if the next client is served at once.
    EXPECT_GE(waited, 0.3) << "served after the silent one's time ran out";
    EXPECT_LT(waited, 3.0);
    // closedByServer is set only inside readAll, so the silent client has to read once before the
    // flag means anything.
    silent.readAll(1000);
    EXPECT_TRUE(silent.closedByServer);

    // A byte every 100 ms never finishes a head within the time limit.
    Client trickle(port);
    // These are 49 bytes, so sending them all would take 4.9 s against a limit of 0.5 s. A limit
    // that restarted with each byte would never run out at 100 ms a byte.
    const std::string slow = "GET /a.txt HTTP/1.0\r\nX-Long: abcdefghijklmnop\r\n\r\n";
    std::string got;
    for (char ch : slow)
    {
        trickle.send(std::string(1, ch));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // No answer is due before the head is complete, so a readable socket here means that the
        // server has closed. Sending stops, and readAll then confirms the close.
        if (platformPollSocket(trickle.handle, true, false, 0) > 0)
            break;
    }
    got = trickle.readAll(1000);
    EXPECT_EQ(got, "");
    EXPECT_TRUE(trickle.closedByServer);
}

TEST_F(HttpServerTest, StoppingEndsTheThreadWhileAClientWaits)
{
    Client idle(port);
    ASSERT_TRUE(idle.connected);
    const auto start = Clock::now();
    EXPECT_TRUE(stopHttpServer(server));
    // TearDown would otherwise stop the same server a second time.
    server = nullptr;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    EXPECT_FALSE(stopHttpServer(nullptr));
    Client late(port);
    EXPECT_FALSE(late.connected) << "nobody listens any more";
}

TEST(HttpServerStart, ARootIsNeededAndABusyPortIsTraced)
{
    TraceCapture trace;
    writeFile(fs::absolute("plain.txt"), "x");
    // An empty root, a missing directory and a plain file are each refused with null, before any
    // port matters.
    EXPECT_EQ(startHttpServer(0, ""), nullptr);
    EXPECT_EQ(startHttpServer(0, "no-such-dir"), nullptr);
    EXPECT_EQ(startHttpServer(0, fs::absolute("plain.txt").c_str()), nullptr);
    fs::create_directory("site");
    void* first = startHttpServer(0, "site");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(startHttpServer(httpServerPort(first), "site"), nullptr);
    stopHttpServer(first);
    // One capture covers all five starts, so the two messages are looked for and not counted.
    const std::string text = trace.text();
    EXPECT_NE(text.find("no httpRootPath is set"), std::string::npos);
    EXPECT_NE(text.find("cannot listen"), std::string::npos);
}

TEST(HttpMime, DebiansTableTypesCommonFilesAndUnknownsFallBack)
{
    // The tables are shared by the whole process, so the test starts and ends with them empty.
    clearMimeTypes();
    if (loadMimeTypes("/etc/mime.types") != 1)
        GTEST_SKIP() << "no /etc/mime.types here";
    // A dot in a directory name is no extension, so archive.v1/readme gets the fallback type. The
    // extension htmlx is expected to get the type of html.
    const std::pair<const char*, const char*> cases[] = {
        {"page.html", "text/html"},     {"d\\Page.HTM", "text/html"}, {"pic.png", "image/png"},
        {"notes.txt", "text/plain"},    {"archive.v1/readme", "application/octet-stream"},
        {"x.htmlx", "text/html"},       {"noextension", "application/octet-stream"},
    };
    for (auto [name, type] : cases)
        EXPECT_EQ(mimeTypeOf(name), type) << name;
    EXPECT_EQ(loadMimeTypes("/no/such/file"), 0);
    EXPECT_EQ(mimeTypeOf("pic.png"), "image/png") << "a missing file keeps the tables";
    clearMimeTypes();
}

} // namespace
