#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmShowTapro;
}

namespace cordavo {

// The key labels of a key-layout standard for a cordless version and command language, read-only, from the
// table shipped in the program's Data folder. Writes nothing.
class TfrmShowTapro : public QDialog {
    Q_OBJECT
public:
    // cordlessVersionName: as the cordless version box shows it ("V7.0"); language: 0 German, 1 English.
    TfrmShowTapro(const QString& cordlessVersionName, int language, QWidget* parent = nullptr);
    ~TfrmShowTapro() override;
    Ui::TfrmShowTapro& Form() const { return *ui; }

    // FormShow: labels the key modules and reads the key labels (a missing table or row is reported).
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmShowTapro> ui;
    QString versionName_;
    int language_ = 0;
    bool shown_ = false;
};

// Shows the view modally for the version and language and frees it.
void ShowKeyLayout(QWidget* owner, const QString& cordlessVersionName, int language);

} // namespace cordavo
