// The dial-plan entries of a network member for the numbers of the other members it reaches by a hidden
// pair, and the member's record of them (WABENet) that lets a delta add only new entries and remove the gone.
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NetNumbering.h"
#include "core/network/NetBoardNumber.h"
#include "core/network/NetMembers.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// Writes the dial-plan commands through which one network member reaches the numbers of the
// others, and keeps the WABENet table in its node folder in step with them. GenerateWABE settles
// the numbering class from the NUNP_ACTIVE values of the members, then a DialPlanRun walks the
// active members, their boards and their subscribers. Single numbers and number blocks take
// separate paths, but both choose their command form by that class. In mode 1 the recorded rows
// are first marked, then confirmed as their numbers turn up again, and the rows left over become
// removal lines.
struct Words {
    QString create, change, end, remove, reset;
};

// AMO_LANG 0 selects the German words, any other value the English ones. The remove word already
// holds its first parameter: in the Plain class 4711 gives "LOES-WABE:RNR,4711,,,TLN;", while its
// create line is "EINR-WABE:4711,,,TLN;".
Words WordsOf(int amoLang) {
    if (amoLang == 0) return {"EINR-WABE:", "AE-WABE:", "TLN;", "LOES-WABE:RNR,", "AE-WABE:"};
    return {"ADD-WABE:", "CHA-WABE:", "STN;", "DEL-WABE:CD,", "CHANGE-WABE:"};
}

// Trimmed because these texts are joined into command lines and tested for being empty.
QString Text(const Field& f) {
    return f.AsString().trimmed();
}

// The first cross-dial row from -> to in table order.
struct Pair {
    // While this is false the other fields keep their defaults, so callers test it first.
    bool found = false;
    QString number, vnac;
    int numbering = 0;
};

// The direction counts: a row to -> from is not found. Ordering by rowid keeps the choice the same
// from run to run when several rows exist for one direction.
Pair PairOf(FolderDatabase& net, int from, int to) {
    Query q(net, QStringLiteral("SELECT NUMBER, NUMBERING, VNAC FROM QUER WHERE \"FROM\" = ? AND \"TO\" = ? "
                                "ORDER BY rowid LIMIT 1"));
    q.SetParams({from, to});
    q.Open();
    Pair p;
    if (q.Eof()) return p;
    p.found = true;
    p.number = Text(q.Fields(0));
    p.numbering = int(q.Fields(1).AsInteger());
    p.vnac = Text(q.Fields(2));
    return p;
}

// GetVnacWabe hands its list back through the reference; the compressed form is what goes into the
// second parameter of a create or remove line.
QString VnacWabe(const QString& dir, const QString& vnac) {
    QString wabe;
    GetVnacWabe(dir, vnac, wabe);
    return CompressWabeList(wabe);
}

// Matters in the AllVirtual class alone: there the create line carries a Code as it is stored, but
// a Port or Subscriber without its virtual-node prefix.
enum class EntryKind { Code, Port, Subscriber };

// One run of the dial plan of generated member g.
class DialPlanRun {
public:
    // Context and request are kept as references, so the object must not outlive them;
    // GenerateWABE uses it as a temporary within one statement. The own database is not opened
    // here but in Run.
    DialPlanRun(TSectionContext& ctx, const NetDialPlanRequest& request, NetNumberingClass cls)
        : ctx_(ctx), req_(request), cls_(cls),
          words_(WordsOf(int(ctx.TableGlobal.FieldByName("AMO_LANG").AsInteger()))),
          virtualSwitch_(ctx.Gen.Res.VirtualNumbering), ownDir_(ctx.NodeDir) {}

