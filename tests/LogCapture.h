// Capturing what the program logs, for tests that check its messages.
#pragma once

#include <string>

#include "TestUtil.h"
#include "util/Log.h"

inline int countOf(const std::string &text, const std::string &needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Sends the log to a file while alive. text() returns everything logged
// since construction: reading closes the file and opens it again, which
// empties it, so what was read is kept here.
class LogCapture {
public:
    explicit LogCapture(const std::string &path = "test.log") : path_(path) { openLog(path_.c_str()); }
    ~LogCapture() { closeLog(); }
    std::string text()
    {
        closeLog();
        seen_ += readFile(path_);
        openLog(path_.c_str());
        return seen_;
    }
    bool has(const std::string &needle) { return text().find(needle) != std::string::npos; }
    int count(const std::string &needle) { return countOf(text(), needle); }

private:
    std::string path_;
    std::string seen_;
};
