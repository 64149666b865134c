/*
 * Judges which version upgrades a node may take and carries them out by writing command batches
 * and then changing the node's tables. The checks read version names or tables and change nothing;
 * the writing functions put their batches together with UpgradeWriter. Batches are written as
 * staged parts and put in place before the tables change, and they are taken back when that change
 * fails. The node's journal DELTA.ZDV is copied to the head of the erase batch, so it may go only
 * after that batch is in place. Activating the overlapping numbering also renumbers boards and
 * subscribers, and a failed generation puts all of it back.
 */
#include "core/environment/VersionUpgrade.h"

#include "core/base/BuildProfile.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeStore.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/generate/Versions.h"
#include "core/link/LiteralCommands.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <functional>
#include <memory>

namespace cordavo {

namespace {

// The order matters: FixedRule holds indexes into this list and UpgradeOkEnabled compares
// positions in it, so a name put in the middle shifts every index behind it.
const QStringList& vnrTargets() {
    static const QStringList names{"Talvex V4.0", "Talvex V5.0", "Talvex V6.0", "Norvane V7",
                                   "Norvane V8",  "Norvane V10", "Norvane V11"};
    return names;
}

// The two leading blanks belong to the version names in the rule tables. Those names are compared
// exactly, so a changed blank would make the fixed rules miss.
constexpr const char* kNunp = "  NUNP";

// The fixed rule for the versions around the overlapping numbering plan: the targets that are allowed from
// current with "VNR" ticked and without. Missing: the general rule holds.
struct FixedRule {
    const char* current;
    int firstTicked;   // index into vnrTargets(); -1: never
    int firstUnticked; // -1: never
};

// From "Talvex V5.0" the pair 1, 2 allows "Talvex V5.0" itself or a later target with "VNR"
// ticked, but needs "Talvex V6.0" or later without it. As the comparison is exact, the name with
// NUNP never meets the row without it, and the order of the rows is free.
const FixedRule* fixedRule(const QString& current) {
    static const FixedRule rules[] = {
        {"Talvex V4.0  NUNP", 1, -1}, {"Talvex V5.0  NUNP", 2, -1}, {"Talvex V6.0  NUNP", 3, -1},
        {"Talvex V4.0", 0, 1},        {"Talvex V5.0", 1, 2},        {"Talvex V6.0", 2, 3},
        {"Norvane V7", 3, 4},         {"Norvane V8", 4, 5},         {"Norvane V10", 5, 5},
        {"Norvane V11", 6, -1},
    };
    for (const FixedRule& r : rules)
        if (current == QLatin1String(r.current)) return &r;
    return nullptr;
}

// cordavo3's versions end at "Norvane V7.0": the same rules over its names.
const QStringList& olderVnrTargets() {
    static const QStringList names{"Talvex V4.0", "Talvex V5.0", "Talvex V6.0", "Norvane V7.0"};
    return names;
}

// The row with -1 twice is not the same as a missing row: it forbids every target, while a missing
// one would hand the decision to the general rule.
const FixedRule* olderFixedRule(const QString& current) {
    static const FixedRule rules[] = {
        {"Talvex V4.0  NUNP", 1, -1},   {"Talvex V5.0  NUNP", 2, -1}, {"Talvex V6.0  NUNP", 3, -1},
        {"Norvane V7.0  NUNP", -1, -1}, {"Talvex V4.0", 0, 1},        {"Talvex V5.0", 1, 2},
        {"Talvex V6.0", 2, 3},          {"Norvane V7.0", 3, -1},
    };
    for (const FixedRule& r : rules)
        if (current == QLatin1String(r.current)) return &r;
    return nullptr;
}

// Must pick by the same condition as buildFixedRule, because the indexes of a rule are only right
// in the list of the same build.
const QStringList& buildVnrTargets(const BuildProfile& profile) {
    return profile.IsOlderBuild() ? olderVnrTargets() : vnrTargets();
}

const FixedRule* buildFixedRule(const BuildProfile& profile, const QString& current) {
    return profile.IsOlderBuild() ? olderFixedRule(current) : fixedRule(current);
}

// The node's tables and the generator of the upgrade batches.
class UpgradeWriter {
public:
    // Opens the node's tables and ties the generator to them by plain pointers; the record sets
    // stay owned here. Versions and language are read once from GLOBAL, before anything is
    // upgraded, and the first template set comes from that same row, so the erase batch speaks the
    // language of the node's present version.
    UpgradeWriter(const QString& nodeFolder, GenerationRequest& request)
        : folder_(WithTrailingSlash(nodeFolder)), db_(nodeFolder) {
        gen_.SetFeedback(&request.Fb);
        gen_.EnterVarForm.Prompt = request.PromptVariable;
        krmb_ = std::make_unique<RecordSet>(db_, QStringLiteral("KRMB"));
        user_ = std::make_unique<RecordSet>(db_, QStringLiteral("USER"));
        // A second cursor on USER: DeleteAllUsers searches for a slave with it while user_ keeps
        // its place in the outer loop.
        user2_ = std::make_unique<RecordSet>(db_, QStringLiteral("USER"));
        global_ = std::make_unique<RecordSet>(db_, QStringLiteral("GLOBAL"));
        for (RecordSet* table : {krmb_.get(), user_.get(), user2_.get(), global_.get()})
            table->Open();
        global_->First();
        qmx_ = int(global_->FieldByName("QMX_VERS").AsInteger());
        language_ = int(global_->FieldByName("AMO_LANG").AsInteger());
        overlapping_ = global_->FieldByName("NUNP_ACTIVE").AsInteger() == 1;
        TGenResourcen& res = gen_.Res;
        res.Context = ContextDeleteOrUpgrade;
        res.Switches = request.Switches;
        res.VirtualNumbering = overlapping_;
        res.TableGlobal = global_.get();
        res.TableKRMB = krmb_.get();
        res.TableUser = user_.get();
        res.QmxVersion = quint8(qmx_);
        res.AmoLanguage = quint8(language_);
        gen_.Templates = NodeTemplateSet(*global_);
    }

