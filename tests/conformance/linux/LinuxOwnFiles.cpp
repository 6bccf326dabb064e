// The Linux runner's own files: pipes, each known by its device and inode, so that a descriptor
// closed under the test, or one that names another file since, is seen.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/conformance/Platform.h"

namespace mox::conformance {
namespace {

constexpr std::size_t FilesHeldAllAlong = 16;
constexpr std::size_t FilesHeldForAMoment = 16;

struct OwnFile {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// The read end of a fresh pipe; its write end is closed at once.
OwnFile OpenOwnFile() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    close(ends[1]);
    struct stat status {};
    fstat(ends[0], &status);
    return {ends[0], status.st_dev, status.st_ino};
}

std::size_t DescriptorsOfTheProcess() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(folder);
    return count - 1;  // the folder's own
}

}  // namespace

struct OwnFiles::Held {
    std::size_t descriptorsAtStart = 0;
    std::vector<OwnFile> allAlong;
    std::atomic<bool> stopping = false;
    std::mutex changesLock;
    std::vector<std::string> changes;
    std::thread churn;

    void Note(std::string change) {
        const std::lock_guard lock{changesLock};
        changes.push_back(std::move(change));
    }

    // Still open, still the same file, and closed by the test itself.
    void CheckAndClose(const OwnFile& file) {
        const std::string name = "the test's descriptor " + std::to_string(file.fd);
        struct stat status {};
        if (fstat(file.fd, &status) != 0) {
            Note(name + " was closed under it");
            return;
        }
        if (status.st_dev != file.device || status.st_ino != file.inode) {
            Note(name + " was closed under it and now names another file");
            return;
        }
        if (close(file.fd) != 0) Note(name + " could not be closed");
    }

    void Churn() {
        std::deque<OwnFile> held;
        while (!stopping) {
            held.push_back(OpenOwnFile());
            if (held.size() > FilesHeldForAMoment) {
                CheckAndClose(held.front());
                held.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        for (const OwnFile& file : held) CheckAndClose(file);
    }
};

OwnFiles::OwnFiles() : held_(std::make_unique<Held>()) {
    held_->descriptorsAtStart = DescriptorsOfTheProcess();
    for (std::size_t i = 0; i < FilesHeldAllAlong; ++i) held_->allAlong.push_back(OpenOwnFile());
    held_->churn = std::thread([held = held_.get()] { held->Churn(); });
}

OwnFiles::~OwnFiles() {
    if (held_->churn.joinable()) Changes();
}

std::vector<std::string> OwnFiles::Changes() const {
    held_->stopping = true;
    held_->churn.join();
    for (const OwnFile& file : held_->allAlong) held_->CheckAndClose(file);
    const std::size_t descriptors = DescriptorsOfTheProcess();
    if (descriptors != held_->descriptorsAtStart) {
        held_->changes.push_back("the process holds " + std::to_string(descriptors) +
                                 " descriptors, " + std::to_string(held_->descriptorsAtStart) +
                                 " before");
    }
    return held_->changes;
}

}  // namespace mox::conformance
