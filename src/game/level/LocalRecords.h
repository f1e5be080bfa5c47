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

int localScore(int levelId);             // 0 for ids outside 0..99999
void setLocalScore(int levelId, int score);
uint8_t localVote(int levelId);          // 0 for ids outside 0..99999
void setLocalVote(int levelId, uint8_t value);

// Campaign progress: the number of campaign levels (ids 100..199) finished
// in a row from the first.
void updateCampaignProgress();
int campaignProgress();
// Sets every zero campaign score to 1, recomputes progress and saves.
void unlockCampaign();
