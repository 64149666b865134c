// OK of the global settings: the checks and questions, then the fields, the board marks and the lines the
// boards need (frequency block, container writes, switch templates) as one journalled change; and the eco
// mode batch.
#include "core/base/CommandResult.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/environment/GlobalSettings.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/JournalledChange.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

namespace {

// Field text without surrounding blanks. The comparisons further down rely on this: the form's
// texts are trimmed too, so a stray blank in the database does not count as a change.
QString Text(RecordSet& rs, const char* field) {
    return rs.FieldByName(field).AsString().trimmed();
}

// The stored form of a two-item group: the index, or inverted (1 for the first item); "" without selection.
QString IndexText(int item) {
    // The first item ("ja" / "ein") gives "0" here but "1" in InvertedText. Each field must use
    // the same one of the two when it is compared and when it is stored, or an untouched group
    // would look changed on the next OK.
    return item == 0 || item == 1 ? QString::number(item) : QString();
}
// Used for switches held as 1 = on: item 0 gives "1", item 1 gives "0". With -1 the result is
// empty, which the callers take as "leave the stored value alone".
QString InvertedText(int item) {
    return item == 0 ? QStringLiteral("1") : item == 1 ? QStringLiteral("0") : QString();
}

QString TextOrDefault(const QString& text, const QString& fallback) {
    return text.trimmed().isEmpty() ? fallback : text.trimmed();
}

// The codes in row order, separated by single blanks; the form's defaults give "1 2 3 4 5 6 7 8 9
// 10". Swapping two rows gives another text and so counts as a change.
QString EasyServicesText(const GlobalSettingsForm& form) {
    QStringList codes;
    for (int code : form.easyServices)
        codes << QString::number(code);
    return codes.join(u' ');
}

// Three digits in the order suppressor, artificial, canceller, with 1 for "ein". The form's
// defaults (1, 0, 1) give "010". A group without a selection counts as "aus" here, unlike in
// IndexText and InvertedText.
QString EchoText(const GlobalSettingsForm& form) {
    return QString::number(form.echoSuppressor == 0 ? 1 : 0) +
           QString::number(form.echoArtificial == 0 ? 1 : 0) +
           QString::number(form.echoCanceller == 0 ? 1 : 0);
}

// Items 0 to 4 are stored as they are, item 5 ("keine") as 9, and -1 becomes 0. Comparing and
// storing both go through this function, so a stored 9 matches item 5.
int MwiValue(int item) {
    return item >= 5 ? 9 : qMax(0, item);
}

// Where a board sits, kept as checked text because it is pasted straight into command lines.
struct BoardPosition {
    QString ltg, ltu, slot;
};

// LTG, LTU and SLOT of the current board, each a number before it goes into a command.
BoardPosition CheckedPosition(RecordSet& boards) {
    return {CheckedBoardValue(boards, "LTG", ValueKind::Digits),
            CheckedBoardValue(boards, "LTU", ValueKind::Digits),
            CheckedBoardValue(boards, "SLOT", ValueKind::Digits)};
}

// The language here is that of the node's AMO commands, not of the user interface. 1 gives the
// English keywords; any other value gives the German ones, where the slot parameter is called EBT.
QString BoardOffLine(int language, const BoardPosition& p) {
    return language == 1
               ? "DEACTIVATE-BSSU:OFFTYPE=DI,LTG=" + p.ltg + ",LTU=" + p.ltu + ",SLOT=" + p.slot + ";"
               : "AUSSCHALTEN-BSSU:AUSART=OV,LTG=" + p.ltg + ",LTU=" + p.ltu + ",EBT=" + p.slot + ";";
}

// Counterpart of BoardOffLine: the same three position parameters in the same two languages, so
// that both lines address the same board.
QString BoardOnLine(int language, const BoardPosition& p) {
    return language == 1
               ? "ACTIVATE-BSSU:ONTYPE=AUL,LTG=" + p.ltg + ",LTU=" + p.ltu + ",SLOT=" + p.slot + ";"
               : "EINSCHALTEN-BSSU:EINART=UL,LTG=" + p.ltg + ",LTU=" + p.ltu + ",EBT=" + p.slot + ";";
}

// An empty line is how the builders report that a command could not be formed. Throwing here ends
// the change instead of leaving a gap in the batch.
void WriteCommand(TGenerateParam& gen, const QString& line) {
    if (line.isEmpty()) throw CommandError(Translate("Der Befehl konnte nicht gebildet werden."));
    gen.WriteLine(line);
}

// Runs each for the boards that pass pred, or for all of them when pred is null. The callback
// works on the current record, so it must not move the cursor of boards; afterwards the cursor
// stands past the last record.
void AllBoards(RecordSet& boards, bool (*pred)(RecordSet&), const std::function<void()>& each) {
    for (boards.First(); !boards.Eof(); boards.Next())
        if (!pred || pred(boards)) each();
}

// One line per board, whatever its Status. It walks the shared board table to the end, so it must
// not be called from inside another loop over the boards.
void OffOrOnLines(TGenerateParam& gen, bool on) {
    RecordSet& boards = *gen.Res.TableKRMB;
    const int language = gen.Res.AmoLanguage;
    AllBoards(boards, nullptr, [&] {
        const BoardPosition p = CheckedPosition(boards);
        WriteCommand(gen, on ? BoardOnLine(language, p) : BoardOffLine(language, p));
    });
}

// Marks the current board. A failed mark raises StoreError, which ends the unit, so that no
// commands are kept for a board whose status does not show them.
void MarkBoard(RecordSet& boards, int status) {
    if (!SetRecordStatus(boards, status))
        throw StoreError(Translate("Der Status der Baugruppe konnte nicht gesetzt werden") + ": " +
                         Text(boards, "KRMB"));
}

// The announcement number as 22 card-data bytes: one byte per digit, then "FF".
QString AnnouncementData(const QString& number) {
    // "4711" becomes 04-07-01-01 followed by eighteen times FF; an empty number gives 22 times FF.
    // Each character is used as the low hex digit, so the caller must pass digits. More than 22
    // digits are not cut off.
    QStringList bytes;
    for (QChar c : number)
        bytes << QStringLiteral("0") + c;
    while (bytes.size() < 22)
        bytes << QStringLiteral("FF");
    return bytes.join(u'-');
}

// Edits and posts the current record in one step, so each later read of GLOBAL within the unit
// sees the new value. The cursor must stand on the GLOBAL record.
void SetField(RecordSet& global, const char* field, const QString& value) {
    global.Edit();
    global.FieldByName(field).SetAsString(value);
    global.Post();
}

// What the unit found and did, for the messages afterwards.
struct SaveEffects {
    // frequencyBlock says that the block was written; restartInfo says that a band or carriers
    // were stored before. The restart message needs both.
    bool frequencyBlock = false;
    bool restartInfo = false;
    bool languageChanged = false;
    bool qdclChanged = false;
    bool encryptionOrSecurity = false;
    bool eicChanged = false;
    // Set when OkBlock ran. A change of frequencies or QDCL alone leaves it false.
    bool journal = false;
    int qmx = 0, mdc = 0, config = 0;
};

// any asks for the switch template on the boards. encryption and enhancedSecurity add the board
// restart, and language adds the notice after saving; each of these three is set together with
// any.
struct SwitchChanges {
    bool any = false;
    bool encryption = false;
    bool enhancedSecurity = false;
    bool language = false;
};

// Compares GLOBAL's board switches with the form (as text, ESC_SIGNAL and MWI_SIGNAL as numbers).
SwitchChanges DetectSwitchChanges(RecordSet& global, const GlobalSettingsForm& form, bool format3,
                                  bool newerGroups) {
    // Must run before the form's values are written to GLOBAL; afterwards both sides would be
    // equal and no change would be found.
    SwitchChanges c;
    const auto differs = [&](const char* field, const QString& shown) {
        // A group without a selection stores nothing and so changes nothing.
        return !shown.isEmpty() && Text(global, field) != shown;
    };
    c.any |= differs("Post_Mortem", InvertedText(form.postMortem));
    c.any |= differs("Early_Roaming", InvertedText(form.earlyRoaming));
    if (!newerGroups) {
        // Compared whatever ENCRYPT holds; the boards are not restarted for it.
        c.any |= differs("ENCRYPT", IndexText(form.encryption));
    } else if (!Text(global, "ENCRYPT").isEmpty() && differs("ENCRYPT", IndexText(form.encryption))) {
        c.any = true;
        c.encryption = true;
    }
    if (differs("HS_LANG", QString::number(HandsetLanguageCode(form.handsetLanguage)))) {
        c.any = true;
        // A node that never had a handset language gets its first one: nothing changed in the PBX.
        c.language = newerGroups && !Text(global, "HS_LANG").isEmpty();
    }
    // A blank field counts as 0, so a node without a stored signal is unchanged while the first
    // item is shown.
    c.any |= Text(global, "ESC_SIGNAL").toInt() != form.escSignal;
    c.any |= Text(global, "MWI_SIGNAL").toInt() != MwiValue(form.mwiSignal);
    c.any |= differs("DPS_DISABLE", InvertedText(form.dps));
    // For older formats these switches are neither compared here nor stored by SaveGlobalSettings,
    // so they cannot start a template run.
    if (format3) {
        c.any |= differs("No_Inter_HW_LW_ID", InvertedText(form.noInterHwLwId));
        c.any |= differs("Mirvane", InvertedText(form.mirvane));
        c.any |= differs("Dev_Ctrl", IndexText(form.devCtrl));
        // Same rule as for ENCRYPT: a blank Enhanced_Sec gets its first value silently, and a
        // changed one also restarts the boards.
        if (newerGroups && !Text(global, "Enhanced_Sec").isEmpty() &&
            differs("Enhanced_Sec", InvertedText(form.enhancedSecurity))) {
            c.any = true;
            c.enhancedSecurity = true;
        }
        if (newerGroups) c.any |= differs("Easy_Services", EasyServicesText(form));
    }
    return c;
}

// The frequency block: every board off, the changed base stations of each board, every board on.
void FrequencyBlock(TGenerateParam& gen) {
    // The three passes share one board table and so run one after the other. The base station
    // changes must lie between the off lines and the on lines.
    OffOrOnLines(gen, false);
    RecordSet& boards = *gen.Res.TableKRMB;
    AllBoards(boards, nullptr, [&] {
        // The fields SD1 to SD24 count from 1 but Res.Port counts from 0, so SD5 = "1" runs the
        // template with Port 4. Ports with another value are skipped.
        for (int port = 1; port <= 24; ++port) {
            if (Text(boards, qPrintable(QStringLiteral("SD%1").arg(port))) != QLatin1String("1")) continue;
            gen.Res.Port = port - 1;
            gen.ProcessTemplate(TplBSChange);
        }
        // Marked once per board, also when none of its ports had a line, because the board is
        // switched off and on in any case.
        MarkBoard(boards, 8);
    });
    OffOrOnLines(gen, true);
}

// What OkBlock has to write. announcement stands for EXT_NR, forwarding for EXT_TMR and timeout
// for ACL_APPL; encryption and enhancedSecurity wrap the board part in the off and on lines.
struct OkChanges {
    bool switches = false, eic = false, emc = false, announcement = false, forwarding = false,
         timeout = false, echo = false, encryption = false, enhancedSecurity = false;
};

// The commands of OK: EIC, EMC codes, the boards off around an encryption change, per generated board its
// switch template and container writes.
void OkBlock(TGenerateParam& gen, const OkChanges& c, bool format3) {
    RecordSet& global = *gen.Res.TableGlobal;
    RecordSet& boards = *gen.Res.TableKRMB;
    const int language = gen.Res.AmoLanguage;
    // Reads DECT_SYS back from GLOBAL, so the new number must be stored before this runs. It is
    // filled up with zeros to ten places and checked to be digits before it is converted for the
    // card.
    if (c.eic) {
        QString eic;
        PadText(false, 10, "0", Text(global, "DECT_SYS"), eic);
        CheckedValue(ValueKind::Digits, eic, {"GLOBAL", "DECT_SYS", QString()});
        WriteCommand(gen, BuildGacWriteCommand(language, "YES", "2", FormatCardValue(eic, 10, CardDecimal),
                                               -1, CardHex));
    }
    if (c.emc) {
        for (int n = 0; n < 5; ++n) {
            const char* field = n == 0   ? "EMC1"
                                : n == 1 ? "EMC2"
                                : n == 2 ? "EMC3"
                                : n == 3 ? "EMC4"
                                         : "EMC5";
            const ValueSource source{"GLOBAL", field, QString()};
            // Two bytes each: an empty code would write one byte.
            const QString value = CheckedPosition(Text(global, field), source);
            // The position moves on by two for each code: 12, 14, 16, 18 and 20. Together the five
            // codes cover the ten bytes from 12 on that the read command after the loop names.
            WriteCommand(gen, BuildGacWriteCommand(language, "NO", QString::number(12 + 2 * n),
                                                   CheckedCardBytes(value, 2, CardHex, source), -1, CardHex));
        }
        WriteCommand(gen, BuildGacReadCommand(language, "12", "10"));
    }
    // Either security change needs the restart. The off lines come before the first board's writes
    // and the on lines after the last one's, and they cover all boards, also those the loop below
    // skips.
    const bool restart = c.encryption || c.enhancedSecurity;
    if (restart) OffOrOnLines(gen, false);
    // Checked once before the loop, since AnnouncementData turns each character into a byte and
    // relies on digits.
    const QString extNr =
        CheckedValue(ValueKind::Digits, Text(global, "EXT_NR"), {"GLOBAL", "EXT_NR", QString()});
    for (boards.First(); !boards.Eof(); boards.Next()) {
        // Boards with Status 0 or less get no commands and no mark here.
        if (boards.FieldByName("Status").AsInteger() <= 0) continue;
        const BoardPosition p = CheckedPosition(boards);
        bool written = false;
        // Changed switches concern each generated board, a changed echo setting just those with
        // BRQ_TYPE above 3. When both changed, the template still runs once per board.
        if (c.switches || (c.echo && boards.FieldByName("BRQ_TYPE").AsInteger() > 3)) {
            gen.ProcessTemplate(format3 ? TplKrmbSwitchesQMXDBV3 : TplKrmbSwitches);
            written = true;
        }
        if (c.announcement) {
            WriteCommand(gen, BuildCdacWriteCommand(language, "YES", p.ltu, p.slot, "8",
                                                    AnnouncementData(extNr), -1, CardHex));
            written = true;
        }
        // The line is built with the placeholder in the data place, and ExpandLine then puts in
        // the value. An empty line skips the expansion and goes on to WriteCommand, which raises
        // the error.
        const auto timer = [&](const char* position, const char* placeholder) {
            const QString line =
                BuildCdacWriteCommand(language, "YES", p.ltu, p.slot, position, placeholder, -1, CardHex);
            WriteCommand(gen, line.isEmpty() ? line : gen.ExpandLine(line));
        };
        if (c.forwarding) {
            timer("30", "$TIMER1$");
            written = true;
        }
        // One changed ACL_APPL needs two writes, positions 45 and 46, each with its own
        // placeholder.
        if (c.timeout) {
            timer("45", "$TIMER2$");
            timer("46", "$TIMER3$");
            written = true;
        }
        // EIC and EMC codes are written by node-wide commands above, yet they still mark each
        // generated board, even when the board has no line of its own.
        if (written || c.eic || c.emc) MarkBoard(boards, 8);
    }
    if (restart) OffOrOnLines(gen, true);
}

// Runs on the unit's database, so the subscriber and BRQ_REGNR take the new number together or not
// at all. The values fill the question marks in order: the new number first, then the stored one.
void RenameRegistrationSubscriber(FolderDatabase& db, const QString& stored, const QString& number) {
    // Only the registration subscriber itself (no board, no port) takes the new number.
    db.Exec("UPDATE USER SET Rufnummer = ? WHERE Rufnummer = ? AND (KRMB IS NULL OR KRMB = 0 OR KRMB = '') "
            "AND (Port IS NULL OR Port = '')",
            {number, stored});
}

// The language change notice of the journal, in the user interface's language.
QString LanguageChangeText(int language) {
    // Languages other than 1 get the German text, whereas TellInLanguage stays silent for a
    // language it has no text for.
    if (language == 1)
        return QStringLiteral("Language setting was changed!\n\nThe effect is global, if changes are needed "
                              "to be applied only on individual boards, \nplease extract and run "
                              "corresponding commands from the generated AMO batch.");
    return QStringLiteral(
        "Spracheinstellung wurde geändert!\n\nDie Wirkung ist global, wenn aber Änderungen nur "
        "auf einzelne Baugruppen angewendet werden müssen,, \ndann bitte kopieren Sie die "
        "entsprechenden Befehle aus dem generierten AMO-Stappel und führen Sie sie aus.");
}

// The notice of the user interface's language; none for a language without its text.
void TellInLanguage(Feedback& fb, int language, const QString& german, const QString& english) {
    if (language == 0)
        fb.Inform(german, false);
    else if (language == 1)
        fb.Inform(english, false);
}

} // namespace

