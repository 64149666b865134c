#pragma once
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTemplates.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmUserTemplates;
}

namespace cordavo {

// "Teilnehmerschablonen": the node's subscriber templates, one shown at a time, stored on "Übernehmen".
// Opened on a node's folder; on a node another copy holds (read-only) nothing can be stored, added, deleted
// or generated, and the table is not created.
class TfrmUserTemplates : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserTemplates(QWidget* parent = nullptr);
    ~TfrmUserTemplates() override;

    // FormCreate: the node's table (made with its default templates when missing and writable).
    void OpenNode(const QString& folder, bool readOnly);
    Ui::TfrmUserTemplates& Form() const { return *ui; }

    // The template names in table order; an empty table first gets its defaults (when writable).
    void Templates(QStringList& list);

    void FillTemplateCBX();
    void ShowCurrentTempl();
    void HandlControls();
    void ClearUserControls();
    void GoToTemplID();
    // The sender's change: service configuration, template choice, or any other value.
    void Change(QObject* sender);
    bool InputCheckOK();
    void UpdateTbl();
    void btnNewTemplateClick();
    void btnDelTemplateClick();
    void btnGenerateTemplClick();

    bool Modified = false;
    bool Committed = false;
    QString StartTemplateName;
    QString CheckMessage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Positions on the template of that ID (none: -1).
    void GoTo(int id);
    const SubscriberTemplate* Current() const;
    void ReloadTemplates();
    void ShowServiceControls(int config);
    QVariantMap ShownValues() const;
    void Information(const QString& text);

    std::unique_ptr<Ui::TfrmUserTemplates> ui;
    QString folder_;
    bool readOnly_ = true;
    SubscriberAcceptContext node_;
    SubscriberGlobals global_;
    QList<SubscriberTemplate> templates_; // table order
    QList<int> comboIds_;                 // LstUserTemplID
    int currentId_ = -1;                  // the template the table stands on
    int shownConfig_ = 0;                 // the configuration the combo showed before a change
    bool showing_ = false;
};

} // namespace cordavo
