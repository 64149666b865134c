#include "core/upload/ConfigParser.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/link/CommandValues.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadFixups.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace cordavo {

namespace {

constexpr int kPieceWidth = 50;
constexpr int kPlain = -1;                // a split that keeps every field as it stands
constexpr int kPlaceholderPin = 11111111; // the handset containers bring the real PIN

// A record that does not fit: the parse ends with it, naming file and line.
struct RecordFault {
    QString text;
};

// The lines of one record file, read from the first on; a record that needs a line the file does not have
// is cut.
class RecordLines {
public:
    RecordLines(int protocolKind) : file_(QFileInfo(ProtocolFileName(protocolKind)).fileName()) {
        QFile f(ProtocolFileName(protocolKind));
        if (!f.open(QIODevice::ReadOnly)) return;
        lines_ = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
        for (QString& line : lines_)
            if (line.endsWith(u'\r')) line.chop(1);
        exists_ = true;
    }
    bool Exists() const { return exists_; }
    bool AtEnd() const { return at_ >= lines_.size(); }
    qsizetype Position() const { return at_; }
    const QString& Next() {
        mark_ = at_ + 1;
        return lines_[at_++];
    }
    // The next line of the record, which must start with marker.
    const QString& Follow(const char* marker, const QString& what) {
        if (AtEnd()) Fail(Translate("Der Datensatz bricht ab: es fehlt") + " " + what);
        if (!lines_[at_].startsWith(QLatin1String(marker))) {
            mark_ = at_ + 1;
            Fail(Translate("Es fehlt") + " " + what);
        }
        return Next();
    }
    // Faults found from here on are those of line, one of this file's.
    void Locate(const QString& line) {
        const QString* first = lines_.constData();
        if (&line >= first && &line < first + lines_.size()) mark_ = &line - first + 1;
    }
    [[noreturn]] void Fail(const QString& what) const {
        throw RecordFault{Translate("Fehlerhafte Antwort der Anlage in") + " " + file_ + ", " +
                          Translate("Zeile") + " " + QString::number(mark_) + ": " + what};
    }
    const QStringList& All() const { return lines_; }

private:
    QString file_;
    QStringList lines_;
    qsizetype at_ = 0;
    qsizetype mark_ = 0; // the line a fault is told for, from 1
    bool exists_ = false;
};

bool IsDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString Unquoted(const QString& field) {
    return field.mid(1, field.size() - 2);
}

QString RightTrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

// The classes of service of limited traffic in the "*LN" line by PBX version: LCOSS1, LCOSS2, LCOSD1, LCOSD2.
struct LcosFields {
    int at[4];
    int vlvS, vlvD;
};
LcosFields LcosOf(int pexon) {
    if (pexon <= 5) return {{3, 4, 14, 15}, 4, 15};
    if (pexon <= 8) return {{4, 5, 15, 16}, 4, 15};
    return {{12, 13, 23, 24}, 12, 23};
}

class ConfigParse {
public:
    ConfigParse(ReadBackRun& run, Feedback& fb, FolderDatabase& db) : run_(run), fb_(fb), db_(db) {}
    void Run();

private:
    // --- records
    void ReadBoards();
    void ReadBoardRecord(RecordLines& in, const QString& ci, int record);
    // A database error inside a record fails the parse naming the record's file and line.
    template <typename F> void Guarded(RecordLines& in, F&& read) {
        try {
            read();
        } catch (const StoreError& e) {
            in.Fail(Translate("Datenbankfehler") + ": " + e.Message());
        }
    }
    // Each record of the file, found by the marker of its first line.
    template <typename F> void EachRecord(RecordLines& in, const char* marker, F&& read) {
        while (!in.AtEnd()) {
            if (run_.StopRequested && run_.StopRequested()) {
                run_.Stopped = true;
                throw RecordFault{Translate("Upload abgebrochen")};
            }
            const QString& line = in.Next();
            if (line.startsWith(QLatin1String(marker))) Guarded(in, [&] { read(line); });
            if (run_.OnProgress) run_.OnProgress(in.Position(), in.All().size());
        }
    }
    void ReadEmc();
    void ReadPorts();
    int ReadPortRecord(RecordLines& in, const QString& li, const QString& ln);
    void ReadNames();
    void ReadPins();

    // --- checks: a field the reader stores or sends later must be of its kind
    QStringList Split(RecordLines& in, int kind, const QString& line, int count, int needed);
    void CheckKind(RecordLines& in, const QString& what, const QString& value, ValueKind kind,
                   int width = -1);
    // A number of a board record: blank, "?" (unknown) and "*" (none) are the PBX's own, else digits.
    void CheckBoardNumberField(RecordLines& in, const QString& what, const QString& raw);

    // --- rows
    void SetGlobal(const char* field, const QVariant& value);
    void SetBoard(int board, const QString& field, const QVariant& value);
    void WriteSubscriber(const QVariantList& lcos, const QVariant& name, int master);
    bool IsRegistrationSubscriber(const QString& number, const QString& code);

