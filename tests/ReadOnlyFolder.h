// A folder that takes no new files while the guard lives, also for root
// (who ignores the mode bits): its mode drops to 0555 and, where the file
// system allows it, it is marked immutable. Both are undone on the way out,
// so the scratch folder can be cleaned afterwards.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string &path) : path_(path)
    {
        chmod(path_.c_str(), 0555);
        setImmutable(true);
        const std::string probe = path_ + "/.probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        works_ = fd < 0;
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
        }
    }
    ~ReadOnlyFolder()
    {
        setImmutable(false);
        chmod(path_.c_str(), 0755);
    }
    // False when a file could still be made in it (the test cannot go on).
    bool works() const { return works_; }

private:
    void setImmutable(bool on)
    {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }

    std::string path_;
    bool works_ = false;
};
