/*
 * Repairs the node's tables after a read-back, using the parsed answers and the notes the parse
 * left in ReadBackRun. Functions that are handed an open FolderDatabase write straight into it and
 * leave the commit and any StoreError to their caller. The four that return a CommandResult go
 * through OnStaged, which opens the staged copy and commits once at the end. Several repairs use
 * up their input, by emptying a memo in the run or by shortening stored values, so repeating such
 * a repair gives a different result. A one-board upload narrows some of them to the board whose
 * location or number the run holds.
 */
#include "core/upload/UploadFixups.h"

#include "core/base/Feedback.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/db/DummyTable.h"
#include "core/link/CommandValues.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/ReadBackRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// The items of a comma text: commas and blanks separate, the record's closing ";" is no part of a value.
QStringList CommaItems(const QString& line) {
    // Runs of separators yield no empty items, so an index into the result counts filled fields
    // and not commas: "3101, 5,,1;" gives "3101", "5" and "1". The loop goes one step past the
    // text so that the last item is cut off too.
    QStringView text = QStringView(line).trimmed();
    if (text.endsWith(u';')) text.chop(1);
    QStringList items;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u',' || text[i] == u' ') {
            if (i > start) items << text.mid(start, i - start).toString();
            start = i + 1;
        }
    return items;
}

// The parts are compared as text, so "01" and "1" are different positions.
bool SameLocation(const ReadBackRun& run, const QString& ltg, const QString& ltu, const QString& slot) {
    return ltg == run.Ltg && ltu == run.Ltu && slot == run.Slot;
}

// Work on the run's staged copy in one transaction; a store or value error is the outcome.
template <typename F> CommandResult OnStaged(const ReadBackRun& run, F&& work) {
    // Checked before a database is opened, because without a staged folder there is no copy the
    // repair may change.
    if (run.StagedFolder.isEmpty())
        return CommandResult::Failure(QStringLiteral("The upload has no staged copy of the node to write"));
    // The commit comes last, so an exception from work skips it. Work that merely returns early
    // still reaches it.
    return Attempt([&] {
        FolderDatabase db(run.StagedFolder);
        Transaction tx(db);
        work(db);
        tx.Commit();
    });
}

struct BoardRow {
    int krmb;
    QString ltg, ltu, slot;
};

// Fetches the board list as one text and cuts it up afterwards, so callers can update KRMB while
// they loop. The coalesce calls are needed because NULL joined with || gives NULL, and
// group_concat would then leave the board out. An empty table gives no rows. The format relies on
// locations that hold neither a comma nor a semicolon.
QList<BoardRow> Boards(FolderDatabase& db) {
    QList<BoardRow> rows;
    const QString all = db.QueryValue("SELECT group_concat(KRMB || ',' || coalesce(LTG, '') || ',' || "
                                      "coalesce(LTU, '') || ',' || coalesce(SLOT, ''), ';') FROM "
                                      "(SELECT * FROM KRMB ORDER BY KRMB)")
                            .toString();
    for (const QString& row : all.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u',');
        rows << BoardRow{f[0].toInt(), f.value(1), f.value(2), f.value(3)};
    }
    return rows;
}

} // namespace

bool CheckMaxBoardNumber(ReadBackRun& run, FolderDatabase& db, int highestBoard, Feedback& fb) {
    // Board 127 leaves the version alone; board 128 with QmxVers 2 raises it to 3. A version
    // already above 2 stays, so a second call changes nothing and tells nothing.
    if (highestBoard < 128 || run.QmxVers > 2) return false;
    run.QmxVers = 3;
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 3");
    fb.Warning(Translate("In Cordavo wird die QMX-Version geändert auf") + " 'V2.3 EN', " +
                   Translate("denn es existiert die maximale BRQ-Nummer") + " " +
                   QString::number(highestBoard),
               false);
    run.QmxVersionRaised = true;
    return true;
}

QString ReadNodeNumberField(ReadBackRun& run, int board, int record, Feedback& fb) {
    const int lines = run.NodeLineCounts.value(record);
    const bool covered = (lines > 30 && board <= 511) || (lines <= 30 && board <= 127);
    QString value;
    if (!covered) {
        fb.Error("BRQ " + QString::number(board) + " NodeNr greater maximum", false);
    } else if (board >= 0) {
        // A negative board passes the range test but is not looked up, so it gives an empty text
        // without a message. A line or field that is not there also ends as an empty text.
        const QStringList fields = ReadFields(UplBoard, run.SprefixMemo.value(board / 18), 18);
        value = fields.value(board % 18);
        // A "?" outranks a "*", and a text with "*" is kept although it is no number.
        if (value.contains(u'?') || (!value.contains(u'*') && !IsInteger(value))) value.clear();
    }
    // Emptied after a range error as well, so the next record does not start with this record's
    // lines.
    run.SprefixMemo.clear();
    return value;
}

