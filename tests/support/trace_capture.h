/// @file Collects the trace into a file of its own for one test and counts the
/// assertion reports raised meanwhile.
#pragma once

#include "core/mxassert.h"
#include "core/trace.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

class TraceCapture
{
public:
    /// The file is named after the process unless a name is given, so that tests run at
    /// the same time in one working directory keep their traces apart.
    explicit TraceCapture(const char* path = nullptr) : path_(path ? path : defaultName())
    {
        traceLevel = 29;
        openTraceFile(path_.c_str());
        reportsAtStart_ = assertReportCount;
    }
    ~TraceCapture() { closeTraceFile(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text() const
    {
        flushTrace();
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// The lines that begin with prefix.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(text());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    /// The "Parse error" lines only.
    std::vector<std::string> parseErrors() const { return linesStartingWith("Parse error"); }
    int reports() const { return assertReportCount - reportsAtStart_; }

private:
    static std::string defaultName() { return "trace_" + std::to_string(getpid()) + ".txt"; }

    std::string path_;
    int reportsAtStart_ = 0;
};
