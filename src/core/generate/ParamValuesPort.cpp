/*
 * Gives each of its placeholders a procedure that fills a caller's QString through a reference, by
 * way of one shared helper, and reports nothing else back. The procedures share no state and never
 * call one another, so each can be changed alone. The names here span all the kinds that
 * PlaceholderKind in PlaceholderSupport.cpp knows: digits, dial numbers, WABE lists, one name with
 * a width, and plain words for those not listed. A change in the form of a value therefore has to
 * agree with the entry for its name there.
 */
#include "core/generate/ParamValues.h"

#include "core/generate/ParamRules.h"

namespace cordavo {

// Placeholders of ports, boards and the node.
//
// NOT YET COMPUTING: these procedures are declared and wired into the placeholder table, but their rules are
// still to be written; until then each one leaves its value empty (ValueNotYetComputed), so a template
// expands without a prompt and the placeholder inserts nothing.

void GetADMINPORTS(QString& value) {
    // ADMINPORTS is listed as Digits; the ADMPORT names below have no entry and are treated as
    // Words.
    ValueNotYetComputed(value);
}

void GetADMPORT1(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORT1S(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORT2(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORT2S(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORT3(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORT3S(QString& value) {
    ValueNotYetComputed(value);
}

void GetADMPORTL(QString& value) {
    ValueNotYetComputed(value);
}

void GetB_KANAL_MNT(QString& value) {
    ValueNotYetComputed(value);
}

// BSPORT, BSPORTLAGE, BSSLAVEPORT and BSNUM are Digits entries, but BSTRACERPORT is not listed and
// falls back to Word.
void GetBSPORT(QString& value) {
    ValueNotYetComputed(value);
}

void GetBSPORTLAGE(QString& value) {
    ValueNotYetComputed(value);
}

void GetBSSLAVEPORT(QString& value) {
    ValueNotYetComputed(value);
}

void GetBSNUM(QString& value) {
    ValueNotYetComputed(value);
}

void GetBSTRACERPORT(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG1(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG1S(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG2(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG2S(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG3(QString& value) {
    ValueNotYetComputed(value);
}

void GetBG3S(QString& value) {
    ValueNotYetComputed(value);
}

void GetBGL(QString& value) {
    ValueNotYetComputed(value);
}

void GetDEREGNR(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE1(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE1S(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE2(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE2S(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE3(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENE3S(QString& value) {
    ValueNotYetComputed(value);
}

void GetEBENEL(QString& value) {
    ValueNotYetComputed(value);
}

void GetIC_DATA_CONN(QString& value) {
    ValueNotYetComputed(value);
}

// The lookup goes by the whole name, so KN_NAME gets neither the rule of NAME nor that of PNAME;
// it is a Word.
void GetKN_NAME(QString& value) {
    ValueNotYetComputed(value);
}

void GetLAGE(QString& value) {
    ValueNotYetComputed(value);
}

// LTG, LTU and SLOT each have a Digits entry.
void GetLTG(QString& value) {
    ValueNotYetComputed(value);
}

void GetLTU(QString& value) {
    ValueNotYetComputed(value);
}

void GetNODENO(QString& value) {
    ValueNotYetComputed(value);
}

// PNAME is one of two placeholders of kind Name, with a width of 31 against 30 for NAME.
// CheckedValue passes such a value through NameText and returns the cleaned text, so what comes
// out can differ from what was set.
void GetPNAME(QString& value) {
    ValueNotYetComputed(value);
}

// PORTVON and PORTBIS are both held to Digits.
void GetPORTVON(QString& value) {
    ValueNotYetComputed(value);
}

void GetPORTBIS(QString& value) {
    ValueNotYetComputed(value);
}

// PREF and PREFIX are separate placeholders with separate entries, both of kind DialNumber.
void GetPREF(QString& value) {
    ValueNotYetComputed(value);
}

void GetPREFIX(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP(QString& value) {
    ValueNotYetComputed(value);
}

// The PROP procedures are sorted as text, so 10 to 16 come between 1 and 2.
void GetPROP1(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP10(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP11(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP12(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP13(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP14(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP15(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP16(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP2(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP3(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP4(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP5(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP6(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP7(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP8(QString& value) {
    ValueNotYetComputed(value);
}

void GetPROP9(QString& value) {
    ValueNotYetComputed(value);
}

// The mixed case does not matter to the kind lookup: PortAnz is uppercased to PORTANZ, which is
// listed as Digits.
void GetPortAnz(QString& value) {
    ValueNotYetComputed(value);
}

// SAKENNZ and SAKZMWI are dial numbers; their EXT forms share that kind, while their WABE forms
// are WabeList.
void GetSAKENNZ(QString& value) {
    ValueNotYetComputed(value);
}

void GetSAKZMWI(QString& value) {
    ValueNotYetComputed(value);
}

void GetBRQ_VERS(QString& value) {
    ValueNotYetComputed(value);
}

// KRMB and KRMB1 count as dial numbers, whereas KRMBNR has no entry and is a Word. KRMB is also
// the field that BoardRowName reads to name a board in error messages.
void GetKRMB(QString& value) {
    ValueNotYetComputed(value);
}

void GetKRMB1(QString& value) {
    ValueNotYetComputed(value);
}

void GetKRMBNR(QString& value) {
    ValueNotYetComputed(value);
}

void GetSLOT(QString& value) {
    ValueNotYetComputed(value);
}

// The lower SW numbers are defined in ParamValuesNode.cpp.
void GetSW10(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE1(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE1S(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE2(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE2S(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE3(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTE3S(QString& value) {
    ValueNotYetComputed(value);
}

void GetTASTEL(QString& value) {
    ValueNotYetComputed(value);
}

void GetTRANSPOW(QString& value) {
    ValueNotYetComputed(value);
}

void GetUNITYVER(QString& value) {
    ValueNotYetComputed(value);
}

void GetVV_END(QString& value) {
    ValueNotYetComputed(value);
}

// VLVD is a DialNumber, unlike VLVCOS in ParamValuesNode.cpp, which is Digits.
void GetVLVD(QString& value) {
    ValueNotYetComputed(value);
}

// BRQ24_COUNT and VV_END are Digits entries.
void GetBRQ24_COUNT(QString& value) {
    ValueNotYetComputed(value);
}

void GetPEXON_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetFBASE(QString& value) {
    ValueNotYetComputed(value);
}

void GetISSTRIGGERS(QString& value) {
    ValueNotYetComputed(value);
}

// An entry for one of these mixed-case names must use capitals only, since the lookup compares
// against the uppercased name.
void GetDisconnCalls_OutputMode(QString& value) {
    ValueNotYetComputed(value);
}

void GetDisconnCalls_TimeInterval(QString& value) {
    ValueNotYetComputed(value);
}

void GetBS_Overload_OutputMode(QString& value) {
    ValueNotYetComputed(value);
}

void GetBS_Overload_Max_Threshold(QString& value) {
    ValueNotYetComputed(value);
}

void GetBS_Overload_Min_Threshold(QString& value) {
    ValueNotYetComputed(value);
}

void GetBS_Overload_TimeInterval(QString& value) {
    ValueNotYetComputed(value);
}

// The EXT names do not inherit the rule of their base name; each is entered on its own as
// DialNumber.
void GetEXTPREF(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTKRMB1(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTSAKENNZ(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTSAKZMWI(QString& value) {
    ValueNotYetComputed(value);
}

// These three WABE names are WabeList entries, so their values are checked differently from PREF,
// SAKENNZ and SAKZMWI.
void GetWABEPREF(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABESAKENNZ(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABESAKZMWI(QString& value) {
    ValueNotYetComputed(value);
}

void GetMAC_ADDR(QString& value) {
    ValueNotYetComputed(value);
}

// VNR_DPLN is the one WabeList entry whose name does not begin with WABE.
void GetVNR_DPLN(QString& value) {
    ValueNotYetComputed(value);
}

} // namespace cordavo
