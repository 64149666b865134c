/*
 * Lets the user choose, add, change and delete the connections kept in the link server's host
 * file. LoadHosts reads the file and fills the list, and selecting a row fills the fields, so the
 * rows of the list and hosts_ must match one to one. Saving and deleting go to the file and then
 * reload everything. Connecting remembers the name in the registry, and the hook installed at the
 * end returns it to the link server.
 */
#include "gui/link/LinkConnectionDialog.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "linkserver/LinkServer.h"
#include "platform/os/Registry.h"
#include "ui_LinkConnectionDialog.h"

#include <QApplication>

namespace cordavo {

namespace {
// The connection chosen last: offered first next time.
constexpr const char* kLastConnectionKey = "Link";
constexpr const char* kLastConnectionName = "LastConnection";
} // namespace

QString LastLinkConnection() {
    return Registry::ReadString(kLastConnectionKey, kLastConnectionName);
}

TFormLinkConnection::TFormLinkConnection(const QString& hostFile, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormLinkConnection>()), hostFile_(hostFile) {
    ui->setupUi(this);
    connect(ui->lstHosts, &QListWidget::currentRowChanged, this,
            &TFormLinkConnection::lstHostsCurrentRowChanged);
    connect(ui->lstHosts, &QListWidget::itemDoubleClicked, this, &TFormLinkConnection::btnConnectClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFormLinkConnection::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TFormLinkConnection::btnDeleteClick);
    connect(ui->btnConnect, &QPushButton::clicked, this, &TFormLinkConnection::btnConnectClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TranslateControls(this);
    // More than a handful of connections are seen without scrolling.
    ui->lstHosts->setMinimumHeight((ui->lstHosts->fontMetrics().height() + 4) * 7 +
                                   2 * ui->lstHosts->frameWidth());
    // Comes after the signals are connected, because selecting a row fills the fields through
    // lstHostsCurrentRowChanged.
    LoadHosts(LastLinkConnection());
}

TFormLinkConnection::~TFormLinkConnection() = default;

void TFormLinkConnection::LoadHosts(const QString& select) {
    hosts_ = linkserver::LoadLinkHosts(hostFile_);
    ui->lstHosts->clear();
    // Falls back to the first entry when the wanted name is missing, and to -1 when there are no
    // connections.
    int row = hosts_.isEmpty() ? -1 : 0;
    for (int i = 0; i < hosts_.size(); ++i) {
        const linkserver::LinkHost& h = hosts_[i];
        ui->lstHosts->addItem(h.name + "  (" + h.address + ":" + QString::number(h.port) +
                              (h.user.isEmpty() ? QString() : ", " + h.user) + ")");
        if (h.name.compare(select, Qt::CaseInsensitive) == 0) row = i;
    }
    ui->lstHosts->setCurrentRow(row);
    // The list already stands at -1 after clear(), so setCurrentRow(-1) sends no signal; the
    // direct call empties the fields and disables the buttons.
    if (row < 0) lstHostsCurrentRowChanged(-1);
}

void TFormLinkConnection::lstHostsCurrentRowChanged(int row) {
    const bool valid = row >= 0 && row < hosts_.size();
    // Without a valid row a default entry takes the place of a stored one, so the same lines also
    // reset the fields.
    const linkserver::LinkHost h = valid ? hosts_[row] : linkserver::LinkHost();
    ui->edtName->setText(h.name);
    ui->edtAddress->setText(h.address);
    // A port of 0 is shown as 23.
    ui->edtPort->setValue(h.port > 0 ? h.port : 23);
    ui->edtUser->setText(h.user);
    // Text left over from the previous row would otherwise be saved as the password of this
    // connection.
    ui->edtPassword->clear();
    // The password is never shown, but a stored one must not look like none.
    ui->edtPassword->setPlaceholderText(h.sealedPassword.isEmpty() ? QString()
                                                                   : Translate("Passwort gespeichert"));
    ui->btnDelete->setEnabled(valid);
    ui->btnConnect->setEnabled(valid);
}

void TFormLinkConnection::btnSaveClick() {
    // The name identifies a connection, regardless of case: saving "NORD" finds the password
    // stored for "Nord". Under a changed name no stored password is found, so it has to be typed
    // again.
    linkserver::LinkHost h;
    h.name = ui->edtName->text().trimmed();
    h.address = ui->edtAddress->text().trimmed();
    h.port = quint16(ui->edtPort->value());
    h.user = ui->edtUser->text().trimmed();
    if (h.name.isEmpty() || h.address.isEmpty()) {
        ShowMsg("Bitte Name und Adresse der Verbindung angeben.", MessageKind::Warning);
        return;
    }
    // An empty password field keeps the stored one of the same connection.
    for (const linkserver::LinkHost& old : hosts_)
        if (old.name.compare(h.name, Qt::CaseInsensitive) == 0) h.sealedPassword = old.sealedPassword;
    QString password = ui->edtPassword->text();
    const bool saved = linkserver::SaveLinkHost(hostFile_, h, password);
    password.fill(QChar(0));
    // Emptied whether or not saving worked; after an error the password must be entered again.
    ui->edtPassword->clear();
    if (!saved) {
        ShowMsg("Die Verbindung konnte nicht gespeichert werden.", MessageKind::Error);
        return;
    }
    // Reading the file again shows what was really stored and selects the saved entry.
    LoadHosts(h.name);
}

void TFormLinkConnection::btnDeleteClick() {
    const int row = ui->lstHosts->currentRow();
    // The row is -1 when nothing is selected and must not be used as an index.
    if (row < 0 || row >= hosts_.size()) return;
    if (ShowMsg(Translate("Soll die Verbindung gelöscht werden?") + "\n" + hosts_[row].name,
                MessageKind::Confirmation, BtnYes | BtnNo, false) != BtnYes)
        return;
    linkserver::RemoveLinkHost(hostFile_, hosts_[row].name);
    // Reloads instead of removing just the row, so hosts_ and the list keep the same order.
    LoadHosts();
}

// Also reached by double click. It takes the stored entry of the selected row; changes in the
// fields that were not saved have no effect.
void TFormLinkConnection::btnConnectClick() {
    const int row = ui->lstHosts->currentRow();
    if (row < 0 || row >= hosts_.size()) return;
    chosen_ = hosts_[row].name;
    // Written before the dialog ends, so this connection is preselected here next time and
    // proposed by the log-on dialog.
    Registry::WriteString(kLastConnectionKey, kLastConnectionName, chosen_);
    accept();
}

QString LastChosenConnection() {
    return Registry::ReadString(kLastConnectionKey, kLastConnectionName);
}

void InstallLinkConnectionDialog() {
    // The list passed as second argument is not used, since the dialog loads the connections from
    // hostFile itself.
    linkserver::SetConnectionDialogHook([](const QString& hostFile, const QStringList&) {
        if (!Ui().IsInteractive()) return QString(); // nobody there to choose
        TFormLinkConnection dialog(hostFile, QApplication::activeWindow());
        // An empty name tells the caller that nothing was chosen, the same result as without an
        // interactive user.
        return dialog.exec() == QDialog::Accepted ? dialog.ChosenHost() : QString();
    });
}

} // namespace cordavo
