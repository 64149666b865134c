#pragma once
#include "core/tracesend/TraceSubscribers.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class TSubscriberTRID;
}

namespace cordavo {

// Turns a subscriber's call number into the two-byte trace id a trace filter of type USER expects: the
// board and the subscriber's PP number in hex. Its captions stay as they are (not translated).
class TSubscriberTRID : public QDialog {
    Q_OBJECT
public:
    // subscribers: the trace dialog's list of the shown key, read at every change of the number.
    TSubscriberTRID(const QList<TraceSubscriber>& subscribers, QWidget* parent = nullptr);
    ~TSubscriberTRID() override;

    // The id shown ("0C 00"); empty when the number names no subscriber of the list.
    QString TraceId() const;
    void EdtSubscriberChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TSubscriberTRID> ui;
    const QList<TraceSubscriber>& subscribers_;
};

} // namespace cordavo
