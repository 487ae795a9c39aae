/*
 * Linux side of port trouble, built on stat, access and the /proc tree. A failed open maps from
 * errno to a PortTrouble kind; a refused open then looks up the device's group, and a busy one
 * asks who holds it. Holders are found by matching the port's device number (st_rdev) against
 * every descriptor under /proc/<pid>/fd, so any path leading to the same device matches, and a
 * flock in /proc/locks narrows them to the locker.
 */
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "PortHolder.h"

namespace platform {

namespace {

// Only a character device has a device number worth matching; stat follows links, so a linked path
// gives the device it leads to.
std::optional<dev_t> deviceNumber(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    return info.st_rdev;
}

// True for a non-empty all-digit name, which keeps process folders and descriptor numbers and
// skips entries such as . and ..
bool isNumber(const char* name) {
    return *name != '\0' &&
           std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; });
}

std::string commandName(const std::string& pidFolder) {
    std::ifstream in(pidFolder + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// How many descriptors of the process in `pidFolder` lead to `device`.
int descriptorsOn(const std::string& pidFolder, dev_t device) {
    const std::string fdFolder = pidFolder + "/fd";
    DIR* folder = ::opendir(fdFolder.c_str());
    if (folder == nullptr) {
        return 0;  // another user's process, or one that has just ended
    }
    int count = 0;
    // stat follows each fd link to the open file, so every descriptor on the device counts once; a
    // process that opened it twice gives 2.
    while (const dirent* entry = ::readdir(folder)) {
        if (!isNumber(entry->d_name)) {
            continue;
        }
        struct stat info {};
        const std::string link = fdFolder + "/" + entry->d_name;
        if (::stat(link.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device) {
            ++count;
        }
    }
    ::closedir(folder);
    return count;
}

// The effective group first, then the supplementary list, whose size a zero-count call asks before
// it is fetched.
bool userIsMemberOf(gid_t group) {
    if (::getegid() == group) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.end();
}

// The group whose members may read and write the device, unless this user
// is in it already (then joining it is no remedy) or there is none.
std::string groupThatMayOpen(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    // A group is named only when it has both read and write; group 0 is never named, nor is any
    // group when this user owns the device or is in that group already.
    const bool groupMayOpen = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (!groupMayOpen || info.st_gid == 0 || info.st_uid == ::geteuid() ||
        userIsMemberOf(info.st_gid)) {
        return {};
    }
    const group* entry = ::getgrgid(info.st_gid);
    return entry != nullptr ? std::string(entry->gr_name) : std::string();
}

// The process holding a flock on `path`, from /proc/locks, whose lines read
// "1: FLOCK  ADVISORY  WRITE 4711 00:18:5 0 EOF" (device in hex, inode decimal).
std::optional<int> lockHolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    std::ifstream locks("/proc/locks");
    std::string line;
    // Only FLOCK lines count; the hex major and minor and the decimal inode must all equal those
    // of the file behind path.
    while (std::getline(locks, line)) {
        char kind[16] = {};
        int pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &major, &minor,
                        &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && major == ::major(info.st_dev) &&
            minor == ::minor(info.st_dev) && inode == info.st_ino) {
            return pid;
        }
    }
    return std::nullopt;
}

// Who keeps us from `path`: the lock's holder when there is a lock, else every
// process but this one that has the device open (this one when it is alone: a
// second port object of the same program).
std::vector<PortHolder> busyHolders(const std::string& path) {
    // The lock's holder, when it also has the device open, is given alone.
    std::vector<PortHolder> holders = findPortHolders(path);
    if (const auto locker = lockHolder(path)) {
        const auto found = std::find_if(holders.begin(), holders.end(),
                                        [&](const PortHolder& h) { return h.pid == *locker; });
        if (found != holders.end()) {
            return {*found};
        }
    }
    // Otherwise this process is dropped, unless it is the only holder.
    std::vector<PortHolder> others;
    std::copy_if(holders.begin(), holders.end(), std::back_inserter(others),
                 [](const PortHolder& h) { return h.pid != currentProcessId(); });
    return others.empty() ? holders : others;
}

}  // namespace

int currentProcessId() {
    return static_cast<int>(::getpid());
}

// Empty when path is no character device or /proc cannot be opened; processes whose fd folder
// cannot be read are left out.
std::vector<PortHolder> findPortHolders(const std::string& path) {
    std::vector<PortHolder> holders;
    const auto device = deviceNumber(path);
    if (!device) {
        return holders;
    }
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return holders;
    }
    while (const dirent* entry = ::readdir(proc)) {
        if (!isNumber(entry->d_name)) {
            continue;
        }
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (const int count = descriptorsOn(folder, *device); count > 0) {
            holders.push_back({std::atoi(entry->d_name), commandName(folder), count});
        }
    }
    ::closedir(proc);
    // Sorted by pid, as the header promises, since readdir order is not.
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

// systemText is always filled; holders and accessGroup only for Busy and PermissionDenied.
// EWOULDBLOCK, which a failed non-blocking lock gives, counts as Busy.
PortTrouble troubleForOpenError(int systemError, const std::string& path) {
    PortTrouble trouble;
    trouble.systemText = std::strerror(systemError);
    switch (systemError) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            trouble.kind = PortTroubleKind::NoDevice;
            break;
        case EACCES:
        case EPERM:
            trouble.kind = PortTroubleKind::PermissionDenied;
            trouble.accessGroup = groupThatMayOpen(path);
            break;
        case EBUSY:
        case EWOULDBLOCK:
            trouble.kind = PortTroubleKind::Busy;
            trouble.holders = busyHolders(path);
            break;
        default:
            trouble.kind = PortTroubleKind::Other;
            break;
    }
    return trouble;
}

// An empty path maps to NoDevice through ENOENT, a failed stat goes through its errno, a
// non-character file is Other, and a failed access() test goes through troubleForOpenError, so
// EACCES gains the group to join; holders are never looked at here.
PortTrouble checkPortAccess(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return troubleForOpenError(path.empty() ? ENOENT : errno, path);
    }
    if (!S_ISCHR(info.st_mode)) {
        PortTrouble trouble;
        trouble.kind = PortTroubleKind::Other;
        trouble.systemText = "not a serial device";
        return trouble;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        return troubleForOpenError(errno, path);
    }
    return {};
}

}  // namespace platform
