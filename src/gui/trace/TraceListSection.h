#pragma once
#include "core/trace/BSTraceLists.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cordavo {

class FieldExitChecks;
class TFormBSTracer;

// One list section of the base-station tracer (trace masks, trace requests or transparent data): its list
// file, its name and data fields, change mode, save, delete, undo, import, export and the take-over into the
// container. The three sections differ only in their kind, their controls and a few texts.
class TraceListSection : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QGroupBox* group = nullptr;
        QComboBox* names = nullptr;
        QList<QLineEdit*> data; // one field, or two for the transparent data
        QLineEdit* head = nullptr;
        QPushButton* save = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* undo = nullptr;
        QPushButton* changeMode = nullptr;
        QPushButton* import = nullptr;
        QPushButton* exportList = nullptr;
        QPushButton* takeOver = nullptr;
    };
    struct Texts {
        const char* deleteQuestion;
        const char* importTitle;
        const char* listTitle;
    };

    // checks: the window's checks on leaving a field, which take this section's data fields.
    TraceListSection(BSTraceKind kind, const Controls& controls, const Texts& texts, TFormBSTracer* window,
                     FieldExitChecks* checks);

    QString WorkFile() const;

    // As the window opens: the list read (its file seeded from the program folder first) and its first entry
    // shown, change mode off, the buttons as a fresh list has them.
    void Open();
    // Off while the container goes out; afterwards the take-over is usable when the list has entries.
    void SetUsable(bool usable);
    // The undo button follows the save button.
    void UndoFollowsSave();

    // The user's actions.
    void PickEntry(int index);
    void NameTyped(const QString& text);
    void DataEdited();
    void Save();
    void Delete();
    void Undo();
    void ToggleChangeMode();
    void Import();
    void Export();
    void TakeOver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Writer { Save, Delete, Import };
    // The focus left a data field for another control of the window: a changed text is checked.
    void DataFieldLeft(QLineEdit* field);
    // Reads the list file into the name field and the entries (ListeFuellen); withButton sets the take-over
    // button by whether there are entries. Lines that could not be entries are reported.
    void Load(bool withButton);
    void ShowSelected();
    void ShowEntry(int index);
    void ClearFields();
    void SetChangeMode(bool on);
    // Writes list (plus, for save and a merge import, the entry in the fields) to the file whole, reads it
    // back and selects the entry written; false (told) when the file could not be written or the name would
    // not survive it.
    bool WriteTemplates(Writer writer, const QList<BSTraceEntry>& list, bool storeShown = true);
    // Asks about a pending change and saves it (Yes) or drops it (No); false when the save failed.
    bool SettlePendingChange();
    // CheckHexInput of the data fields (the second transparent-data field only when it holds something):
    // the first field's message, failing set to that field; empty when they pass.
    QString FieldsFault(QLineEdit** failing) const;
    bool CheckFields();
    QString DataDigits() const;
    QString NameText() const;
    int SelectedIndex() const;
    void ReloadQuietly();

    BSTraceKind kind_;
    Controls c_;
    Texts texts_;
    TFormBSTracer* window_;
    FieldExitChecks* checks_;
    QList<BSTraceEntry> entries_;
    bool changeMode_ = false;
    QList<QString> remembered_; // the data fields' texts when the focus entered them
};

} // namespace cordavo
