#pragma once
#include "core/trace/BSTraceLists.h"
#include "core/tracesend/BSTraceSend.h"
#include <functional>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class TFormBSTracer;
}

namespace cordavo {

class FieldExitChecks;
class TLinkora;
class TraceListSection;

// The base-station tracer: three lists of trace masks, trace requests and transparent data, the container
// composed from their entries for a call number, and sending it to one or every 24-port board of the node
// (or, in developer mode, listing the batches). Made fresh for every opening.
class TFormBSTracer : public QDialog {
    Q_OBJECT
public:
    // link: the link the container goes through; the program's link when none is given.
    explicit TFormBSTracer(QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormBSTracer() override;

    // The opening: the three lists from the working directory, an empty container and number, the boards of
    // the node in nodeFolder. False (told) when the node's boards cannot be read.
    bool OpenNode(const QString& nodeFolder);

    // The container as composed: names and element lines in order.
    QStringList ElementNames() const;
    QStringList ElementLines() const;
    const BSTraceSendOutcome& LastSend() const { return lastSend_; }
    bool Sending() const { return sending_; }

    // --- For the list sections ---
    QString WorkDir() const { return workDir_; }
    QString ProgramDir() const { return programDir_; }
    // The separator of the list files, one for all three.
    QString Separator() const { return separator_; }
    void SetSeparator(const QString& separator) { separator_ = separator; }
    // Set while the window itself loads or writes a list: picks then show nothing and nobody is asked.
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    void UndoFollowsSave();
    // A take-over: the element goes to the end of the container; the last send's protocol is done with.
    void AddElement(const QString& name, const QString& line);

    void done(int result) override;

    // The "BS-Übersicht" button opens the base-station overview through opener (it keeps the one modeless
    // window the tracer owns); without one the button stays disabled.
    void SetOverviewOpener(std::function<void(QWidget* tracer)> opener);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillBoards(const QList<BSTraceBoard>& boards);
    void ShowElements(int selected);
    void ElementClicked();
    void MoveElement(int step);
    void RemoveElement();
    void NumberChanged(const QString& text);
    void SendClicked();
    void SetSendControls(bool enabled);
    void SaveProtocol();
    void ShowHelp();

    std::unique_ptr<Ui::TFormBSTracer> ui;
    FieldExitChecks* checks_;
    QList<TraceListSection*> sections_;
    TLinkora* link_;
    QString workDir_;
    QString programDir_;
    QString nodeFolder_;
    QString separator_;
    bool busy_ = false;
    QList<BSTraceBoard> boards_;
    struct Element {
        QString name;
        QString line;
    };
    QList<Element> elements_;
    std::unique_ptr<BSTraceSender> sender_;
    BSTraceSendOutcome lastSend_;
    bool sending_ = false;
    bool closePending_ = false;
    std::function<void(QWidget*)> overviewOpener_;
};

// Opens the tracer on the node in nodeFolder modally with owner as parent and frees it afterwards.
void ShowBSTracer(QWidget* owner, const QString& nodeFolder,
                  std::function<void(QWidget* tracer)> overviewOpener = {});

} // namespace cordavo
