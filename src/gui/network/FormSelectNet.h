#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFormSelectNet;
}

class QListWidget;
class QPushButton;

namespace cordavo {

class TFormNet;

// The list of networks both the selection and the deletion show: filled from the catalogue with OK off until
// an entry is selected; OK and a double click run okClick, which closes the dialog when it answers true.
void FillNetworkList(QListWidget* list, QPushButton* ok);
void ConnectNetworkList(QDialog* dialog, QListWidget* list, QPushButton* ok, QPushButton* cancel,
                        QPushButton* help, const std::function<bool()>& okClick);

// "Netzdatenbank auswählen": the networks of the catalogue; OK converts old networks, then opens the
// selected one in the network window. A network whose folder is gone leaves the catalogue and the list, and
// the dialog stays. The silent entries drive it unshown: FillList, SelectName, BtnOKClick.
class TFormSelectNet : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectNet(TFormNet* net);
    ~TFormSelectNet() override;

    QListWidget* ListBoxNet() const;
    void FillList();
    bool SelectName(const QString& name);
    // True when the network is open (the dialog then closes with OK).
    bool BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormNet* net_;
    std::unique_ptr<Ui::TFormSelectNet> ui;
};

} // namespace cordavo
