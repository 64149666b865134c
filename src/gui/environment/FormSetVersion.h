#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TSetVersion;
}

namespace cordavo {

class NodeSession;

// "Pexon Einstellungen": the node's PBX version, command language, cordless version and PIN type. The PBX
// list offers the versions of the program's own generation; a node at another version shows none, and OK
// keeps what the dialog could not show.
class TSetVersion : public QDialog {
    Q_OBJECT
public:
    TSetVersion(QWidget* owner, NodeSession& session);
    ~TSetVersion() override;
    Ui::TSetVersion& Form() const { return *ui; }

    void FormShow();
    void lstPexonChange();
    // Stores the choice; false (told) when it could not be stored.
    bool BtnOKClick();

private:
    int selectedPexonCode() const;
    void fillCordless(int pbxCode, const QString& keep);
    void fillPinTypes(int pbxCode);
    std::unique_ptr<Ui::TSetVersion> ui;
    NodeSession& session_;
    bool pinChosen_ = false; // the user picked a PIN type, or the stored one was shown
};

} // namespace cordavo
