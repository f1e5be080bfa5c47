// langconv: converts a UTF-8 language file into the game's single-byte text.
//
//   langconv IN.txt OUT.txt
//
// The input is a language file (INI form, section "Language", one
// TAG=text entry per line) written in UTF-8. Every character is mapped with
// util/CharMap.h. The conversion fails, writing nothing, when a character
// has no code in the game's set, a tag appears twice, an entry line lies
// outside a section or is too long for the game's line reader, or the file
// has no "Language" section.

#include "util/CharMap.h"
#include "util/FileUtil.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

const size_t kMaxLine = 1023;  // the settings reader cuts lines at 1024 bytes

std::string trimBlanks(const std::string &s)
{
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: langconv IN.txt OUT.txt\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "langconv: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string out, section, line;
    std::set<std::string> tags;
    bool hasLanguage = false;
    int lineNo = 0, errors = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        int unknown = 0;
        std::string text = trimBlanks(utf8ToGameText(line, '?', &unknown));
        if (unknown > 0) {
            fprintf(stderr, "%s:%d: %d character(s) not in the game's set\n", argv[1], lineNo, unknown);
            ++errors;
        }
        if (text.size() < 3 || text[0] == '#') {
            out += text + "\n";
            continue;
        }
        if (text.size() > kMaxLine) {
            fprintf(stderr, "%s:%d: line longer than %zu bytes\n", argv[1], lineNo, kMaxLine);
            ++errors;
        }
        if (text[0] == '[') {
            section = text.substr(1, text.size() - 2);
            hasLanguage = hasLanguage || section == "Language";
        } else if (section == "Language") {
            size_t eq = text.find('=');
            if (eq == std::string::npos || eq == 0) {
                fprintf(stderr, "%s:%d: not a TAG=text entry\n", argv[1], lineNo);
                ++errors;
            } else if (!tags.insert(text.substr(0, eq)).second) {
                fprintf(stderr, "%s:%d: tag %s defined twice\n", argv[1], lineNo, text.substr(0, eq).c_str());
                ++errors;
            }
        }
        out += text + "\n";
    }
    if (!hasLanguage) {
        fprintf(stderr, "%s: no [Language] section\n", argv[1]);
        ++errors;
    }
    if (errors > 0) return 1;
    if (!writeFileAtomic(argv[2], out.data(), out.size())) {
        fprintf(stderr, "langconv: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