    void Run();

private:
    void Member(FolderDatabase& net, const NetMemberRow& m);
    void Emit(const QString& n, EntryKind kind);
    void Board(const Field& code, const Field& sprefix, const Field& prefix, const Field& wabeVv,
               const Field& type, const Field& board, int qmx);
    void AdminPorts(const QString& prefix, const QString& sprefix, const QString& wabeVv, int type, int qmx);
    void Range(const QString& prefix, int first, int last, const QString& wabeVv);
    void RangeLines(const QString& range, const QString& wabeVv);
    void RemoveLine(const QString& callNum, int dbNum);
    bool Exists(const QString& callNum);
    void Store(const QString& callNum);
    void Confirm(const QString& callNum);
    // S and W both look in otherDir_, so they give the right answer only for the member that
    // Member has set up last.
    QString S(const QString& x) const { return StripVirtualNodePrefix(otherDir_, x); }
    QString W(const QString& x) const { return CompressWabeList(GetNumberWabe(otherDir_, x, true)); }
    void Write(const QString& line) { ctx_.Gen.WriteLine(line); }
    // Notes the refused value with its place and reason; the caller decides whether the number,
    // the board or the whole member is left out.
    void Skip(const QString& what, const QString& value) {
        ctx_.Skipped << what + " \"" + value + "\": " + Translate("Wert ist keine Ziffernfolge");
    }

    TSectionContext& ctx_;
    const NetDialPlanRequest& req_;
    NetNumberingClass cls_;
    Words words_;
    bool virtualSwitch_;
    QString ownDir_;
    FolderDatabase own_;
    // Points to a database that is local to Run and is needed by RemoveLine for the VNAC of a gone
    // number; it must not be used after Run has returned.
    FolderDatabase* net_ = nullptr;
    // NodeCount of the generated member, found by its name in Run, and the "from" side of each
    // pair lookup.
    int g_ = 0;
    // The member whose numbers are written.
    int m_ = 0;
    // Folder, cross-dial number and VNAC of the member being visited; Member fills them before its
    // first board.
    QString otherDir_, num_, vnac_;
};

// Status plays no part here: a row that Run has marked 2 still counts as present, which keeps a
// delta from writing the lines of a known number again.
bool DialPlanRun::Exists(const QString& callNum) {
    return own_.QueryValue(QStringLiteral("SELECT 1 FROM WABENet WHERE CallNum = ?"), {callNum}).isValid();
}

// Updates first and inserts only when no row was changed, so a number has one row even if two
// members hold it. The later member then takes over DBNum.
void DialPlanRun::Store(const QString& callNum) {
    if (own_.Exec(QStringLiteral("UPDATE WABENet SET DBNum = ?, Status = 1 WHERE CallNum = ?"),
                  {QString::number(m_), callNum}) == 0)
        own_.Exec(QStringLiteral("INSERT INTO WABENet (CallNum, DBNum, Status) VALUES (?, ?, 1)"),
                  {callNum, QString::number(m_)});
}

// Unlike Store this leaves the DBNum of an existing row alone; only a new row gets the current
// member.
void DialPlanRun::Confirm(const QString& callNum) {
    if (own_.Exec(QStringLiteral("UPDATE WABENet SET Status = 1 WHERE CallNum = ?"), {callNum}) == 0)
        own_.Exec(QStringLiteral("INSERT INTO WABENet (CallNum, DBNum, Status) VALUES (?, ?, 1)"),
                  {callNum, QString::number(m_)});
}

