/*
 * Fills one caller-owned QString per placeholder through a reference, each procedure passing it
 * straight to the same helper without reading or keeping anything. They can be called in any
 * order. The kinds in PlaceholderSupport.cpp matter most for the number placeholders, where a
 * plain, an EXT and a WABE form of one name can fall under different rules.
 */
#include "core/generate/ParamValues.h"

#include "core/generate/ParamRules.h"

namespace cordavo {

// Placeholders of subscribers and call numbers.
//
// NOT YET COMPUTING: these procedures are declared and wired into the placeholder table, but their rules are
// still to be written; until then each one leaves its value empty (ValueNotYetComputed), so a template
// expands without a prompt and the placeholder inserts nothing.

void GetQMXPIN(QString& value) {
    ValueNotYetComputed(value);
}

void GetDATA_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetDEREG_FLAG(QString& value) {
    ValueNotYetComputed(value);
}

void GetDIGODIS(QString& value) {
    ValueNotYetComputed(value);
}

void GetECHO_PAR(QString& value) {
    ValueNotYetComputed(value);
}

void GetGETLNNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetIPUI_N(QString& value) {
    ValueNotYetComputed(value);
}

void GetMCL_DTB(QString& value) {
    ValueNotYetComputed(value);
}

void GetMRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

// MSNNU and EXTMSNNU are DialNumber entries, while WABEMSNNU is a WabeList.
void GetMSNNU(QString& value) {
    ValueNotYetComputed(value);
}

// NAME is of kind Name with width 30, so CheckedValue returns the text as cleaned by NameText, not
// the text it was given.
void GetNAME(QString& value) {
    ValueNotYetComputed(value);
}

// PIN1 is listed as Digits; PP_Anmelde_PIN has no entry and is a Word.
void GetPIN1(QString& value) {
    ValueNotYetComputed(value);
}

// PORT is a Digits entry and must match as a whole name, so TR_BS_PORT is not covered by it.
void GetPORT(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_LOC(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetPT_CAP(QString& value) {
    ValueNotYetComputed(value);
}

void GetBRQ_CAP(QString& value) {
    ValueNotYetComputed(value);
}

void GetREG_CNT(QString& value) {
    ValueNotYetComputed(value);
}

void GetRNGI(QString& value) {
    ValueNotYetComputed(value);
}

void GetRNGZ1(QString& value) {
    ValueNotYetComputed(value);
}

void GetRNGZ2(QString& value) {
    ValueNotYetComputed(value);
}

void GetRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetOLDRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

// RUFNU7 is not listed and counts as a Word, but RUFNU7S is a DialNumber.
void GetRUFNU7(QString& value) {
    ValueNotYetComputed(value);
}

void GetRUFNU7S(QString& value) {
    ValueNotYetComputed(value);
}

// The TCOS and TLCOS names are all Digits entries.
void GetTCOS1(QString& value) {
    ValueNotYetComputed(value);
}

void GetTCOS2(QString& value) {
    ValueNotYetComputed(value);
}

void GetTLCOSD1(QString& value) {
    ValueNotYetComputed(value);
}

void GetTLCOSD2(QString& value) {
    ValueNotYetComputed(value);
}

void GetTLCOSS1(QString& value) {
    ValueNotYetComputed(value);
}

void GetTLCOSS2(QString& value) {
    ValueNotYetComputed(value);
}

void GetVBZ(QString& value) {
    ValueNotYetComputed(value);
}

// WABE itself is a WabeList, as are the three WABE number placeholders below.
void GetWABE(QString& value) {
    ValueNotYetComputed(value);
}

void GetAC_UAK_SELECT(QString& value) {
    ValueNotYetComputed(value);
}

void GetAUTHCAT(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_CMD(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_Anmelde_PIN(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTMSNNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXTOLDRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_VNAC(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_UAK(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABEMSNNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABERUFNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABEOLDRUFNU(QString& value) {
    ValueNotYetComputed(value);
}

// BASENO is checked as a DialNumber.
void GetBASENO(QString& value) {
    ValueNotYetComputed(value);
}

void GetPP_DEV_NAME(QString& value) {
    ValueNotYetComputed(value);
}

} // namespace cordavo
