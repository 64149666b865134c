#pragma once
#include "core/environment/GlobalSettings.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmGlobal1;
}

class QGroupBox;

namespace cordavo {

class FieldExitChecks;
class NodeSession;

// "Globale Einstellungen": the node-wide cordless switches of the open node. OK checks them, stores every
// field and journals the commands the boards need, as one change; Cancel stores nothing. On a node another
// copy holds, OK is disabled.
class TfrmGlobal1 : public QDialog {
    Q_OBJECT
public:
    TfrmGlobal1(QWidget* owner, NodeSession& session);
    ~TfrmGlobal1() override;
    Ui::TfrmGlobal1& Form() const { return *ui; }

    void FormShow();
    void LoadSettings();
    bool SaveSettings();
    void BtnOKClick();

    // The dialog's values as shown / shown from values.
    GlobalSettingsForm Collect() const;
    void Show(const GlobalSettingsForm& form);

    void edtEICdecChange();
    void edtEIChexChange();
    // A key pressed in the decimal EIC field; false when it is refused.
    bool edtEICdecKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void cbxFreqBandChange();
    void btnEMCClick();
    void btnCreateBatchClick();
    void ListBoxMoveUpBtnClick();
    void ListBoxMoveDownBtnClick();
    void BtnFrameTableClick();

    // The main window's MDC item after an accepted OK; the block dialog of the change to several boards.
    std::function<void(int qmx, int mdc, int config)> UpdateMdcMenu;
    AskExtensionBlock AskBlock;
    // Radio groups: item index 0/1, -1 none.
    static int GroupIndex(const QGroupBox* group);
    static void SetGroupIndex(QGroupBox* group, int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "Der eingegebene Wert ist ungültig", naming field, in an error box.
    void InvalidValue(const QWidget* field);
    void WireChecks();
    void ShowCarriers(const GlobalSettingsForm& form);
    void ShowEasyServices();
    void ShowFault(QWidget* field, const FieldFault& fault);
    void EicLeft(QWidget* field);
    void RegistrationLeft();
    void EcoClicked(bool onGroup);

    std::unique_ptr<Ui::TfrmGlobal1> ui;
    NodeSession& session_;
    GlobalSettingsNode node_;
    FieldExitChecks* checks_ = nullptr;
    std::array<int, 10> easyOrder_{};
    QString storedMask_;
    QString confirmedRename_;
    bool hexFieldActive_ = false;
    bool invalidKeyTyped_ = false;
    bool loading_ = false;
    bool shown_ = false;
    QString lastValidEic_;
};

// Opens the global settings of the session's node modally (for a cordless version of 2 or more, or none).
void ShowGlobalSettings(QWidget* owner, NodeSession& session,
                        const std::function<void(int qmx, int mdc, int config)>& updateMdcMenu);

} // namespace cordavo