    FolderDatabase& Db() { return db_; }
    RecordSet& Global() { return *global_; }

    // Belongs between the erase batch and the new configuration, since every template used
    // afterwards is that of the target versions. The source versions are still those of the node,
    // so GLOBAL must not have been updated yet.
    void UseTargetVersions(int pbxCode, int cordlessCode) {
        gen_.Res.SourcePexonVersion = int(global_->FieldByName("PEXON_VERS").AsInteger());
        gen_.Res.SourceQmxVersion = qmx_;
        gen_.Res.TargetPexonVersion = pbxCode;
        gen_.Res.TargetQmxVersion = cordlessCode;
        gen_.Templates = TemplateSet(pbxCode, cordlessCode, language_);
    }

    // The batch starts with the journal's lines, then comes the macro prompt and, for a full
    // deletion, the subscribers and boards. Without full deletion it holds no more than journal
    // and prompt.
    void WriteErase(const QString& file, bool fullDeletion) {
        write(file, [&] {
            // The session names its folder without the trailing slash.
            const QString journal = WithTrailingSlash(folder_) + "DELTA.ZDV";
            if (QFile::exists(journal)) copyJournal(journal);
            GenerateMacroPrompt(gen_);
            if (fullDeletion) DeleteAll();
        });
    }

    void WriteNewConfiguration(const QString& file) {
        write(file, [&] {
            GenerateMacroPrompt(gen_);
            // Built once with its $...$ placeholders and expanded anew for each board while krmb_
            // stands on that board's row. Boards with a Status below 1 or without SPREFIX get no
            // line.
            const QString line =
                BuildCdacWriteCommand(language_, "YES", "$LTU$", "$SLOT$", "69", "$UNITYVER$", -1, 0);
            for (krmb_->First(); !krmb_->Eof(); krmb_->Next()) {
                if (krmb_->FieldByName("Status").AsInteger() < 1) continue;
                if (krmb_->FieldByName("SPREFIX").AsString().isEmpty()) continue;
                gen_.WriteLine(gen_.ExpandLine(line));
            }
        });
    }

private:
    // Runs body between opening and closing output 1. It is closed after a failure too, and a
    // second failure while closing is dropped so that the caller sees the cause and not its
    // consequence.
    template <class F> void write(const QString& file, F body) {
        gen_.SetOutputFile(file);
        if (!gen_.OpenFile(1)) throw TextFileError(0, file); // reported by OpenFile
        try {
            body();
        } catch (...) {
            try {
                gen_.CloseFile(1);
            } catch (const std::exception&) {
                // The first failure is the one raised on.
            }
            throw;
        }
        // Stands outside the try block, so a failure to close is raised on its own and the batch
        // does not count as written.
        gen_.CloseFile(1);
    }

