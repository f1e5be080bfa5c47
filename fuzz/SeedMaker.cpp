// Writes the seed corpora of the fuzz targets from the shipped files and from
// the game's own writers:  fuzz-seeds GAME_DIR SOURCE_DIR OUT_DIR
// (GAME_DIR is the release build's game folder with the level files).
// Archives are packed by the pk7 tool (see make-corpus.sh).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "level/Level.h"
#include "level/TileMap.h"
#include "online/Credentials.h"
#include "render/PvrLoader.h"
#include "toolkit/PvrWriter.h"
#include "util/ByteStream.h"

namespace {

// Output root set by main from the third argument; every seed lands in a subdirectory of it named
// after its target.
std::string gOut;

// Reads the whole file in 4096-byte chunks into *bytes, cleared first; an empty file gives true
// with an empty string, and only a failed open gives false.
bool readBytes(const std::string &path, std::string *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char chunk[4096];
    size_t got;
    bytes->clear();
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
    fclose(f);
    return true;
}

// Writes one seed as <gOut>/<target>/<name>; true only when every byte was written and the close
// succeeded.
bool writeSeed(const std::string &target, const std::string &name, const std::string &bytes)
{
    // The result is ignored: the directory usually exists after the first seed, and a real failure
    // shows up as the failed open below.
    mkdir((gOut + "/" + target).c_str(), 0755);
    FILE *f = fopen((gOut + "/" + target + "/" + name).c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close is checked too, since buffered bytes may only fail to reach the file when it is
    // closed.
    return fclose(f) == 0 && ok;
}

// Names, not paths, of the entries ending in suffix, in readdir's order; a name must be longer
// than the suffix, so a file named just ".qlv" is skipped, and an unreadable directory gives an
// empty list.
std::vector<std::string> filesIn(const std::string &dir, const char *suffix)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        size_t n = strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) names.push_back(name);
    }
    closedir(d);
    return names;
}

// Copies each matching file as a seed under its own name; false on the first read or write
// failure, and also when nothing matched, so an empty or wrong directory is reported.
bool copyFiles(const std::string &dir, const char *suffix, const std::string &target)
{
    std::vector<std::string> names = filesIn(dir, suffix);
    for (const std::string &name : names) {
        std::string bytes;
        if (!readBytes(dir + "/" + name, &bytes) || !writeSeed(target, name, bytes)) return false;
    }
    return !names.empty();
}

// The bytes written so far, up to the stream's position rather than its capacity.
std::string streamBytes(const ByteStream *s) { return std::string((const char *)s->data, s->position); }

// Appends value little-endian, low byte first: 2 becomes 02 00 00 00.
void putU32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xff);
}

// Tile map blocks and a beaten copy of each level (for the upload requests).
bool levelSeeds(const std::string &levels, std::vector<std::string> *beatenLevels)
{
    std::vector<std::string> names = filesIn(levels, ".qlv");
    for (const std::string &name : names) {
        Level level(0);
        // Any level that fails to load fails the whole step.
        if (!level.loadLevel((levels + "/" + name).c_str())) return false;
        ByteStream *block = createStream(1 << 20);
        // Each level gives a tile map seed named <level>.qlv.map, written from a 1 MiB stream.
        bool ok = level.map->writeTo(block) && writeSeed("tilemap", name + ".map", streamBytes(block));
        freeStream(block);
        // The beaten copy is written whole and only kept in memory for serverSeeds; no seed file
        // is made for it here.
        level.beaten = 1;
        ByteStream *file = createStream(1 << 20);
        ok = ok && level.writeLevel(file);
        if (ok) beatenLevels->push_back(streamBytes(file));
        freeStream(file);
        if (!ok) return false;
    }
    // False when the directory holds no level, as in copyFiles.
    return !names.empty();
}

// Small images of every pixel type the writer knows, with and without mipmaps.
bool pvrSeeds()
{
    const uint32_t types[] = {PVR_RGBA4444, PVR_RGBA5551, PVR_RGBA8888, PVR_RGB565, PVR_RGB888, PVR_I8,
                              PVR_AI88,     PVR_BGRA8888, PVR_A8,       PVR_PVRTC2, PVR_PVRTC4};
    std::vector<uint8_t> rgba(16 * 16 * 4);
    // A fixed pattern, byte i being (i*37+11) mod 256: 11, 48, 85 and so on.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (uint8_t)(i * 37 + 11);
    for (uint32_t type : types) {
        bool compressed = type == PVR_PVRTC2 || type == PVR_PVRTC4;
        // The PVRTC types get 16x16 images, the others 4x4.
        uint32_t side = compressed ? 16 : 4;
        for (int mipmaps = 0; mipmaps < 2; ++mipmaps) {
            std::vector<uint8_t> file;
            if (!encodePvr(rgba.data(), side, side, type, mipmaps != 0, true, &file)) return false;
            char name[32];
            // Names the file after the type's value in two hex digits, with -mip for the mipmapped
            // one, giving 22 files.
            snprintf(name, sizeof name, "type%02x%s.pvr", type, mipmaps ? "-mip" : "");
            if (!writeSeed("pvr", name, std::string(file.begin(), file.end()))) return false;
        }
    }
    return true;
}

