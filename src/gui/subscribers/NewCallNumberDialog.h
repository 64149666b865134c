#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmNewCallNum;
}

namespace cordavo {

// "Teilnehmerrufnummer ändern": asks for a subscriber's new call number and closes with OK only when the
// number passes the checks of the node's numbering plan (CheckNewCallNumber); a refused number is reported
// and the dialog stays open.
class TfrmNewCallNum : public QDialog {
    Q_OBJECT
public:
    // subscriberWabe: the dial-plan group the editor shows, which the number's virtual node must serve.
    TfrmNewCallNum(const QString& nodeFolder, bool virtualNumbering, const QString& subscriberWabe,
                   QWidget* parent = nullptr);
    ~TfrmNewCallNum() override;
    Ui::TfrmNewCallNum& Form() const { return *ui; }

    QString Number() const;
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmNewCallNum> ui;
    QString folder_;
    bool virtualNumbering_;
    QString wabe_;
};

} // namespace cordavo