    void copyJournal(const QString& journal) {
        QFile in(journal);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) throw TextFileError(0, journal);
        QTextStream stream(&in);
        QString line;
        // Written without ExpandLine: the journal's lines go into the batch as they stand.
        while (stream.readLineInto(&line))
            gen_.WriteLine(line);
    }

    // Subscribers go before boards and in a loop of their own: DeleteUser moves krmb_ with
    // FindKey, which would throw a running walk over the boards off its place.
    void DeleteAll() {
        DeleteAllUsers();
        DeleteAllKRMB();
    }

    void DeleteAllUsers() {
        for (user_->First(); !user_->Eof(); user_->Next()) {
            if (user_->FieldByName("Status").AsInteger() >= 16384) continue; // already removed in the PBX
            const QString number = user_->FieldByName("Rufnummer").AsString();
            const int board = int(user_->FieldByName("KRMB").AsInteger());
            const int port = int(user_->FieldByName("Port").AsInteger());
            if (user_->FieldByName("Master").AsInteger() == 1 && port > 0 &&
                user_->FieldByName("Status").AsInteger() == 1) {
                // A slave shares board and port with its master and is deleted before it. The
                // break matters: it leaves user2_ on the slave's row, from which number and port
                // are then read.
                bool slave = false;
                for (user2_->First(); !user2_->Eof(); user2_->Next())
                    if (user2_->FieldByName("Master").AsInteger() == 0 &&
                        user2_->FieldByName("KRMB").AsInteger() == board &&
                        user2_->FieldByName("Port").AsInteger() == port) {
                        slave = true;
                        break;
                    }
                if (slave) {
                    gen_.Res.OldNumber = user2_->FieldByName("Rufnummer").AsString();
                    gen_.Res.MasterNumber = number;
                    DeleteUser(false, *user2_);
                }
                gen_.Res.OldNumber = number;
                DeleteUser(true, *user_);
            }
            // A subscriber on board 0 gets this template whether it is a master or not, and with
            // any Status below 16384.
            if (board == 0) {
                gen_.Res.OldNumber = number;
                gen_.Res.Number = number;
                gen_.ProcessTemplate(TplTlnlreg);
            }
        }
        // DeleteUser points this at the table it was given; the generator is handed back with the
        // main cursor.
        gen_.Res.TableUser = user_.get();
    }

    void DeleteUser(bool master, RecordSet& table) {
        gen_.Res.QmxVersion = quint8(qmx_);
        gen_.Res.TableUser = &table;
        // Read from user_ for a slave as well, which is right because the slave was found by the
        // same board number. FindKey then puts krmb_, the generator's board table, on that board
        // before any template runs.
        const int board = int(user_->FieldByName("KRMB").AsInteger());
        krmb_->FindKey({board});
        gen_.Res.NextFreePort = NextFreePort(folder_, board);
        gen_.Res.Number = gen_.Res.OldNumber;
        gen_.Res.Port = int(table.FieldByName("Port").AsInteger());
        gen_.ProcessTemplate(master ? TplTlnlm : TplTlnls);
        if (overlapping_) {
            // With the overlapping numbering plan the result of RemoveWabeStation decides whether
            // the template is written, and the number goes in without its virtual node prefix.
            // Otherwise the template is written for every deleted subscriber.
            if (RemoveWabeStation(folder_, StripVirtualNodePrefix(folder_, gen_.Res.OldNumber),
                                  user_->FieldByName("WABE").AsString()))
                gen_.ProcessTemplate(TpltlnlwabeNUN);
        } else {
            gen_.ProcessTemplate(Tpltlnlwabe);
        }
    }

