#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cordavo {

class TLinkora;

// One row of the handset registration list as the status update reads and writes it.
struct RegistrationListRow {
    QString number;   // call number (Rufnummer)
    QString position; // board position "LTG-LTU-SLOT"
    QString port;
    QString status; // the status cell: translated status text + ": " + value
};

// What a status value means in the list's mode: the status cell's text (translated, ": " and the value)
// and the new PP_REGISTER_STATUS (none: the field stays).
struct RegistrationStatusEffect {
    QString text;
    std::optional<int> registerStatus;
};
// registeredMode: the list holds registered subscribers (is each one still registered?); otherwise the
// subscribers to be registered (how far has their registration come?).
RegistrationStatusEffect RegistrationStatusFor(bool registeredMode, int value);

// The request line of a row: "$LTU$", "$SLOT$" and "$PORT$" replaced at their first occurrence by the second
// and third field of the position and by the port. Values that are no numbers raise CommandValueError.
QString ExpandStatusRequest(const RegistrationListRow& row, const QString& line);

// The status update of the registration list: asks the PBX through the work file for the state of every
// row's handset (offline: reads the answers of the last run) and writes each answer into the row's status
// cell and PP_REGISTER_STATUS of its USER row. Records whose first byte is "FF" are skipped; records that are
// no clean hex dump or name no position are reported and skipped.
class RegistrationStatusUpdate {
public:
    RegistrationStatusUpdate(const QString& nodeFolder, QList<RegistrationListRow>& rows, bool registeredMode,
                             bool offline, TLinkora* link = nullptr);

    // Called with each protocol line for the memo.
    std::function<void(const QString& line)> OnMemo;
    // Called with the progress (position, maximum) while the answers are parsed.
    std::function<void(int position, int maximum)> OnProgress;
    // Asked once per answer record; true ends the parsing.
    std::function<bool()> Aborted;

    // Runs the update; false when it could not start (read-only node, no template, no work file) or the
    // PBX was not asked although it should have been. The memo tells the outcome either way.
    bool Run();

private:
    void memo(const QString& line);
    bool readRequestLine(int& amoLang, QString& line);
    void parseAnswers(int amoLang);

    QString folder_;
    QList<RegistrationListRow>& rows_;
    bool registeredMode_;
    bool offline_;
    TLinkora* link_;
};

} // namespace cordavo
