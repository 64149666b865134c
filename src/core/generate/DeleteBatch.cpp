#include "core/generate/DeleteBatch.h"

#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeStore.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace cordavo {

// The numbers of the catalogue the delete batch is written from.
static_assert(TplTlnlm == 46 && TplTlnlreg == 47 && TplTlnlregNUN == 48 && TplTlnlregNUNWabe == 49 &&
              TplTlnls == 50 && Tpltlnlwabe == 68 && TpltlnlwabeNUN == 69 && TplVvl == 97 &&
              TplVvlNUNFirst == 99 && TplVvlNUNWabe == 101 && TplVvlNUNGac == 102 && TplVvlsakz == 103 &&
              TplVvlsakzNUNFirst == 105 && TplVvlsakzsaNUNWabe == 108 && TplVvlsakzNUNMWI == 109 &&
              TplSakzldee == 121 && TplSakzldeeNUN == 122 && TplSakzldeeNUNWabe == 123 && TplSalDee == 124 &&
              TplSalDeeNUN == 125);

namespace {

class DeleteBatchWriter {
public:
    DeleteBatchWriter(const QString& nodeFolder, GenerationRequest& request)
        : folder_(nodeFolder), db_(nodeFolder) {
        gen_.SetFeedback(&request.Fb);
        gen_.EnterVarForm.Prompt = request.PromptVariable;
        switches_ = request.Switches;
    }

    FolderDatabase& Db() { return db_; }

    void Open() {
        krmb_ = std::make_unique<RecordSet>(db_, QStringLiteral("KRMB"));
        user_ = std::make_unique<RecordSet>(db_, QStringLiteral("USER"));
        global_ = std::make_unique<RecordSet>(db_, QStringLiteral("GLOBAL"));
        bs_ = std::make_unique<RecordSet>(db_, QStringLiteral("BS"));
        for (RecordSet* table : {krmb_.get(), user_.get(), global_.get(), bs_.get()})
            table->Open();
        if (db_.TableExists(QStringLiteral("BRQNode"))) {
            brqNode_ = std::make_unique<RecordSet>(db_, QStringLiteral("BRQNode"));
            brqNode_->Open();
        }
        global_->First();
        overlapping_ = global_->FieldByName("NUNP_ACTIVE").AsInteger() == 1;
        if (overlapping_) {
            // The station counts must be complete before they are counted down.
            ClearWabeTable(folder_);
            RebuildWabeTable(folder_);
        }
        qmx_ = int(global_->FieldByName("QMX_VERS").AsInteger());
        language_ = int(global_->FieldByName("AMO_LANG").AsInteger());
        TGenResourcen& res = gen_.Res;
        res.Context = ContextDeleteOrUpgrade;
        res.Switches = switches_;
        res.VirtualNumbering = overlapping_; // the deleted node's numbering, not the open node's
        res.TableGlobal = global_.get();
        res.TableKRMB = krmb_.get();
        res.TableUser = user_.get();
        res.TableBS = bs_.get();
        res.TableBRQNode = brqNode_.get();
        res.QmxVersion = quint8(qmx_);
        res.AmoLanguage = quint8(language_);
        gen_.Templates = NodeTemplateSet(*global_);
    }

    // Writes the whole batch into file.
    void Write(const QString& file, const QString& nodeName) {
        gen_.SetOutputFile(file);
        if (!gen_.OpenFile(1)) throw TextFileError(0, file); // reported by OpenFile
        try {
            QString shownName;
            ReplaceInvalidNameChars(nodeName, shownName);
            gen_.WriteLine(language_ != 0
                               ? "/* WARNING: this batch deletes the whole cordless configuration of node " +
                                     shownName + " in the PBX. */"
                               : "/* ACHTUNG: Dieser Stapel loescht die gesamte Cordless-Konfiguration der "
                                 "Anlage " +
                                     shownName + " in der Pexon. */");
            GenerateMacroPrompt(gen_);
            WriteSubscriberDeletes();
            WriteBoardDeletes();
        } catch (...) {
            try {
                gen_.CloseFile(1);
            } catch (const std::exception&) {
                // The first failure is the one raised on.
            }
            throw;
        }
        gen_.CloseFile(1);
    }

private:
    // One station less for number in the dial-plan work table; true when its row went.
    bool countDown(const QString& number, const QString& wabe) {
        return RemoveWabeStation(folder_, StripVirtualNodePrefix(folder_, number), wabe);
    }