    void DeleteAllKRMB() {
        const int brqConfig = int(global_->FieldByName("BRQ_CONFIG").AsInteger());
        const int mdc = int(global_->FieldByName("MDC_Global_Switch").AsInteger());
        for (krmb_->First(); !krmb_->Eof(); krmb_->Next()) {
            if (krmb_->FieldByName("Status").AsInteger() < 1) continue;
            // Hunt group and prefix deletions apply only to a board with SPREFIX. The deletion of
            // the board itself follows them and is written for every board with Status 1 or more.
            if (!krmb_->FieldByName("SPREFIX").AsString().isEmpty()) {
                if (mdc == 1 && brqConfig > 0) GenerateDataHuntGroupDelete(*krmb_, gen_);
                // The template with code needs all three: a SAKENNZ, a QMX_VERS other than 0 and a
                // BRQ_CONFIG other than 0.
                const bool withCode =
                    !krmb_->FieldByName("SAKENNZ").AsString().isEmpty() && qmx_ != 0 && brqConfig != 0;
                gen_.ProcessTemplate(withCode ? TplVvlsakz : TplVvl);
            }
            GenerateBoardDeleteExtension(gen_, true, false);
        }
    }

    QString folder_;
    FolderDatabase db_;
    TGenerateParam gen_;
    // Declared after db_ and therefore destroyed before it, as the record sets work on that
    // database.
    std::unique_ptr<RecordSet> krmb_, user_, user2_, global_;
    int qmx_ = 0;
    int language_ = 0;
    bool overlapping_ = false;
};

// Leaves the commit to the caller, so the versions stand or fall with whatever else is in the same
// transaction.
void setUpgradeVersions(FolderDatabase& db, int pbxCode, int cordlessCode) {
    db.Exec(QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = ?, QMX_VERS = ?"), {pbxCode, cordlessCode});
}

void removeJournal(const QString& nodeFolder) {
    QFile::remove(WithTrailingSlash(nodeFolder) + "DELTA.ZDV");
}

// The erase batch with the full deletion into file. The dial-plan counting of the deletion is the batch's own
// business: the node keeps its counts.
void writeFullErase(const QString& nodeFolder, const QString& file, GenerationRequest& request) {
    // The transaction is deliberately never committed. It is declared after writer, so it ends
    // while the writer's database is still open.
    UpgradeWriter writer(nodeFolder, request);
    Transaction counting(writer.Db());
    writer.WriteErase(file, true);
}

UpgradeOutcome failedFile(const QString& file) {
    return {false, Translate("Die Datei konnte nicht geschrieben werden:") + " " + file};
}

// What the conversion to the overlapping numbering plan changed, to put back when its first generation
// does not stand.
struct OverlappingUndo {
    // Both lists keep the order of the placeholders in the statements of revertOverlapping, which
    // takes them as they are; KRMB comes last because it fills the WHERE.
    QVariantList global;        // PEXON_VERS, QMX_VERS, BRQ_REGNR, NUNP_ACTIVE
    QList<QVariantList> boards; // DEREG_NR, PREFIX, SPREFIX, KRMB
    QStringList olds, news;
};

// Sets the versions, puts the VNAC in front of the codes in GLOBAL and KRMB and renumbers the
// subscribers, all in one transaction. When two numbers would meet it returns before the commit;
// RunUpgradeVnrActivation counts on that and takes back only the batch file in this case.
UpgradeOutcome convertOverlapping(const QString& nodeFolder, int pbxCode, int cordlessCode,
                                  OverlappingUndo* undo) {
    QString defaultVnac;
    GetDefaultVnac(nodeFolder, defaultVnac);
    FolderDatabase db(nodeFolder);
    Transaction tx(db);
    // Must come before the first UPDATE, or the values saved would already be the converted ones.
    if (undo) {
        Query global(db, QStringLiteral("SELECT PEXON_VERS, QMX_VERS, BRQ_REGNR, NUNP_ACTIVE FROM GLOBAL"));
        global.Open();
        for (const char* field : {"PEXON_VERS", "QMX_VERS", "BRQ_REGNR", "NUNP_ACTIVE"})
            undo->global << global.FieldByName(field).Value();
        Query boards(db, QStringLiteral("SELECT DEREG_NR, PREFIX, SPREFIX, KRMB FROM KRMB"));
        boards.Open();
        for (boards.First(); !boards.Eof(); boards.Next()) {
            QVariantList row;
            for (const char* field : {"DEREG_NR", "PREFIX", "SPREFIX", "KRMB"})
                row << boards.FieldByName(field).Value();
            undo->boards << row;
        }
    }
    setUpgradeVersions(db, pbxCode, cordlessCode);
    db.Exec(QStringLiteral("UPDATE GLOBAL SET BRQ_REGNR = ? || COALESCE(BRQ_REGNR, ''), NUNP_ACTIVE = 1"),
            {defaultVnac});
    // In SQL a NULL joined to a text gives NULL, so without COALESCE a board lacking a VNAC would
    // lose its numbers. With VNAC "89" a PREFIX "70" becomes "8970".
    db.Exec(QStringLiteral("UPDATE KRMB SET DEREG_NR = COALESCE(VNAC, '') || COALESCE(DEREG_NR, ''), "
                           "PREFIX = COALESCE(VNAC, '') || COALESCE(PREFIX, ''), "
                           "SPREFIX = COALESCE(VNAC, '') || COALESCE(SPREFIX, '')"));
    // Old and new numbers of every subscriber, read at once; a new number that meets one of the old ones
    // or another new one would merge two subscribers.
    QHash<QString, int> boardVnacIndex;
    QStringList vnacs;
    {
        Query boards(db, QStringLiteral("SELECT KRMB, VNAC FROM KRMB"));
        boards.Open();
        for (boards.First(); !boards.Eof(); boards.Next()) {
            boardVnacIndex.insert(boards.FieldByName("KRMB").AsString(), int(vnacs.size()));
            vnacs << boards.FieldByName("VNAC").AsString();
        }
    }
    QStringList olds, news;
    {
        Query users(db, QStringLiteral("SELECT Rufnummer, KRMB FROM USER"));
        users.Open();
        for (users.First(); !users.Eof(); users.Next()) {
            const QString number = users.FieldByName("Rufnummer").AsString();
            const auto it = boardVnacIndex.constFind(users.FieldByName("KRMB").AsString());
            olds << number;
            // A subscriber whose KRMB is not in the board table, such as 0 where no board has that
            // number, takes the default VNAC. With "89" the number "100" becomes "89100".
            news << (it == boardVnacIndex.constEnd() ? defaultVnac : vnacs[*it]) + number;
        }
    }
    // Every old number counts as taken, even one that is about to change itself: with "100" and
    // "89100" both present, "100" cannot become "89100". This strictness lets the updates below
    // and those of revertOverlapping run one by one without meeting.
    QSet<QString> taken(olds.begin(), olds.end());
    QSet<QString> made;
    for (qsizetype i = 0; i < olds.size(); ++i) {
        if (news[i] == olds[i]) continue; // no VNAC: the number stays
        if (taken.contains(news[i]) || made.contains(news[i]))
            return {false, Translate("Die neue Rufnummer ist bereits vergeben:") + " " + news[i] + " (" +
                               olds[i] + ")"};
        made.insert(news[i]);
    }
    // Longest new numbers first is not needed: no new number equals an old one, so the order is free.
    Query update(db, QStringLiteral("UPDATE USER SET Rufnummer = ? WHERE Rufnummer = ?"));
    for (qsizetype i = 0; i < olds.size(); ++i) {
        if (news[i] == olds[i]) continue;
        update.SetParams({news[i], olds[i]});
        update.ExecSql();
    }
    tx.Commit();
    if (undo) {
        undo->olds = olds;
        undo->news = news;
    }
    return {true, {}};
}

// Puts the node back as it was before convertOverlapping, in one transaction. The new numbers met none of
// the old ones, so they go back in any order.
void revertOverlapping(const QString& nodeFolder, const OverlappingUndo& undo) {
    // Writes the saved values back instead of cutting the VNAC off again, because COALESCE has
    // turned NULL into text and the difference could not be told afterwards.
    FolderDatabase db(nodeFolder);
    Transaction tx(db);
    if (undo.global.size() == 4)
        db.Exec(
            QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = ?, QMX_VERS = ?, BRQ_REGNR = ?, NUNP_ACTIVE = ?"),
            undo.global);
    for (const QVariantList& board : undo.boards)
        db.Exec(QStringLiteral("UPDATE KRMB SET DEREG_NR = ?, PREFIX = ?, SPREFIX = ? WHERE KRMB = ?"),
                board);
    Query update(db, QStringLiteral("UPDATE USER SET Rufnummer = ? WHERE Rufnummer = ?"));
    for (qsizetype i = 0; i < undo.olds.size(); ++i) {
        // Unchanged numbers are skipped as in the conversion, so both directions touch the same
        // subscribers.
        if (undo.news[i] == undo.olds[i]) continue;
        update.SetParams({undo.olds[i], undo.news[i]});
        update.ExecSql();
    }
    tx.Commit();
}

} // namespace

bool UpgradeOffersVnr(const QString& target) {
    return UpgradeOffersVnr(BuildProfile::NewerBuild(), target);
}

bool UpgradeOffersVnr(const BuildProfile& profile, const QString& target) {
    return buildVnrTargets(profile).contains(target);
}

bool UpgradeVnrEnabled(const QString& current, const QString& target) {
    return UpgradeVnrEnabled(BuildProfile::NewerBuild(), current, target);
}

bool UpgradeVnrEnabled(const BuildProfile& profile, const QString& current, const QString& target) {
    return UpgradeOffersVnr(profile, target) && current != QLatin1String("Talvex V4.0") + kNunp;
}

bool UpgradeOkEnabled(const TVer& versions, const QString& current, const QString& target, bool vnr,
                      const QString& currentCordless, const QString& targetCordless) {
    return UpgradeOkEnabled(BuildProfile::NewerBuild(), versions, current, target, vnr, currentCordless,
                            targetCordless);
}

bool UpgradeOkEnabled(const BuildProfile& profile, const TVer& versions, const QString& current,
                      const QString& target, bool vnr, const QString& currentCordless,
                      const QString& targetCordless) {
    // A fixed rule decides alone, and the cordless versions are not looked at. A target outside
    // the list has index -1 and is refused, since the first allowed index is 0 or more.
    if (const FixedRule* rule = buildFixedRule(profile, current)) {
        const int first = vnr ? rule->firstTicked : rule->firstUnticked;
        const int at = int(buildVnrTargets(profile).indexOf(target));
        return first >= 0 && at >= first;
    }
    // Without a fixed rule one real step is enough: another cordless version that is not lower, or
    // another PBX version that is not lower. A lower cordless version does not block a higher PBX
    // version.
    if (targetCordless != currentCordless &&
        versions.CordlessVersionCode(targetCordless) >= versions.CordlessVersionCode(currentCordless))
        return true;
    return target != current && versions.PbxVersionIndex(target) >= versions.PbxVersionIndex(current);
}

bool UpgradeInfoShown(int mdcGlobalSwitch, int cordlessCode, const QString& targetCordless,
                      const QString& currentCordless) {
    // Whether the cordless target is lower is told from the first four characters of both names,
    // compared as text, not from the version codes.
    return mdcGlobalSwitch >= 1 && cordlessCode >= 2 && targetCordless.left(4) < currentCordless.left(4);
}

UpgradePath ChooseUpgradePath(const TVer& versions, const QString& current, const QString& target, bool vnr,
                              const QString& currentCordless, const QString& targetCordless) {
    return ChooseUpgradePath(BuildProfile::NewerBuild(), versions, current, target, vnr, currentCordless,
                             targetCordless);
}

UpgradePath ChooseUpgradePath(const BuildProfile& profile, const TVer& versions, const QString& current,
                              const QString& target, bool vnr, const QString& currentCordless,
                              const QString& targetCordless) {
    // Comes first: with a target code below 5 the work is handed over even if "VNR" is ticked.
    // Activation also needs an unchanged cordless version; with a changed one the path is a
    // version change.
    if (versions.CordlessVersionCode(targetCordless) < 5) return UpgradePath::HandOver;
    if (targetCordless == currentCordless && !current.endsWith(kNunp) && UpgradeOffersVnr(profile, target) &&
        vnr)
        return UpgradePath::VnrActivation;
    return UpgradePath::VersionChange;
}

QStringList UpgradeV23Conflicts(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    QStringList codes;
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString code = boards.FieldByName("SAKENNZ").AsString();
        bool ok = false;
        // A board is named when its code plus one is the code of some board: of "71" and "72" only
        // "71" is listed, unless "73" exists too. A code that is no number counts as 0 and is
        // looked up as "1".
        const qlonglong n = code.trimmed().toLongLong(&ok);
        Query next(db, QStringLiteral("SELECT COUNT(*) AS N FROM KRMB WHERE SAKENNZ = ?"));
        next.SetParams({QString::number((ok ? n : 0) + 1)});
        next.Open();
        if (next.FieldByName("N").AsInteger() > 0) codes << code;
    }
    return codes;
}

