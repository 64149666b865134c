#pragma once
#include "core/generate/ParamTable.h"
#include "platform/store/ResultSet.h"

#include <QString>

namespace cordavo {

class RecordSet;
struct TGenResourcen;

// The value functions of the placeholder table (ParamTable.cpp). Each computes the text of its placeholder
// from the generation it is given (PlaceholderContext, ParamRules.h). Placeholders that differ only in the
// field, key or table they read are made by the small factories below; the rest are single functions named
// Get<placeholder>.

// --- Shared by every family ---
ValueFunction Constant(const char* text);
// A field of one of the current rows (PlaceholderContext::BoardTable, GlobalTable, Subscriber), as it is or
// as one card byte with the value taken when the field is blank.
// The field names given to these factories are literals of the placeholder table.
using FieldTable = ResultSet& (PlaceholderContext::*)() const;
ValueFunction FieldText(FieldTable table, const char* field);
ValueFunction FieldByte(FieldTable table, const char* field, const char* blank);
// A text member of the resources (numbers the caller set), as it is.
ValueFunction ResourceText(QString TGenResourcen::*member);
// A text member of the resources as card-data bytes in hex mode.
ValueFunction ResourceHex(QString TGenResourcen::*member, int bytes);

// --- Ports, boards and the node (PortPlaceholders.cpp) ---
using KeyAccessor = void (*)(int port, int kind, int key, bool extended, int cordlessVersion, QString& text);
enum class KeyPrefix { None, BoardPrefix, KeyGroup };
// A key-layout member of the current port: key 1..3, kind 0 (or 1 for the S form); key 0 is the L member,
// the next free port. The prefix is the board's PREFIX or the key group word ("BG"/"AD").
ValueFunction PortKeyValue(KeyPrefix prefix, KeyAccessor accessor, int key, int kind);
// A board field as it is.
ValueFunction BoardText(const char* field);
// A board field as one card byte, with the value taken when the field is blank.
ValueFunction BoardByte(const char* field, const char* blank);
// A board number (of number) without its virtual-node access code, and its compressed dial-plan list.
ValueFunction BoardNumberWithoutNodePrefix(ValueFunction number);
ValueFunction BoardNumberWabe(ValueFunction number);
// The board's hunting code (SAKENNZ, else SPREFIX + "24") and the code one above it.
QString GetHuntCode(const PlaceholderContext& c);
QString GetHuntCodePlusOne(const PlaceholderContext& c);
// The board's line property of the row's field, five digits.
QString GetLineProperty(const PlaceholderContext& c);

QString GetB_KANAL_MNT(const PlaceholderContext& c);
QString GetBSPORT(const PlaceholderContext& c);
QString GetBSPORTLAGE(const PlaceholderContext& c);
QString GetBSSLAVEPORT(const PlaceholderContext& c);
QString GetBSNUM(const PlaceholderContext& c);
QString GetBSTRACERPORT(const PlaceholderContext& c);
QString GetDEREGNR(const PlaceholderContext& c);
QString GetIC_DATA_CONN(const PlaceholderContext& c);
QString GetKN_NAME(const PlaceholderContext& c);
QString GetLAGE(const PlaceholderContext& c);
QString GetNODENO(const PlaceholderContext& c);
QString GetPNAME(const PlaceholderContext& c);
QString GetPORTVON(const PlaceholderContext& c);
QString GetPORTBIS(const PlaceholderContext& c);
QString GetPROP(const PlaceholderContext& c);
QString GetPortAnz(const PlaceholderContext& c);
QString GetBRQ_VERS(const PlaceholderContext& c);
QString GetKRMBNR(const PlaceholderContext& c);
QString GetTRANSPOW(const PlaceholderContext& c);
QString GetUNITYVER(const PlaceholderContext& c);
QString GetVV_END(const PlaceholderContext& c);
QString GetVLVD(const PlaceholderContext& c);
QString GetBRQ24_COUNT(const PlaceholderContext& c);
QString GetPEXON_TYPE(const PlaceholderContext& c);
QString GetFBASE(const PlaceholderContext& c);
QString GetISSTRIGGERS(const PlaceholderContext& c);
QString GetMAC_ADDR(const PlaceholderContext& c);
QString GetVNR_DPLN(const PlaceholderContext& c);

// --- Subscribers and call numbers (SubscriberPlaceholders.cpp) ---
// A subscriber field as it is.
ValueFunction SubscriberText(const char* field);
// A subscriber field as one card byte, with the value taken when the field is blank.
ValueFunction SubscriberByte(const char* field, const char* blank);
// A subscriber field as one card byte in hex mode.
ValueFunction SubscriberHex(const char* field);
// A subscriber's handset identity as 13 card bytes in decimal mode, all "FF" when the field is blank.
ValueFunction SubscriberIdentity(const char* field);
// The compressed dial-plan list of a subscriber number.
ValueFunction SubscriberNumberWabe(ValueFunction number);
// The subscriber's port: the row's, or the free port chosen for a master.
ValueFunction SubscriberPort();
// The subscriber's number: the current row's while the whole node is generated, else the one the caller set.
QString GetRUFNU(const PlaceholderContext& c);
// The same, kept while the row's number stays.
ValueFunction SubscriberCallNumber();

QString GetQMXPIN(const PlaceholderContext& c);
QString GetDIGODIS(const PlaceholderContext& c);
QString GetECHO_PAR(const PlaceholderContext& c);
QString GetGETLNNU(const PlaceholderContext& c);
QString GetNAME(const PlaceholderContext& c);
QString GetPIN1(const PlaceholderContext& c);
QString GetPP_LOC(const PlaceholderContext& c);
QString GetPP_TYPE(const PlaceholderContext& c);
QString GetPT_CAP(const PlaceholderContext& c);
QString GetBRQ_CAP(const PlaceholderContext& c);
QString GetRNGI(const PlaceholderContext& c);
QString GetRNGZ1(const PlaceholderContext& c);
QString GetRNGZ2(const PlaceholderContext& c);
QString GetRUFNU7(const PlaceholderContext& c);
QString GetRUFNU7S(const PlaceholderContext& c);
QString GetAUTHCAT(const PlaceholderContext& c);
QString GetPP_Anmelde_PIN(const PlaceholderContext& c);
QString GetEXTRUFNU(const PlaceholderContext& c);
QString GetEXTMSNNU(const PlaceholderContext& c);
QString GetEXTOLDRUFNU(const PlaceholderContext& c);
QString GetPP_VNAC(const PlaceholderContext& c);
QString GetPP_UAK(const PlaceholderContext& c);
QString GetPP_DEV_NAME(const PlaceholderContext& c);

// --- Node-wide settings (NodePlaceholders.cpp) ---
// A GLOBAL field as it is.
ValueFunction GlobalText(const char* field);
// A GLOBAL field as one card byte, with the value taken when the field is blank.
ValueFunction GlobalByte(const char* field, const char* blank);
// A switch of the line-card software: the field's own value on a cordless version above 0, else "0".
ValueFunction SoftwareSwitch(const char* field);
// An EMC field: five digits as two card bytes.
ValueFunction EmcValue(const char* field);

QString GetDECTID(const PlaceholderContext& c);
QString GetEXT1(const PlaceholderContext& c);
// The node's carrier frequency as card bytes, kept while FP_FREQ stays.
ValueFunction NodeFrequency();
QString GetFREQBAND(const PlaceholderContext& c);
QString GetLWVAR(const PlaceholderContext& c);
QString GetMAX_CARD(const PlaceholderContext& c);
QString GetPINART(const PlaceholderContext& c);
QString GetQADPCM(const PlaceholderContext& c);
QString GetREGNR(const PlaceholderContext& c);
QString GetSW3(const PlaceholderContext& c);
QString GetSW4(const PlaceholderContext& c);
QString GetTIMER1(const PlaceholderContext& c);
QString GetTIMER2(const PlaceholderContext& c);
QString GetTIMER3(const PlaceholderContext& c);
QString GetWABEGLOB(const PlaceholderContext& c);
QString GetTRANSFER_TYPE(const PlaceholderContext& c);
QString GetVERQMXDB(const PlaceholderContext& c);
QString GetDATA_SYNC(const PlaceholderContext& c);
QString GetDEV_CTRL(const PlaceholderContext& c);
QString GetEco_Mode(const PlaceholderContext& c);
QString GetEasy_Services(const PlaceholderContext& c);
QString GetEnhanced_Sec(const PlaceholderContext& c);

// --- Tracing and base-station data (TracePlaceholders.cpp) ---
// A byte of the global trace record, with the value taken when the field is blank.
ValueFunction GlobalTraceByte(const char* field, const char* blank);
// A two-byte field of the trace filter / stop filter record; advances the data array's position.
ValueFunction TraceFilterField(const char* field);
ValueFunction StopFilterField(const char* field);
// The trace point number of a filter's location, two bytes.
ValueFunction FilterLocation(RecordSet* TGenResourcen::*table);
// Member n (0..3) of the stop filter's position/value array.
ValueFunction ArrayType(int n);
ValueFunction ArrayOffset(int n);
ValueFunction ArrayValue(int n);
// Tracer row n (1..12): 22 characters, "#" after a shorter row.
ValueFunction TracerRowValue(int n);
// Groups first..last of the tracer data as decimal bytes.
ValueFunction TracerGroups(int first, int last);
// A version text of the base station's statistics row as character codes, filled with "FF".
ValueFunction VersionBytes(const char* field, int bytes);

QString GetTR_DEST_NUMBER(const PlaceholderContext& c);
QString GetTR_FOLLOW_UP_COUNT(const PlaceholderContext& c);
QString GetTR_POS(const PlaceholderContext& c);
QString GetTR_PERIOD(const PlaceholderContext& c);
QString GetTR_COMPONENT(const PlaceholderContext& c);
QString GetTR_TYPE(const PlaceholderContext& c);
QString GetTR_ADD_DIGITS(const PlaceholderContext& c);
// The tracer's call number as ten bytes of digits filled up with "F".
QString GetTR_BS_RUFNUM(const PlaceholderContext& c);
QString GetHW_VERSION(const PlaceholderContext& c);

} // namespace cordavo
