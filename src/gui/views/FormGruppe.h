#pragma once
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TFormGruppe;
}

namespace cordavo {

class TFormAMO;
class TLinkora;

// "Gruppen Prüfung": regenerates the PBX's NAVAR, SA, AUN and CHESE groups into a regen file of the user's
// choice, and evaluates such a file into a protocol file with one line for each live subscriber of the node
// that is a member of a group. The regenerate batch goes out through a batch runner of the window's own,
// which stays open with its answers afterwards.
class TFormGruppe : public QDialog {
    Q_OBJECT
public:
    // nodeFolder: the open node; link: the program's when none is given.
    explicit TFormGruppe(const QString& nodeFolder, QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormGruppe() override;

    void FormShow();
    void BtnSuchprotClick();
    void BtnRegGrpClick();
    void BtnAuswertClick();
    void BtnHelpClick();
    // The runner of the last regeneration; null before the first.
    TFormAMO* Runner() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The six controls that a regeneration or an evaluation holds off while it works.
    void setControls(bool enabled);
    // Tells the user when the node has no live subscriber; false when it cannot be read (told).
    bool warnWithoutSubscribers(QStringList& numbers);

    std::unique_ptr<Ui::TFormGruppe> ui;
    QString nodeFolder_;
    TLinkora* link_;
    QPointer<TFormAMO> runner_;
    int commandLanguage_ = 0; // AMO_LANG
    int pexonVersion_ = 0;    // PEXON_VERS
    bool hasGlobal_ = false;
};

} // namespace cordavo
