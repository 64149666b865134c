#include "core/generate/OutputMirrors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cordavo {

namespace {

bool SameDevice(int a, int b) {
    struct stat first = {};
    struct stat second = {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev;
}

} // namespace

void StartWriteback(int handle) {
#ifdef __linux__
    if (handle >= 0) ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle);
#endif
}

bool CopyRange(int from, int to, qint64 offset, qint64 length) {
    if (from < 0 || to < 0 || offset < 0 || length < 0) return false;
    loff_t in = offset, out = offset;
    const qint64 end = offset + length;
#ifdef __linux__
    while (in < end) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(end - in), 0);
        if (n > 0) continue;
        if (n == 0) return false; // the source is shorter than it was said to be
        if (errno == EINTR) continue;
        // Not offered between these files: the rest through a buffer.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)
            break;
        return false;
    }
#endif
    if (in >= end) return true;
    // Not zeroed: a fresh buffer's pages are touched only by what is read into them.
    constexpr size_t kBuffer = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    while (in < end) {
        const ssize_t got = ::pread(from, buffer.get(), size_t(qMin<qint64>(qint64(kBuffer), end - in)), in);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer.get() + done, size_t(got - done), out + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        in += got;
        out += got;
    }
    return true;
}

OutputMirrors::~OutputMirrors() {
    Clear();
}

bool OutputMirrors::Add(const QString& source, const QString& path) {
    settle();
    if (worker_.joinable() || path.isEmpty()) return false;
    if (!source_.isOpen()) {
        source_.setFileName(source);
        if (!source_.open(QIODevice::ReadOnly)) return false;
    }
    auto copy = std::make_unique<Copy>();
    copy->path = path;
    copy->file.setFileName(path);
    if (!copy->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A copy of a batch carries PINs as the batch does.
    copy->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    copy->flush = SameDevice(source_.handle(), copy->file.handle());
    copies_.push_back(std::move(copy));
    return true;
}

void OutputMirrors::Written(qint64 size) {
    if (copies_.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (finishing_ || abandon_) return;
        target_ = std::max(target_, size);
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void OutputMirrors::Follow(const QString& path) {
    if (!worker_.joinable() && !path.isEmpty()) followed_.push_back({path, -1});
}

void OutputMirrors::Finish(qint64 size) {
    if (copies_.empty()) return;
    Written(size);
    finishSize_ = size;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
}

void OutputMirrors::settle() {
    if (finishSize_ < 0) return;
    stop(false);
    for (const auto& c : copies_) {
        c->complete = !c->failed && c->copied == finishSize_;
        c->file.close();
        if (c->file.error() != QFileDevice::NoError) c->complete = false;
    }
    source_.close();
    closeFollowed();
    finishSize_ = -1;
}

bool OutputMirrors::Complete(const QString& path) {
    settle();
    for (const auto& c : copies_)
        if (c->path == path) return c->complete;
    return false;
}

void OutputMirrors::Clear() {
    stop(true);
    for (const auto& c : copies_)
        c->file.close();
    copies_.clear();
    source_.close();
    closeFollowed();
    followed_.clear();
    finishSize_ = -1;
    const std::lock_guard<std::mutex> lock(mutex_);
    target_ = 0;
    finishing_ = abandon_ = false;
}

void OutputMirrors::closeFollowed() {
    for (Followed& f : followed_) {
        if (f.handle >= 0) ::close(f.handle);
        f.handle = -1;
    }
}

void OutputMirrors::stop(bool abandon) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
        abandon_ = abandon_ || abandon;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void OutputMirrors::run() {
    // Only this thread touches the copies until it is joined.
    qint64 reached = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return abandon_ || finishing_ || target_ > reached; });
        if (abandon_ || (finishing_ && target_ <= reached)) return;
        const qint64 want = target_;
        const bool last = finishing_;
        lock.unlock();
        for (const auto& c : copies_) {
            if (c->failed || c->copied >= want) continue;
            if (!CopyRange(source_.handle(), c->file.handle(), c->copied, want - c->copied)) {
                c->failed = true;
                continue;
            }
            c->copied = want;
            StartWriteback(c->file.handle());
        }
        for (Followed& f : followed_) {
            if (f.handle < 0) f.handle = ::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_CLOEXEC);
            StartWriteback(f.handle);
        }
        // A disk flushes all it was given at once: flushing a copy now and then while the file grows takes
        // the file's bytes too, and leaves little for the syncs that must wait for the batch. A copy whose
        // flush failed lost bytes; it is made again when the batch is done. The last round is left to them.
        if (!last) {
            for (const auto& c : copies_)
                if (c->flush && !c->failed && ::fdatasync(c->file.handle()) != 0) c->failed = true;
            // Its writer syncs it itself and, having opened it before, still learns of a failure.
            for (const Followed& f : followed_)
                if (f.handle >= 0) ::fdatasync(f.handle);
        }
        reached = want;
        lock.lock();
    }
}

} // namespace cordavo