    ReadBackRun& run_;
    Feedback& fb_;
    FolderDatabase& db_;
    int board_ = 0;
    QString call_;
    int port_ = 0;
    QString regNr_; // GLOBAL's BRQ_REGNR as the parse left it
    int pinArt_ = 0;
    QStringList lastNodeLines_;
    QStringList pending_; // the "*LI" fields of the subscriber being read
    int pendingBoard_ = 0;
    QHash<QString, int> boardAt_; // "LTG,LTU,SLOT" -> KRMB
    int negativeBoards_ = 0;
};

QStringList ConfigParse::Split(RecordLines& in, int kind, const QString& line, int count, int needed) {
    in.Locate(line);
    bool cut = false;
    QStringList f = ReadFields(kind, line, count, &cut);
    if (cut) in.Fail(Translate("Der Datensatz endet ohne \";\""));
    if (f.size() < needed)
        in.Fail(Translate("Der Datensatz hat %1 Felder, erwartet sind %2").arg(f.size()).arg(needed));
    run_.ZwischenMemo = f;
    return f;
}

void ConfigParse::CheckKind(RecordLines& in, const QString& what, const QString& value, ValueKind kind,
                            int width) {
    const QString fault = ValueKindFault(kind, value, width);
    if (!fault.isEmpty()) in.Fail(what + " '" + value + "' " + fault);
}

void ConfigParse::CheckBoardNumberField(RecordLines& in, const QString& what, const QString& raw) {
    if (raw.isEmpty() || raw.contains(u'?') || raw == QLatin1String("*") || IsDigits(raw)) return;
    in.Fail(what + " '" + raw + "' " + Translate("ist keine gültige Zahl."));
}

void ConfigParse::SetGlobal(const char* field, const QVariant& value) {
    db_.Exec(QStringLiteral("UPDATE GLOBAL SET %1 = ?").arg(QLatin1String(field)), {value});
}

void ConfigParse::SetBoard(int board, const QString& field, const QVariant& value) {
    db_.Exec(QStringLiteral("UPDATE KRMB SET %1 = ? WHERE KRMB = ?").arg(field), {value, board});
}

// --- boards --------------------------------------------------------------------------------------------

void ConfigParse::ReadBoards() {
    RecordLines in(PrtQmxOut);
    int record = 0;
    EachRecord(in, "*CI", [&](const QString& line) { ReadBoardRecord(in, line, ++record); });
    if (lastNodeLines_.isEmpty()) return;
    // The node-number lines of the last board, as the run leaves them.
    QFile kept(ProtocolFileName(PrtSprefix));
    if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
        kept.write((lastNodeLines_.join("\r\n") + "\r\n").toUtf8());
    ReadNodeTable(run_, db_, lastNodeLines_);
}

void ConfigParse::ReadBoardRecord(RecordLines& in, const QString& ci, int record) {
    const QStringList raw = Split(in, kPlain, ci, 13, 12);
    const QStringList f = ReadFields(UplBoard, ci, 13);
    const char* const names[] = {"LTG",      "LTU",    "SLOT",    "BRQ_TYPE",  "",        "KRMB",
                                 "DECT_SYS", "EXT_NR", "EXT_TMR", "STORECALL", "SOFTKEY", "ENCRYPT"};
    for (int i : {0, 1, 2, 3, 5, 7, 8, 9, 10, 11})
        CheckBoardNumberField(in, QLatin1String(names[i]), raw[i]);
    const int number = f[5].toInt();
    const QString ltg = f[0], ltu = f[1], slot = f[2];
    if (number != 0) {
        for (int i : {0, 1, 2})
            if (!IsDigits(f[i])) in.Fail(QLatin1String(names[i]) + " " + Translate("fehlt"));
        if (number < 0 || number > run_.MaxBoardNumber)
            in.Fail("KRMB '" + raw[5] + "' " + Translate("ist keine gültige Zahl."));
        const DectIdentity dect = CheckDECT(raw[6]);
        if (!dect.message.isEmpty()) fb_.Error(dect.message, false);
        int type = qMax(0, f[3].toInt() - 1);
        if (f[3].isEmpty()) {
            type = 4;
            fb_.Error(Translate("Der UPLO2-AMO erkennt nicht den Baugruppentyp der BRQ") + " " +
                          QString::number(number) + ". " + Translate("Es wird BRQ24 angenommen.") + "\r\n" +
                          Translate("DIE INSTALLATION EINES NEUEN UPLO2-AMO IST DRINGEND ERFORDERLICH !"),
                      false);
        }
        QString mac = QStringLiteral("  -  -  -  -  -  ");
        const QString location = ltg + "-" + ltu + "-" + slot;
        for (const QString& entry : std::as_const(run_.MacAddressList))
            if (entry.contains(location)) mac = entry.mid(entry.indexOf(u'=') + 1, 17).trimmed();
        if (type == 4) run_.QmxV23OrHigher = true;
        db_.Exec(
            "INSERT INTO KRMB (KRMB, DECT_SYS, LTG, LTU, SLOT, BRQ_TYPE, MAC) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {number, dect.identity, ltg.toInt(), ltu.toInt(), slot.toInt(), type, mac});
        boardAt_.insert(ltg + "," + ltu + "," + slot, number);
        // The node's settings every board record carries.
        SetGlobal("DECT_SYS", dect.identity);
        const bool extNumber = IsDigits(f[7]);
        if (extNumber) SetGlobal("EXT_NR", f[7].left(20));
        if (extNumber && IsDigits(f[8])) SetGlobal("EXT_TMR", QString::number(f[8].toInt() + 26));
        SetGlobal("STORECALL", IsDigits(f[9]) ? f[9].toInt() : 0);
        SetGlobal("SOFTKEY", IsDigits(f[10]) ? QVariant(f[10].toInt()) : QVariant());
        if (raw[11].contains(u'1'))
            SetGlobal("ENCRYPT", 0);
        else if (raw[11].contains(u'0'))
            SetGlobal("ENCRYPT", 1);
    }

    // The "*CN" lines in the layout their count gives.
    const int count = run_.NodeLineCounts.value(record);
    const bool extended = count > 30;
    const int g = extended ? 29 : 8, d = extended ? 6 : 0, v = extended ? 52 : 13;
    int o = extended ? -6 : 0;
    const bool closingLine = run_.QmxVers != 0 && !extended && run_.BoardTagUsed == QLatin1String("V362");
    const int needed = 2 * g + v + (closingLine ? 1 : 0);
    if (count < needed)
        in.Fail(
            Translate("Die Baugruppe hat %1 \"*CN\"-Zeilen, ihre Form braucht %2").arg(count).arg(needed));
    const QString cnLine = Translate("eine \"*CN\"-Zeile");

    run_.SprefixMemo.clear();
    for (int i = 0; i < g; ++i) {
        const QString& line = in.Follow("*CN", cnLine);
        for (const QString& field : ReadFields(kPlain, line, 18))
            CheckBoardNumberField(in, Translate("Node-Nummer"), field);
        run_.SprefixMemo << line;
    }
    lastNodeLines_ = run_.SprefixMemo;
    const QString nodeNr = ReadNodeNumberField(run_, number, record, fb_);
    if (!nodeNr.isEmpty()) {
        SetGlobal("NODE_NR", nodeNr);
        SetBoard(number, "BRQ_OWN_NODE_ID", nodeNr);
        if (IsDigits(nodeNr)) db_.Exec("INSERT OR IGNORE INTO BRQNode (NodeNr) VALUES (?)", {nodeNr.toInt()});
    } else {
        fb_.Error(Translate("Keine Node-Number gefunden!") + " BRQ " + QString::number(number) +
                      ". LTG:" + ltg + " LTU:" + ltu + " SLOT:" + slot + ".Entry discarded.",
                  false);
    }

    // The registration line closes the second block.
    for (int i = 1; i < g; ++i)
        in.Follow("*CN", cnLine);
    const QStringList reg = Split(in, kPlain, in.Follow("*CN", cnLine), d + 4, d + 4);
    CheckKind(in, "DEREG_NR", reg[d + 2], ValueKind::DialNumber, 24);
    CheckKind(in, "BRQ_REGNR", reg[d + 3], ValueKind::DialNumber, 24);
    run_.RegistrationNumber = reg[d + 3];
    if (number != 0) {
        SetGlobal("BRQ_REGNR", reg[d + 3]);
        regNr_ = reg[d + 3];
        SetBoard(number, "DEREG_NR", reg[d + 2]);
    }

    // The extension-prefix table: ten entries a line, the closing fields in its last line.
    QList<QStringList> table;
    for (int i = 0; i < v; ++i) {
        const QStringList entries = Split(in, kPlain, in.Follow("*CN", cnLine), 17, 10);
        for (int e = 0; e < 10; ++e) {
            const QString& entry = entries[e];
            if (entry != QLatin1String("*") && !entry.contains(u'?') && !entry.isEmpty() && !IsDigits(entry))
                in.Fail(Translate("Vorwahl") + " '" + entry + "' " +
                        Translate("ist keine gültige Rufnummer"));
        }
        table << entries;
    }
    QStringList close = table.last();
    if (closingLine) {
        close = Split(in, kPlain, in.Follow("*CN", cnLine), 17, 5);
        o = -8;
    }
    if (close.size() < o + 13)
        in.Fail(Translate("Der Datensatz hat %1 Felder, erwartet sind %2").arg(close.size()).arg(o + 13));
    QString prefix;
    if (number > 0 && number / 10 < table.size()) {
        prefix = table[number / 10].value(number % 10).left(20);
        if (prefix.contains(u'?')) prefix.clear();
    }
    const QString qdcl = close[o + 10], ports = close[o + 12];
    CheckBoardNumberField(in, "QDCL", qdcl);
    CheckBoardNumberField(in, "Comm_Anz", ports);
    SetGlobal("QDCL", qdcl == QLatin1String("0") ? 0 : 1);
    if (number != 0) {
        const int type = db_.QueryValue("SELECT BRQ_TYPE FROM KRMB WHERE KRMB = ?", {number}).toInt();
        const int comm = IsDigits(ports)                  ? qMin(ports.toInt() + 1, 216)
                         : type < 4 || run_.PexonVers < 6 ? 152
                                                          : 216;
        SetBoard(number, "Comm_Anz", comm);
        if (!prefix.isEmpty() && prefix != QLatin1String("*")) SetBoard(number, "SPREFIX", prefix);
    }
}

// --- EMC -----------------------------------------------------------------------------------------------

void ConfigParse::ReadEmc() {
    RecordLines in(PrtEmcOut);
    EachRecord(in, "*EM", [&](const QString& first) {
        for (int i = 1; i <= 5; ++i) {
            const QString& line = i == 1 ? first : in.Follow("*EM", Translate("eine \"*EM\"-Zeile"));
            const QStringList f = Split(in, UplEmc, line, 5, 5);
            CheckKind(in, "EMC", f[4], ValueKind::Digits, 5);
            db_.Exec(QStringLiteral("UPDATE GLOBAL SET EMC%1 = ?").arg(i), {f[4]});
        }
    });
}

// --- ports ---------------------------------------------------------------------------------------------

void ConfigParse::ReadPorts() {
    RecordLines in(PrtPortOut);
    const int pexon = run_.PexonVers;
    const LcosFields lcos = LcosOf(pexon);
    const int lnCount = pexon <= 8 ? 19 : 28;
    const QString lnLine = Translate("eine \"*LN\"-Zeile");
    EachRecord(in, "*LI", [&](const QString& li) {
        const QString& ln = in.Follow("*LN", lnLine);
        const int cls = ReadPortRecord(in, li, ln);
        if (cls != 1 && cls != 4) return;
        // The subscriber's row is written whole, once its last line is read.
        const QStringList f = Split(in, UplPort, ln, lnCount, lcos.at[3] + 1);
        QVariantList values;
        for (int i = 0; i < 4; ++i) {
            const QString& v = f[lcos.at[i]];
            CheckKind(in, "LCOS", v, ValueKind::Digits, 4);
            values << (v.isEmpty() ? QVariant() : QVariant(v.toInt()));
        }
        QVariant name;
        if (pexon < 6) {
            const QString text = RightTrimmed(Unquoted(f[0]));
            CheckKind(in, "Name", text, ValueKind::Name);
            name = text.left(30);
        }
        in.Follow("*LN", lnLine);
        const QStringList last = Split(in, UplPort, in.Follow("*LN", lnLine), 3, 2);
        CheckKind(in, "MSN", last[1], ValueKind::DialNumber, 24);
        WriteSubscriber(values, name, last[1] == call_ ? 1 : 0);
    });
    UpdateMsn(run_, db_, in.All());
}

int ConfigParse::ReadPortRecord(RecordLines& in, const QString& li, const QString& ln) {
    const int pexon = run_.PexonVers;
    const int liCount = pexon <= 8 ? 17 : 16;
    const QStringList f = Split(in, UplPort, li, liCount, liCount);
    CheckKind(in, Translate("Rufnummer"), f[0], ValueKind::DialNumber, 24);
    for (int i : {6, 7})
        CheckKind(in, "WABE/VBZ", f[i], ValueKind::Digits, 2);
    for (int i : {8, 9, 11, 12, 13, 14, 15})
        CheckKind(in, "COS/TAPRO/RNG/SECR_PHONE", f[i], ValueKind::Digits, 4);
    const QString code = pexon <= 8 ? f[16] : ln.mid(3, ln.indexOf(u',') - 3);
    if (f[1].isEmpty() && f[2].isEmpty() && f[3].isEmpty()) {
        if (!IsRegistrationSubscriber(f[0], code)) return 0;
        SetGlobal("BRQ_REGNR", f[0]);
        regNr_ = f[0];
        run_.RegistrationNumber = f[0];
        call_ = f[0].left(kPieceWidth);
        pending_ = f;
        pendingBoard_ = 0;
        board_ = 1;
        return 4;
    }
    for (int i : {1, 2, 3, 4})
        if (!IsDigits(f[i]))
            in.Fail(QStringLiteral("LTG/LTU/SLOT/PORT '%1' ").arg(f[i]) +
                    Translate("ist keine gültige Zahl."));
    if (run_.OneBoard() && (f[1] != run_.Ltg || f[2] != run_.Ltu || f[3] != run_.Slot)) return 0;
    const QString location = f[1] + "," + f[2] + "," + f[3];
    auto found = boardAt_.constFind(location);
    if (found == boardAt_.cend()) {
        if (code != QLatin1String("30")) return 0;
        const int number = -(negativeBoards_++ + 100);
        db_.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (?, ?, ?, ?)",
                 {number, f[1].toInt(), f[2].toInt(), f[3].toInt()});
        found = boardAt_.insert(location, number);
        fb_.Tell(MessageKind::Information,
                 "! " + Translate("Upload liefert unvollständige Daten von der BRQ in Lage") + " " + f[1] +
                     "-" + f[2] + "-" + f[3] + "\r\n  " +
                     Translate("ZDV verwendet BRQ-Daten aus den Namenstasten"),
                 false);
    }
    board_ = found.value();
    const int port = f[4].toInt();
    if (port < 24) {
        call_ = f[0].left(kPieceWidth);
        port_ = call_.right(2).toInt() < 88 ? port : port + 16;
        const QString prefix = call_.chopped(qMin<qsizetype>(2, call_.size())) + "," + location;
        const LcosFields lcos = LcosOf(pexon);
        const QStringList l = Split(in, UplPort, ln, pexon <= 8 ? 19 : 28, lcos.vlvD + 1);
        if (!run_.PrefixMemo.contains(prefix)) {
            run_.PrefixMemo << prefix;
            CheckKind(in, "VLV_LCOSS", l[lcos.vlvS], ValueKind::Digits, 4);
            CheckKind(in, "VLV_LCOSD", l[lcos.vlvD], ValueKind::Digits, 4);
            SetGlobal("VLV_LCOSS", l[lcos.vlvS].isEmpty() ? QVariant() : QVariant(l[lcos.vlvS].toInt()));
            SetGlobal("VLV_LCOSD", l[lcos.vlvD].isEmpty() ? QVariant() : QVariant(l[lcos.vlvD].toInt()));
        }
        QString name;
        if (pexon <= 5) {
            name = RightTrimmed(Unquoted(l[0]));
            CheckKind(in, "PNAME", name, ValueKind::Name);
        }
        const QString lnLine = Translate("eine \"*LN\"-Zeile");
        in.Follow("*LN", lnLine);
        if (pexon < 9) in.Follow("*LN", lnLine);
        if (!run_.OneBoardUpload() || board_ == run_.BoardNumber)
            db_.Exec("INSERT INTO BS (KRMB, Port, PNAME, SD, CHANGED, Rufnummer) VALUES (?, ?, ?, 1, 0, ?) "
                     "ON CONFLICT (KRMB, Port) DO UPDATE SET PNAME = excluded.PNAME, SD = 1, CHANGED = 0, "
                     "Rufnummer = excluded.Rufnummer",
                     {board_, port_, name.left(31), call_});
        SetBoard(board_, QStringLiteral("SD%1").arg(port_ + 1), 1);
        return 3;
    }
    if (port < 88) {
        run_.HowMuchVlv << location;
        if (port == 24) {
            run_.SakennzMemo << f[0].left(20) + "," + location;
            SetGlobal("VLV_COS", f[8].isEmpty() ? QVariant() : QVariant(f[8].toInt()));
            SetGlobal("VLV_WABE", f[6].isEmpty() ? QVariant() : QVariant(f[6].toInt()));
            SetGlobal("VLV_VBZ", f[7].isEmpty() ? QVariant() : QVariant(f[7].toInt()));
            if (pexon > 8) SetBoard(board_, "WABE_VV", f[6]);
        }
        return 2;
    }
    if (port < 216) {
        call_ = f[0].left(kPieceWidth);
        pending_ = f;
        pendingBoard_ = board_;
        return 1;
    }
    return 0;
}

void ConfigParse::WriteSubscriber(const QVariantList& lcos, const QVariant& name, int master) {
    const QStringList& f = pending_;
    if (run_.OneBoardUpload() && pendingBoard_ != run_.BoardNumber) return;
    QVariant rngi;
    if (run_.PexonVers > 5) {
        const int code = f[14].toInt();
        rngi = code == 1 ? "10" : code == 2 ? "20" : code == 3 ? "30" : code == 0 ? "0" : "20";
    } else if (f[14] == QLatin1String("1")) {
        rngi = "0";
    } else if (f[14] == QLatin1String("0")) {
        rngi = "1";
    }
    const bool registration = !regNr_.isEmpty() && f[0] == regNr_;
    auto number = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v.toInt()); };
    db_.Exec("INSERT INTO USER (Rufnummer, QMX_PIN, Port, TAPRO, COS1, COS2, WABE, RNGZ1, RNGZ2, RNGI, "
             "SECR_PHONE, VBZ, KRMB, LCOSS1, LCOSS2, LCOSD1, LCOSD2, Name, Master) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             QVariantList{f[0], kPlaceholderPin, registration ? QVariant() : number(f[4]), f[11],
                          number(f[8]), number(f[9]), f[6], f[12] == QLatin1String("0") ? 0 : 1,
                          f[13] == QLatin1String("0") ? QString() : f[13], rngi, number(f[15]), f[7],
                          registration ? QVariant() : QVariant(pendingBoard_)}
                 << lcos << name << master);
}

