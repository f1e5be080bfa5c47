// The player's local records, indexed by level id 0..99999: best scores in
// "local-scores.dat" (signed 32-bit little-endian each) and votes given in
// "local-votes.dat" (one byte each). Every change rewrites the whole file
// atomically; a short or missing file reads as zeros.
#pragma once

#include <cstdint>

const int kMaxLevelId = 99999;
const int kRecordCount = 100000;

// Reads both tables (creating missing files full of zeros).
void loadLocalRecords();

// A level finished without points is stored as this value, so that the
// file keeps its layout (0 = never finished) and the finish still counts.
const int32_t kFinishedWithoutPoints = -1;

int localScore(int levelId);  // best score; 0 for ids outside 0..99999 and unscored finishes
void setLocalScore(int levelId, int score);
bool levelFinished(int levelId);  // finished at least once (any score)
// Records a finish with its score: stores it when it beats the best, and
// marks a level finished even with 0 points. True for a new best above 0.
bool recordFinish(int levelId, int score);
uint8_t localVote(int levelId);  // 0 for ids outside 0..99999
void setLocalVote(int levelId, uint8_t value);

// Campaign progress: the number of campaign levels (ids 100..199) finished
// in a row from the first, whatever their scores.
void updateCampaignProgress();
int campaignProgress();
// Sets every zero campaign score to 1, recomputes progress and saves.
void unlockCampaign();
