/*
 * Writes the batch commands for boards, base stations and subscribers by expanding numbered
 * templates through the generator. ProcessTemplate gets only a template number, so the values of a
 * command come from shared state: the current table rows and fields of gen.Res such as Port,
 * Number and MasterNumber, which have to be set before the call. Once the commands are written,
 * the port states, Status or CHANGED are updated in the database, so a later delta finds only what
 * is still open. A value that may not enter a command is thrown on to stop the run, while the
 * routines that catch database errors tell them through Feedback and return false.
 */
#include "core/generate/Generators.h"
#include "core/base/BuildProfile.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/RowidUpdate.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <array>
#include <exception>

namespace cordavo {

// These template numbers are pinned at compile time: an entry inserted into the template list that
// shifts one of them stops the build instead of letting a call expand a different template.
static_assert(TplBS == 18 && TplLBS == 28 && TplBSName == 23 && TplTlnlm == 46 && TplTlnls == 50 &&
              TplTlnm == 51 && Tpltlnwabe == 65 && Tpltlnlwabe == 68 && TplTlns == 77 &&
              TplLinkoraPrompt == 156 && TplGACMain == 157 && TplNewBSWabe == 158 && TplQMXInit == 161 &&
              TplTroubleReport == 168 && TplBSSC == 173);

namespace {

// The state fields of the 24 base-station ports of a board, named once.
constexpr const char* kStationStates[24] = {"SD1",  "SD2",  "SD3",  "SD4",  "SD5",  "SD6",  "SD7",  "SD8",
                                            "SD9",  "SD10", "SD11", "SD12", "SD13", "SD14", "SD15", "SD16",
                                            "SD17", "SD18", "SD19", "SD20", "SD21", "SD22", "SD23", "SD24"};

// Rows with a Status from this value up count as deleted. A Status of 1 to 16383 means generated
// and still live, 0 means not generated yet.
constexpr int kDeleted = 16384;

void ReportDatabaseError(TGenerateParam& gen) {
    gen.Fb().Error(QStringLiteral("Datenbankfehler"));
}

// The row that stands for the current subscriber: the subscriber query while it is open, else the table.
ResultSet& CurrentSubscriber(TGenerateParam& gen) {
    if (gen.Res.QueryUser && gen.Res.QueryUser->IsOpen()) return *gen.Res.QueryUser;
    return *gen.Res.SubscriberTable();
}

// Follows the same choice as CurrentSubscriber, so that further queries about a subscriber run on
// the database its row was read from.
QString SubscriberFolder(TGenerateParam& gen) {
    if (gen.Res.QueryUser && gen.Res.QueryUser->IsOpen()) return gen.Res.QueryUser->DatabaseName();
    return gen.Res.TableUser->DatabaseName();
}

// DatabaseFormatAtLeast3 of the folder, read from the generator's open GLOBAL table when that is the
// folder's: the subscriber generator asks once per subscriber.
bool FormatAtLeast3(TGenerateParam& gen, const QString& folder) {
    // The open table may answer only when it holds a row and belongs to the folder asked for;
    // otherwise the folder's format is looked up separately.
    RecordSet* global = gen.Res.TableGlobal;
    if (!global || !global->IsOpen() || global->IsEmpty() || global->DatabaseName() != folder)
        return DatabaseFormatAtLeast3(folder);
    return DatabaseFormatMajor(global->FieldByName("VERQMXDB").AsString()) >= 3;
}

// A board field that a literal command takes as a number, checked like every value entering a command.
QString BoardCommandValue(RecordSet& board, const char* field) {
    return CheckedBoardValue(board, field, ValueKind::Digits);
}

// Station numbers are the board's prefix plus a two-digit port: 7 gives "07", so prefix 61 and
// port 7 make 6107, and port 23 makes 6123.
QString TwoDigits(int i) {
    return QString::number(i).rightJustified(2, u'0');
}

// The dial-plan step of a deleted number: with virtual numbering only when its station entry went away.
void WabeDeleteStep(TGenerateParam& gen, const QString& folder, const QString& number, const QString& wabe) {
    if (gen.Res.VirtualNumbering) {
        // The callers set gen.Res.Number to this same number first, because the template call
        // itself carries none.
        if (RemoveWabeStation(folder, StripVirtualNodePrefix(folder, number), wabe))
            gen.ProcessTemplate(TpltlnlwabeNUN);
    } else {
        // Without virtual numbering no station entry decides, so the command is written for each
        // deleted number.
        gen.ProcessTemplate(Tpltlnlwabe);
    }
}

} // namespace

// Works on the current TableKRMB row: the board command comes first, in the form for the folder's
// database format, then the trouble report, then the stations on the board.
bool GenerateBoard(TGenerateParam& gen, bool delta) {
    const QString folder = gen.Res.TableKRMB->DatabaseName();
    gen.ProcessTemplate(FormatAtLeast3(gen, folder) ? TplKrmbQMXDBV3 : TplKrmb);
    gen.ProcessTemplate(TplTroubleReport);
    GenerateBaseStations(gen, delta);
    return true;
}

// Walks the 24 port states of the current board, writes the commands they call for and settles
// each state to 1 (present) or 0 (none). With a prefix set, states 3, 1, 2 in a delta give a
// create, nothing and a delete; in a first generation they give a create, a create and nothing.
// Both runs leave 1, 1, 0 behind.
bool GenerateBaseStations(TGenerateParam& gen, bool delta) {
    RecordSet& board = *gen.Res.TableKRMB;
    try {
        const QString prefix = board.FieldByName("PREFIX").AsString();
        const bool prefixSet = !prefix.isEmpty();
        if (!delta) {
            if (gen.Res.VirtualNumbering) {
                const QString folder = board.DatabaseName();
                const QString wabe = board.FieldByName("WABE_VV").AsString();
                bool created = false;
                // The |= calls AddWabeStation for each of the 24 ports; a short-circuiting ||
                // would stop adding entries after the first new one. One new entry is enough for
                // the extra command that goes before the station command.
                for (int i = 0; i <= 23; ++i)
                    created |=
                        AddWabeStation(folder, StripVirtualNodePrefix(folder, prefix + TwoDigits(i)), wabe);
                if (created && prefixSet) gen.ProcessTemplate(TplNewBSWabeNUNWabe);
                if (prefixSet) gen.ProcessTemplate(TplNewBSWabeNUN);
            } else if (prefixSet) {
                gen.ProcessTemplate(TplNewBSWabe);
            }
        }
        // AMO_LANG 0 is German, other values are English; it decides the keywords of the literal
        // EXEC-BRQB line below, CTYP and EBT or CTYPE and SLOT.
        const bool english = gen.Res.TableGlobal->FieldByName("AMO_LANG").AsInteger() != 0;
        const qint64 status = board.FieldByName("Status").AsInteger();
        // Only a board that was generated before and is not deleted gets flag 8 at the end. A
        // board at Status 0 keeps it and so stays marked as not yet generated.
        const bool generated = status >= 1 && status < kDeleted;
        bool changed = false; // base stations removed or changed: the board gets flag 8
        // Starts as all zeros, so a port that reaches neither state 1 nor 3 below ends as 0
        // without an assignment of its own.
        std::array<int, 24> states{};
        // The station's statistics row is read through the filtered table; the whole table comes back once
        // after the board's stations (each reopening reads it whole).
        bool statFiltered = false;
        bool boardHasStat = false;
        // The fields are looked up once and then serve the reading, the comparison and the writing
        // of all 24 states.
        std::array<Field, 24> stateFields;
        for (int i = 0; i <= 23; ++i)
            stateFields[size_t(i)] = board.FieldByKey(FieldKey::Literal(kStationStates[i]));
        for (int i = 0; i <= 23; ++i) {
            gen.Res.Port = i;
            switch (stateFields[size_t(i)].AsInteger()) {
            case 3:
                // A station new since the last batch also needs the EXEC-BRQB line, which is
                // written with or without a prefix. LTU and SLOT go into it as text, so they are
                // checked as digits first.
                if (delta) {
                    if (prefixSet) gen.ProcessTemplate(TplBS);
                    const QString ltu = BoardCommandValue(board, "LTU");
                    const QString slot = BoardCommandValue(board, "SLOT");
                    const QString port = QString::number(i);
                    gen.WriteLine(
                        english ? "EXEC-BRQB:CTYPE=BSAC,LTU=" + ltu + ",SLOT=" + slot + ",PORT=" + port + ";"
                                : "EXEC-BRQB:CTYP=BSAC,LTU=" + ltu + ",EBT=" + slot + ",PORT=" + port + ";");
                    changed = true;
                    states[i] = 1;
                    break;
                }
                // In a first generation a new station is treated like one already present, since
                // the whole board is written anyway.
                [[fallthrough]];
            case 1:
                if (!delta) {
                    if (prefixSet) gen.ProcessTemplate(TplBS);
                    if (gen.Res.Switches.SingleUpgradeRun || gen.NetworkRun) {
                        RecordSet& stat = *gen.Res.StatTable();
                        const qint64 number = board.FieldByName("KRMB").AsInteger();
                        if (!statFiltered) {
                            // A board without statistics rows (not read back yet) gives every station none.
                            stat.Close();
                            // The first filter asks only whether the board has statistics at all.
                            // If it has none, the table stays on this empty result and the
                            // reopening per port is saved; if it has some, each station narrows
                            // the filter to its own port before the template reads the row.
                            stat.SetFilter("BRQ_NR = ?", {number});
                            stat.Open();
                            statFiltered = true;
                            boardHasStat = !stat.Eof();
                        }
                        if (boardHasStat) {
                            stat.Close();
                            stat.SetFilter("BRQ_NR = ? AND PORT = ?", {number, i});
                            stat.Open();
                        }
                        gen.ProcessTemplate(TplBSSC);
                    }
                }
                // A station already present in a delta arrives here with no command written and
                // keeps its state.
                states[i] = 1;
                break;
            case 2:
                if (delta) {
                    if (prefixSet) gen.ProcessTemplate(TplLBS);
                    changed = true;
                }
                break;
            default:
                break;
            }
        }
        if (statFiltered) {
            RecordSet& stat = *gen.Res.StatTable();
            stat.Close();
            stat.SetFilter(QString());
            stat.Open();
        }
        // The port states of all ports in one write (the generation's transaction makes it all or nothing);
        // a board whose states stay as they are is not written at all.
        bool statesChange = false;
        for (int i = 0; i <= 23 && !statesChange; ++i) {
            const Field& field = stateFields[size_t(i)];
            // A null state counts as different even from 0, so it is replaced by a real number on
            // the first run.
            statesChange = field.IsNull() || field.AsInteger() != states[i];
        }
        if (statesChange) {
            board.Edit();
            for (int i = 0; i <= 23; ++i)
                stateFields[size_t(i)].SetAsInteger(states[size_t(i)]);
            board.Post();
        }
        // Set only after the states are posted. Only the delta branches set changed, so a first
        // generation never sets flag 8 here.
        if (changed && generated) SetRecordStatus(board, 8);
    } catch (const CommandValueError&) {
        // A value that cannot go into a command stops the whole generation.
        if (board.IsEditing()) board.Cancel();
        throw;
    } catch (const std::exception&) {
        // Other failures become a message and false; the open edit is dropped first, so that no
        // half-filled board row is left in the table.
        if (board.IsEditing()) board.Cancel();
        ReportDatabaseError(gen);
        return false;
    }
    return true;
}

// Writes the name command of the base stations: in a delta those marked CHANGED, in a first
// generation those with a PNAME. It moves TableKRMB to the board of each station, so a caller must
// not rely on that table's current row afterwards.
bool GenerateBSStandort(TGenerateParam& gen, bool delta) {
    RecordSet& stations = *gen.Res.TableBS;
    RecordSet& board = *gen.Res.TableKRMB;
    try {
        stations.Close();
        if (delta)
            stations.SetFilter(kChangedStation);
        else
            stations.SetFilter("PNAME > ''");
        stations.Open();
        stations.First();
        // Stations that follow each other on the same board share one lookup: boards 5, 5, 7 cost
        // two FindKey calls. The flag is needed beside lastBoard because the start value 0 could
        // otherwise pass for a board already found.
        bool located = false;
        qint64 lastBoard = 0;
        // The stations written are marked unchanged together at the end, before the table is read again.
        FolderDatabase db(stations.DatabaseName());
        RowidUpdate unchanged(db, QStringLiteral("BS"), QStringLiteral("CHANGED = 0"));
        while (!stations.Eof()) {
            const qint64 number = stations.FieldByKey("KRMB").AsInteger();
            if (!located || number != lastBoard) {
                located = board.FindKey({number});
                if (located) {
                    lastBoard = number;
                } else {
                    // A station whose board is missing is passed over and not added to unchanged,
                    // so its CHANGED mark stays and the next delta meets it again.
                    gen.Fb().Error(QStringLiteral("Error in GenerateBSStandort"), false);
                    stations.Next();
                    continue;
                }
            }
            gen.Res.Port = int(stations.FieldByKey("Port").AsInteger());
            // A station without a Rufnummer gets no command, but its mark is still cleared below.
            if (!stations.FieldByKey("Rufnummer").AsString().isEmpty()) gen.ProcessTemplate(TplBSName);
            // This compares text: "1" is greater than "0", while "0" and an empty value are not,
            // so rows without a mark cost no update.
            if (stations.FieldByKey("CHANGED").AsString() > QLatin1String("0"))
                unchanged.Add(stations.RowId());
            stations.Next();
        }
        unchanged.Flush();
        stations.Close();
        stations.SetFilter(QString());
        // Read again when next needed, where the table is read so.
        if (!gen.Res.OpenTableBS) stations.Open();
    } catch (const CommandValueError&) {
        if (stations.IsEditing()) stations.Cancel();
        throw;
    } catch (const std::exception&) {
        if (stations.IsEditing()) stations.Cancel();
        ReportDatabaseError(gen);
        return false;
    }
    return true;
}

// The general card data belongs to the first batch; a delta writes nothing and still succeeds.
bool GenerateGAC(TGenerateParam& gen, bool delta) {
    if (!delta) gen.ProcessTemplate(TplGACMain);
    return true;
}

void GenerateMacroPrompt(TGenerateParam& gen) {
    if (gen.Res.Switches.LinkMacroPrompt) gen.ProcessTemplate(TplLinkoraPrompt);
}

// A first generation writes the templates without asking the database; a delta writes each one
// only when a board calls for it. Database errors are not caught here and reach the caller.
void GenerateLoadwareChange(TGenerateParam& gen, bool delta) {
    const QString folder = gen.Res.TableKRMB->DatabaseName();
    // A delta asks only whether such a board exists: the first row found answers it, through the index of
    // the boards not at Status 1 (which the pending term lets the statement use).
    if (!delta || QueryCount(folder, QStringLiteral("SELECT 1 FROM KRMB WHERE %1 AND Status = 0 LIMIT 1")
                                         .arg(QLatin1String(kPendingMark))) > 0)
        gen.ProcessTemplate(TplBRQ24LWChange);
    // cordavo3 has no board types 7 and 8, and no template for them.
    if (!InTemplateCatalogue(gen.Profile(), TplBRQULWChange)) return;
    // Unlike the query above, this one ignores Status: a single board of type 7 or 8 brings the
    // template into every delta.
    if (!delta || QueryCount(folder, "SELECT KRMB FROM KRMB WHERE BRQ_TYPE = 7 OR BRQ_TYPE = 8 LIMIT 1") > 0)
        gen.ProcessTemplate(TplBRQULWChange);
}

// Adds the delete commands for the extension ports of the current board. Boards with BRQ_TYPE 3 or
// lower and nodes with QMX_VERS 4 or lower get none; version 5 with type 4 is the lowest pair that
// passes.
void GenerateBoardDeleteExtension(TGenerateParam& gen, bool withWabe, bool variant2) {
    RecordSet& board = *gen.Res.TableKRMB;
    if (gen.Res.TableGlobal->FieldByName("QMX_VERS").AsInteger() <= 4) return;
    if (board.FieldByName("BRQ_TYPE").AsInteger() <= 3) return;
    // The range covers all 24 ports and stays in gen.Res after the call.
    gen.Res.PortFrom = 0;
    gen.Res.PortTo = 23;
    const QString prefix = board.FieldByName("PREFIX").AsString();
    // cordavo3 has the first form only.
    if (!InTemplateCatalogue(gen.Profile(), TplKrmblExtend2)) variant2 = false;
    // Without a prefix no station numbers can be formed, so the Null templates are used and no
    // dial-plan command follows further down.
    if (!prefix.isEmpty())
        gen.ProcessTemplate(variant2 ? TplKrmblExtend2 : TplKrmblExtend);
    else
        gen.ProcessTemplate(variant2 ? TplKrmblExtendNull2 : TplKrmblExtendNull);
    if (!withWabe) return;
    if (gen.Res.VirtualNumbering) {
        const QString folder = board.DatabaseName();
        const QString wabe = board.FieldByName("WABE_VV").AsString();
        bool deleted = false;
        // As when adding, |= makes sure all 24 entries are removed and not just those up to the
        // first hit; one command then stands for the whole board.
        for (int i = 0; i <= 23; ++i)
            deleted |= RemoveWabeStation(folder, StripVirtualNodePrefix(folder, prefix + TwoDigits(i)), wabe);
        if (deleted && !prefix.isEmpty()) gen.ProcessTemplate(TplKrmblwabeExtendNUN);
    } else if (!prefix.isEmpty()) {
        gen.ProcessTemplate(TplKrmblwabeExtend);
    }
}

// Writes the create commands of the current subscriber, dial plan first when asked for, and then
// sets its Status to 1 so that the next delta passes it over.
void GenerateSubscriberCreate(TGenerateParam& gen, bool withWabe) {
    ResultSet& subscriber = CurrentSubscriber(gen);
    const int port = int(subscriber.FieldByName("Port").AsInteger());
    const bool master = subscriber.FieldByName("Master").AsInteger() == 1;
    const QString number = subscriber.FieldByName("Rufnummer").AsString();
    // A number with a hyphen is left out before anything is written, and its Status stays as it
    // was.
    if (number.contains(u'-')) return;
    gen.Res.Port = port;
    gen.Res.Number = number;
    // A subscriber that is not the master is tied to the master on the same board and port, whose
    // number must be in gen.Res before the template is expanded.
    if (!master) GetMasterCallNumber(gen, gen.Res.MasterNumber);
    const QString folder = gen.Res.TableUser->DatabaseName();
    if (withWabe) {
        if (gen.Res.VirtualNumbering) {
            const QString wabe = gen.Res.SubscriberTable()->FieldByName("WABE").AsString();
            // The additional command is written only when the station entry is new, and ahead of
            // the one for the number itself.
            if (AddWabeStation(folder, StripVirtualNodePrefix(folder, number), wabe))
                gen.ProcessTemplate(TpltlnwabeNUNWabe);
            gen.ProcessTemplate(TpltlnwabeNUN);
        } else {
            gen.ProcessTemplate(Tpltlnwabe);
        }
    }
    const bool format3 = FormatAtLeast3(gen, folder);
    // With PortsAbove151 set, a master on port 152 gets the Erw template while one on port 151
    // gets the plain one. For a subscriber that is not the master the port makes no difference.
    if (master && gen.Res.Switches.PortsAbove151 && port > 151)
        gen.ProcessTemplate(format3 ? TpltlnmErwQMXDBV3 : TpltlnmErw);
    else if (master)
        gen.ProcessTemplate(format3 ? TplTlnmQMXDBV3 : TplTlnm);
    else
        gen.ProcessTemplate(format3 ? TplTlnsQMXDBV3 : TplTlns);

    // With the query open, the table need not stand on this subscriber, so the row is updated by
    // its number. The condition keeps a deleted row with the same number from coming back to
    // Status 1, and NULL is named because it fails the < 16384 comparison in SQL.
    if (gen.Res.QueryUser && gen.Res.QueryUser->IsOpen())
        ExecSql(gen.Res.QueryUser->DatabaseName(),
                "UPDATE USER SET Status = 1 WHERE Rufnummer = ? AND (Status < 16384 OR Status IS NULL)",
                {number});
    else
        SetRecordStatus(*gen.Res.SubscriberTable(), 1);
}

// Writes the delete commands of the current subscriber without changing its USER row; with virtual
// numbering the dial-plan step also removes the station entry.
bool GenerateSubscriberDelete(TGenerateParam& gen, bool withWabe) {
    ResultSet& subscriber = CurrentSubscriber(gen);
    const QString folder = SubscriberFolder(gen);
    try {
        const qint64 status = subscriber.FieldByName("Status").AsInteger();
        const int port = int(subscriber.FieldByName("Port").AsInteger());
        const bool master = subscriber.FieldByName("Master").AsInteger() == 1;
        const QString number = subscriber.FieldByName("Rufnummer").AsString();
        const qint64 board = subscriber.FieldByName("KRMB").AsInteger();
        const QString wabe = subscriber.FieldByName("WABE").AsString();
        gen.Res.Port = port;
        // A master takes the second subscriber of its port with it, and that one's delete is
        // written before the master's own.
        if (master) {
            FolderDatabase db(folder);
            Query slave(db,
                        "SELECT Rufnummer, Status, WABE FROM USER WHERE KRMB = ? AND Port = ? AND Master = 0 "
                        "AND Status < 16384 ORDER BY Rufnummer");
            slave.SetParams({board, port});
            slave.Open();
            if (!slave.IsEmpty()) {
                const qint64 slaveStatus = slave.FieldByName("Status").AsInteger();
                // A subscriber at Status 0 was never generated, so there is nothing to delete for
                // it.
                if (slaveStatus >= 1 && slaveStatus < kDeleted) {
                    gen.Res.MasterNumber = number;
                    gen.Res.Number = slave.FieldByName("Rufnummer").AsString();
                    gen.ProcessTemplate(TplTlnls);
                    if (withWabe)
                        WabeDeleteStep(gen, folder, gen.Res.Number, slave.FieldByName("WABE").AsString());
                }
            }
            // There is no upper limit here, unlike in the branch below: a master at Status 16385
            // still gets its delete command, a second subscriber at 16385 gets none.
            if (status > 0) {
                gen.Res.Number = number;
                gen.ProcessTemplate(TplTlnlm);
                if (withWabe) WabeDeleteStep(gen, folder, number, wabe);
            }
        } else if (status >= 1 && status < kDeleted) {
            GetMasterCallNumber(gen, gen.Res.MasterNumber);
            gen.Res.Number = number;
            gen.ProcessTemplate(TplTlnls);
            if (withWabe) WabeDeleteStep(gen, folder, number, wabe);
        }
    } catch (const CommandValueError&) {
        throw;
    } catch (const StoreError&) {
        ReportDatabaseError(gen);
        return false;
    }
    return true;
}

// Finds the live master on the board and port of the current subscriber; a master whose Status is
// NULL counts as live. The number is cleared first, because callers pass the shared
// gen.Res.MasterNumber, which may still hold the master of the subscriber before.
void GetMasterCallNumber(TGenerateParam& gen, QString& number) {
    number.clear();
    try {
        ResultSet& subscriber = CurrentSubscriber(gen);
        FolderDatabase db(SubscriberFolder(gen));
        Query master(db, "SELECT Rufnummer FROM USER WHERE KRMB = ? AND Port = ? AND Master = 1 "
                         "AND (Status < 16384 OR Status IS NULL) ORDER BY Rufnummer");
        master.SetParams(
            {subscriber.FieldByName("KRMB").AsInteger(), subscriber.FieldByName("Port").AsInteger()});
        master.Open();
        if (!master.IsEmpty()) number = master.FieldByName("Rufnummer").AsString();
    } catch (const std::exception&) {
        number.clear(); // no master known: the templates write the number empty
    }
}

} // namespace cordavo
