/*
 * Takes an exclusive lock on a folder through a descriptor that the FolderLock object owns.
 * Acquire opens the folder, tries flock once without blocking, and reports the outcome in state_
 * and error_. Moving passes the descriptor on, leaving -1 behind so that one object closes it.
 */
#include "engine/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

FolderLock FolderLock::Acquire(const std::string& folder) {
    FolderLock lock;
    // O_CLOEXEC: a program the game might start must not inherit the folder.
    lock.fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd_ < 0) {
        lock.error_ = std::strerror(errno);
        return lock;
    }
    int result = 0;
    // A signal can interrupt the call before it has an answer; only EINTR is tried again.
    do {
        result = ::flock(lock.fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        lock.state_ = State::Owned;
        return lock;
    }
    lock.state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    // The message is taken before close, which may overwrite errno.
    lock.error_ = std::strerror(errno);
    ::close(lock.fd_);
    lock.fd_ = -1;
    return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), error_(std::move(other.error_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other object's descriptor replaces it.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = other.state_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
}

}  // namespace engine
