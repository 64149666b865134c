/*
 * Proposes numbers for a bulk creation, checks how many subscribers a board can still take, and
 * creates them one after another. The proposal and capacity functions open the node read-only and
 * change nothing; CreateSubscribers does the writing. It fixes the service values and port limit
 * once, then looks for a port for each number and either replaces a dummy there or goes through
 * PrepareNewSubscriber and AddNewSubscriber. Numbers are stored one by one, so stopping midway
 * keeps those already created, and the outcome reports how many there are.
 */
#include "core/subscribers/SubscriberBulk.h"

#include "core/base/TableTools.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/subscribers/PortAllocation.h"
#include "core/subscribers/SubscriberMove.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTools.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// A board number above 999 cannot become a three-digit part of a start number; the search ends there.
constexpr int kLastBoardPart = 999;

// Leading zeros are lost in the conversion: 0199 becomes 200. Callers that need a fixed width pad
// the result again.
QString Next(const QString& number) {
    return QString::number(number.trimmed().toLongLong() + 1);
}

// Fills short numbers only: 7 at width 3 gives 007, while a longer number is returned whole.
QString Padded(const QString& number, int width) {
    return number.rightJustified(width, QLatin1Char('0'));
}

// An unknown board gives 0.
int BoardPorts(FolderDatabase& db, int board) {
    return db.QueryValue(QStringLiteral("SELECT Comm_Anz FROM KRMB WHERE KRMB = ?"), {board}).toInt();
}

QString CreatedSoFar(int created) {
    return Translate("Eingerichtete Teilnehmer:") + " " + QString::number(created);
}

} // namespace

NodeDefaults CheckNodeDefaults(const QString& nodeFolder) {
    RecordSet global(nodeFolder, QStringLiteral("GLOBAL"), true);
    global.Open();
    global.First();
    NodeDefaults d;
    d.complete = CheckGlobalDefaults(global, d.missing, d.mdcOk);
    return d;
}

QString FirstFreeStartNumber(const QString& nodeFolder, int board, const QString& lastCreated) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // With no live subscriber there is no number to continue from, so the start number is built
    // from the board number instead.
    const bool empty =
        !db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE ") + kLiveSubscriber + " LIMIT 1").isValid();
    if (empty) {
        QStringList blocks;
        Query prefixes(db, QStringLiteral("SELECT PREFIX FROM KRMB"));
        prefixes.Open();
        for (prefixes.First(); !prefixes.Eof(); prefixes.Next()) {
            const QString block = prefixes.FieldByName("PREFIX").AsString().trimmed();
            // An empty block must stay out of the list, since contains() is true for an empty
            // string and every candidate would be rejected.
            if (!block.isEmpty()) blocks << block; // a blank block occurs nowhere
        }
        int part = board;
        auto inBlock = [&blocks](const QString& candidate) {
            for (const QString& block : blocks)
                if (candidate.contains(block)) return true;
            return false;
        };
        // Board 7 gives the candidate 1007. If a block 007 occurs in it, the search moves on to
        // 1008 and the result is 100800. At 999 the loop ends without testing that part.
        while (part < kLastBoardPart && inBlock("1" + Padded(QString::number(part), 3)))
            ++part;
        return "1" + Padded(QString::number(part), 3) + "00";
    }
    // Continuing from the last created number keeps consecutive runs together; without one, the
    // search begins at the first live number and so finds gaps after it.
    QString number = lastCreated.trimmed();
    if (number.isEmpty())
        number = db.QueryValue(QStringLiteral("SELECT trim(Rufnummer) FROM USER WHERE ") + kLiveSubscriber +
                               " ORDER BY Rufnummer LIMIT 1")
                     .toString();
    while (!IsNumberFree(db, number))
        number = Next(number);
    return number;
}

QString NextFreeStartNumber(const QString& nodeFolder, const QString& start) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // The start number itself is not tested: the result is the first free number after it, even
    // when start is free.
    QString n = start;
    while (!IsNumberFree(db, Next(n)))
        n = Next(n);
    return Next(n);
}

void AddFreeNumbers(const QString& nodeFolder, QStringList& list, QString& until, int k, int padWidth) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    QString candidate = until;
    for (int added = 0; added < k;) {
        const QString padded = Padded(candidate, padWidth);
        // After a number is added, candidate stays where it is; the next pass finds it in the list
        // and moves on. The list test also skips numbers that were proposed earlier but are not
        // yet in the database.
        if (!list.contains(padded) && IsNumberFree(db, padded)) {
            list << padded;
            until = padded;
            ++added;
        } else {
            candidate = Next(candidate);
        }
    }
}

CapacityCheck CheckFreeCapacity(const QString& nodeFolder, int board, int count, bool portsAbove151) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    CapacityCheck check;
    const int existing =
        db.QueryValue(
              QStringLiteral("SELECT COUNT(*) FROM USER WHERE KRMB = ? AND CAST(Rufnummer AS INTEGER) > 0"),
              {board})
            .toInt();
    // A board with 152 ports gives 64, and 63 while its port 152 is kept back below. Adding 88
    // again in that condition restores the full port count.
    int ports = BoardPorts(db, board) - 88;
    // Port 152 of a board of 152 ports or more is its deregistration subscriber's: while that subscriber
    // is not there yet, no other may take it, so it is no free port.
    if (portsAbove151 && ports + 88 >= 152 &&
        db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE KRMB = ? AND Port = 152"), {board})
                .toInt() == 0)
        --ports;
    check.free = ports - existing;
    // Filling the board exactly still fits: with 63 ports and 60 existing subscribers, a count of
    // 3 passes and 4 does not.
    if (count + existing <= ports) return check;
    check.fits = false;
    check.message =
        check.free != 0
            ? Translate("The number of subscribers to be added exceeds the total amount of allowed "
                        "subscribers for this module. Value decreased to the maximum free ports.")
            : Translate("Maximum number of subscribers reached.");
    return check;
}

