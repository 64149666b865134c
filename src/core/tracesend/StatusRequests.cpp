/*
 * Holds the catalogue of status requests per component and translates their additional bytes
 * between stored hex digits and the fields a user edits. A stored row is read with
 * ReadStatusRequest, its component and type are found in the catalogue by code, and ReadEntry
 * turns the digits of each entry into text or a list selection. On the way back AdditionalDigitsOf
 * joins what WriteEntry makes of the fields, and WriteStatusRequest stores the result. ReadEntry
 * and WriteEntry mirror each other, so a change to one encoding has to be made in both.
 */
#include "core/tracesend/StatusRequests.h"

#include "core/trace/TraceTables.h"
#include "core/upload/ProtocolRecord.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QVariant>
#include <initializer_list>

namespace cordavo {

namespace {

// First and Last are byte numbers counted from 1, both included; one byte is two stored digits.
// The catalogue fills these members by position in braces, so their order must not change.
struct EntryDef {
    const char* Caption;
    int First, Last, Kind, MaxLength;
    EntryProc Proc;
    const char* Fixed = "";
};

// Copies the entries into the slots of the request from the front; slots beyond the list keep
// their defaults. The index is not checked, so a type must not name more entries than Entries has
// slots.
TypeStatusRequest Type(const char* name, int code, std::initializer_list<EntryDef> entries = {}) {
    TypeStatusRequest t;
    t.Name = QString::fromUtf8(name);
    t.Code = code;
    int i = 0;
    for (const EntryDef& e : entries) {
        TypeAdditionalEntries& a = t.Entries[i++];
        a.Caption = QString::fromUtf8(e.Caption);
        a.FirstByte = e.First;
        a.LastByte = e.Last;
        a.Kind = e.Kind;
        a.MaxLength = e.MaxLength;
        a.Proc = e.Proc;
        a.Fixed = QString::fromUtf8(e.Fixed);
    }
    return t;
}

// Same caption and bytes as the next entry, but another encoding: this one stores 2 x port + 1,
// the other the result of PpNumber, both as decimal characters.
const EntryDef kIwuSubscriber{"Subscribers:", 1, 3, EntryList, 0, EntryProc::IwuSubscriber};
const EntryDef kPpSubscriber{"Subscribers:", 1, 3, EntryList, 0, EntryProc::PpSubscriber};
const EntryDef kInstanceIdx{"Instance IDX:", 1, 2, EntryHex2, 0, EntryProc::Hex};
const EntryDef kMemoryAddress{"Memory Address:", 1, 4, EntryHex4, 0, EntryProc::Hex};
const EntryDef kBsNumber{"BS number:", 1, 2, EntryList, 0, EntryProc::BsNumber};

// Shown to the user but not chosen by them. StatusTypeIndex also compares this value to tell types
// with the same code apart.
EntryDef Constant(const char* value) {
    return {"Constant:", 1, 2, EntryFixed, 0, EntryProc::Fixed, value};
}

// Within a type the entries have to start at byte 1 and follow each other without a gap, because
// AdditionalDigitsOf joins them in order and does not look at FirstByte. "Length:" at 5 to 6 thus
// needs the four address bytes before it.
QList<TypeLWComponent> MakeCatalogue() {
    QList<TypeLWComponent> c;
    c.append({"IWU",
              10,
              {Type("Type with Extension", 0, {kIwuSubscriber}), Type("Type without Extension", 1),
               Type("Type with Extension_CPPPSEP", 2, {kIwuSubscriber}),
               Type("Type with Extension_SWUPPSEP", 3, {kIwuSubscriber})}});
    c.append({"CTRL3MUX",
              13,
              {Type("PMIDP_STRQ_READ_DATABASE", 1), Type("PMIDP_STREQ_QELEMS", 2),
               Type("PMIDP_STREQ_SWITCH_PORTAL_ON", 3), Type("PMIDP_STREQ_SWITCH_PORTAL_OFF", 4),
               Type("PMIDP_STREQ_STATE_OF_PORTAL", 5), Type("PMIDP_STREQ_READ_STATCOUNTERS", 6),
               Type("PMIDP_STREQ_RESET_STATCOUNTERS", 7)}});
    TypeLWComponent dectl3{"DECTL3", 6, {}};
    // These requests have no symbolic name: 1 to 6 and 10 take a subscriber, 9 takes eight
    // characters, and 7 and 8 take nothing.
    for (int code = 1; code <= 10; ++code) {
        if (code <= 6 || code == 10)
            dectl3.StatusRequests << Type("", code, {kPpSubscriber});
        else if (code == 9)
            dectl3.StatusRequests << Type("", code, {{"PMID:", 1, 8, EntryText, 8, EntryProc::Text}});
        else
            dectl3.StatusRequests << Type("", code);
    }
    c.append(dectl3);
    // Three selectors with the same caption and byte; they differ in the value list that
    // EntryValueList gives for their Proc.
    const EntryDef feiDb{"DB Selector:", 1, 1, EntryList, 0, EntryProc::FeiDataBases};
    const EntryDef idDb{"DB Selector:", 1, 1, EntryList, 0, EntryProc::DataBaseIds};
    const EntryDef pmidDb{"DB Selector:", 1, 1, EntryList, 0, EntryProc::PmidDataBases};
    c.append(
        {"DLCH",
         4,
         {Type("DLCH_SR_TYPE_FEI_TO_INST_ID_TABLE", 10, {feiDb}),
          Type("DLCH_SR_TYPE_FEI_TO_INST_ID_TABLE_ENTRY", 11,
               {feiDb, {"FEI:", 2, 3, EntryHex2, 0, EntryProc::Hex}}),
          Type("DLCH_SR_TYPE_INST_ID_TO_INST_IDX_TABLE", 12, {idDb}),
          Type("DLCH_SR_TYPE_INST_ID_TO_INST_IDX_TABLE_ENTRY", 13,
               {idDb, {"Instance ID:", 2, 5, EntryHex4, 0, EntryProc::Hex}}),
          Type("DLCH_SR_TYPE_PMID_TO_INST_ID_TABLE", 14, {pmidDb}),
          Type("DLCH_SR_TYPE_PMID_TO_INST_ID_TABLE_ENTRY", 15,
               {pmidDb,
                {"Reg. Idx:", 2, 2, EntryText, 1, EntryProc::Hex},
                {"Home BRQ No.:", 3, 4, EntryFixed, 0, EntryProc::HomeBoardHex},
                {"Subscribers:", 5, 5, EntryList, 0, EntryProc::PpSubscriberHex}}),
          Type("DLCH_SR_TYPE_NEXT_FREE_FEI", 20, {{"FEI Counter:", 1, 1, EntryList, 0, EntryProc::FeiTypes}}),
          Type("DLCH_SR_TYPE_NR_OF_FREE_AND_ALLOC_INST", 21,
               {{"Instance Type:", 1, 1, EntryList, 0, EntryProc::InstanceTypes}}),
          Type("DLCH_SR_TYPE_NEXT_FREE_TIMER_ID", 22),
          Type("DLCH_SR_TYPE_BRCC_ALL_INST", 30),
          Type("DLCH_SR_TYPE_BRCC_INST_BY_IDX", 31, {kInstanceIdx}),
          Type("DLCH_SR_TYPE_BRCC_MWI_AND_DPS_COUNTERS", 32),
          Type("DLCH_SR_TYPE_CHOC_ALL_INST", 40),
          Type("DLCH_SR_TYPE_CHOC_INST_BY_IDX", 41, {kInstanceIdx}),
          Type("DLCH_SR_TYPE_LEGC_BS_ALL_INST", 50),
          Type("DLCH_SR_TYPE_LEGC_BS_INST_BY_IDX", 51, {kInstanceIdx}),
          Type("DLCH_SR_TYPE_LEGC_PL_ALL_INST", 60),
          Type("DLCH_SR_TYPE_LEGC_PL_INST_BY_IDX", 61, {kInstanceIdx}),
          Type("DLCH_SR_TYPE_SRCC_ALL_INST", 70),
          Type("DLCH_SR_TYPE_SRCC_INST_BY_IDX", 71, {kInstanceIdx}),
          Type("DLCH_SR_TYPE_TRC_ALL_INST", 80),
          Type("DLCH_SR_TYPE_TRC_INST_BY_IDX", 81, {kInstanceIdx}),
          Type("", 1),
          Type("", 2, {kPpSubscriber}),
          Type("", 3),
          Type("", 4,
               {{"Home BRQ No.:", 1, 3, EntryFixed, 0, EntryProc::HomeBoardText},
                {"Subscribers:", 4, 6, EntryList, 0, EntryProc::PpSubscriber}})}});
    // These take characters, not hex digits: a three-character field fills three bytes, which is
    // why "PP Number:" starts at byte 4 behind the home board.
    const EntryDef codeOfVar{"Code of the var.:", 1, 2, EntryText, 2, EntryProc::Text};
    const EntryDef homeText{"Home BRQ No.:", 1, 3, EntryFixed, 0, EntryProc::HomeBoardText};
    const EntryDef ppNumber{"PP Number:", 4, 6, EntryText, 3, EntryProc::Text};
    c.append(
        {"DMC",
         7,
         {Type("DMC_STATIC_SINGLE_ADDRESS", 11, {codeOfVar}), Type("DMC_DYNAMIC_ADDRESSES_MIP", 12),
          Type("DMC_DYNAMIC_ADDRESSES_MIS", 13), Type("DMC_DYNAMIC_ADDRESSES_SMP", 14),
          Type("DMC_DYNAMIC_ADDRESSES_SMS", 15), Type("DMC_DYNAMIC_ADDRESSES_SMW", 16),
          Type("DMC_DYNAMIC_ADDRESSES_F_PARTY", 17, {homeText, ppNumber}), Type("DMC_RESOURCES", 21),
          Type("DMC_STAT_MEMORY_VALUE", 22, {codeOfVar}),
          Type("DMC_STAT_DEREF_MEMORY_VALUE", 23, {codeOfVar}),
          Type("DMC_STATUS_PARTY", 30, {homeText, ppNumber}),
          Type("DMC_STATUS_INSTANCE", 40, {{"Instance Address:", 1, 7, EntryText, 7, EntryProc::Text}})}});
    c.append({"ISS",
              12,
              {Type("General ISS Data", 1), Type("GPS/BRQSM - INFO", 3), Type("GPS Data", 4),
               Type("MS Data", 5), Type("PeerBoard Data", 6), Type("PeerNode Data", 7)}});
    c.append({"Layer_2", 2, {Type("", 0, {{"BSIDX:", 1, 2, EntryText, 2, EntryProc::Text}})}});
    // Code 3 stands here three times. Its types differ in the constant alone, "00", "93" or "32",
    // so a new one needs a constant of its own to be found again.
    c.append({"LLME",
              3,
              {Type("ELIC memory dump", 1, {Constant("15")}),
               Type("Query of BS usage statistics", 2, {Constant("00")}),
               Type("Connection data dump", 3, {Constant("00")}),
               Type("Switch on/off the ELIC driver trace", 3, {Constant("93")}),
               Type("Dump of ADPCM usage statistics", 3, {Constant("32")}),
               Type("Status information dump", 4, {Constant("00")}),
               Type("Concentrated dump of ELIC and connections", 5, {Constant("00")})}});
    c.append({"MDB",
              8,
              {Type("Query the subscriber data", 1, {kPpSubscriber}),
               Type("Query the BRQ data (BRQ, Node, Group-Index)", 2),
               Type("Query the system data (System-ID, EMC, ...)", 3)}});
    c.append({"KRMBCO", 5, {Type("", 0)}});
    c.append(
        {"STB",
         9,
         {Type("STB_STATUS_TYP_STATE", 1),
          Type("STB_STATUS_TYP_BS_DATA", 2, {kBsNumber}),
          Type("STB_STATUS_TYP_ERROR", 3),
          Type("STB_STATUS_TYP_MEMORY", 4, {{"Sub. Type:", 1, 1, EntryList, 0, EntryProc::MemorySubTypes}}),
          Type("STB_STATUS_TYP_L1L2ERR", 5),
          Type("STB_STATUS_TYP_OVERLOAD", 6),
          Type("STB_STATUS_TYP_READ_BLOCK", 7,
               {kMemoryAddress, {"Length:", 5, 6, EntryHex2, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_WRITE_BYTE", 8,
               {kMemoryAddress, {"Data Byte:", 5, 5, EntryHex1, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_WRITE_WORD", 9,
               {kMemoryAddress, {"Data Word:", 5, 6, EntryHex2, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_WRITE_PTR", 10,
               {kMemoryAddress, {"Poiner Data:", 5, 8, EntryHex4, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_FILL_BLOCK", 11,
               {kMemoryAddress,
                {"Length:", 5, 6, EntryHex2, 0, EntryProc::Hex},
                {"Data Byte:", 7, 7, EntryHex1, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_CLEAR_MEM_STAT", 22),
          Type("STB_STATUS_TYP_READ_MEM_STAT_POOL", 23),
          Type("STB_STATUS_TYP_READ_MEM_STAT_HEAP", 24),
          Type("STB_STATUS_TYP_EVENT_REPORT", 25),
          Type("STB_STATUS_TYP_LED_STATUS", 26),
          Type("STB_STATUS_TYP_BS_DIAG", 27,
               {kBsNumber, {"Diag. Req.:", 3, 3, EntryList, 0, EntryProc::DiagnosisRequests}}),
          Type("STB_STATUS_TYP_SET_V24", 28, {{"Baudrate:", 1, 4, EntryHex4, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_TRACE_BUF_STATE", 30, {{"Trace Buffer:", 1, 1, EntryHex1, 0, EntryProc::Hex}}),
          Type("STB_STATUS_TYP_PASSIVE_TRACE", 31)}});
    return c;
}

QString Zeros(int bytes) {
    return QString(2 * bytes, u'0');
}

// Digits with "0" in front up to 2 x n; never cut.
QString PadDigits(const QString& digits, int bytes) {
    return digits.rightJustified(2 * bytes, u'0');
}

// The characters the stored digits spell as a whole number; -1 when they spell none.
int StoredNumber(const QString& digits, bool hex) {
    // Hex digits are read as a number directly; otherwise they are first turned into characters
    // and those are read as decimal. Empty, unreadable and overflowing input gives -1, which
    // callers take as no selection.
    bool ok = false;
    const int n = hex ? digits.toInt(&ok, 16) : HexToText(digits).trimmed().toInt(&ok);
    return ok && !digits.isEmpty() ? n : -1;
}

// The port a stored PP number names.
int PortOfPpNumber(int c) {
    // Reverses PpNumber: an odd number belongs to ports 88 to 151, an even one to ports from 152.
    // So 25 gives 12 + 88 = 100, and 16 gives 8 + 152 = 160. The way back holds for odd numbers up
    // to 127; 129 would already give 152.
    return c % 2 ? (c - 1) / 2 + 88 : c / 2 + 152;
}

// Lists every subscriber and selects the one on the given port; a port of -1 selects none. If
// several share the port, the last one is selected.
EntryShown SubscriberList(const StatusRequestContext& context, int port) {
    EntryShown shown;
    for (qsizetype i = 0; i < context.Subscribers.size(); ++i) {
        shown.Items << context.Subscribers[i].Number;
        if (port >= 0 && context.Subscribers[i].Port.trimmed().toInt() == port) shown.Selected = int(i);
    }
    return shown;
}

// The port of the first subscriber list entry with the chosen call number; -1 for none.
int ChosenPort(const EntryShown& value, const StatusRequestContext& context) {
    // The index refers to the Items that came with the value, so it is checked against them and
    // not against the context. The call number found there then leads to the port.
    if (value.Selected < 0 || value.Selected >= value.Items.size()) return -1;
    const QString number = value.Items[value.Selected];
    for (const TraceSubscriber& s : context.Subscribers)
        if (s.Number == number) {
            bool ok = false;
            const int port = s.Port.trimmed().toInt(&ok);
            return ok ? port : -1;
        }
    return -1;
}

// A number in n bytes of hex, two's complement for a negative one.
QString HexNumber(qint64 n, int bytes) {
    // A shift by 64 bits would be undefined, hence the separate case for eight bytes. For one byte
    // the mask is FF: 25 gives "19", -1 gives "FF", and 300 loses its upper part and gives "2C".
    const quint64 mask = bytes >= 8 ? ~quint64(0) : (quint64(1) << (8 * bytes)) - 1;
    return PadDigits(QString::number(quint64(n) & mask, 16).toUpper(), bytes);
}

} // namespace

QString TypeStatusRequest::ListText() const {
    return (Name.isEmpty() ? QStringLiteral("NO SYMBOLIC NAME") : Name) + " - Code: " + QString::number(Code);
}

// Built at the first call and kept until the program ends, so references into it stay valid.
const QList<TypeLWComponent>& StatusRequestCatalogue() {
    static const QList<TypeLWComponent> catalogue = MakeCatalogue();
    return catalogue;
}

// Gives the position in the catalogue, not the code: code 13 is the second component and gives 1.
int StatusComponentIndex(int code) {
    const QList<TypeLWComponent>& c = StatusRequestCatalogue();
    for (int i = 0; i < c.size(); ++i)
        if (c[i].Code == code) return i;
    return -1;
}

// A code alone can fit several types, so a type whose first entry is a constant is also compared
// with the stored digits. In "LLME", code 3 with digits that spell "93" gives index 3; digits that
// fit none of its constants give 2, the first type with that code.
int StatusTypeIndex(const TypeLWComponent& component, int code, const QString& additionalDigits) {
    int first = -1;
    for (int i = 0; i < component.Count(); ++i) {
        const TypeStatusRequest& t = component.StatusRequests[i];
        if (t.Code != code) continue;
        if (first < 0) first = i;
        const TypeAdditionalEntries& e = t.Entries[0];
        if (e.Proc == EntryProc::Fixed &&
            ReadDataFromSRDb(additionalDigits, e.FirstByte, e.LastByte) == TextToHex(e.Fixed, e.Bytes()))
            return i;
    }
    return first;
}

// The position in these lists is what Selected holds, while the two-digit value is what gets
// stored, and the two need not agree: "MEM_HEAP" is at position 3 but is stored as "04". A Proc
// without a list gives an empty one.
QList<EntryListValue> EntryValueList(EntryProc proc) {
    switch (proc) {
    case EntryProc::FeiDataBases:
        return {{"BRCC-DB-TRC-FEI", "00"},  {"CHOC-DB-CHOC-FEI", "01"}, {"CHOC-DB-LEGC-FEI", "02"},
                {"LEGC-DB-BS-LR", "03"},    {"LEGC-DB-LEGC-FEI", "04"}, {"LEGC-DB-TRC-FEI", "05"},
                {"SRCC-DB-CHOC-FEI", "06"}, {"SRCC-DB-DLCH-FEI", "07"}, {"SRCC-DB-TRC-FEI", "08"},
                {"TRC-DB-ICMUX-FEI", "09"}, {"TRC-DB-TRC-FEI", "0A"}};
    case EntryProc::DataBaseIds:
        return {{"BRCC-DB-ID", "20"},
                {"CHOC-DB-ID", "21"},
                {"LEGC-DB-ID", "22"},
                {"SRCC-DB-ID", "23"},
                {"TRC-DB-ID", "24"}};
    case EntryProc::PmidDataBases:
        return {{"BRCC-DB-PMID", "30"}, {"CHOC-DB-PMID", "31"}};
    case EntryProc::FeiTypes:
        return {{"FEI-TYPE-LEGC", "40"},
                {"FEI-TYPE-CHOC", "41"},
                {"FEI-TYPE-DLCH", "42"},
                {"FEI-TYPE-TRC", "43"}};
    case EntryProc::InstanceTypes:
        return {{"INST-TYPE-BRCC", "50"}, {"INST-TYPE-LEGC-BS", "51"}, {"INST-TYPE-LEGC-PL", "52"},
                {"INST-TYPE-CHOC", "53"}, {"INST-TYPE-SRCC", "54"},    {"INST-TYPE-TRC", "55"}};
    case EntryProc::DiagnosisRequests:
        return {{"TRACEMASK_ID", "00"}, {"MRE_ID", "01"}, {"MWR_ID", "02"}, {"HANGON_ID", "03"}};
    case EntryProc::MemorySubTypes:
        return {{"MEM_ALL", "00"},
                {"MEM_POOLTABLE", "01"},
                {"MEM_POOL", "02"},
                {"MEM_HEAP", "04"},
                {"MEM_AVAIL", "08"}};
    default:
        return {};
    }
}

// Ports 88 to 151 give the odd numbers 1 to 127, ports from 152 the even numbers from 0: 100 gives
// 25, 160 gives 16. A port below 88 gives a negative number, which SubscriberTraceId rejects.
int PpNumber(int port) {
    return port <= 151 ? (port - 88) * 2 + 1 : (port - 152) * 2;
}

// Gives the board number and the PpNumber of the port as two hex bytes: board 12 and port 100 give
// "0C 19". The first subscriber with the call number decides, even when its values do not fit.
QString SubscriberTraceId(const QList<TraceSubscriber>& subscribers, const QString& number) {
    for (const TraceSubscriber& s : subscribers) {
        if (s.Number != number) continue;
        bool boardOk = false, portOk = false;
        const int board = s.Board.trimmed().toInt(&boardOk);
        const int port = s.Port.trimmed().toInt(&portOk);
        const int pp = portOk ? PpNumber(port) : -1;
        // Both numbers must fit one byte, which limits the ports to 88 to 279. An unreadable port
        // has been made -1 above and fails here too.
        if (!boardOk || board < 0 || board > 255 || pp < 0 || pp > 255) return QString();
        return HexNumber(board, 1) + u' ' + HexNumber(pp, 1);
    }
    return QString();
}

// Takes the bytes first to last, counted from 1, after dropping blanks: bytes 2 to 3 of "01 02 03
// 04" give "0203". Digits that end too early give a shorter or empty result.
QString ReadDataFromSRDb(const QString& additionalDigits, int first, int last) {
    const QString digits = QString(additionalDigits).remove(u' ');
    return digits.mid(2 * (first - 1), 2 * (last - first + 1));
}

// Decodes by Proc: text fields fill Text, list fields fill Items and Selected. A stored value that
// fits no list item leaves the selection unset.
EntryShown ReadEntry(const TypeAdditionalEntries& entry, const QString& additionalDigits,
                     const StatusRequestContext& context) {
    const QString digits = ReadDataFromSRDb(additionalDigits, entry.FirstByte, entry.LastByte);
    EntryShown shown;
    switch (entry.Proc) {
    case EntryProc::None:
        break;
    case EntryProc::Hex: {
        QStringList bytes;
        for (qsizetype i = 0; i < digits.size(); i += 2)
            bytes << digits.mid(i, 2);
        shown.Text = bytes.join(u' ');
        break;
    }
    case EntryProc::Text:
        shown.Text = HexToText(digits);
        break;
    case EntryProc::IwuSubscriber: {
        const int c = StoredNumber(digits, false);
        // Undoes the 2 x port + 1 of WriteEntry: a stored 11 gives port 5.
        shown = SubscriberList(context, c >= 0 ? (c - 1) / 2 : -1);
        break;
    }
    case EntryProc::PpSubscriber:
    case EntryProc::PpSubscriberHex: {
        const int c = StoredNumber(digits, entry.Proc == EntryProc::PpSubscriberHex);
        shown = SubscriberList(context, c >= 0 ? PortOfPpNumber(c) : -1);
        break;
    }
    case EntryProc::HomeBoardHex:
    case EntryProc::HomeBoardText:
        // Comes from the board being edited and not from the stored digits, so an old board number
        // in the row is not shown.
        shown.Text = QString::number(context.BoardKey);
        break;
    case EntryProc::Fixed:
        shown.Text = entry.Fixed;
        break;
    case EntryProc::BsNumber: {
        const int c = StoredNumber(digits, false);
        // The items are 0 to 23, so the position is the number itself; a stored number outside
        // that range selects none.
        for (int i = 0; i < 24; ++i)
            shown.Items << QString::number(i);
        if (c >= 0 && c < 24) shown.Selected = c;
        break;
    }
    default: {
        // Covers the procs with a value list. The first item with the stored value is selected,
        // upper or lower case alike, and empty digits select none.
        const QList<EntryListValue> values = EntryValueList(entry.Proc);
        for (int i = 0; i < values.size(); ++i) {
            shown.Items << QLatin1String(values[i].Caption);
            if (shown.Selected < 0 && !digits.isEmpty() &&
                digits.compare(QLatin1String(values[i].Value), Qt::CaseInsensitive) == 0)
                shown.Selected = i;
        }
        break;
    }
    }
    return shown;
}

// Encodes one field into the digits of its bytes. A missing choice or an unreadable board gives
// zeros of full width, not an empty text, because the entries behind it would otherwise move
// forward.
QString WriteEntry(const TypeAdditionalEntries& entry, const EntryShown& value,
                   const StatusRequestContext& context) {
    const int n = entry.Bytes();
    switch (entry.Proc) {
    case EntryProc::None:
        return QString(2 * n, u'F');
    case EntryProc::Hex:
        // A masked field's blank digit positions count 0; an unmasked one's digits get "0" in front.
        if (entry.Kind == EntryText) return PadDigits(QString(value.Text).remove(u' ').toUpper(), n);
        // A blank field comes back empty from MakeUpHexField, and the padding then makes it zeros.
        return PadDigits(MakeUpHexField(value.Text, n).remove(u' '), n);
    case EntryProc::Text:
    case EntryProc::Fixed:
    case EntryProc::HomeBoardText:
        return TextToHex(value.Text, n);
    case EntryProc::HomeBoardHex: {
        bool ok = false;
        const qint64 board = value.Text.trimmed().toLongLong(&ok);
        // Stored as a number and not as characters: board 12 in two bytes gives "000C".
        return ok ? HexNumber(board, n) : Zeros(n);
    }
    case EntryProc::IwuSubscriber: {
        const int port = ChosenPort(value, context);
        // The number goes out as characters: port 5 is written as "11".
        return port < 0 ? Zeros(n) : TextToHex(QString::number(2 * port + 1), n);
    }
    case EntryProc::PpSubscriber: {
        const int port = ChosenPort(value, context);
        return port < 0 ? Zeros(n) : TextToHex(QString::number(PpNumber(port)), n);
    }
    case EntryProc::PpSubscriberHex: {
        const int port = ChosenPort(value, context);
        return port < 0 ? Zeros(n) : HexNumber(PpNumber(port), n);
    }
    case EntryProc::BsNumber:
        return value.Selected < 0 ? Zeros(n) : TextToHex(QString::number(value.Selected), n);
    default: {
        const QList<EntryListValue> values = EntryValueList(entry.Proc);
        if (value.Selected < 0 || value.Selected >= values.size()) return Zeros(n);
        // Selected counts within the same list that ReadEntry showed, so both have to use the same
        // Proc.
        return PadDigits(QLatin1String(values[value.Selected].Value), n);
    }
    }
}

// Joins the entries in slot order into the 16 digits of eight bytes. Selector "05" and FEI "12 34"
// give "051234", and the unused rest is filled up to "051234FFFFFFFFFF".
QString AdditionalDigitsOf(const TypeStatusRequest& type, const QList<EntryShown>& values,
                           const StatusRequestContext& context) {
    QString digits;
    for (int i = 0; i < kAdditionalEntries; ++i) {
        const TypeAdditionalEntries& e = type.Entries[i];
        // A field missing from values counts as an empty one, as value(i) gives a default beyond
        // the end.
        digits += e.Kind == EntryNone ? QStringLiteral("FF") : WriteEntry(e, values.value(i), context);
    }
    while (digits.size() < 16)
        digits += u'F';
    // The "FF" of unused slots can go past eight bytes, as with the eight-character "PMID:", so
    // the surplus is cut. Digits that are F throughout mean no additional data and come back
    // empty.
    digits = digits.left(16);
    return digits == QString(16, u'F') ? QString() : digits;
}

// A missing row gives the default values and no error. Status is not among the values returned.
StatusRequestValues ReadStatusRequest(FolderDatabase& db, int key, int index) {
    StatusRequestValues v;
    RecordSet rs(db, QStringLiteral("TR_STAT"));
    rs.SetFilter(QStringLiteral("BRQ = ? AND Filter_Index = ?"), {key, index});
    rs.Open();
    if (rs.IsEmpty()) return v;
    rs.First();
    v.Component = rs.FieldByName("Component").AsString().trimmed();
    v.Type = rs.FieldByName("Type").AsString().trimmed();
    v.Period = rs.FieldByName("Period").AsString().trimmed();
    v.AdditionalDigits = rs.FieldByName("Additional_Digits").AsString().trimmed();
    return v;
}

// Changes an existing row and does not insert one, so without a row for this key and index nothing
// is stored. Status 0 marks the row for the next delta batch.
void WriteStatusRequest(FolderDatabase& db, int key, int index, const StatusRequestValues& v) {
    const auto blank = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    bool ok = false;
    // A component that is not a number, an empty one included, is stored as NULL.
    const int component = v.Component.toInt(&ok);
    db.Exec(QStringLiteral("UPDATE TR_STAT SET Component = ?, Type = ?, Period = ?, Additional_Digits = ?, "
                           "Status = 0 WHERE BRQ = ? AND Filter_Index = ?"),
            {ok ? QVariant(component) : QVariant(), blank(v.Type), blank(v.Period), blank(v.AdditionalDigits),
             key, index});
}

// Empties the rows of the key but keeps them, as WriteStatusRequest needs them to exist. Status 0
// puts the emptied requests into the next delta batch as well.
void ClearStatusRequests(FolderDatabase& db, int key) {
    db.Exec(QStringLiteral("UPDATE TR_STAT SET Period = NULL, Component = NULL, Type = NULL, "
                           "Additional_Digits = NULL, Status = 0 WHERE BRQ = ?"),
            {key});
}

} // namespace cordavo
