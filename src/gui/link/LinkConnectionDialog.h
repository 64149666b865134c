#pragma once
#include "linkserver/LinkHosts.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormLinkConnection;
}

namespace cordavo {

// The connection chosen last in the connection dialog (empty when none was).
QString LastLinkConnection();

// The link server's connection dialog: lists the connections of the host file, lets the user add, change and
// delete them (passwords are sealed before they are stored, never shown) and choose the one to open.
class TFormLinkConnection : public QDialog {
    Q_OBJECT
public:
    explicit TFormLinkConnection(const QString& hostFile, QWidget* parent = nullptr);
    ~TFormLinkConnection() override;

    // The connection the user chose with "Verbinden"; empty otherwise.
    QString ChosenHost() const { return chosen_; }

    void lstHostsCurrentRowChanged(int row);
    void btnSaveClick();
    void btnDeleteClick();
    void btnConnectClick();

private:
    void LoadHosts(const QString& select = QString());

    std::unique_ptr<Ui::TFormLinkConnection> ui;
    QString hostFile_;
    QList<linkserver::LinkHost> hosts_;
    QString chosen_;
};

// The connection the user chose last in this dialog; empty before any choice.
QString LastChosenConnection();

// Makes OpenDialog of the link server show this dialog.
void InstallLinkConnectionDialog();

} // namespace cordavo