// The early returns leave ok false, which keeps the caller from treating the save as done. The
// form is changed on some of these ways (number restored, time cleared), so the dialog has to show
// it again.
GlobalSaveOutcome SaveGlobalSettings(NodeSession& session, const GlobalSettingsNode& node,
                                     GlobalSettingsForm& form, const GlobalSaveHooks& hooks, Feedback& fb) {
    GlobalSaveOutcome outcome;
    const QString dir = node.folder;
    if (session.ReadOnly()) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt: es wird nichts gespeichert."), false);
        return outcome;
    }
    // Read before any question is asked: storedConfig tells whether the step from Mono to Multi is
    // new, boardCount whether Mono is possible at all.
    int storedConfig = 0;
    int boardCount = 0;
    try {
        RecordSet global(dir, "GLOBAL.DB", true);
        global.Open();
        global.First();
        storedConfig = Text(global, "BRQ_CONFIG").toInt();
        boardCount = int(FolderDatabase(dir, FolderDatabase::Mode::ReadOnly).RowCount("KRMB"));
    } catch (const StoreError& e) {
        fb.Error(Translate("Datenbankfehler") + "\n" + e.Message(), false);
        return outcome;
    }

    // Frequencies. Nobody there to ask: Yes, the box's first button (as for every question here).
    const int carriers = CheckedCarriers(form);
    if (carriers == 0 && !fb.AskYes(Translate("Alle Frequenzen sind gesperrt! Dialog schliessen?"), true,
                                    MessageKind::Information, false, QStringLiteral("AllCarriersBarred")))
        return outcome;
    // Unlike the case of no carriers, this cannot be confirmed away: OK stops.
    if (carriers == 7 || carriers == 9) {
        fb.Error(Translate("7 oder 9 Frequenzen dürfen nicht ausgewählt werden!"), false);
        return outcome;
    }

    // Registration number and forwarding time.
    RegistrationCheck registration;
    try {
        registration = CheckRegistrationNumber(node, form.regNr.trimmed(), form.extNr.trimmed(), fb,
                                               hooks.confirmedRename);
    } catch (const StoreError& e) {
        fb.Error(Translate("Datenbankfehler") + "\n" + e.Message(), false);
        return outcome;
    }
    if (!registration.ok) {
        // Set when the user declined the rename. For other failed checks the typed number stays in
        // the field so that it can be corrected.
        if (!registration.restoredText.isEmpty()) form.regNr = registration.restoredText;
        outcome.focusField = QStringLiteral("edtBRQ16Reg");
        return outcome;
    }
    // An empty time is allowed and is stored as empty. A faulty one is cleared, and waitCleared
    // tells the caller so.
    if (!form.extTmr.trimmed().isEmpty() && !WaitFault(form.extTmr.trimmed()).Ok()) {
        fb.Error(Translate("Der Wert für die Rufweiterschaltung muss zwischen 26 und 255 liegen."), false);
        form.extTmr.clear();
        outcome.waitCleared = true;
        outcome.focusField = QStringLiteral("edtWait");
        return outcome;
    }

    // From one board to several: its own change with its own questions.
    if (form.brqConfig == 1 && storedConfig == 0) {
        int item = 1;
        if (!ChangeToMultiBoardConfig(session, item, hooks.askExtensionBlock, fb)) return outcome;
    }
    // This message does not stop OK. The form goes back to Multi and saving continues with that
    // value.
    if (form.brqConfig == 0 && boardCount > 1) {
        fb.Error(Translate("Mono-Konfiguration nicht möglich, da mehr als eine Baugruppe eingerichtet ist."),
                 false);
        form.brqConfig = 1;
    }
    if (form.brqConfig == 0 && session.JT6100Enabled &&
        fb.AskYes(Translate("Mono-BRQ ist eingestellt, obwohl JT6100 oder RXNA(Talvex) ") +
                      Translate("im QMX-Dialog konfiguriert wurde.") + "\n" +
                      Translate("Soll Multi-BRQ konfiguriert werden?"),
                  true, MessageKind::Confirmation, false, QStringLiteral("MultiBoardForJT6100")))
        form.brqConfig = 1;

    SaveEffects effects;
    // Within this unit the order matters: compare with GLOBAL first, then store the form, then let
    // OkBlock build the commands from the stored values.
    const CommandResult result = ApplyGeneratedChange(
        dir,
        [&](FolderDatabase& db, TGenerateParam& gen) {
            // Starts from blank effects, so that the messages below describe this run of the unit
            // alone.
            effects = SaveEffects();
            RecordSet& global = *gen.Res.TableGlobal;
            RecordSet& boards = *gen.Res.TableKRMB;
            global.First();

            // The frequency block first, when band or carriers changed.
            const int mask = CarrierMask(form);
            const int storedBand = Text(global, "BS_FREQ_BAND").toInt();
            // Without a selected band the stored one stays, so a missing selection does not count
            // as a change.
            const int band = form.band < 0 ? storedBand : form.band;
            const QString storedMask = Text(global, "FP_FREQ");
            if (storedBand != band || storedMask.toInt() != mask) {
                // A node with neither band nor carriers stored gets its block without the restart
                // message. Must be worked out from the old values; the new ones are stored next.
                effects.restartInfo = storedBand > 0 || storedMask.toInt() > 0;
                SetField(global, "FP_FREQ", QString::number(mask));
                SetField(global, "BS_FREQ_BAND", QString::number(band));
                effects.frequencyBlock = true;
                FrequencyBlock(gen);
            }
            if (registration.rename) RenameRegistrationSubscriber(db, node.storedRegNr, form.regNr.trimmed());

            // The comparison comes before the fields it looks at are stored further down.
            const SwitchChanges switches = DetectSwitchChanges(global, form, node.format3, node.newerGroups);
            effects.languageChanged = switches.language;
            OkChanges c;
            c.switches = switches.any;
            c.encryption = switches.encryption;
            c.enhancedSecurity = switches.enhancedSecurity;
            const QString eic = form.eicDec.trimmed();
            // A node without a stored EIC gets its first one without commands and without the
            // message about plugging the boards.
            c.eic = !Text(global, "DECT_SYS").isEmpty() && Text(global, "DECT_SYS") != eic;
            effects.eicChanged = c.eic;

            // A blank QDCL counts as 1 ("aus"). With "aus" in the form nothing has changed; with
            // "ein" the boards are marked.
            if (Text(global, "QDCL").isEmpty()) SetField(global, "QDCL", "1");
            if (form.qdcl >= 0 && Text(global, "QDCL") != IndexText(form.qdcl)) {
                effects.qdclChanged = true;
                // All boards are marked with 32, whatever their Status. No command line is written
                // for QDCL itself in this unit.
                for (boards.First(); !boards.Eof(); boards.Next())
                    MarkBoard(boards, 32);
            }

            for (int n = 0; n < 5; ++n) {
                const QByteArray field = QByteArray("EMC") + QByteArray::number(n + 1);
                // An empty code is compared and stored as "2". Comparing the raw text instead
                // would report a change on each OK.
                const QString value = TextOrDefault(form.emc[n], "2");
                if (Text(global, field.constData()) != value) c.emc = true;
                SetField(global, field.constData(), value);
            }
            SetField(global, "DECT_SYS", eic);
            // These three comparisons must stay above the SetField calls that overwrite the
            // fields.
            c.announcement = Text(global, "EXT_NR") != form.extNr.trimmed();
            c.forwarding = Text(global, "EXT_TMR") != form.extTmr.trimmed();
            c.timeout = Text(global, "ACL_APPL") != form.aclAppl.trimmed();
            SetField(global, "EXT_NR", form.extNr.trimmed());
            SetField(global, "EXT_TMR", form.extTmr.trimmed());
            SetField(global, "ACL_APPL", form.aclAppl.trimmed());
            SetField(global, "BRQ_REGNR", form.regNr.trimmed());
            SetField(global, "BRQ_CONFIG", QString::number(form.brqConfig));

            // An empty text means no selection: the field keeps what it holds, in line with
            // DetectSwitchChanges, which reports no change for it.
            const auto store = [&](const char* field, const QString& value) {
                if (!value.isEmpty()) SetField(global, field, value);
            };
            store("QDCL", IndexText(form.qdcl));
            store("ENCRYPT", IndexText(form.encryption));
            store("Early_Roaming", InvertedText(form.earlyRoaming));
            store("Post_Mortem", InvertedText(form.postMortem));
            if (node.format3) {
                store("No_Inter_HW_LW_ID", InvertedText(form.noInterHwLwId));
                store("Mirvane", InvertedText(form.mirvane));
                store("Dev_Ctrl", IndexText(form.devCtrl));
                if (node.newerGroups) {
                    // 0 means that one of the groups has no selection, and the stored mode stays.
                    // A new mode alone sets no flag in c and so starts no OkBlock; the lines for
                    // it come from EcoBatchLines.
                    const int eco = EcoModeValue(form.ecoOn, form.ecoAdaptive);
                    if (eco) SetField(global, "Eco_Mode", QString::number(eco));
                    store("Enhanced_Sec", InvertedText(form.enhancedSecurity));
                    SetField(global, "Easy_Services", EasyServicesText(form));
                }
            }
            SetField(global, "BS_PORTS", "3600");
            store("DPS_DISABLE", InvertedText(form.dps));
            SetField(global, "ESC_SIGNAL", QString::number(form.escSignal));
            SetField(global, "MWI_SIGNAL", QString::number(MwiValue(form.mwiSignal)));

            // Echo: the default of a node with BRQ24 boards counts as stored.
            QString storedEcho = Text(global, "QADPCM");
            // The default is stored before the comparison. With all three groups on "ein" EchoText
            // gives "111" and nothing changes; with "010" the change is found and written.
            if (storedEcho.isEmpty() && node.brq24Count > 0) {
                storedEcho = QStringLiteral("111");
                SetField(global, "QADPCM", storedEcho);
            }
            const QString echo = EchoText(form);
            c.echo = echo != storedEcho;
            if (c.echo) SetField(global, "QADPCM", echo);
            SetField(global, "HS_LANG", QString::number(HandsetLanguageCode(form.handsetLanguage)));

            effects.encryptionOrSecurity = c.encryption || c.enhancedSecurity;
            // Each flag is backed by a value now in GLOBAL, which OkBlock reads. QDCL is missing
            // here because it just marks the boards.
            if (c.switches || c.eic || c.announcement || c.forwarding || c.timeout || c.echo || c.emc) {
                effects.journal = true;
                OkBlock(gen, c, node.format3);
            }
            // Read back from the record after all fields are stored, so the menu hook gets the
            // configuration as saved.
            global.First();
            effects.qmx = Text(global, "QMX_VERS").toInt();
            effects.mdc = Text(global, "MDC_Global_Switch").toInt();
            effects.config = Text(global, "BRQ_CONFIG").toInt();
        },
        [](TGenerateParam& gen) { gen.Res.Context = ContextGeneration; });
    // A failure returns before the messages below, so the user is not told of consequences of a
    // change that was not kept.
    if (!result) {
        fb.Error(result.Error(), false);
        return outcome;
    }

    if (effects.frequencyBlock && effects.restartInfo)
        fb.Inform(
            Translate("Die Anderung des Frequenzbandes erfordert einen Neustart aller BRQ-Baugruppen,") +
                Translate(" der bei der nächsten Delta-Generierung automatisch durchgefuhrt wird.") +
                Translate("Dies bedeutet Telefonausfall und Ausfallzeiten des QMX Systems."),
            false);
    if (effects.languageChanged) fb.Inform(LanguageChangeText(hooks.language), false);
    if (effects.qdclChanged)
        TellInLanguage(
            fb, hooks.language,
            "QDCL Einstellung wurde geändert!\n\nNach der Ausführung der AMO-Stapel Datei, ist ein "
            "Neustart aller BRQ Karten erforderlich!",
            "QDCL setting was changed!\n\nAfter the execution of the AMO batch file, a restart of all "
            "BRQ boards is required.");
    if (effects.encryptionOrSecurity)
        fb.Inform(
            Translate("Die Anderung der Parameter fur Verschlusselung oder Erweiterte DECT-Sicherheit") +
                Translate(
                    " erfordert einen Neustart aller BRQ-Baugruppen, der bei der nachsten Delta-Generation "
                    "automatisch durchgefuhrt wird.") +
                Translate("Dies bedeutet Telefonausfall und Ausfallzeiten des QMX Systems."),
            false);
    if (effects.eicChanged)
        fb.Inform(
            Translate("Damit die Änderung der DECT-ID wirksam wird, müssen nach der Delta-Generierung alle "
                      "BRQ Baugruppen gezogen und wieder gesteckt werden.") +
                "\n" + Translate("Außerdem müssen alle Teilnehmer neu angemeldet werden."),
            false);
    // Refreshed when OkBlock ran; otherwise the session keeps its value.
    if (effects.journal) session.QmxV23OrHigher = effects.qmx >= 2;
    if (hooks.updateMdcMenu) hooks.updateMdcMenu(effects.qmx, effects.mdc, effects.config);
    outcome.ok = true;
    return outcome;
}