bool ConfigParse::IsRegistrationSubscriber(const QString& number, const QString& code) {
    if (code != QLatin1String("29") || regNr_.isEmpty() || !number.contains(regNr_)) return false;
    RecordLines names(PrtNameOut);
    QString line;
    while (!names.AtEnd()) {
        line = names.Next();
        const QString upper = line.toUpper();
        if (upper.contains(QLatin1String("\"REGISTRIERTEILNEHMER")) ||
            upper.contains(QLatin1String("\"REGISTRATION NUMBER")))
            break;
    }
    return !line.isEmpty() && line.contains(number);
}

// --- names and PINs ------------------------------------------------------------------------------------

void ConfigParse::ReadNames() {
    RecordLines in(PrtNameOut);
    EachRecord(in, "*FD", [&](const QString& line) {
        const QStringList f = Split(in, UplName, line, 2, 2);
        CheckKind(in, Translate("Rufnummer"), f[0], ValueKind::DialNumber, 24);
        const QString name = RightTrimmed(Unquoted(f[1]));
        CheckKind(in, "Name", name, ValueKind::Name);
        if (db_.Exec("UPDATE USER SET Name = ? WHERE Rufnummer = ?", {name.left(30), f[0]}) == 0)
            db_.Exec("UPDATE BS SET PNAME = ? WHERE Rufnummer = ?", {name.left(31), f[0]});
    });
}

