#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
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
    // Run by OK once the link has the chosen connection: opens it and tells the user why not. The dialog
    // ends only when it succeeds, so after a failure another connection can be chosen at once.
    std::function<bool()> Attempt;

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

} // namespace cordavo