void ReadNodeTable(ReadBackRun& run, FolderDatabase& db, const QStringList& nodeLines) {
    if (!db.TableExists("NODETAB")) {
        TableDef def;
        def.name = QStringLiteral("NODETAB");
        def.fields = {{QStringLiteral("BRQ"), FieldType::Long, 0},
                      {QStringLiteral("NodeCount"), FieldType::Long, 0}};
        def.primaryKey = {QStringLiteral("BRQ")};
        db.CreateTable(def);
    }
    db.Exec("DELETE FROM NODETAB");
    // The board number runs on across the lines, so an unreadable field must take a row too:
    // "12,?,7" gives board 0 the count 12, board 1 NULL and board 2 the count 7.
    int i = 0;
    for (const QString& line : nodeLines) {
        // Tested once per line, so a line that begins at or below the highest board is entered
        // whole.
        if (i > run.MaxBoardNumber) break;
        QString text = line.mid(3);
        const qsizetype semi = text.indexOf(u';');
        if (semi >= 0) text.remove(semi, 5);
        // Yields one field more than there are commas, so an empty text still takes one board
        // number.
        for (const QString& field : (text + ",").split(u',').mid(0, text.count(u',') + 1)) {
            const bool number = !field.contains(u'?') && !field.contains(u'*') && IsInteger(field);
            db.Exec("INSERT INTO NODETAB (BRQ, NodeCount) VALUES (?, ?)",
                    {i, number ? QVariant(field.toInt()) : QVariant()});
            ++i;
        }
    }
}

void PrepareStatRows(ReadBackRun& run, FolderDatabase& db) {
    QList<int> boards;
    if (run.OneBoardUpload()) {
        // The number found by location stays in the run, where ClearBaseStationIds reads it too.
        // It remains 0 when no board has this location.
        if (run.BoardNumber == 0)
            run.BoardNumber = db.QueryValue("SELECT KRMB FROM KRMB WHERE LTG = ? AND LTU = ? AND SLOT = ?",
                                            {run.Ltg, run.Ltu, run.Slot})
                                  .toInt();
        // The old rows go even when the board is not in KRMB; new ones are made just for a board
        // that exists.
        db.Exec("DELETE FROM STAT WHERE CAST(BRQ_NR AS TEXT) = ?", {QString::number(run.BoardNumber)});
        if (db.QueryValue("SELECT count(*) FROM KRMB WHERE KRMB = ?", {run.BoardNumber}).toInt() > 0)
            boards << run.BoardNumber;
    } else {
        db.Exec("DELETE FROM STAT");
        for (const BoardRow& b : Boards(db))
            boards << b.krmb;
    }
    for (int board : boards)
        for (int port = 0; port < 24; ++port)
            db.Exec("INSERT INTO STAT (BRQ_NR, PORT) VALUES (?, ?)", {board, port});
}

void UpdateKrmbSAKENNZ(ReadBackRun& run, FolderDatabase& db) {
    // A memo line is the code followed by the location: "77,1,2,3" sets SAKENNZ 77 on the board at
    // 1, 2, 3. When two lines name the same board, the later one stays. An empty code or "*"
    // leaves the stored value alone.
    for (const QString& line : std::as_const(run.SakennzMemo)) {
        const QString code = line.section(u',', 0, 0).left(20);
        if (code.isEmpty() || code == QLatin1String("*")) continue;
        const QStringList at = line.mid(line.indexOf(u',') + 1).left(20).split(u',');
        const QString ltg = at.value(0).left(5), ltu = at.value(1).left(5), slot = at.value(2).left(5);
        if (run.OneBoardUpload() && !SameLocation(run, ltg, ltu, slot)) continue;
        db.Exec("UPDATE KRMB SET SAKENNZ = ? WHERE LTG = ? AND LTU = ? AND SLOT = ?", {code, ltg, ltu, slot});
    }
    run.SakennzMemo.clear();
}

void Writestatus(FolderDatabase& db, const QString& table) {
    db.Exec(table.compare(QLatin1String("KRMB"), Qt::CaseInsensitive) == 0 ? "UPDATE KRMB SET Status = 1"
                                                                           : "UPDATE USER SET Status = 1");
}