void ConfigParse::ReadPins() {
    RecordLines in(PrtPinOut);
    EachRecord(in, "*PE", [&](const QString& line) {
        const QStringList f = Split(in, UplPin, line, 4, 4);
        CheckKind(in, Translate("Rufnummer"), f[0], ValueKind::DialNumber, 24);
        CheckKind(in, "PIN_ART", f[1], ValueKind::Digits, 4);
        if ((IsDigits(f[1]) ? f[1].toInt() : -1) != pinArt_) return;
        const QString pin = Unquoted(f[2]).left(kPieceWidth);
        CheckKind(in, "PIN", pin, ValueKind::Digits);
        if (db_.Exec("UPDATE USER SET Pexon_PIN = ? WHERE Rufnummer = ?", {pin, f[0]}) > 0)
            run_.PinLength = pin.size();
    });
}

// --- the order of the parse ----------------------------------------------------------------------------

void ConfigParse::Run() {
    run_.HowMuchVlv.clear();
    run_.PrefixMemo.clear();
    run_.SakennzMemo.clear();
    run_.PinLength = 0;
    run_.QmxVersionRaised = false;
    run_.Status(Translate("Start QMXBoard lesen"));
    {
        const RecordLines in(PrtQmxOut);
        int cn = 0;
        for (const QString& line : in.All())
            if (line.contains(QLatin1String("*CN")) && ++cn >= 31) break;
        if (cn <= 30 && run_.QmxVers == 3) {
            run_.Stopped = true;
            throw RecordFault{
                Translate("Der UPLO2-AMO liefert nicht den für Enhanced Network (EN) erweiterten "
                          "Datenumfang.\r\nDer Upload wird abgebrochen.")};
        }
    }
    regNr_ = db_.QueryValue("SELECT BRQ_REGNR FROM GLOBAL").toString();
    pinArt_ = db_.QueryValue("SELECT PIN_ART FROM GLOBAL").toInt();
    // A one-board run keeps the other boards: their locations are known.
    for (const QString& location :
         db_.QueryValue("SELECT group_concat(LTG || ',' || LTU || ',' || SLOT || '=' || KRMB, ';') FROM KRMB")
             .toString()
             .split(u';', Qt::SkipEmptyParts))
        boardAt_.insert(location.section(u'=', 0, 0), location.section(u'=', 1).toInt());
    ReadBoards();
    const int highest = db_.QueryValue("SELECT coalesce(max(KRMB), 0) FROM KRMB").toInt();
    SetGlobal("BRQ_MAX_CARD_NUM", highest);
    CheckMaxBoardNumber(run_, db_, highest, fb_);
    run_.Status(Translate("Ende QMXBoard lesen"));
    PrepareStatRows(run_, db_);
    run_.Status(Translate("Start EMC lesen"));
    ReadEmc();
    run_.Status(Translate("Ende EMC lesen"));
    run_.Status(Translate("Start PORT lesen"));
    ReadPorts();
    run_.Status(Translate("Ende PORT lesen"));
    if (run_.PexonVers > 5) {
        run_.Status(Translate("Start NAME lesen"));
        ReadNames();
        run_.Status(Translate("Ende NAME lesen"));
    }
    run_.Status(Translate("Start PIN lesen"));
    ReadPins();
    run_.Status(Translate("Ende PIN lesen"));

    run_.Status(Translate("Start PINLAE Update"));
    if (db_.QueryValue("SELECT coalesce(PIN_LAE, 0) FROM GLOBAL").toInt() <= 0 || run_.PinLength > 0)
        SetGlobal("PIN_LAE", run_.PinLength);
    run_.Status(Translate("Ende PINLAE Update"));
    run_.Status(Translate("Start Prefix"));
    for (const QString& line : std::as_const(run_.PrefixMemo)) {
        const QString prefix = line.section(u',', 0, 0).left(20);
        const QStringList at = line.mid(line.indexOf(u',') + 1).left(20).split(u',');
        if (run_.OneBoard() &&
            (at.value(0) != run_.Ltg || at.value(1) != run_.Ltu || at.value(2) != run_.Slot))
            continue;
        if (at.value(0).isEmpty() || at.value(1).isEmpty() || at.value(2).isEmpty()) continue;
        db_.Exec("UPDATE KRMB SET PREFIX = ? WHERE LTG = ? AND LTU = ? AND SLOT = ?",
                 {prefix, at[0].toInt(), at[1].toInt(), at[2].toInt()});
    }
    run_.PrefixMemo.clear();
    if (run_.QmxVers != 0) UpdateKrmbSAKENNZ(run_, db_);
    run_.Status(Translate("Ende Prefix"));
    run_.Status(Translate("Start TAPRO"));
    const QVariant tapro =
        db_.QueryValue("SELECT TAPRO FROM USER WHERE coalesce(TAPRO, '') <> '' ORDER BY rowid LIMIT 1");
    if (tapro.isValid()) SetGlobal("TAPRO", tapro);
    run_.Status(Translate("Ende Tapro"));
    Writestatus(db_, "KRMB");
    Writestatus(db_, "USER");
    run_.Status(Translate("Start MSN"));
    run_.Status(Translate("Ende MSN"));
    if (!run_.NodeFilesToRemove.contains(QLatin1String("DELTA.ZDV"))) run_.NodeFilesToRemove << "DELTA.ZDV";
    UpdateShelfNodes(run_, db_, run_.ShelfNodes);
    CheckSprefix_SAKENNZ(run_, db_);
    run_.Status(Translate("Start Multi Update"));
    const int boards = db_.QueryValue("SELECT count(*) FROM KRMB").toInt();
    const bool single =
        boards == 1 && db_.QueryValue("SELECT coalesce(SPREFIX, '') FROM KRMB").toString().isEmpty();
    SetGlobal("BRQ_CONFIG", single ? 0 : 1);
    run_.Status(Translate("Ende Multi Update"));
    CheckRegistrationSubscriber(run_, db_, RecordLines(PrtPinOut).All(), fb_);
    CountExtensionLinks(run_, db_);
    run_.Status(Translate("Upload fertig"));
}

} // namespace