// Builds both lines first and decides at the end whether they are written, so the stations are
// entered in the own folder also for numbers that a delta already knows.
void DialPlanRun::Emit(const QString& n, EntryKind kind) {
    QString create, change;
    switch (cls_) {
    case NetNumberingClass::Plain:
        create = words_.create + n + ",,," + words_.end;
        change = words_.change + n + "," + num_ + ";";
        break;
    case NetNumberingClass::AllVirtual: {
        const QString s = S(n), w = W(n);
        // AddWabeStation stands left of the && because it must run even without wabeCommands;
        // swapping the operands would drop the station entry in that case.
        if (AddWabeStation(ownDir_, s, w) && req_.wabeCommands)
            create = words_.create + (kind == EntryKind::Code ? n : s) + "," + w + ",," + words_.end;
        change = words_.change + n + "," + num_ + ";";
        break;
    }
    case NetNumberingClass::Mixed:
        if (virtualSwitch_) {
            // A VNAC of 9999 counts as none: nothing is put before the number and the list in the
            // create line stays empty.
            const bool none = vnac_.toInt() == 9999;
            const QString v = none ? QString() : vnac_;
            const QString l = none ? QString() : VnacWabe(ownDir_, vnac_);
            if (AddWabeStation(ownDir_, n, l) && req_.wabeCommands)
                create = words_.create + n + "," + l + ",," + words_.end;
            // The VNAC goes before the number in the change line but not in the create line: VNAC
            // 7, number 4711 and cross-dial number 98 give "CHA-WABE:74711,98;" after a create
            // line for 4711.
            change = words_.change + v + n + "," + num_ + ";";
        } else {
            // Without virtual numbering on the own side both lines use the number stripped of its
            // virtual-node prefix, and no station is entered.
            const QString s = S(n);
            if (req_.wabeCommands) create = words_.create + s + ",,," + words_.end;
            change = words_.change + s + "," + num_ + ";";
        }
        break;
    case NetNumberingClass::Undetermined:
        return;
    }
    // The test has to come before Store, which would make each number look known. A number known
    // to a delta gets no lines, yet Store still runs to set its Status back to 1 and so keep it
    // from being removed.
    if (req_.mode == 0 || !Exists(n)) {
        if (!create.isEmpty()) Write(create);
        Write(change);
    }
    Store(n);
}

void DialPlanRun::RangeLines(const QString& range, const QString& wabeVv) {
    // Takes "4524&&4587" apart: the mark is found at index 4, so the first end is 4524, and the
    // text after the last & is 4587.
    const qsizetype split = range.indexOf(QStringLiteral("&&"));
    const QString firstText = range.left(split), lastText = range.mid(range.lastIndexOf(u'&') + 1);
    const qint64 from = firstText.toLongLong(), to = lastText.toLongLong();
    switch (cls_) {
    case NetNumberingClass::Plain:
        Write(words_.create + range + ",,," + words_.end);
        Write(words_.change + range + "," + num_ + ";");
        break;
    case NetNumberingClass::AllVirtual: {
        bool created = false;
        // The loop has no early exit, since each number of the block needs its own station entry;
        // one new station is enough for the create line of the whole block.
        for (qint64 n = from; n <= to; ++n)
            if (AddWabeStation(ownDir_, S(QString::number(n)), wabeVv)) created = true;
        // The list of the last number stands for the whole block here, as one line can carry only
        // one list.
        if (created && req_.wabeCommands)
            Write(words_.create + S(firstText) + "&&" + S(lastText) + "," + W(lastText) + ",," + words_.end);
        Write(words_.change + range + "," + num_ + ";");
        break;
    }
    case NetNumberingClass::Mixed:
        if (virtualSwitch_) {
            const bool created = AddWabeStation(otherDir_, range, wabeVv) && req_.wabeCommands;
            const bool none = vnac_.toInt() == 9999;
            const QString v = none ? QString() : vnac_;
            const QString l = none ? QString() : VnacWabe(otherDir_, vnac_);
            if (created) Write(words_.create + range + "," + l + ",," + words_.end);
            // The VNAC is put before both ends: VNAC 7 turns 4524&&4587 into 74524&&74587.
            Write(words_.change + v + QString::number(from) + "&&" + v + QString::number(to) + "," + num_ +
                  ";");
        } else {
            const QString r = S(firstText) + "&&" + S(lastText);
            if (req_.wabeCommands) Write(words_.create + r + ",,," + words_.end);
            Write(words_.change + r + "," + num_ + ";");
        }
        break;
    case NetNumberingClass::Undetermined:
        break;
    }
}

