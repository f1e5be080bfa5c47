/*
 * Keeps two tables indexed by level id, int32 best scores and one-byte votes, mirrored in two
 * files. loadLocalRecords fills both from disk and writes a zero file when one cannot be opened;
 * each setter checks the id, updates its table and rewrites that whole file. Campaign progress is
 * cached in a static and is refreshed only by updateCampaignProgress and unlockCampaign, so a
 * score change alone does not update it.
 */
#include "level/LocalRecords.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "util/ByteStream.h"
#include "util/FileUtil.h"
#include "util/Log.h"

static const char kScoresFile[] = "local-scores.dat";
static const char kVotesFile[] = "local-votes.dat";
static const int kFirstCampaignId = 100;
static const int kLastCampaignId = 199;

static int32_t gScores[kRecordCount];
static uint8_t gVotes[kRecordCount];
static int gCampaignProgress = 0;

// The range 0..99999 matches the 100000 entries of both tables.
static bool validId(int levelId) { return levelId >= 0 && levelId <= kMaxLevelId; }

static bool saveScores()
{
    std::vector<uint8_t> bytes((size_t)kRecordCount * 4);
    for (int i = 0; i < kRecordCount; ++i)
        for (int b = 0; b < 4; ++b) bytes[(size_t)i * 4 + b] = (uint8_t)((uint32_t)gScores[i] >> (8 * b));
    return writeFileAtomic(kScoresFile, bytes.data(), bytes.size());
}

static bool saveVotes() { return writeFileAtomic(kVotesFile, gVotes, sizeof(gVotes)); }

// Reads up to `capacity` bytes of a record file; false when it cannot be opened.
// Only whole elements of `elementSize` bytes count; a short file leaves the rest zero.
static bool readRecordFile(const char *path, uint8_t *out, size_t capacity, size_t elementSize)
{
    FILE *file = fopen(path, "rb");
    if (!file) return false;
    size_t got = fread(out, 1, capacity, file);
    fclose(file);
    // A trailing partial element is dropped: with 10 bytes read and 4-byte elements, bytes 8
    // onward are zeroed, so the half-read third score counts as 0.
    size_t whole = got - got % elementSize;
    memset(out + whole, 0, capacity - whole);
    return true;
}

void loadLocalRecords()
{
    memset(gScores, 0, sizeof(gScores));
    std::vector<uint8_t> bytes((size_t)kRecordCount * 4, 0);
    // A file that opens is used even when short; only a file that cannot be opened is recreated.
    if (readRecordFile(kScoresFile, bytes.data(), bytes.size(), 4)) {
        for (int i = 0; i < kRecordCount; ++i) {
            const uint8_t *p = &bytes[(size_t)i * 4];
            gScores[i] =
                (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
        }
    } else if (saveScores()) {
        logInfo("Local scores created.");
    } else {
        logError("Cannot create local scores.");
    }

    memset(gVotes, 0, sizeof(gVotes));
    if (readRecordFile(kVotesFile, gVotes, sizeof(gVotes), 1)) {
        // read in place
    } else if (saveVotes()) {
        logInfo("Local votes created.");
    } else {
        logError("Cannot create local votes.");
    }
}

// A finish without points (-1) is reported as score 0.
int localScore(int levelId) { return validId(levelId) && gScores[levelId] > 0 ? gScores[levelId] : 0; }

// Any nonzero value counts, including kFinishedWithoutPoints.
bool levelFinished(int levelId) { return validId(levelId) && gScores[levelId] != 0; }

bool recordFinish(int levelId, int score)
{
    if (!validId(levelId)) return false;
    // A stored -1 followed by a score of 50 stores 50 and returns true; a score of 0 or below
    // never replaces a best.
    if (score > 0 && score > gScores[levelId]) {
        setLocalScore(levelId, score);
        return true;
    }
    // Only the first finish that does not set a best marks the level: a stored 0 with score 0
    // becomes -1, and false is still returned.
    if (gScores[levelId] == 0) setLocalScore(levelId, kFinishedWithoutPoints);
    return false;
}

void setLocalScore(int levelId, int score)
{
    if (!validId(levelId)) return;
    gScores[levelId] = score;
    if (!saveScores()) logError("Error updating local scores.");
    // Logged even when the save failed; the table in memory keeps the new score either way.
    logInfo("Score updated : %d at %d", score, levelId);
}

uint8_t localVote(int levelId) { return validId(levelId) ? gVotes[levelId] : 0; }

void setLocalVote(int levelId, uint8_t value)
{
    if (!validId(levelId)) return;
    gVotes[levelId] = value;
    if (!saveVotes()) logError("Error updating local votes.");
}

void updateCampaignProgress()
{
    gCampaignProgress = 0;
    for (int id = kFirstCampaignId; id <= kLastCampaignId; ++id) {
        // Counting stops at the first unfinished level: if ids 100 to 103 are finished and 104 is
        // not, progress is 4 even when later ids are finished.
        if (gScores[id] == 0) break;
        gCampaignProgress = id - (kFirstCampaignId - 1);
    }
}

int campaignProgress() { return gCampaignProgress; }

void unlockCampaign()
{
    for (int id = kFirstCampaignId; id <= kLastCampaignId; ++id)
        if (gScores[id] == 0) gScores[id] = 1;
    updateCampaignProgress();
    if (!saveScores()) logError("Error updating local scores.");
}
