#pragma once
#include <QFile>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cordavo {

// The disk starts taking what was written to the file: only a hint, the sync that makes it safe comes later.
void StartWriteback(int handle);
// Copies length bytes at offset of one open file to the same offset of another (in the kernel where it can);
// false on a read or write error, or when the source ends before.
bool CopyRange(int from, int to, qint64 offset, qint64 length);

// Copies of a file while it is written (the copies of a batch): the writer says how far the file is written
// and a thread of their own copies the new bytes to each copy and asks the disk to take them, flushing those
// on the source's disk now and then. So the copies cost the writer nothing, and they and the source reach the
// disk while the file grows instead of after it.
class OutputMirrors {
public:
    OutputMirrors() = default;
    ~OutputMirrors();
    OutputMirrors(const OutputMirrors&) = delete;
    OutputMirrors& operator=(const OutputMirrors&) = delete;

    // A copy of source at path, created or emptied, readable by the owner only; only before the first
    // Written. False when it cannot be made (or source cannot be read).
    bool Add(const QString& source, const QString& path);
    // The source holds size bytes on its handle (its writer flushed them): the copies follow.
    void Written(qint64 size);
    // A file that others write beside the source (the database's rollback journal): its bytes go to the
    // disk with the copies', nothing is copied. It may come into being later; it is opened when it is there.
    void Follow(const QString& path);
    // The source is complete at size bytes: the copies take the rest while the caller goes on.
    void Finish(qint64 size);
    // Whether path is a copy that holds all of the source as Finish gave it; waits for the copying to end.
    bool Complete(const QString& path);
    // Stops copying and forgets the copies (their files stay, incomplete unless finished).
    void Clear();

private:
    struct Copy {
        QString path;
        QFile file;
        qint64 copied = 0;
        bool failed = false;
        bool complete = false;
        bool flush = false; // on the source's disk
    };
    void run();
    // Stops the thread: abandon stops at once, else once every size given is copied.
    void stop(bool abandon);
    // After Finish: waits for the copies and closes them.
    void settle();
    void closeFollowed();

    std::vector<std::unique_ptr<Copy>> copies_;
    struct Followed {
        QString path;
        int handle = -1;
    };
    std::vector<Followed> followed_;
    qint64 finishSize_ = -1; // set by Finish until settled
    QFile source_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    qint64 target_ = 0;
    bool finishing_ = false;
    bool abandon_ = false;
};

} // namespace cordavo