// ---------------------------------------------------------------------------------------------------------
// Eco mode batch

int EcoModeValue(int ecoOn, int ecoAdaptive) {
    // "Ein" for On wins over Adaptive: both on give 252, Adaptive alone 250, neither 254. The
    // missing selection has to be tested first, or -1 would pass as "aus".
    if (ecoOn < 0 || ecoAdaptive < 0) return 0;
    if (ecoOn == 0) return 252;
    if (ecoAdaptive == 0) return 250;
    return 254;
}

// One board that fails raises an error and drops the whole list, so a batch covering part of the
// boards is not returned.
QStringList EcoBatchLines(const QString& nodeDir, int ecoMode) {
    RecordSet global(nodeDir, "GLOBAL.DB", true);
    global.Open();
    global.First();
    const int language = Text(global, "AMO_LANG").toInt();
    // Two hex digits as the card data needs them: 250 gives FA, 252 gives FC, 254 gives FE.
    const QString data = QString::number(ecoMode, 16).toUpper().rightJustified(2, u'0');
    QStringList lines;
    RecordSet boards(nodeDir, "KRMB.DB", true);
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        // Unlike OkBlock, this loop takes each board whatever its Status.
        const BoardPosition p = CheckedPosition(boards);
        const QString line = BuildCdacWriteCommand(language, "YES", p.ltu, p.slot, "966", data, -1, CardHex);
        if (line.isEmpty()) throw CommandError(Translate("Der Befehl konnte nicht gebildet werden."));
        lines << line;
    }
    return lines;
}