bool IsVnacAssignmentComplete(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // NULL and empty text both count as not assigned. A node without boards has nothing open and
    // passes as complete.
    Query q(db, QStringLiteral("SELECT COUNT(*) AS N FROM KRMB WHERE VNAC IS NULL OR VNAC = ''"));
    q.Open();
    return q.FieldByName("N").AsInteger() == 0;
}

int BoardWithPrefixEqualSprefix(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // NULL is never equal in SQL, so boards with an unset value are passed over, while two empty
    // texts do match. The lowest board number is given, 0 when there is none.
    Query q(db, QStringLiteral("SELECT KRMB FROM KRMB WHERE PREFIX = SPREFIX ORDER BY KRMB"));
    q.Open();
    return q.IsEmpty() ? 0 : int(q.FieldByName("KRMB").AsInteger());
}

UpgradeOutcome RunUpgradeVersionChange(const QString& nodeFolder, const QString& eraseFile,
                                       const QString& newFile, int pbxCode, int cordlessCode,
                                       GenerationRequest& request) {
    StagedFiles parts;
    {
        // The block ends the writer and closes its database before the files are put in place and
        // the node is opened again to store the versions. Inside it the erase batch must come
        // first, as UseTargetVersions changes the templates for good.
        UpgradeWriter writer(nodeFolder, request);
        writer.WriteErase(parts.Add(eraseFile), false);
        writer.UseTargetVersions(pbxCode, cordlessCode);
        writer.WriteNewConfiguration(parts.Add(newFile));
    }
    QString failed;
    if (!parts.Finish(failed)) return failedFile(failed);
    // The versions are stored only once both files are in place. If storing fails the files are
    // taken back, so the node never has batches for an upgrade it did not record.
    try {
        FolderDatabase db(nodeFolder);
        Transaction tx(db);
        setUpgradeVersions(db, pbxCode, cordlessCode);
        tx.Commit();
    } catch (...) {
        parts.Undo();
        throw;
    }
    // Last of all: its lines are in the erase batch by now, and removing it earlier would lose
    // them if a step above failed.
    removeJournal(nodeFolder);
    return {true, {}};
}

