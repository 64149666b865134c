/*
 * Collects what a check found and passes it on to the user. A check fills a CheckReport;
 * PresentCheckReport then shows the immediate messages in order and hands the others to
 * PendingInputError, which holds one error until Clear is called. A true result asks the caller to
 * post the handler for it.
 */
#include "core/boards/BoardCheckReport.h"

namespace cordavo {

void CheckReport::InputError(const QString& field, const QString& text) {
    ok = false;
    messages.append({CheckMessage::Shown::Deferred, MessageKind::Error, text, field, false});
}

void CheckReport::Box(const QString& text, MessageKind kind, bool translate, const QString& field) {
    ok = false;
    messages.append({CheckMessage::Shown::AtOnce, kind, text, field, translate});
}

void CheckReport::Notice(const QString& text, MessageKind kind) {
    messages.append({CheckMessage::Shown::AtOnce, kind, text, QString(), false});
}

void CheckReport::Merge(const CheckReport& other) {
    ok = ok && other.ok;
    messages += other.messages;
    // Board 0 and an empty focusField mean none and keep the earlier value; otherwise the merged
    // report wins.
    if (other.board) board = other.board;
    setTexts += other.setTexts;
    if (!other.focusField.isEmpty()) focusField = other.focusField;
    applyAcceptRule = applyAcceptRule || other.applyAcceptRule;
}

QStringList CheckReport::Texts() const {
    QStringList texts;
    for (const CheckMessage& m : messages)
        texts << m.text;
    return texts;
}

bool PendingInputError::Report(const QString& field, const QString& text) {
    // The first error stays until Clear; later ones are dropped.
    if (posted_) return false;
    field_ = field;
    text_ = text;
    posted_ = true;
    return true;
}

bool PendingInputError::ReplaceText(const QString& text) {
    text_ = text;
    if (posted_) return false;
    posted_ = true; // no field: the message is shown, nothing is refocused
    return true;
}

void PendingInputError::Clear() {
    text_.clear();
    field_.clear();
    posted_ = false;
}

bool PresentCheckReport(const CheckReport& report, PendingInputError& pending, Feedback& fb) {
    bool post = false;
    for (const CheckMessage& m : report.messages) {
        switch (m.shown) {
        case CheckMessage::Shown::AtOnce:
            fb.Tell(m.kind, m.text, m.translate);
            break;
        case CheckMessage::Shown::Deferred:
            post = pending.Report(m.field, m.text) || post;
            break;
        case CheckMessage::Shown::ReplacePendingText:
            // The call stands left of ||; behind it, a post that is already true would skip the
            // call and lose the new text.
            post = pending.ReplaceText(m.text) || post;
            break;
        }
    }
    return post;
}

} // namespace cordavo
