#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmBSOverload;
}

namespace cordavo {

class TBSList;

// The overload episodes of the base stations in a PBX history file the user chooses. It reads the file only;
// the last file chosen is kept in the settings file.
class TfrmBSOverload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBSOverload(QWidget* parent = nullptr);
    ~TfrmBSOverload() override;

    void btnHistoClick();
    void btnStartClick();
    void btnHelpClick();
    QString ChosenFile() const { return fileName_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PrepareGrid();
    void UpdateStartButton();
    void SetChosenFile(const QString& fileName);

    std::unique_ptr<Ui::TfrmBSOverload> ui;
    std::unique_ptr<TBSList> list_;
    QString path_;
    QString file_;
    QString fileName_;
};

// Opens the analysis modally with owner as parent and frees it afterwards.
void ShowBSOverload(QWidget* owner);

} // namespace cordavo
