#pragma once
// A real, small, full-able file system for the tests of a full disk: a tmpfs of a few megabytes,
// mounted in a mount namespace of the test process's own, so that nothing outside the test sees
// it and it goes when the process ends. Processes the test starts afterwards share it. Only root
// may mount; elsewhere why() tells the reason the test skips.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace pomelda::test {

class SmallDisk {
public:
    explicit SmallDisk(int megabytes)
    {
        if (::geteuid() != 0) {
            why_ = "a tmpfs can only be mounted by root (CI runs the tests as root)";
            return;
        }
        // Private mounts, of this process alone: the mount below never shows on the machine.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = std::string("no mount namespace of the test's own: ") + std::strerror(errno);
            return;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "pomelda-disk-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            why_ = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0700";
        if (::mount("tmpfs", tmpl.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("no tmpfs: ") + std::strerror(errno);
            ::rmdir(tmpl.c_str());
            return;
        }
        path_ = tmpl;
    }
    ~SmallDisk()
    {
        if (!path_.empty()) {
            ::umount2(path_.c_str(), MNT_DETACH);
            ::rmdir(path_.c_str());
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return !path_.empty(); }
    // Why there is no disk: the reason the test skips.
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string why_;
};

}  // namespace pomelda::test
