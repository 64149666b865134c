#pragma once
#include "core/base/Feedback.h"
#include "platform/ui/UserInterface.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace cordavo {

// The board editor's controls as the checks read them (texts as typed, the state of a few controls).
// Fields are named after the controls; the checks name a refused field by its control name.
struct BoardCheckEdits {
    QString boardKey; // CurrentBoardKey
    bool multiSelect = false;
    QStringList selectedBoards; // board numbers of the selected rows (range selection)
    QString ltu, slot;          // EditPos2, EditPos3
    QString phone1;             // EditPhone1
    bool phone1Enabled = true;
    bool virtualBoard = false; // a "vBRQ" board: its base-station block is locked
    QString phone2;            // EditPhone2
    QString dereg;             // EditDereg
    bool deregEnabled = true;
    QString saKennz;          // EditSAKennZ
    QString bsData;           // EditBSData
    bool rk7DataPort = false; // ChkRK7DataPort ticked
    QString portAnz;          // EditPortAnz
    bool portAnzReadOnly = false;
    int defaultPortCount = 216;     // DefaultPortCount of the shown board
    QString wabe;                   // EditWABE
    bool wabeVisible = true;        // EditWABE shown (else EditEachWabe)
    QString eachWabe;               // EditEachWabe
    QString cos, lcoss, lcosd, vbz; // EditCOS, EditLCOSS, EditLCOSD, EditVBZ
};

// One message of a check. A deferred one is the editor's input error: only the first one pending is shown,
// after the event, and the focus goes back to its field. An immediate one is a box shown at once (its field,
// when named, gets the focus with its text selected afterwards).
struct CheckMessage {
    enum class Shown { Deferred, AtOnce, ReplacePendingText };
    Shown shown = Shown::Deferred;
    MessageKind kind = MessageKind::Error;
    QString text;
    QString field;          // control name; empty: none
    bool translate = false; // an immediate box's text still goes through Translate
};

// Result of a check: ok, the messages in the order they arose, the board a board-wide walk stopped at (to be
// selected and shown), texts to put into controls, and whether the accept rule is to be applied.
struct CheckReport {
    bool ok = true;
    QVector<CheckMessage> messages;
    int board = 0;
    QVector<QPair<QString, QString>> setTexts; // control name, text
    QString focusField;                        // a control to focus once the boxes are shown
    bool applyAcceptRule = false;

    // Refuses with a deferred input error on field.
    void InputError(const QString& field, const QString& text);
    // Refuses with a box shown at once.
    void Box(const QString& text, MessageKind kind = MessageKind::Error, bool translate = false,
             const QString& field = QString());
    // Adds a box shown at once that refuses nothing (a warning, or a note the walk goes on after).
    void Notice(const QString& text, MessageKind kind = MessageKind::Error);
    // Appends the other report's messages and settings; its refusal refuses this one.
    void Merge(const CheckReport& other);
    // Texts of all messages in order (for logs and tests).
    QStringList Texts() const;
};

// The one pending input error of a window: set by the first report after the last one was shown.
class PendingInputError {
public:
    // Queues text for field; true when it became pending (the caller posts the deferred handler then).
    bool Report(const QString& field, const QString& text);
    // Replaces the pending text, leaving its field; true when the handler still has to be posted.
    bool ReplaceText(const QString& text);
    QString Text() const { return text_; }
    QString Field() const { return field_; }
    void Clear();

private:
    QString text_, field_;
    bool posted_ = false;
};

// Tells the immediate boxes of a report in order (error kind as given, OK) and queues its deferred messages
// on pending. Returns true when the deferred handler has to be posted.
bool PresentCheckReport(const CheckReport& report, PendingInputError& pending, Feedback& fb);

} // namespace cordavo
