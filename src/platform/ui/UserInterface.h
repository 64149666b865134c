#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// The one way logic talks to the user. The GUI installs a Qt implementation at start, tests a scripted one,
// an unattended run one that answers by rule and collects the messages.

// The one vocabulary of message kinds and buttons: requests carry them, ShowMsg takes a kind and returns the
// button pressed.
enum class MessageKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Plain = 4 };

enum MessageButton : int {
    NoButton = 0,
    BtnOk = 0x1,
    BtnCancel = 0x2,
    BtnYes = 0x4,
    BtnNo = 0x8,
    BtnAbort = 0x10,
    BtnRetry = 0x20,
    BtnIgnore = 0x40,
    BtnYesToAll = 0x80,
    BtnNoToAll = 0x100,
    BtnAll = 0x200,
    BtnHelp = 0x400,
};

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    int buttons = BtnOk;          // MessageButton bits
    int defaultButton = NoButton; // one of buttons, or none
    // When not empty, buttons carry these captions in order and the answer is the index + 1 (0: closed).
    QStringList customButtons;
    // Language of the standard button captions: 1031 German, 2057 English, 0 the system's.
    int languageId = 0;
};

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString directory;
    QString fileName;
    QString filter; // Qt filter text, e.g. "Batch (*.amo);;All files (*)"
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Returns the button pressed (a MessageButton, or the custom index + 1); closing counts as Cancel (or 0).
    virtual int ShowMessage(const MessageRequest& request) = 0;
    // The chosen file, empty when cancelled.
    virtual QString ChooseFile(const FileRequest& request) = 0;
    virtual QString ChooseFolder(const QString& caption, const QString& startFolder) = 0;
    // Asks for a line of text; false when cancelled.
    virtual bool PromptText(const QString& caption, const QString& label, QString& value,
                            bool secret = false) = 0;

    // Progress of long work; UpdateProgress returns false when the user asked to stop.
    virtual void BeginProgress(const QString& caption, const QString& text, int maximum) = 0;
    virtual bool UpdateProgress(int value, const QString& text = QString()) = 0;
    virtual void EndProgress() = 0;

    // A list of findings shown at once (an error list); without a list window, one error message.
    virtual void ShowList(const QString& caption, const QStringList& lines);

    // Brings the program's main window in front of other programs' windows.
    virtual void BringAppToFront() {}

    // False for unattended runs: nobody is there to answer.
    virtual bool IsInteractive() const { return true; }
};

// The installed interface (not owned). Before any is installed a silent one answers by rule.
UserInterface& Ui();
void InstallUserInterface(UserInterface* ui);

// Yes/No question; true for Yes.
bool AskYesNo(const QString& caption, const QString& text);

} // namespace cordavo