// Two list answers as the server writes them: a page with entries and an empty one.
bool listSeeds()
{
    // Layout built here: "0\n", three little-endian words each closed by a newline (2, 1, 3), then
    // per row a word id, the title and author each ended by a zero byte, and a closing word.
    std::string page = "0\n";
    putU32(page, 2);
    page += '\n';
    putU32(page, 1);
    page += '\n';
    putU32(page, 3);
    page += '\n';
    // The second title is 31 characters, one under the 32 that LevelListFuzz allows.
    const char *rows[][2] = {{"Morning Roll", "ana"}, {"A title of exactly thirty-one c", "b"}};
    for (int i = 0; i < 2; ++i) {
        // Row ids come out as 10000 and 10001, their closing words as 40 and 41.
        putU32(page, 10000 + i);
        page += '\n';
        page.append(rows[i][0]).append(1, '\0').append(rows[i][1]).append(1, '\0');
        putU32(page, 40 + i);
        page += '\n';
    }
    // The empty page carries the words 0, 1, 1 and no rows.
    std::string empty = "0\n";
    for (int i = 0; i < 3; ++i) {
        putU32(empty, i == 0 ? 0 : 1);
        empty += '\n';
    }
    return writeSeed("levellist", "page", page) && writeSeed("levellist", "empty", empty) &&
           writeSeed("levellist", "refused", "1");
}

bool credentialSeeds()
{
    // The third name is 31 characters long and the third password is all punctuation.
    const char *pairs[][2] = {{"player", "secret"}, {"a", "b"}, {"name_of_thirty_one_characters__", "~!@#$%^&*()"}};
    for (int i = 0; i < 3; ++i) {
        // Each pair goes through the game's writer to a temporary file in the output root, which
        // is read back and removed before the seed is written.
        std::string path = gOut + "/credentials.tmp";
        std::string bytes;
        if (!writeCredentials(path.c_str(), pairs[i][0], pairs[i][1]) || !readBytes(path, &bytes)) return false;
        remove(path.c_str());
        if (!writeSeed("credentials", "sealed" + std::to_string(i), bytes)) return false;
    }
    return true;
}

// A urlencoded POST to path with a matching Content-Length; session adds the cookie whose text
// ServerFuzz swaps for a live session.
std::string formRequest(const char *path, const std::string &form, bool session)
{
    return std::string("POST ") + path + " HTTP/1.1\r\nHost: localhost\r\n" +
           (session ? "Cookie: qsession=SESSION\r\n" : "") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) +
           "\r\n\r\n" + form;
}