// A port record spans four lines. The first holds the MSN behind its three-character marker; the
// fourth holds the number in item 1 and the slave mark in item 3, counted from 0 over the filled
// fields. The pairs are gathered first and written after the scan.
void UpdateMsn(ReadBackRun& run, FolderDatabase& db, const QStringList& portLines) {
    Q_UNUSED(run);
    QList<QPair<QString, QString>> pairs;
    for (qsizetype i = 0; i < portLines.size(); ++i) {
        if (!portLines[i].contains(QLatin1String("*LI"))) continue;
        if (i + 3 >= portLines.size()) break; // cut off by the end of the file
        const QString msn = CommaItems(portLines[i]).value(0).mid(3);
        const QStringList last = CommaItems(portLines[i + 3]);
        if (last.value(3) == QLatin1String("1")) pairs << qMakePair(last.value(1), msn);
        // Together with the loop's own step this moves past the four lines of the record.
        i += 3;
    }
    for (const auto& [number, msn] : std::as_const(pairs))
        db.Exec("UPDATE USER SET MSN = ? WHERE Rufnummer = ?", {msn.left(6), number});
}

// With QmxVers 0 SPREFIX just loses its last two characters. In other versions equal fields mean
// that SAKENNZ is emptied and SPREFIX shortened, while different ones change places: SPREFIX "77"
// and SAKENNZ "49899" become SAKENNZ "77" and SPREFIX "498". It must run once per read-back, since
// a second pass would cut again.
void CheckSprefix_SAKENNZ(ReadBackRun& run, FolderDatabase& db) {
    for (const BoardRow& b : Boards(db)) {
        if (run.OneBoardUpload() && !SameLocation(run, b.ltg, b.ltu, b.slot)) continue;
        const QString s =
            db.QueryValue("SELECT coalesce(SPREFIX, '') FROM KRMB WHERE KRMB = ?", {b.krmb}).toString();
        const QString k =
            db.QueryValue("SELECT coalesce(SAKENNZ, '') FROM KRMB WHERE KRMB = ?", {b.krmb}).toString();
        // A negative count would make left() return the whole text, so it is held at 0 and a text
        // shorter than two characters becomes empty.
        auto cut = [](const QString& t) { return t.left(qMax<qsizetype>(0, t.size() - 2)); };
        if (run.QmxVers == 0)
            db.Exec("UPDATE KRMB SET SPREFIX = ? WHERE KRMB = ?", {cut(s), b.krmb});
        else if (s == k)
            db.Exec("UPDATE KRMB SET SAKENNZ = '', SPREFIX = ? WHERE KRMB = ?", {cut(s), b.krmb});
        else
            db.Exec("UPDATE KRMB SET SAKENNZ = ?, SPREFIX = ? WHERE KRMB = ?", {s, cut(k), b.krmb});
    }
}

void CheckRegistrationSubscriber(ReadBackRun& run, FolderDatabase& db, const QStringList& pinLines,
                                 Feedback& fb) {
    // An empty registration number matches no PIN line and ends in the message below.
    const QString r = run.RegistrationNumber;
    bool found = false;
    // The number and its field's end: "31" is not the PIN line of "3101".
    for (const QString& line : pinLines)
        if (!r.isEmpty() && line.mid(3).startsWith(r + ",")) {
            found = true;
            break;
        }
    if (found) {
        db.Exec("UPDATE USER SET Master = 1, Status = 1 WHERE Rufnummer = ?", {r});
        return;
    }
    fb.Inform(Translate("Der Registrierteilnehmer fehlt bzw. sein PIN fehlt!") + "\r\n" +
                  Translate("Bitte prüfen Sie, ob die in ZDV gewählte QMX-Version mit der in der Pexon "
                            "übereinstimmt."),
              false);
}

void CountExtensionLinks(ReadBackRun& run, FolderDatabase& db) {
    for (const BoardRow& b : Boards(db)) {
        const QString l = b.ltg + "," + b.ltu + "," + b.slot;
        // The return value of removeAll is the count: four entries "1,2,3" become the one entry
        // "1,2,3:4", and VV_Anz is 4. A board without links gets 0. The new entry no longer equals
        // the location, so a second call would count 0.
        const int n = int(run.HowMuchVlv.removeAll(l));
        run.HowMuchVlv << l + ":" + QString::number(n);
        db.Exec("UPDATE KRMB SET VV_Anz = ? WHERE KRMB = ?", {n, b.krmb});
    }
}

CommandResult ClearBaseStationIds(ReadBackRun& run) {
    return OnStaged(run, [&](FolderDatabase& db) {
        QStringList fields;
        for (int i = 1; i <= 24; ++i)
            fields << QStringLiteral("IBS%1 = NULL").arg(i) << QStringLiteral("ID%1 = NULL").arg(i);
        // Both conditions must hold; a one-board upload without statistics clears the fields of
        // every board.
        const bool one = run.OneBoardUpload() && run.StatisticsUpload();
        db.Exec(QStringLiteral("UPDATE KRMB SET %1%2").arg(fields.join(", "), one ? " WHERE KRMB = ?" : ""),
                one ? QVariantList{run.BoardNumber} : QVariantList{});
    });
}

