/*
 * Maps the error of a failed write to the language tag of the line that tells the player why.
 */
#include "menus/DiskMessages.h"

#include "util/FileUtil.h"

const char *diskFailureTag(int error)
{
    switch (writeFailureOf(error)) {
    case kWriteDiskFull:
        return "DISK_FULL";
    case kWriteReadOnly:
        return "DISK_READ_ONLY";
    default:
        return "DISK_WRITE_FAIL2";
    }
}

const char *lastDiskFailureTag() { return diskFailureTag(lastWriteError()); }