// One admin-port range prefix + first .. prefix + last (two digits after the prefix). First generation: its
// lines, then its rows. Delta: its rows confirmed or added; the lines only when its last number was new.
void DialPlanRun::Range(const QString& prefix, int first, int last, const QString& wabeVv) {
    // Padding keeps the numbers of a block equally long: prefix 45 with 7 gives 4507, and 0..23
    // gives 4500&&4523.
    const auto number = [&](int i) { return prefix + QString::number(i).rightJustified(2, u'0'); };
    const QString range = number(first) + "&&" + number(last);
    if (req_.mode == 0) {
        RangeLines(range, wabeVv);
        for (int i = first; i <= last; ++i)
            Store(number(i));
        return;
    }
    // Read before the loop, because Confirm adds missing rows and the answer would then be true
    // for each block.
    const bool lastWasThere = Exists(number(last));
    for (int i = first; i <= last; ++i)
        Confirm(number(i));
    if (!lastWasThere) RangeLines(range, wabeVv);
}

void DialPlanRun::AdminPorts(const QString& prefix, const QString& sprefix, const QString& wabeVv, int type,
                             int qmx) {
    // A board without PREFIX has no block 0..23; the block 24..87 hangs on SPREFIX instead and is
    // written for each board that gets here.
    if (!prefix.isEmpty()) Range(prefix, 0, 23, wabeVv);
    Range(sprefix, 24, 87, wabeVv);
    // The delta takes every type above 3, the first generation type 4 alone.
    const bool typeFits = req_.mode == 0 ? type == 4 : type > 3;
    // With PREFIX set, QMX 3 and type 4 a board gets four blocks, 0..23, 24..87, 88..95 and
    // 96..99; QMX 4 has the first three of them.
    if (qmx >= 3 && qmx <= 4 && typeFits) Range(prefix, 88, 95, wabeVv);
    if (qmx == 3) Range(prefix, 96, 99, wabeVv);
}

void DialPlanRun::Board(const Field& codeField, const Field& sprefixField, const Field& prefixField,
                        const Field& wabeVvField, const Field& typeField, const Field& boardField, int qmx) {
    const QString code = Text(codeField), sprefix = Text(sprefixField), prefix = Text(prefixField);
    const QString what = Translate("Baugruppe") + " " + Text(boardField) + " (" + QString::number(m_) + "), ";
    // Every value that becomes part of a number is checked before the board's first line.
    bool ok = true;
    // The checks do not stop at the first bad value, so one run names all of them. SAKENNZ and
    // PREFIX may be empty, and PREFIX is looked at only when the admin ports that use it are
    // wanted.
    if (!IsDigitString(sprefix)) Skip(what + "SPREFIX", sprefix), ok = false;
    if (!code.isEmpty() && !IsDigitString(code)) Skip(what + "SAKENNZ", code), ok = false;
    if (req_.adminPorts && !prefix.isEmpty() && !IsDigitString(prefix))
        Skip(what + "PREFIX", prefix), ok = false;
    if (!ok) return;
    // The hunting code is the board's main number; without one, port 24 takes its place, so
    // SPREFIX 45 gives 4524.
    Emit(code.isEmpty() ? sprefix + "24" : code, code.isEmpty() ? EntryKind::Port : EntryKind::Code);
    if (req_.adminPorts) AdminPorts(prefix, sprefix, Text(wabeVvField), int(typeField.AsInteger()), qmx);
    // From QMX 2 on the board has a second number right after the first: 4701 after code 4700, or
    // 4525 after 4524.
    if (qmx > 1)
        Emit(code.isEmpty() ? sprefix + "25" : QString::number(code.toLongLong() + 1),
             code.isEmpty() ? EntryKind::Port : EntryKind::Code);
}

