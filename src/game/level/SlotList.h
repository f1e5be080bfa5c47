// Numbered level slots of the three collections under "Levels/": the
// player's own levels ("user"), the campaign ("campaign") and downloaded
// levels ("net"). Slot n of a collection is the file "Levels/<prefix><n>.qlv";
// the index "Levels/<prefix>.dat" holds one title line per slot.
#pragma once

const int kUserSlots = 30;
const int kCampaignSlots = 30;
const int kNetSlots = 50;
const int kMaxSlots = 50;
// Level id of slot n is n + the collection's id offset.
const int kUserIdOffset = 1;
const int kCampaignIdOffset = 100;
const int kNetIdOffset = 1000;
const int kSlotTitleMax = 31;

struct SlotEntry {
    char title[kSlotTitleMax + 1];  // cut to fit
    int slot;                       // n
    bool empty;                     // no level file in this slot
};

// The collections, kept for the whole run.
SlotEntry *userSlots();
SlotEntry *campaignSlots();
SlotEntry *netSlots();

// "Levels/<prefix><slot>.qlv" into out (always terminated).
void slotPath(const char *prefix, int slot, char *out, int outSize);
// Reads the index, checking it against the slot files; a dirty index (a
// title without file, a missing line, no index at all) is rewritten. Slot
// files without a title line get their title from the level and their level
// id rewritten to slot + idOffset.
void readIndex(const char *prefix, SlotEntry *entries, int count, int idOffset);
// Creates "Levels/" when needed and writes one line per slot (empty for an
// empty slot) atomically; false and "Couldn't save local index!" on failure.
bool writeIndex(const char *prefix, const SlotEntry *entries, int count);

// Makes the collection the current slot list.
void setCurrentSlotList(SlotEntry *entries, int count);
// The same, and stores prefix and title in the state parameters, section
// "slot-browser", keys "prefix" and "title" (in the game library, beside
// the slot browser).
void openSlotList(SlotEntry *entries, int count, const char *prefix, const char *title);
SlotEntry *currentSlotList();
int currentSlotCount();
// Next filled slot after `current` in the current list: the campaign
// (game mode 2) does not wrap around, the other modes do. -1 when none.
int findNextSlot(int current);
