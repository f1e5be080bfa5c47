// qlv: looks into, builds and unpacks level files.
//
//   qlv info FILE.qlv            header fields, size, stars and "ok" or the failed check
//   qlv compile SRC.txt OUT.qlv  builds a level from the plain text format
//   qlv decompile FILE.qlv       prints a level in the plain text format
//
// Tiles come from the tileset of the game archives in the current folder,
// from --tileset PATH/tileset.xml, or else from assets/tileset.xml. The text
// format is described in assets/levels/README.md. Log lines go to stderr so
// that standard output carries only the tool's own output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/Validation.h"
#include "util/ArchiveFS.h"

// The stream for the tool's own output. main points it at a duplicate of the original standard
// output, so that file descriptor 1 can carry everything else to stderr.
static FILE *gOut = stdout;

// Only a regular file counts: missing paths and directories both give false.
static bool fileExists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static int usage()
{
    fprintf(stderr, "usage: qlv [--tileset PATH] info FILE.qlv\n"
                    "       qlv [--tileset PATH] compile SRC.txt OUT.qlv\n"
                    "       qlv [--tileset PATH] decompile FILE.qlv\n");
    return 2;
}

// The tileset with the special tiles added, or null.
static RTileSet *loadTileSet(const char *explicitPath)
{
    RTileSet *tileset = nullptr;
    // With an explicit path, a failed load clears the tiles, so the tileCount check below reports
    // the failure.
    if (explicitPath) {
        tileset = new RTileSet();
        if (!tileset->loadFromFile(explicitPath)) tileset->tiles.clear();
    } else {
        // Archives present in the current folder are mounted in this order, and missing ones are
        // skipped without a message.
        const char *archives[] = {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"};
        for (const char *archive : archives)
            if (fileExists(archive)) ArchiveFS::mount(archive);
        ArchiveFS::setPlainFallback(false);
        // The archive tileset wins. assets/tileset.xml is read only when no mounted archive has
        // media/tileset.xml, and if neither exists the tileset stays null.
        if (ArchiveFS::exists("media/tileset.xml"))
            tileset = new RTileSet(nullptr, "media/tileset.xml");
        else if (fileExists("assets/tileset.xml")) {
            tileset = new RTileSet();
            tileset->loadFromFile("assets/tileset.xml");
        }
    }
    if (!tileset || tileset->tileCount() == 0) {
        fprintf(stderr, "qlv: no tileset (give --tileset PATH/tileset.xml)\n");
        return nullptr;
    }
    // The star, start and portal1a tiles must resolve before any level is loaded or built. A
    // tileset without them returns null, so main exits with status 1.
    if (!initSpecialTiles(tileset)) {
        fprintf(stderr, "qlv: the tileset lacks the star, start or portal1a tile\n");
        return nullptr;
    }
    setCurrentTileSet(tileset);
    return tileset;
}

// Loads the level and prints its fields even when a check failed, so a level that breaks one check
// still shows its header. Exits with 1 for no stream or a failed check.
static int info(const char *path)
{
    Level level(0);
    bool ok = level.loadLevel(path);
    // A failedCheck of -1 marks that no byte stream was read at all, as opposed to a numbered
    // check that failed.
    if (level.failedCheck == -1) {
        fprintf(gOut, "No byte stream\n");
        return 1;
    }
    fprintf(gOut, "title: %s\n", level.title.c_str());
    fprintf(gOut, "description: %s\n", level.description.c_str());
    fprintf(gOut, "author: %s\n", level.author.c_str());
    fprintf(gOut, "levelId: %d\n", level.levelId);
    fprintf(gOut, "authorId: %d\n", level.authorId);
    fprintf(gOut, "campaignMark: %d\n", level.campaignMark);
    fprintf(gOut, "beaten: %d\n", level.beaten);
    fprintf(gOut, "uploaded: %d\n", level.uploaded);
    fprintf(gOut, "width: %d\n", level.map->getWidth());
    fprintf(gOut, "height: %d\n", level.map->getHeight());
    fprintf(gOut, "stars: %d\n", level.starCount);
    if (ok)
        fprintf(gOut, "ok\n");
    else
        fprintf(gOut, "Check %d\n", level.failedCheck);
    return ok ? 0 : 1;
}

// Tile index of a representation character, 0 for '.', -1 when unknown.
static int tileForRepr(RTileSet *tileset, char c)
{
    // Searches indices 1 to tileCount in order and returns the first tile whose repr matches, so
    // when two tiles share a character the lower index wins.
    if (c == '.') return 0;
    for (int i = 1; i <= tileset->tileCount(); ++i)
        if (tileset->tileAt(i)->repr == c) return i;
    return -1;
}

static bool readLines(const char *path, std::vector<std::string> *lines)
{
    // Splits on '\n' and drops every '\r', so LF and CRLF files give the same lines. A last line
    // without a newline is kept, so "a\nb" gives {"a", "b"}, while "a\n" gives only {"a"}.
    FILE *file = fopen(path, "rb");
    if (!file) return false;
    std::string line;
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += (char)c;
        }
    }
    if (!line.empty()) lines->push_back(line);
    fclose(file);
    return true;
}