UpgradeOutcome WriteFullEraseBatch(const QString& nodeFolder, const QString& eraseFile,
                                   GenerationRequest& request) {
    StagedFiles parts;
    writeFullErase(nodeFolder, parts.Add(eraseFile), request);
    QString failed;
    if (!parts.Finish(failed)) return failedFile(failed);
    removeJournal(nodeFolder);
    return {true, {}};
}

UpgradeOutcome ActivateOverlappingNumbering(const QString& nodeFolder, int pbxCode, int cordlessCode) {
    // Without an undo record the conversion is final once committed; the caller gets no way back.
    return convertOverlapping(nodeFolder, pbxCode, cordlessCode, nullptr);
}

UpgradeOutcome RunUpgradeVnrActivation(const QString& nodeFolder, const QString& eraseFile, int pbxCode,
                                       int cordlessCode, GenerationRequest& request,
                                       const std::function<bool()>& generate) {
    StagedFiles parts;
    // Written before the conversion, because it has to delete the subscribers under the numbers
    // they have now; afterwards the tables know only the new ones.
    writeFullErase(nodeFolder, parts.Add(eraseFile), request);
    QString failed;
    if (!parts.Finish(failed)) return failedFile(failed);
    OverlappingUndo undo;
    UpgradeOutcome outcome;
    try {
        outcome = convertOverlapping(nodeFolder, pbxCode, cordlessCode, &undo);
    } catch (...) {
        parts.Undo();
        throw;
    }
    if (!outcome.done) {
        parts.Undo();
        return outcome;
    }
    // The journal goes with the generation's commit. A generation that does not stand takes the conversion
    // and the erase batch with it: the node is left as it was.
    bool stands = false;
    try {
        // Runs after the conversion is committed and so works on the new numbers. That is why a
        // failure needs revertOverlapping and not a mere rollback. An empty generate counts as a
        // generation that does not stand.
        stands = generate && generate();
    } catch (...) {
        revertOverlapping(nodeFolder, undo);
        parts.Undo();
        throw;
    }
    if (!stands) {
        revertOverlapping(nodeFolder, undo);
        parts.Undo();
        // No message goes with this result, unlike a failed file or a number already in use.
        return {false, {}};
    }
    return {true, {}};
}

} // namespace cordavo
