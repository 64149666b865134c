#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormNewModule;
}

namespace cordavo {

class NodeSession;

// "Neue Baugruppe": asks for a board number. Mode 1 a new board, 2 a new number for board OldNumber (the
// edit pre-filled by the caller), 3 a new board of the planning-data import with its position shown
// (TxtBgLage). The number is checked against the node's limits, read again from its GLOBAL when shown; the
// dialog stays open until it passes or the user cancels.
class TFormNewModule : public QDialog {
    Q_OBJECT
public:
    // session: the node whose limits apply (LoadVersionLimits); may be null (the limits stay as they are).
    explicit TFormNewModule(NodeSession* session, QWidget* parent = nullptr);
    ~TFormNewModule() override;
    Ui::TFormNewModule& Form() const { return *ui; }

    int DialogMode = 1;
    int OldNumber = 0;
    bool NumberEdited = false;

    // The position shown in mode 3.
    void SetLocation(const QString& location);
    // The number typed.
    QString Number() const;
    bool ValidateBoardNumber(const QString& text);
    bool ValidateNotVisitorNumber(const QString& text);

    void FormShow();
    void EditNewModuleChange();
    void BtnOKClick();
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Refuse(const QString& message);
    std::unique_ptr<Ui::TFormNewModule> ui;
    NodeSession* session_;
};

} // namespace cordavo