QStringList ReadFields(int kind, const QString& line, int count, bool* cut) {
    QStringList fields;
    fields.reserve(count);
    if (cut) *cut = false;
    const QStringView text(line);
    const qsizetype quotedName = text.indexOf(u"*LN\"");
    qsizetype pos = 0; // where the rest of the line starts
    while (fields.size() < count) {
        const QStringView rest = text.mid(pos);
        qsizetype end = -1; // where the separator ends the piece, in rest
        bool fd = false;
        if (quotedName >= pos) {
            const qsizetype at = rest.indexOf(u"\",");
            if (at >= 0) end = at + 1;
        } else if (rest.startsWith(u"*FD")) {
            end = rest.indexOf(u",\"");
            fd = end >= 0;
        } else {
            end = rest.indexOf(u',');
        }
        if (end < 0) {
            const qsizetype semi = rest.indexOf(u';');
            if (semi < 0 && cut) *cut = true;
            fields << (semi < 0 ? rest : rest.left(semi)).left(kPieceWidth).toString();
            break;
        }
        QString field = rest.left(end).left(kPieceWidth).toString();
        if (kind == UplBoard && (field.contains(u'?') || (!field.contains(u'*') && !IsInteger(field))))
            field.clear();
        fields << field;
        pos += end + 1;
        if (fd) {
            // The name: from its opening quote up to the quote of the first '",', that quote left out.
            const qsizetype close = text.mid(pos).indexOf(u"\",");
            if (close < 0) {
                if (cut) *cut = true;
                break;
            }
            fields << text.mid(pos, close).toString();
            pos += close + 2;
        }
    }
    if (!fields.isEmpty()) fields[0] = fields[0].mid(3);
    return fields;
}

