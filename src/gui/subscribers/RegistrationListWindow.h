#pragma once
#include "core/subscribers/RegistrationList.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormRegistrationList;
}

namespace cordavo {

class NodeSession;

// "Registrierungsliste": a working list of subscribers whose handsets are to be registered (or whose
// registration is checked). The list lives as long as the window; the registration type and static PIN it
// sets are written to USER at once. On a read-only node nothing is written to the database or sent.
class TFormRegistrationList : public QDialog {
    Q_OBJECT
public:
    explicit TFormRegistrationList(QWidget* parent = nullptr);
    ~TFormRegistrationList() override;

    void OpenNode(NodeSession& session);
    Ui::TFormRegistrationList& Form() const { return *ui; }
    QString NodeFolder() const { return folder_; }
    bool ReadOnly() const { return readOnly_; }

    // The listed subscribers (none: the grid shows one empty row).
    const QList<RegistrationRow>& Rows() const { return rows_; }
    QList<RegistrationRow>& Rows() { return rows_; }
    // The grid shows the rows again (after Rows() was changed, e.g. their status cells).
    void ShowRows();

    bool IsInRegistrationList(const QString& number) const;
    void AddToRegistrationList(const QString& number);
    // The list's type: that of its first subscriber ("" when empty).
    QString ListType() const;

    // Handlers.
    void BtnAddClick();
    void BtnRemoveClick();
    void SortByChange();
    void StatikCordlessPINChange();
    void BtnChangePinClick();
    void BtnToggleTypeOfRegClick();
    void BtnGenAMOsClick();
    void BtnExecAMOsClick();
    void BtnUpdateStatusClick();
    void BtnSaveClick();

    // The list holds registered subscribers whose registration is only checked.
    bool RegisteredSubscribersMode = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetStaticPinControls(bool on);
    void SetTypeControls(bool on);
    void UpdateTypeCaption(bool isStatic);
    void UpdateWriteButtons();
    QStringList Numbers() const;
    QStringList Headers() const;
    SubscriberAcceptContext Node() const;

    std::unique_ptr<Ui::TFormRegistrationList> ui;
    NodeSession* session_ = nullptr;
    QString folder_;
    bool readOnly_ = true;
    QList<RegistrationRow> rows_;
};

} // namespace cordavo