void DialPlanRun::RemoveLine(const QString& callNum, int dbNum) {
    // Looked up anew from the row, since the fields of the object still describe the last visited
    // member, not the one the gone number belonged to.
    const QString otherDir = MemberNodeFolder(QString::number(dbNum));
    const bool virtualClass = cls_ == NetNumberingClass::AllVirtual || cls_ == NetNumberingClass::Mixed;
    if (cls_ == NetNumberingClass::Plain) {
        Write(words_.remove + callNum + ",,," + words_.end);
    } else if (virtualClass && !req_.wabeCommands) {
        // Has to be tested before the two class branches below: without WABE commands the number
        // is not deleted but set to 0, as in "AE-WABE:4711,0;".
        Write(words_.reset + callNum + ",0;");
    } else if (cls_ == NetNumberingClass::AllVirtual) {
        Write(words_.remove + StripVirtualNodePrefix(otherDir, callNum) + "," +
              CompressWabeList(GetNumberWabe(otherDir, callNum, true)) + ",," + words_.end);
    } else if (cls_ == NetNumberingClass::Mixed) {
        QString s, l;
        if (virtualSwitch_) {
            s = StripVirtualNodePrefix(ownDir_, callNum);
            // The pair may be gone together with the number. The list then stays empty and the
            // line reads "DEL-WABE:CD,4711,,,STN;".
            const Pair p = PairOf(*net_, g_, dbNum);
            if (p.found && p.vnac.toInt() != 9999) l = VnacWabe(ownDir_, p.vnac);
        } else {
            s = StripVirtualNodePrefix(otherDir, callNum);
        }
        Write(words_.remove + s + "," + l + ",," + words_.end);
    }
}

