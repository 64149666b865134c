#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

struct ReadBackRun;

// The copy of a node's database an upload writes. Every step of the run (parse, fix-ups, card containers)
// works on it; the node itself changes only when Install makes the copy the node's tables in one
// transaction, at the end of a run that succeeded. Dropped unused, it leaves the node folder as it was.
//
//   UploadStaging staging(run.NodeFolder);   // raises StoreError
//   staging.EmptyForUpload(run);             // sets run.StagedFolder
//   if (ParseConfigAnswers(run, fb) && ...) staging.Install(run);
class UploadStaging {
public:
    explicit UploadStaging(const QString& nodeFolder);
    ~UploadStaging();
    UploadStaging(const UploadStaging&) = delete;
    UploadStaging& operator=(const UploadStaging&) = delete;

    QString Folder() const { return folder_; }
    // Hands the copy to the run and empties what the upload reads again: for the whole node every row of BS,
    // STAT, USER, KRMB and BRQNode, for one board (run.BoardNumber, else the board at the run's location)
    // that board's rows of BS, USER, KRMB and STAT. Raises StoreError.
    void EmptyForUpload(ReadBackRun& run);
    // The staged tables become the node's, all or nothing; then the node files the run let go
    // (run.NodeFilesToRemove) are deleted and the network flag file follows the node table. Raises
    // StoreError with the node unchanged.
    void Install(const ReadBackRun& run);
    bool Installed() const { return installed_; }

private:
    QString node_;
    QString folder_;
    bool installed_ = false;
};

} // namespace cordavo
