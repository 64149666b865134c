#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TFormPsw;
}

namespace cordavo {

class TLinkora;

// Log-on dialog: take over the connection the link server has open, or choose one of its connections with
// PBX user and password, optionally kept in the current node database.
class TFormPsw : public QDialog {
    Q_OBJECT
public:
    // link: the program's link component unless another is given.
    explicit TFormPsw(QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormPsw() override;

    QStringList HostList;
    bool TakeOverConnection = true;

    void FormShow();
    void ChkExternUebernehmenClick();
    void VerbKonfigEnabled(bool enabled);
    void BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormPsw> ui;
    TLinkora* link_;
};

// The dialog of the last log-on command.
extern TFormPsw* FormPsw;

} // namespace cordavo
