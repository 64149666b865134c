/*
 * Asks how to log on to the PBX and hands the choice to the link component. Showing the dialog
 * activates the link just long enough to fetch its connections, then fills the fields from the
 * last connection used and from the log-on stored in the open node. OK either takes over the open
 * connection or checks the entries, stores them on request and sets them on the link. Attempt then
 * decides whether the dialog ends or stays for another try.
 */
#include "gui/link/FormPsw.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/link/ProgramLink.h"
#include "gui/base/TranslateControls.h"
#include "gui/link/LinkConnectionDialog.h"
#include "ui_FormPsw.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>

namespace cordavo {

namespace {
void ShowDatabaseError(const QString& nodeFolder) {
    ShowMsg(Translate("Datenbankfehler: Auf die Datenbank konnte nicht zugegriffen werden") + ": " +
                nodeFolder,
            MessageKind::Error, BtnOk, false);
}

// The dialog outlives node changes: it works on whichever node is open when it is shown and confirmed.
QString openNodeFolder() {
    // Empty when no node is open; the callers then neither read nor store a log-on.
    return CurrentNode() ? CurrentNode()->Path() : QString();
}
} // namespace

TFormPsw::TFormPsw(QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormPsw>()), link_(link ? link : ProgramLink()) {
    ui->setupUi(this);
    connect(ui->ChkExternUebernehmen, &QCheckBox::clicked, this, &TFormPsw::ChkExternUebernehmenClick);
    // Not wired to accept(): BtnOKClick ends the dialog itself once the entries are complete and
    // Attempt has succeeded.
    connect(ui->BtnOK, &QPushButton::clicked, this, &TFormPsw::BtnOKClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormPsw::~TFormPsw() = default;

void TFormPsw::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised dialog sends a spontaneous event, which must not overwrite what the
    // user has typed.
    if (!event->spontaneous()) FormShow();
}

void TFormPsw::FormShow() {
    TakeOverConnection = ui->ChkExternUebernehmen->isChecked();
    HostList.clear();
    ui->comConnName->clear();
    link_->SetActive(true);
    // The dialog stays usable after the warning, but the list is empty, so only taking over a
    // connection can be confirmed.
    if (link_->IsNotAvailable() || !link_->Active) {
        ShowMsg(Translate("Linkora / Talvex Quorvix ist nicht verfügbar!"), MessageKind::Warning, BtnOk,
                false);
    } else {
        HostList = link_->GetHosts();
        // Keeps the name in front of the first bar: "Nord|x" gives "Nord". An entry without a bar
        // becomes empty instead of being removed, so positions in HostList remain valid as rows of
        // the combo box.
        for (QString& entry : HostList)
            entry = entry.contains('|') ? entry.section('|', 0, 0) : QString();
        link_->SetActive(false);
        ui->comConnName->addItems(HostList);
        // A node without a stored log-on starts from the connection used last.
        const QString last = LastLinkConnection();
        // indexOf gives -1 for a connection no longer in the list, which leaves the box without a
        // choice.
        ui->comConnName->setCurrentIndex(last.isEmpty() ? -1 : HostList.indexOf(last));

        if (const QString node = openNodeFolder(); !node.isEmpty()) {
            NodeLogin login;
            if (!ReadNodeLogin(node, login)) {
                ShowDatabaseError(node);
            } else {
                // The node's connection takes precedence over the last one used. If the link no
                // longer lists it, the index becomes -1 and the user has to choose.
                if (!login.connectionName.isEmpty())
                    ui->comConnName->setCurrentIndex(HostList.indexOf(login.connectionName));
                ui->edtUser->setText(login.user);
                // A password sealed for someone else counts as none: the user gives it again.
                ui->edtPassword->setText(login.password);
                // Ticked when the node already holds a user, so a changed log-on is stored again
                // by default.
                ui->ChkDatenSpeichern->setChecked(!login.user.isEmpty());
            }
        }
    }
    TranslateControls(this);
    VerbKonfigEnabled(!ui->ChkExternUebernehmen->isChecked());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
    ui->BtnOK->setFocus();
}

void TFormPsw::ChkExternUebernehmenClick() {
    TakeOverConnection = ui->ChkExternUebernehmen->isChecked();
    VerbKonfigEnabled(!TakeOverConnection);
}

void TFormPsw::VerbKonfigEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui->comConnName, ui->edtUser, ui->edtPassword}) {
        w->setEnabled(enabled);
        QPalette p = w->palette();
        // Sets the colour for all colour groups, including the disabled one in which a locked
        // field is drawn.
        p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : palette().color(QPalette::Button));
        w->setPalette(p);
    }
    ui->ChkDatenSpeichern->setEnabled(enabled);
}

void TFormPsw::BtnOKClick() {
    if (ui->ChkExternUebernehmen->isChecked()) {
        // Without an Attempt, OK counts as successful. The link's connection name, user and
        // password are left as they are on this path.
        if (Attempt && !Attempt()) return;
        hide();
        accept();
        return;
    }
    const QString connection =
        ui->comConnName->currentIndex() >= 0 ? ui->comConnName->currentText() : QString();
    const QString user = ui->edtUser->text();
    const QString password = ui->edtPassword->text();
    // Index -1 means that no listed connection is chosen.
    if (ui->comConnName->currentIndex() < 0 || user.isEmpty() || password.isEmpty()) {
        ShowMsg(
            Translate("Sie haben nicht alle nötigen Einträge durchgeführt. Bitte vervollständigen Sie die "
                      "Eingabe."),
            MessageKind::Information, BtnOk, false);
        return;
    }
    const QString node = openNodeFolder();
    // SaveNodeLogin runs only with the box ticked and a node open. If it fails, the dialog stays
    // and the link has not been given the new values.
    if (ui->ChkDatenSpeichern->isChecked() && !node.isEmpty() &&
        !SaveNodeLogin(node, connection, user, password, Program().IsSwitchSet(Switch::Developer))) {
        ShowDatabaseError(node);
        return;
    }
    // Must be set before Attempt, which opens the connection with these values.
    link_->SetConnectionName(connection);
    link_->SetPexonUser(user);
    link_->SetPexonPW(password);
    if (Attempt && !Attempt()) {
        // A refused password is given again, never sent a second time unseen.
        if (link_->Failure == TLinkora::FailureRefused) {
            ui->edtPassword->clear();
            ui->edtPassword->setFocus();
        }
        return;
    }
    hide();
    accept();
}

} // namespace cordavo
