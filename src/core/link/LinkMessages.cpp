/*
 * Puts what the link records and receives into sentences for the user, passing German source texts
 * through Translate. LinkTextForUser looks one text line up in a fixed table, while
 * LinkFailureText and LinkStateText read the fields that TLinkora's connection, log-on and session
 * checks leave behind. The functions change nothing on the link and send nothing, so their answer
 * is only as fresh as those fields.
 */
#include "core/link/LinkMessages.h"

#include "core/base/Translation.h"
#include "core/link/Linkora.h"

#include <iterator>

namespace cordavo {

namespace {
// Rows are tried from top to bottom and the first match wins, so a longer text placed below a
// prefix row it begins with would never be reached.
struct ServerText {
    const char* text; // the server's line, or its beginning when prefix is set
    bool prefix;
    const char* german;
};

// The link server writes these lines itself; everything else comes from the PBX.
constexpr ServerText kServerTexts[] = {
    {"NOT CONNECTED", false, TrNoop("Keine Verbindung zur Anlage")},
    {"NO SESSION", false, TrNoop("Nicht an der Anlage angemeldet")},
    {"SESSION ALREADY OPEN", false, TrNoop("Bereits an der Anlage angemeldet")},
    {"LOGON REFUSED", false, TrNoop("Die Anlage hat den Benutzer oder das Passwort abgelehnt")},
    {"LOGON NOT POSSIBLE", true, TrNoop("Anmeldung an der Anlage nicht möglich")},
    {"CONNECT FAILED", true, TrNoop("Die Verbindung zur Anlage konnte nicht hergestellt werden")},
    {"CONNECTION LOST", true, TrNoop("Die Verbindung zur Anlage ist abgebrochen")},
    {"TIME OUT", true, TrNoop("Die Anlage hat nicht rechtzeitig geantwortet")},
    {"MACRO STARTED", false, TrNoop("Makro gestartet")},
    {"MACRO NOT STARTED: ANOTHER MACRO IS RUNNING", false,
     TrNoop("Makro nicht gestartet: ein anderes Makro läuft")},
    {"MACRO NOT STARTED: NOT LOGGED ON", false,
     TrNoop("Makro nicht gestartet: nicht an der Anlage angemeldet")},
    {"MACRO NOT STARTED: FILE NOT READABLE", false,
     TrNoop("Makro nicht gestartet: die Datei ist nicht lesbar")},
    {"MACRO RUNNING: COMMAND NOT SENT", false, TrNoop("Ein Makro läuft: das Kommando wurde nicht gesendet")},
    {"LOGOFF AFTER THE MACRO", false, TrNoop("Die Abmeldung folgt am Ende des Makros")},
    {"NO DISPATCH INTERFACE", false, TrNoop("Der Verbindungsdienst antwortet nicht")},
    {kNoConnectionText, false, kNoConnectionText},
};
} // namespace

// Matching is case-sensitive on the trimmed line: "TIME OUT: 30" fits its prefix row and loses the
// detail, while "LOGON REFUSED: 30" fits no row and comes back as it is.
QString LinkTextForUser(const QString& line) {
    const QString trimmed = line.trimmed();
    for (const ServerText& t : kServerTexts) {
        const QString text = QString::fromUtf8(t.text);
        if (t.prefix ? trimmed.startsWith(text) : trimmed == text)
            return Translate(QString::fromUtf8(t.german));
    }
    // The untrimmed line goes back, so the spacing and line breaks of a PBX answer survive.
    return line;
}

QString LinkFailureText(const TLinkora& link) {
    const QString name = link.FailureConnection.isEmpty() ? Translate("(unbekannt)") : link.FailureConnection;
    switch (link.Failure) {
    case TLinkora::FailureRefused:
        return Translate("Die Anlage hat den Benutzer oder das Passwort der Verbindung %1 abgelehnt.")
            .arg(name);
    case TLinkora::FailureConnect: {
        if (link.FailureAddress.isEmpty())
            return Translate("Für die Verbindung %1 gibt es keinen Eintrag.").arg(name);
        // Split at the last colon, so an address with colons of its own stays whole: "a:b:102"
        // gives "a:b" and "102".
        const QString address = link.FailureAddress.section(':', 0, -2);
        const QString port = link.FailureAddress.section(':', -1);
        // One arg call fills all three places in a single pass; chained calls would replace a "%2"
        // inside the name.
        return Translate("Die Verbindung %1 (Adresse %2, Port %3) konnte nicht hergestellt werden.")
            .arg(name, address, port);
    }
    default:
        return {};
    }
}

QString LinkStateText(const TLinkora& link) {
    // The name the link keeps: asking the server would wait for a run going on.
    const QString name = link.CurrentHost.isEmpty() ? link.ConnectionName : link.CurrentHost;
    // Tested first because sessionLostCheck also lowers State, which would otherwise read as
    // plainly connected or not connected.
    if (link.SessionLost && !link.IsLoggedOn())
        return Translate("Verbindung: %1").arg(name) + " (" + Translate("Verbindung abgebrochen") + ")";
    // IsConnected is false once logged on, so both states are asked.
    if (!link.Active || (!link.IsConnected() && !link.IsLoggedOn())) return Translate("nicht verbunden");
    const QString state = link.IsLoggedOn() ? Translate("angemeldet") : Translate("verbunden");
    return Translate("Verbindung: %1").arg(name) + " (" + state + ")";
}

} // namespace cordavo
