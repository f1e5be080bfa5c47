// Small helpers shared by the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The scratch folder the test executable runs in (also its working directory).
const char *scratchDir();

// Path of a file in the generated game data folder (build/game).
inline std::string dataPath(const std::string &name) { return std::string(QUILLO_DATA_DIR) + "/" + name; }
// Path of a built tool (build/tools/NAME).
inline std::string toolPath(const std::string &name) { return std::string(QUILLO_TOOLS_DIR) + "/" + name; }
// Path of a file in the source tree.
inline std::string sourcePath(const std::string &name) { return std::string(QUILLO_SOURCE_DIR) + "/" + name; }

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