static bool parseHeaderLine(const std::string &line, Level *level, int number, const char *path)
{
    // The key is everything before the first colon, untrimmed, and the value loses just one
    // leading space, so "title:  X" keeps " X". Numeric keys go through atoi, so a non-number
    // becomes 0.
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        fprintf(stderr, "%s:%d: expected \"key: value\"\n", path, number);
        return false;
    }
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (key == "title")
        level->title = value;
    else if (key == "description")
        level->description = value;
    else if (key == "author")
        level->author = value;
    else if (key == "levelId")
        level->levelId = atoi(value.c_str());
    else if (key == "authorId")
        level->authorId = atoi(value.c_str());
    else if (key == "campaignMark")
        level->campaignMark = atoi(value.c_str());
    else if (key == "route" || key == "routeFrames")
        return true;  // the player bot's, not the level's
    else if (key == "beaten")
        level->beaten = atoi(value.c_str());
    else {
        fprintf(stderr, "%s:%d: unknown key \"%s\"\n", path, number, key.c_str());
        return false;
    }
    return true;
}

static int compile(RTileSet *tileset, const char *source, const char *output)
{
    std::vector<std::string> lines;
    if (!readLines(source, &lines)) {
        fprintf(stderr, "qlv: cannot read %s\n", source);
        return 1;
    }
    Level level(0);
    // Author and authorId are reset before the header is read, so a source without those keys
    // writes an empty author and id 0.
    level.author = "";
    level.authorId = 0;
    size_t first = 0;
    // The header ends at the exact line "map:". Blank lines and '#' lines are skipped only here:
    // inside the map they count as rows.
    for (; first < lines.size() && lines[first] != "map:"; ++first) {
        const std::string &line = lines[first];
        if (line.empty() || line[0] == '#') continue;
        if (!parseHeaderLine(line, &level, (int)first + 1, source)) return 1;
    }
    if (first == lines.size()) {
        fprintf(stderr, "%s: no \"map:\" line\n", source);
        return 1;
    }
    // Trailing empty lines after the map are dropped, but an empty line between rows stays and
    // then fails the width check.
    std::vector<std::string> rows(lines.begin() + (long)first + 1, lines.end());
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    if (rows.empty() || rows[0].empty()) {
        fprintf(stderr, "%s: the map has no rows\n", source);
        return 1;
    }
    int width = (int)rows[0].size(), height = (int)rows.size();
    // The product is taken in long long, so a huge map cannot overflow int before it is compared
    // with kMaxMapCells.
    if ((long long)width * height > kMaxMapCells) {
        fprintf(stderr, "%s: the map is larger than %d cells\n", source, kMaxMapCells);
        return 1;
    }
    delete level.map;
    level.map = new TileMap(width, height, tileset);
    // Indexed by tile index, 1 to tileCount, hence the extra slot. Index 0 ('.') is never marked.
    std::vector<bool> placed(tileset->tileCount() + 1, false);
    for (int r = 0; r < height; ++r) {
        if ((int)rows[r].size() != width) {
            fprintf(stderr, "%s:%d: row %d has %d cells, the first row %d\n", source, (int)first + 2 + r, r,
                    (int)rows[r].size(), width);
            return 1;
        }
        for (int c = 0; c < width; ++c) {
            int index = tileForRepr(tileset, rows[r][c]);
            if (index < 0) {
                fprintf(stderr, "%s:%d: unknown tile '%c' in column %d\n", source, (int)first + 2 + r, rows[r][c], c);
                return 1;
            }
            // A tile marked unique is rejected on its second cell.
            if (index > 0 && tileset->tileAt(index)->unique && placed[index]) {
                fprintf(stderr, "%s:%d: tile '%c' may stand in one cell only\n", source, (int)first + 2 + r,
                        rows[r][c]);
                return 1;
            }
            if (index > 0) placed[index] = true;
            level.map->setCell(c, r, index);
        }
    }
    // The game's own check: a level it could not play is not written.
    int column = -1, row = -1;
    // column and row stay -1 unless the validator names a cell, and that choice picks which
    // message form is printed.
    int code = validateLevel(level.map, &column, &row);
    if (code != kLevelPlayable) {
        if (column >= 0)
            fprintf(stderr, "%s:%d: column %d, row %d: %s\n", source, (int)first + 2 + row, column, row,
                    validationProblem(code));
        else
            fprintf(stderr, "%s: %s\n", source, validationProblem(code));
        return 1;
    }
    // The file is written only after validation passed, so a rejected source never produces an
    // output file.
    if (!level.saveLevel(output)) {
        fprintf(stderr, "qlv: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

static int decompile(RTileSet *tileset, const char *path)
{
    Level level(0);
    if (!level.loadLevel(path)) {
        // A negative failedCheck is reported as "no file"; otherwise the number of the failed
        // check is shown.
        fprintf(stderr, "qlv: %s does not load (%s %d)\n", path, level.failedCheck < 0 ? "no file" : "Check",
                level.failedCheck);
        return 1;
    }
    std::string text =
        "title: " + level.title + "\ndescription: " + level.description + "\nauthor: " + level.author + "\n";
    text += "levelId: " + std::to_string(level.levelId) + "\nauthorId: " + std::to_string(level.authorId) +
            "\ncampaignMark: " + std::to_string(level.campaignMark) + "\nmap:\n";
    for (int r = 0; r < level.map->getHeight(); ++r) {
        for (int c = 0; c < level.map->getWidth(); ++c) {
            RTile *tile = level.map->tileOrNull(c, r);
            // The character must lead back to this very tile.
            if (tile && (tile->repr == 0 || tileForRepr(tileset, tile->repr) != level.map->getCell(c, r))) {
                fprintf(stderr, "qlv: tile \"%s\" has no character of its own\n", tile->tag);
                return 1;
            }
            // Empty cells print '.', which compile reads back as index 0.
            text += tile ? tile->repr : '.';
        }
        text += '\n';
    }
    // All text is built first, so a failing cell leaves the output stream without partial text.
    fputs(text.c_str(), gOut);
    return 0;
}

int main(int argc, char **argv)
{
    // Log lines go to stderr; our output keeps the original standard output.
    fflush(stdout);
    // dup keeps the original standard output, and dup2 then makes descriptor 1 a copy of stderr,
    // so plain stdout writes, log lines included, land on stderr. If dup or dup2 fails, gOut stays
    // stdout; if fdopen fails, gOut falls back to stderr.
    int outFd = dup(1);
    if (outFd >= 0 && dup2(2, 1) >= 0) gOut = fdopen(outFd, "w");
    if (!gOut) gOut = stderr;

    const char *tilesetPath = nullptr;
    std::vector<const char *> args;
    for (int i = 1; i < argc; ++i) {
        // --tileset may come anywhere and takes the next word. A final --tileset with nothing
        // after it becomes a positional argument, which leads to usage.
        if (strcmp(argv[i], "--tileset") == 0 && i + 1 < argc)
            tilesetPath = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (args.empty()) return usage();
    std::string command = args[0];
    if (!((command == "info" && args.size() == 2) || (command == "compile" && args.size() == 3) ||
          (command == "decompile" && args.size() == 2)))
        return usage();
    // The tileset is needed for every command, info included, and is loaded before any level file
    // is opened.
    RTileSet *tileset = loadTileSet(tilesetPath);
    if (!tileset) return 1;
    int status;
    if (command == "info")
        status = info(args[1]);
    else if (command == "compile")
        status = compile(tileset, args[1], args[2]);
    else
        status = decompile(tileset, args[1]);
    fflush(gOut);
    return status;
}