CommandResult UpdateMaintenanceNames(ReadBackRun& run) {
    return OnStaged(run, [&](FolderDatabase& db) {
        // Must come before the new names are set, or it would wipe them as well. The 14 is the
        // length of both prefixes compared.
        db.Exec(
            "UPDATE USER SET Name = NULL WHERE substr(Name, 1, 14) = ? OR Name = ? OR substr(Name, 1, 14) = "
            "?",
            {QStringLiteral("MAINTENANCE B-"), QStringLiteral("RK7 DATA"), QStringLiteral("BS MAINTENANCE")});
        // An empty B_KANAL_PORT is excluded explicitly, because its CAST gives 0 and would match
        // port 0.
        db.Exec("UPDATE USER SET Name = ? WHERE User_MDC_Config > 0 AND EXISTS (SELECT 1 FROM KRMB k "
                "WHERE k.KRMB = USER.KRMB AND trim(coalesce(k.B_KANAL_PORT, '')) <> '' "
                "AND CAST(k.B_KANAL_PORT AS INTEGER) = USER.Port)",
                {Translate("MAINTENANCE B-Kanal").left(30)});
        // Without a matching subscriber the subquery gives NULL and clears the old number; with
        // several, the lowest rowid decides.
        db.Exec("UPDATE KRMB SET BS_DATA_RUFNR = (SELECT u.Rufnummer FROM USER u WHERE u.KRMB = KRMB.KRMB "
                "AND u.Master = 1 AND u.Port = KRMB.BS_DATA_PORT ORDER BY u.rowid LIMIT 1)");
        // Runs after the B channel step, so a port that serves both purposes ends with this name.
        db.Exec("UPDATE USER SET Name = ? WHERE User_MDC_Config > 0 AND EXISTS (SELECT 1 FROM KRMB k "
                "WHERE k.KRMB = USER.KRMB AND k.BS_DATA_PORT > 0 AND k.BS_DATA_PORT = USER.Port)",
                {Translate("BS MAINTENANCE").left(30)});
    });
}

CommandResult PrefixDeregNumbers(ReadBackRun& run) {
    return OnStaged(run, [&](FolderDatabase& db) {
        if (!db.TableExists("VirtualNodes")) return;
        for (const BoardRow& b : Boards(db)) {
            const QString dereg =
                db.QueryValue("SELECT coalesce(DEREG_NR, '') FROM KRMB WHERE KRMB = ?", {b.krmb}).toString();
            if (dereg.isEmpty()) continue;
            // Several virtual nodes can belong to the board's group; the lowest VNID supplies the
            // code.
            const QVariant vnac =
                db.QueryValue("SELECT v.VNAC FROM VirtualNodes v JOIN KRMB k ON k.WABE_VV = v.WABE "
                              "WHERE k.KRMB = ? ORDER BY v.VNID LIMIT 1",
                              {b.krmb});
            const QString code = vnac.toString();
            // With code "22", "3599" becomes "223599", and "223599" stays as it is, so a repeated
            // call adds nothing.
            if (!vnac.isValid() || code.isEmpty() || dereg.startsWith(code)) continue;
            const QString number = CheckedValue(ValueKind::DialNumber, code + dereg,
                                                {"KRMB", "DEREG_NR", QString::number(b.krmb)}, 24);
            db.Exec("UPDATE KRMB SET DEREG_NR = ? WHERE KRMB = ?", {number, b.krmb});
        }
    });
}

CommandResult MarkDummySubscribers(ReadBackRun& run) {
    return OnStaged(run, [&](FolderDatabase& db) {
        // Marking comes first because the pool is filled from the marks; subscribers that were
        // dummies before are taken in as well.
        db.Exec("UPDATE USER SET Dummy = 1 WHERE QMX_PIN IS NULL AND Port > 87");
        EnsureDummyTable(db);
        // A dummy the pool already holds is not entered twice.
        db.Exec("INSERT INTO Dummy (RUFNU, KRMB) SELECT Rufnummer, KRMB FROM USER u WHERE u.Dummy = 1 "
                "AND NOT EXISTS (SELECT 1 FROM Dummy d WHERE d.RUFNU = u.Rufnummer) ORDER BY u.rowid");
        // Applies to the whole pool, not just to the rows entered now.
        db.Exec("UPDATE Dummy SET Status = 1");
    });
}

} // namespace cordavo