DectIdentity CheckDECT(const QString& text) {
    const QString first9 = text.left(9);
    const bool tenDigits = text.size() == 10 && IsDigits(text);
    if (text.size() > 10 || (tenDigits && (first9.toLongLong() > 214748364 ||
                                           (first9.toLongLong() == 214748364 && text[9] > u'7'))))
        return {Translate("DECT-ID WERTEBEREICH IST ÜBERSCHRITTEN") + ": " + text + " (dezimal)", first9};
    if (!IsInteger(text))
        return {Translate("FEHLERHAFTE DECT-ID") + ": " + text, QStringLiteral("000000000")};
    return {QString(), text};
}

CommandResult ParseConfigAnswers(ReadBackRun& run, Feedback& fb) {
    if (run.StagedFolder.isEmpty())
        return CommandResult::Failure(QStringLiteral("The upload has no staged copy of the node to write"));
    QString text;
    try {
        FolderDatabase db(run.StagedFolder);
        Transaction tx(db);
        ConfigParse(run, fb, db).Run();
        tx.Commit();
        return {};
    } catch (const RecordFault& fault) {
        text = fault.text;
    } catch (const StoreError& e) {
        text = Translate("Datenbankfehler") + ": " + e.Message();
    }
    run.Status(Translate("*****Abbruch*******"));
    fb.Error(text, false);
    return CommandResult::Failure(text);
}