    QStringList liveSubscribers(int master) {
        Query query(db_, QStringLiteral("SELECT Rufnummer FROM USER WHERE Master = ? AND Status = 1 AND ") +
                             kLiveRowCondition + QStringLiteral(" ORDER BY Rufnummer"));
        query.SetParams({master});
        query.Open();
        QStringList numbers;
        for (query.First(); !query.Eof(); query.Next())
            numbers << query.FieldByName("Rufnummer").AsString();
        return numbers;
    }

    void WriteSubscriberDeletes() {
        for (const QString& number : liveSubscribers(0))
            WriteSubscriberDelete(number);
        for (const QString& number : liveSubscribers(1)) {
            if (!user_->FindKey({number})) continue;
            const bool noPort = user_->FieldByName("Port").AsString().isEmpty();
            const bool noBoard = user_->FieldByName("KRMB").AsInteger() == 0;
            if (noPort && noBoard) {
                gen_.Res.Number = number;
                if (overlapping_) {
                    gen_.ProcessTemplate(TplTlnlregNUN);
                    if (countDown(number, user_->FieldByName("WABE").AsString()))
                        gen_.ProcessTemplate(TplTlnlregNUNWabe);
                } else {
                    gen_.ProcessTemplate(TplTlnlreg);
                }
            } else {
                WriteSubscriberDelete(number);
            }
        }
    }

    void WriteSubscriberDelete(const QString& number) {
        if (!user_->FindKey({number})) return;
        krmb_->FindKey({user_->FieldByName("KRMB").AsInteger()});
        gen_.Res.Number = number;
        gen_.Res.Port = int(user_->FieldByName("Port").AsInteger());
        if (user_->FieldByName("Master").AsInteger() == 0) {
            GetMasterCallNumber(number, folder_, gen_.Res.MasterNumber);
            gen_.ProcessTemplate(TplTlnls);
        } else {
            gen_.ProcessTemplate(TplTlnlm);
        }
        if (overlapping_) {
            if (countDown(number, user_->FieldByName("WABE").AsString()))
                gen_.ProcessTemplate(TpltlnlwabeNUN);
        } else {
            gen_.ProcessTemplate(Tpltlnlwabe);
        }
    }

    void WriteBoardDeletes() {
        const int brqConfig = int(global_->FieldByName("BRQ_CONFIG").AsInteger());
        for (krmb_->First(); !krmb_->Eof(); krmb_->Next()) {
            if (krmb_->FieldByName("Status").AsInteger() < 1) continue;
            const QString prefix = krmb_->FieldByName("SPREFIX").AsString();
            if (!prefix.isEmpty()) WriteBoardLinks(prefix, brqConfig);
            GenerateBoardDeleteExtension(gen_, true, false);
        }
    }