RangeNumbers NumbersOfRange(const SubscriberAcceptContext& node, int board, const QString& start,
                            const QString& end) {
    RangeNumbers range;
    if (!IsValidCallNumber(end, node.virtualNumbering)) {
        range.message = Translate("Bitte geben Sie eine gültige Rufnummer ein.");
        return range;
    }
    const qint64 first = start.toLongLong();
    const qint64 last = end.toLongLong();
    if (last < first) {
        range.message = Translate("Für einen Rufnummernbereich muss die Endrufnummer größer oder gleich der "
                                  "Anfangsrufnummer sein.");
        return range;
    }
    FolderDatabase db(node.folder, FolderDatabase::Mode::ReadOnly);
    const int ports = BoardPorts(db, board);
    // The board's deregistration subscriber is not counted: on port 152 as master or on port 88 as slave.
    const bool deregOn152 = node.rules.portsAbove151 && ports >= 152;
    // Rows with a null Status have to be named explicitly, because the comparison alone would drop
    // them from the count.
    const int existing =
        db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE KRMB = ? AND (Status < 16384 OR Status "
                                     "IS NULL) AND NOT (Port = ? AND Master = ?)"),
                      {board, deregOn152 ? 152 : 88, deregOn152 ? 1 : 0})
            .toInt();
    // For example, 152 ports give 55 and 120 ports give 2 * 32 - 1 = 63.
    const int capacity = ports >= 152 ? ports - 97 : 2 * (ports - 88) - 1;
    const int free = capacity - existing;
    for (qint64 v = first; v <= last; ++v) {
        const QString number = QString::number(v);
        // Taken numbers are passed over silently, so the result can hold fewer numbers than the
        // range spans.
        if (!IsNumberFree(db, number)) continue;
        range.numbers << number;
        // The numbers collected so far are returned together with the message. Reaching the
        // maximum on the last number of the range gives no message, as nothing is left over.
        if (range.numbers.size() == kMaxBulkCount && v < last) {
            range.message =
                Translate("Der eingegebene Rufnummernbereich überschreitet die Anzahl hinzufügbarer "
                          "Teilnehmer (ohne DEREG): ") +
                QString::number(free);
            return range;
        }
    }
    return range;
}

BulkOutcome CreateSubscribers(const BulkRequest& request, const std::function<void(int)>& progress) {
    BulkOutcome out;
    // Adds the count created so far to each reason, since those subscribers remain stored.
    auto stop = [&out](const QString& reason, bool error) {
        out.error = error;
        out.message = reason + "\n" + CreatedSoFar(out.created);
        return out;
    };
    try {
        FolderDatabase db(request.node.folder, request.node.readOnly ? FolderDatabase::Mode::ReadOnly
                                                                     : FolderDatabase::Mode::ReadWrite);
        const Result<SubscriberEdits> values = NewSubscriberValues(db, request.source);
        if (!values) return stop(values.Error(), true);
        const int pinLength = db.QueryValue(QStringLiteral("SELECT PIN_LAE FROM GLOBAL")).toInt();
        // Shared by all passes: each stored subscriber adds its PINs, which keeps the next pass
        // from choosing them again.
        UsedPins used = LoadUsedPins(db, pinLength);
        used.pinLength = pinLength;
        const BoardPortLimit limit = GetMaxPortBRQType(db, request.board, request.node.rules.portsAbove151);
        for (int i = 0; i < request.numbers.size(); ++i) {
            const QString& number = request.numbers[i];
            // Asked anew for each number, because the previous pass has occupied a port.
            const FreePort port = GetFreePort(db, request.board, limit);
            if (port.dummyReused) {
                MoveNode node{request.node.folder, request.node.readOnly, &used, request.node.rules};
                const CommandResult replaced =
                    ReplaceDummyByNewSubscriber(node, port.port, number, request.board);
                // The callee receives the registry by pointer and may replace it as a whole, so
                // the length is set again before the next PIN is made.
                used.pinLength = pinLength;
                if (!replaced) return stop(replaced.Error(), true);
            } else if (!port.found) {
                // A full board is an expected end and not an error. Here i equals the number of
                // subscribers already created.
                out.error = false;
                out.message =
                    i > 0 ? Translate("Auf der gewählten Baugruppe wurden jetzt ") + QString::number(i) +
                                Translate(" Teilnehmer eingerichtet. ") +
                                Translate("Weitere sind nicht möglich.")
                          : Translate(
                                "Auf der gewählten Baugruppe kann kein Teilnehmer mehr eingerichtet werden.");
                return out;
            } else {
                QString reason;
                const std::optional<SubscriberEdits> edits = PrepareNewSubscriber(
                    values.Value(), number, request.board, port, used, request.source, pinLength, reason);
                if (!edits) return stop(reason, true);
                const AddOutcome added = AddNewSubscriber(request.node, *edits, &used);
                used.pinLength = pinLength;
                if (!added.added) return stop(added.message, added.error);
            }
            ++out.created;
            out.createdNumbers << number;
            if (progress) progress(out.created);
        }
        // Reached only when every requested number was created; an empty list counts as complete
        // too.
        out.complete = true;
    } catch (const StoreError& e) {
        return stop(e.Message(), true);
    }
    return out;
}

} // namespace cordavo
