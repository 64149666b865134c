#pragma once
#include "platform/ui/UserInterface.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QWidget;

namespace cordavo {

// The field checks of a dialog that run when a field is left: a check never runs when the focus goes to the
// cancel button (a control named "btncancel" in any case) or to another control its field names, nor while
// the checks are suspended (the dialog loading its values). A refusal is shown once the focus change is over
// (the old "input error" message a dialog posted to itself): the message, then the field focused and its
// text selected. Of several refusals in one turn only the first is shown.
class FieldExitChecks : public QObject {
    Q_OBJECT
public:
    explicit FieldExitChecks(QWidget* dialog);

    // onLeft runs when field loses the focus (unless skipped as above or when the focus goes to a control of
    // one of the names in alsoSkipFor, compared without regard to case). Watching a field again replaces its
    // check.
    void Watch(QWidget* field, std::function<void()> onLeft, const QStringList& alsoSkipFor = {});
    // Shows message (kind, translated already; "" shows none) after the focus change, then focuses and
    // selects field (nullptr: the focus stays where it went).
    void PostInputError(QWidget* field, const QString& message, MessageKind kind = MessageKind::Error);
    bool ErrorPending() const { return pending_; }

    // Checks stop while set (loading the dialog's values).
    bool Suspended = false;

    // The control taking the focus is the cancel button.
    static bool FocusGoesToCancel();
    // The control taking the focus has one of these names (without regard to case).
    static bool FocusGoesTo(const QStringList& names);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched {
        QPointer<QWidget> field;
        std::function<void()> onLeft;
        QStringList skipFor;
    };
    QList<Watched> watched_;
    QWidget* dialog_;
    bool pending_ = false;
};

} // namespace cordavo
