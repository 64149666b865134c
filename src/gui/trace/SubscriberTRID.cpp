/*
 * Looks up a trace id while a call number is typed: a change of the number or a showing of the
 * dialog cuts the input to its leading digits and shows what the lookup returns, which TraceId
 * then hands out.
 */
#include "gui/trace/SubscriberTRID.h"

#include "core/trace/TraceTables.h"
#include "core/tracesend/StatusRequests.h"
#include "ui_SubscriberTRID.h"

namespace cordavo {

// The list is held by reference, not copied, so it must outlive the dialog.
TSubscriberTRID::TSubscriberTRID(const QList<TraceSubscriber>& subscribers, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSubscriberTRID>()), subscribers_(subscribers) {
    ui->setupUi(this);
    connect(ui->EdtSubscriber, &QLineEdit::textChanged, this, [this] { EdtSubscriberChange(); });
    connect(ui->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSubscriberTRID::~TSubscriberTRID() = default;

void TSubscriberTRID::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdtSubscriberChange();
    ui->EdtSubscriber->setFocus();
}

void TSubscriberTRID::EdtSubscriberChange() {
    // A non-digit typed cuts the number there.
    const QString digits = LeadingDigits(ui->EdtSubscriber->text());
    if (digits != ui->EdtSubscriber->text()) {
        // Without the blocker setText would raise textChanged and run this method again inside
        // itself. Typing "12a" leaves "12" with the caret behind it.
        const QSignalBlocker block(ui->EdtSubscriber);
        ui->EdtSubscriber->setText(digits);
        ui->EdtSubscriber->setCursorPosition(int(digits.size()));
    }
    ui->EdtTraceId->setText(SubscriberTraceId(subscribers_, digits));
}

QString TSubscriberTRID::TraceId() const {
    const QString id = ui->EdtTraceId->text().trimmed();
    // Two hex bytes and the blank between them make five characters; a text of another length
    // counts as no id.
    return id.size() == 5 ? id : QString();
}

} // namespace cordavo
