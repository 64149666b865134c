/*
 * Records notices and answers in order and passes them to the hooks that are set, so a routine
 * runs the same with or without a window.
 */
#include "core/base/Feedback.h"

namespace cordavo {

void Feedback::Tell(MessageKind kind, const QString& text, bool translate) {
    notices_.append(Notice{kind, text, translate});
    if (OnNotice) OnNotice(notices_.last());
}

void Feedback::List(const QString& caption, const QStringList& lines) {
    if (OnList) {
        // The lines are kept directly, not through Tell, because OnNotice would otherwise show
        // them one by one besides the list.
        for (const QString& line : lines)
            notices_.append(Notice{MessageKind::Error, line, false});
        OnList(caption, lines);
        return;
    }
    // Without a list hook the lines become single error notices and the caption is dropped.
    for (const QString& line : lines)
        Tell(MessageKind::Error, line, false);
}

int Feedback::Ask(const Question& question) {
    const int answer = OnQuestion ? OnQuestion(question) : question.defaultAnswer;
    // Default answers are recorded too, just like those a user gave.
    answers_.append(Answered{question, answer});
    return answer;
}

bool Feedback::AskYes(const QString& text, bool defaultYes, MessageKind kind, bool translate,
                      const QString& key) {
    Question q;
    q.text = text;
    q.kind = kind;
    q.buttons = BtnYes | BtnNo;
    q.defaultAnswer = defaultYes ? BtnYes : BtnNo;
    q.focusButton = defaultYes ? BtnYes : BtnNo;
    q.translate = translate;
    q.key = key;
    // Any answer other than BtnYes counts as No.
    return Ask(q) == BtnYes;
}

QStringList Feedback::Texts() const {
    QStringList texts;
    for (const Notice& n : notices_)
        texts << n.text;
    return texts;
}

QString Feedback::LastError() const {
    for (auto it = notices_.crbegin(); it != notices_.crend(); ++it)
        if (it->kind == MessageKind::Error) return it->text;
    return {};
}

bool Feedback::HasErrors() const {
    for (const Notice& n : notices_)
        if (n.kind == MessageKind::Error) return true;
    return false;
}

} // namespace cordavo
