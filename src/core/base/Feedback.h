#pragma once
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

// Something a routine has to tell the user: the text and kind the window shows.
struct Notice {
    MessageKind kind = MessageKind::Information;
    QString text;
    bool translate = true; // the English UI shows the text through the language table
};

// A decision a routine needs in the middle of its work.
struct Question {
    QString text;
    MessageKind kind = MessageKind::Confirmation;
    int buttons = BtnYes | BtnNo; // MessageButton bits
    // The answer when nobody is there to ask (an unattended run, a test, a worker without a window).
    int defaultAnswer = BtnNo;
    // The button the box offers first; NoButton: the box's usual one.
    int focusButton = NoButton;
    bool translate = true;
    // Names the decision for a launch file's answers and the log of an unattended run.
    QString key;
};

// How a core routine talks to whoever runs it without knowing who: a window shows and asks at once (see
// UserFeedback), an unattended run answers by default and logs, a test collects and may forbid asking.
// Whatever is said and asked is kept in order, so the caller can show or log it afterwards.
class Feedback {
public:
    struct Answered {
        Question question;
        int answer = NoButton;
    };

    std::function<void(const Notice&)> OnNotice;    // unset: only kept
    std::function<int(const Question&)> OnQuestion; // unset: the question's default answer
    std::function<void(const QString& caption, const QStringList& lines)> OnList; // unset: kept as notices

    void Tell(MessageKind kind, const QString& text, bool translate = true);
    void Error(const QString& text, bool translate = true) { Tell(MessageKind::Error, text, translate); }
    void Warning(const QString& text, bool translate = true) { Tell(MessageKind::Warning, text, translate); }
    void Inform(const QString& text, bool translate = true) {
        Tell(MessageKind::Information, text, translate);
    }
    // A list of findings shown together (an error list window).
    void List(const QString& caption, const QStringList& lines);

    // The button chosen, or the default answer when nobody is asked.
    int Ask(const Question& question);
    // A Yes/No question; true for Yes. defaultYes also focuses Yes in the box.
    bool AskYes(const QString& text, bool defaultYes, MessageKind kind = MessageKind::Confirmation,
                bool translate = true, const QString& key = QString());

    const QList<Notice>& Notices() const { return notices_; }
    const QList<Answered>& Answers() const { return answers_; }
    // The texts of every notice, in order.
    QStringList Texts() const;
    // The text of the last error notice, empty when none.
    QString LastError() const;
    bool HasErrors() const;

private:
    QList<Notice> notices_;
    QList<Answered> answers_;
};

} // namespace cordavo