bool CreateEcoBatch(const EcoBatchRequest& request, Feedback& fb) {
    const int ecoMode = request.ecoMode;
    // Also catches the 0 that EcoModeValue returns for a missing selection.
    if (ecoMode != 250 && ecoMode != 252 && ecoMode != 254) {
        fb.Error(Translate("Bitte wählen Sie den Eco-Modus."), false);
        return false;
    }
    QStringList lines;
    // The lines are made before the file is asked for, so the user does not choose a name for a
    // batch that cannot be made.
    const CommandResult made = Attempt([&] { lines = EcoBatchLines(request.nodeDir, ecoMode); });
    if (!made) {
        fb.Error(made.Error(), false);
        return false;
    }
    QString fileName = request.chooseFile ? request.chooseFile() : QString();
    // Cancelling, or having no chooseFile, ends quietly without a message.
    if (fileName.isEmpty()) return false;
    // "eco" becomes "eco.amo", while "eco.txt" stays as it is.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += ".amo";
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing batch of that name untouched.
    QSaveFile file(fileName);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    // The steps run from left to right and stop at the first failure; a short write counts as one.
    // Without the commit no batch would appear under the chosen name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fb.Error(fileName + ": " + file.errorString(), false);
        return false;
    }
    fb.Inform("Batch file was generated succesfuly to " + fileName, false);
    return true;
}

} // namespace cordavo
