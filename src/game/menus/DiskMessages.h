// Messages for a save the player started that could not be written.
#pragma once

// The language tag of the line that says why: the disk is full, the folder
// is read-only, or (any other errno) the general line.
const char *diskFailureTag(int error);
// The same for the calling thread's last atomic write.
const char *lastDiskFailureTag();