// A multipart upload with the fixed Smola field and the level as the LEVEL file; Content-Length is
// counted over the body built first.
std::string uploadRequest(const std::string &level)
{
    const std::string boundary = "----quillo-boundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"Smola\"\r\n\r\nkv gdi ktv.\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"LEVEL\"; filename=\"level.qlv\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            level + "\r\n--" + boundary + "--\r\n";
    return "POST /quillo/test_lvlupload.php HTTP/1.1\r\nHost: localhost\r\nCookie: qsession=SESSION\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool serverSeeds(const std::vector<std::string> &beatenLevels)
{
    bool ok =
        writeSeed("server", "login",
                  formRequest("/quillo/test_login.php", "user_name=ana&user_password=pass%20word", false)) &&
        writeSeed("server", "login-bad",
                  formRequest("/quillo/test_login.php", "user_name=a%2Fb&user_password=", false)) &&
        writeSeed("server", "list", formRequest("/quillo/test_getlevels.php", "OPTION=2&page=1&TITLE=Roll", false)) &&
        writeSeed("server", "list-by",
                  formRequest("/quillo/test_getlevels.php", "OPTION=3&BY_WHOM=fuzzer&LVL_ID=10000", false)) &&
        writeSeed("server", "download", formRequest("/quillo/test_dl.php", "id=10000", false)) &&
        writeSeed("server", "vote", formRequest("/quillo/test_vote.php", "action=vote&submit=%2B&id=10000", true)) &&
        writeSeed("server", "board", formRequest("/quillo/board.php", "id=10000", true)) &&
        writeSeed("server", "submit-run", formRequest("/quillo/submit_run.php", "id=10000&RUN=QRPL%00%01", true)) &&
        writeSeed("server", "run-download", formRequest("/quillo/run_dl.php", "run=1", false));
    // Three uploads are enough: the smallest levels keep the inputs short.
    std::vector<std::string> levels = beatenLevels;
    // Sorting a copy leaves the caller's order as it was.
    std::sort(levels.begin(), levels.end(),
              [](const std::string &a, const std::string &b) { return a.size() < b.size(); });
    for (size_t i = 0; ok && i < levels.size() && i < 3; ++i)
        ok = writeSeed("server", "upload" + std::to_string(i), uploadRequest(levels[i]));
    // The upload with a run: a run that is no replay is refused after the level checks.
    if (ok && !levels.empty()) {
        // Built from the smallest upload: the path is renamed, a RUN part goes in before the
        // closing delimiter, and Content-Length is redone.
        std::string request = uploadRequest(levels[0]);
        size_t at = request.find("/quillo/test_lvlupload.php");
        request.replace(at, strlen("/quillo/test_lvlupload.php"), "/quillo/upload_run.php");
        const std::string runPart = "------quillo-boundary\r\nContent-Disposition: form-data; name=\"RUN\"; "
                                    "filename=\"run.qrp\"\r\n\r\nnot a run\r\n";
        // The closing delimiter is two dashes, the boundary (itself four dashes and the name) and
        // two more dashes, so rfind lands on it rather than on a part delimiter.
        size_t end = request.rfind("------quillo-boundary--");
        request.insert(end, runPart);
        size_t length = request.find("Content-Length: ") + strlen("Content-Length: ");
        size_t body = request.find("\r\n\r\n") + 4;
        // Replaces only the digits after Content-Length with the new body size, counted from just
        // past the first blank line, since the body grew by runPart.
        request.replace(length, request.find("\r\n", length) - length, std::to_string(request.size() - body));
        ok = writeSeed("server", "upload-run", request);
    }
    return ok;
}

bool settingsSeeds()
{
    // The first file mixes CRLF line ends and a padded value; the second holds a key before any
    // section, an empty section name, an empty key, an unclosed section, a key with no value and a
    // value with a second equals sign.
    return writeSeed("settings", "settings.ini",
                     "[Video]\nfullscreen=0\nwidth=800\n\n[Online]\nuser=player\nserver=http://127.0.0.1:8642/\n\n"
                     "[Sound]\nmusic=80\r\nsfx= 75 \r\n") &&
           writeSeed("settings", "odd.ini",
                     "key=outside\n[]\n=empty key\n[Video\nfullscreen\n[Video]\nfullscreen=1=2\n");
}

}  // namespace

int main(int argc, char **argv)
{
    // A wrong argument count returns 2, a failed step 1.
    if (argc != 4) {
        fprintf(stderr, "usage: fuzz-seeds GAME_DIR SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const std::string game = argv[1], source = argv[2];
    gOut = argv[3];
    mkdir(gOut.c_str(), 0755);
    // Loaded and made current before any Level is read; aborts when the tileset cannot be read.
    sourceTileSet();
    std::vector<std::string> beaten;
    // Every step runs while the array is initialized, in list order, since braced initializers are
    // evaluated left to right; so levelSeeds fills beaten before serverSeeds reads it, and a
    // failed step does not stop later ones.
    struct Step {
        const char *what;
        bool ok;
    } steps[] = {
        {"level files", copyFiles(game + "/Levels", ".qlv", "level")},
        {"tile maps", levelSeeds(game + "/Levels", &beaten)},
        {"GUI descriptors", copyFiles(source + "/assets/gui", ".xml", "gui")},
        {"tileset", copyFiles(source + "/assets", ".xml", "tileset")},
        {"language files", copyFiles(source + "/assets/lang", ".txt", "language")},
        {"PVR files", pvrSeeds()},
        {"level lists", listSeeds()},
        {"credentials", credentialSeeds()},
        {"server requests", serverSeeds(beaten)},
        {"settings", settingsSeeds()},
    };
    // All steps have run by now; this only reports each failure and returns 1 if any occurred.
    int failed = 0;
    for (const Step &s : steps)
        if (!s.ok) {
            fprintf(stderr, "fuzz-seeds: cannot make the seeds of the %s\n", s.what);
            ++failed;
        }
    return failed ? 1 : 0;
}