    void WriteBoardLinks(const QString& prefix, int brqConfig) {
        const int links = int(krmb_->FieldByName("DATEN_VLV_ANZ").AsInteger() % 100);
        const QString wabe = krmb_->FieldByName("WABE_VV").AsString();
        const QString code = krmb_->FieldByName("SAKENNZ").AsString();
        bool removed = false;
        if (overlapping_)
            for (int i = 24; i <= 87; ++i)
                removed |= countDown(prefix + QString::number(i), wabe);
        if (!code.isEmpty() && qmx_ != 0 && brqConfig != 0) {
            if (links != 0) {
                if (overlapping_) {
                    gen_.ProcessTemplate(TplSakzldeeNUN);
                    if (countDown(code, wabe)) gen_.ProcessTemplate(TplSakzldeeNUNWabe);
                } else {
                    gen_.ProcessTemplate(TplSakzldee);
                }
            }
            if (overlapping_) {
                gen_.ProcessTemplate(TplVvlsakzNUNFirst);
                if (removed) gen_.ProcessTemplate(TplVvlNUNWabe);
                if (countDown(code, wabe)) gen_.ProcessTemplate(TplVvlsakzsaNUNWabe);
                if (countDown(QString::number(code.toLongLong() + 1), wabe))
                    gen_.ProcessTemplate(TplVvlsakzNUNMWI);
                gen_.ProcessTemplate(TplVvlNUNGac);
            } else {
                gen_.ProcessTemplate(TplVvlsakz);
            }
            return;
        }
        if (links != 0) gen_.ProcessTemplate(overlapping_ ? TplSalDeeNUN : TplSalDee);
        if (overlapping_) {
            gen_.ProcessTemplate(TplVvlNUNFirst);
            if (removed) gen_.ProcessTemplate(TplVvlNUNWabe);
            gen_.ProcessTemplate(TplVvlNUNGac);
        } else {
            gen_.ProcessTemplate(TplVvl);
        }
    }

    QString folder_;
    FolderDatabase db_;
    TGenerateParam gen_;
    GenerationSwitches switches_;
    std::unique_ptr<RecordSet> krmb_, user_, global_, bs_, brqNode_;
    bool overlapping_ = false;
    int qmx_ = 0;
    int language_ = 0;
};

QString chooseDeleteBatchFile(const QString& nodeName, const GenerationRequest& request) {
    QString safeName;
    ReplaceInvalidNameChars(nodeName, safeName);
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.caption = Translate("Amo-Stapel speichern");
    choice.directory = GetBatchDir();
    choice.fileName = "DEL_" + safeName + ".amo";
    choice.filter = Translate("Amo-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
    return request.ChosenFile(choice);
}

} // namespace

int WriteDeleteBatch(const QString& nodeName, const QString& fileName, GenerationRequest& request) {
    int number = 0;
    {
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        Query find(catalogue, QStringLiteral("SELECT DB_COUNT FROM ZDV WHERE DB_NAME = ?"));
        find.SetParams({nodeName});
        find.Open();
        if (find.IsEmpty()) throw StoreError(QStringLiteral("No entry in ZDV: ") + nodeName);
        number = int(find.FieldByName("DB_COUNT").AsInteger());
    }
    const QString folder = NodeFolderPath(number);
    QString target = fileName;
    if (target.isEmpty()) {
        target = chooseDeleteBatchFile(nodeName, request);
        if (target.isEmpty()) return kDeleteBatchCancelled;
    }
    // Written beside the target and put in its place only when whole.
    const QString partial = target + ".part";
    QFile::remove(partial);
    {
        // The batch counts the dial-plan stations down in the node's work table. A node held read-only here
        // or open in another copy is not written: the counting is undone as soon as the batch is out, and
        // the other copy's node is held only while the batch is written, never while a person is asked.
        DeleteBatchWriter writer(folder, request);
        TableLock lock;
        std::optional<Transaction> undone;
        if (NodeHeldReadOnly(folder) ||
            !lock.TryAcquire(ResolvePath(WithoutTrailingSlash(folder)), QStringLiteral("GLOBAL")))
            undone.emplace(writer.Db());
        try {
            writer.Open();
            writer.Write(partial, nodeName);
        } catch (...) {
            QFile::remove(partial);
            throw;
        }
    }
    if (!RenameOnto(partial, target)) {
        QFile::remove(partial);
        throw TextFileError(0, target);
    }
    if (fileName.isEmpty())
        request.Fb.Inform(Translate("Der Stapel wurde in die Datei geschrieben:") + " " + target, false);
    return kDeleteBatchWritten;
}

} // namespace cordavo