void DialPlanRun::Member(FolderDatabase& net, const NetMemberRow& m) {
    const Pair pair = PairOf(net, g_, m.nodeCount);
    // Each early return in this method leaves the member's rows unconfirmed, so in a delta Run
    // removes those that no other member confirms.
    if (!pair.found || pair.numbering != 1) return;
    otherDir_ = MemberNodeFolder(QString::number(m.nodeCount));
    if (otherDir_.isEmpty() || !FolderDatabase::Exists(otherDir_)) return;
    FolderDatabase other(otherDir_, FolderDatabase::Mode::ReadOnly);
    RecordSet global(other, QStringLiteral("GLOBAL"));
    global.Open();
    if (global.IsEmpty()) return;
    if (!IsDigitString(pair.number)) {
        Skip(m.name + ", NUMBER", pair.number);
        return;
    }
    // An empty VNAC is allowed, but a filled one must be digits because it becomes the front part
    // of dialled numbers.
    if (!pair.vnac.isEmpty() && !IsDigitString(pair.vnac)) {
        Skip(m.name + ", VNAC", pair.vnac);
        return;
    }
    m_ = m.nodeCount;
    num_ = pair.number;
    vnac_ = pair.vnac;
    const int qmx = int(global.FieldByName("QMX_VERS").AsInteger());

    // Board takes these columns by position, so their order here must match the arguments of the
    // call below.
    Query boards(other, QStringLiteral("SELECT SAKENNZ, SPREFIX, PREFIX, WABE_VV, BRQ_TYPE, KRMB FROM KRMB "
                                       "ORDER BY KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next())
        Board(boards.Fields(0), boards.Fields(1), boards.Fields(2), boards.Fields(3), boards.Fields(4),
              boards.Fields(5), qmx);

    // NULL needs its own test, as a comparison with NULL is not true in SQL and such subscribers
    // would drop out.
    Query users(other, QStringLiteral("SELECT Rufnummer FROM USER WHERE Status < 16384 OR Status IS NULL "
                                      "ORDER BY Rufnummer"));
    users.Open();
    for (users.First(); !users.Eof(); users.Next()) {
        const QString number = Text(users.Fields(0));
        if (!IsDigitString(number)) {
            Skip(Translate("Teilnehmer") + " (" + QString::number(m_) + ")", number);
            continue;
        }
        Emit(number, EntryKind::Subscriber);
    }
}

void DialPlanRun::Run() {
    FolderDatabase net(req_.netDir, FolderDatabase::Mode::ReadOnly);
    net_ = &net;
    const QList<NetMemberRow> members = NetMemberRows(net);
    bool ownActive = false;
    for (const NetMemberRow& m : members)
        if (m.name == req_.nodeName) g_ = m.nodeCount, ownActive = m.active;

    own_.Open(ownDir_);
    // An older node folder may lack the table; its definition then comes from the Empty database,
    // before the transaction begins.
    if (!own_.TableExists(QStringLiteral("WABENet"))) {
        FolderDatabase empty(ProgramDataDir() + "Empty", FolderDatabase::Mode::ReadOnly);
        own_.CreateTable(empty.ReadTableDef(QStringLiteral("WABENet")));
    }
    Transaction tx(own_);
    // Mode 1 keeps the rows and marks them as unconfirmed, so that what is still 2 after the walk
    // is known to be gone. Otherwise the record starts empty.
    own_.Exec(req_.mode == 1 ? QStringLiteral("UPDATE WABENet SET Status = 2 WHERE Status = 1")
                             : QStringLiteral("DELETE FROM WABENet"));
    if (req_.mode == 0 || ownActive) {
        for (const NetMemberRow& m : members) {
            // An inactive member is not visited, so in a delta its recorded numbers end up among
            // the removed ones.
            if (m.name == req_.nodeName || !m.active) continue;
            Member(net, m);
            if (ctx_.StepProgress) ctx_.StepProgress();
        }
    }
    if (req_.mode == 1) {
        // IS NOT 1 also matches a NULL Status, which a plain comparison would miss.
        Query gone(own_, QStringLiteral(
                             "SELECT CallNum, DBNum FROM WABENet WHERE Status IS NOT 1 ORDER BY CallNum"));
        gone.Open();
        for (gone.First(); !gone.Eof(); gone.Next())
            RemoveLine(Text(gone.Fields(0)), int(gone.Fields(1).AsInteger()));
        gone.Close();
        // Comes after the removal lines, which take number and member from these very rows.
        own_.Exec(QStringLiteral("DELETE FROM WABENet WHERE Status IS NOT 1"));
    }
    tx.Commit();
}

} // namespace

NetNumberingClass NumberingClassOf(const QString& netDir, const QString& nodeName) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    const QList<NetMemberRow> members = NetMemberRows(net);
    bool ownActive = false;
    for (const NetMemberRow& m : members)
        if (m.name == nodeName) ownActive = m.active;
    if (!ownActive) return NetNumberingClass::Undetermined;
    // Each readable member clears one of the two flags, inactive members included. NUNP_ACTIVE
    // values 1, 1, 0 clear both and give Mixed; if no member can be read both stay true and the
    // class is Undetermined.
    bool noneVirtual = true, allVirtual = true;
    for (const NetMemberRow& m : members) {
        const QString dir = MemberNodeFolder(QString::number(m.nodeCount));
        if (dir.isEmpty() || !FolderDatabase::Exists(dir)) continue;
        try {
            FolderDatabase node(dir, FolderDatabase::Mode::ReadOnly);
            // A missing or empty value becomes 0 and so counts as not virtual.
            if (node.QueryValue(QStringLiteral("SELECT NUNP_ACTIVE FROM GLOBAL")).toInt() == 1)
                noneVirtual = false;
            else
                allVirtual = false;
        } catch (const StoreError&) {
            // A member that cannot be read has no say in the class.
        }
    }
    if (noneVirtual && !allVirtual) return NetNumberingClass::Plain;
    if (!noneVirtual && allVirtual) return NetNumberingClass::AllVirtual;
    if (!noneVirtual && !allVirtual) return NetNumberingClass::Mixed;
    return NetNumberingClass::Undetermined;
}

NetDialPlanResult GenerateWABE(TSectionContext& ctx, const NetDialPlanRequest& request) {
    try {
        // Settled before the run starts, so WABENet stays untouched when the class is
        // Undetermined.
        const NetNumberingClass cls = NumberingClassOf(request.netDir, request.nodeName);
        if (cls == NetNumberingClass::Undetermined) {
            ctx.Gen.Fb().Warning(Translate("Die Nummerierung des Netzes ist nicht bestimmt, es wurden keine "
                                           "Wahlplaneinträge geschrieben:") +
                                     " " + request.nodeName,
                                 false);
            return NetDialPlanResult::Undetermined;
        }
        DialPlanRun(ctx, request, cls).Run();
        return NetDialPlanResult::Written;
    } catch (const StoreError& error) {
        ctx.Gen.Fb().Error(Translate("Datenbankfehler:") + " " + error.Message(), false);
        return NetDialPlanResult::DatabaseError;
    }
}

} // namespace cordavo