void UpdateGlobalCos(FolderDatabase& db) {
    db.Exec("UPDATE GLOBAL SET (COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, WABE, VBZ, RNGZ2, RNGZ1) = "
            "(SELECT COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, WABE, VBZ, RNGZ2, RNGZ1 FROM USER "
            "WHERE coalesce(KRMB, 0) <> 0 ORDER BY rowid LIMIT 1) "
            "WHERE EXISTS (SELECT 1 FROM USER WHERE coalesce(KRMB, 0) <> 0)");
    db.Exec("UPDATE GLOBAL SET (COS1_DATA, COS2_DATA) = (SELECT COS1, COS2 FROM USER "
            "WHERE User_MDC_Config > 0 ORDER BY rowid LIMIT 1) "
            "WHERE MDC_Global_Switch = 1 AND EXISTS (SELECT 1 FROM USER WHERE User_MDC_Config > 0)");
}

void UpdateShelfNodes(ReadBackRun& run, FolderDatabase& db, bool shelfNodes) {
    run.MultiShelfNodes = false;
    run.MultiNodeState = 0;
    if (!shelfNodes) return;
    QList<int> nodes;
    for (const QString& n : db.QueryValue("SELECT group_concat(NodeNr, ',') FROM (SELECT NodeNr FROM BRQNode "
                                          "ORDER BY NodeNr)")
                                .toString()
                                .split(u',', Qt::SkipEmptyParts))
        nodes << n.toInt();
    if (nodes.isEmpty()) return;
    if (nodes.size() == 1) {
        const bool ext = db.QueryValue("SELECT count(*) FROM KRMB WHERE LTU > 16").toInt() > 0;
        db.Exec("UPDATE GLOBAL SET CONFIG_FLAGS = (coalesce(CONFIG_FLAGS, 0) & ~1) | ?", {ext ? 1 : 0});
        db.Exec("UPDATE BRQNode SET ExtShelf = ?", {ext ? 1 : 0});
        return;
    }
    db.Exec("UPDATE GLOBAL SET CONFIG_FLAGS = coalesce(CONFIG_FLAGS, 0) | 1");
    run.MultiShelfNodes = true;
    const bool frames = db.TableExists("Frames");
    int counted = 0;
    for (int node : nodes) {
        const QString id = QString::number(node);
        if (db.QueryValue("SELECT count(*) FROM KRMB WHERE BRQ_OWN_NODE_ID = ? AND LTU < 16", {id}).toInt() ==
            0)
            continue;
        const bool flex =
            frames && db.QueryValue("SELECT count(*) FROM KRMB k JOIN Frames f ON f.LTU = k.LTU "
                                    "WHERE k.BRQ_OWN_NODE_ID = ? AND k.LTU < 16 AND f.Frame_Type = 'R90QZ' "
                                    "AND f.Connection_Type = 'FLEX'",
                                    {id})
                              .toInt() > 0;
        if (flex) continue;
        db.Exec("UPDATE BRQNode SET ExtShelf = 0 WHERE NodeNr = ?", {node});
        db.Exec("UPDATE GLOBAL SET NODE_NR = ?", {id});
        ++counted;
    }
    if (counted == 0) {
        const QVariant lowest =
            db.QueryValue("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE BRQ_OWN_NODE_ID GLOB '[0-9]*' "
                          "ORDER BY LTU LIMIT 1");
        const bool main =
            db.QueryValue("SELECT count(*) FROM KRMB WHERE LTU < 16 AND BRQ_OWN_NODE_ID GLOB '[0-9]*'")
                .toInt() > 0;
        if (lowest.isValid()) {
            if (main) db.Exec("UPDATE BRQNode SET ExtShelf = 0 WHERE NodeNr = ?", {lowest.toInt()});
            db.Exec("UPDATE GLOBAL SET NODE_NR = ?", {lowest.toString()});
        }
        run.MultiNodeState = main ? 2 : 1;
    } else {
        run.MultiNodeState = counted == 1 ? 1 : 3;
    }
    db.Exec("UPDATE BRQNode SET ExtShelf = 1 WHERE ExtShelf IS NULL");
}

} // namespace cordavo
