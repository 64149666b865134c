/*
 * Supplies one procedure per placeholder, all of the same shape: the caller passes a QString by
 * reference, the procedure hands it to a shared helper, and the result travels back through that
 * reference with no status returned. Nothing is read or kept between calls, so the procedures do
 * not depend on each other or on any call order. What text a placeholder may hold is decided apart
 * from here, by its name, in PlaceholderKind of PlaceholderSupport.cpp.
 */
#include "core/generate/ParamValues.h"

#include "core/generate/ParamRules.h"

namespace cordavo {

// Placeholders of node-wide settings.
//
// NOT YET COMPUTING: these procedures are declared and wired into the placeholder table, but their rules are
// still to be written; until then each one leaves its value empty (ValueNotYetComputed), so a template
// expands without a prompt and the placeholder inserts nothing.

void GetCOS1(QString& value) {
    // COS1 and COS2 are both listed under ValueKind::Digits in PlaceholderKind, so CheckedValue
    // holds them to that kind.
    ValueNotYetComputed(value);
}

void GetCOS2(QString& value) {
    ValueNotYetComputed(value);
}

void GetDECTID(QString& value) {
    ValueNotYetComputed(value);
}

void GetEMC1(QString& value) {
    ValueNotYetComputed(value);
}

void GetEMC2(QString& value) {
    ValueNotYetComputed(value);
}

void GetEMC3(QString& value) {
    ValueNotYetComputed(value);
}

void GetEMC4(QString& value) {
    ValueNotYetComputed(value);
}

void GetEMC5(QString& value) {
    ValueNotYetComputed(value);
}

void GetESC_SGL(QString& value) {
    ValueNotYetComputed(value);
}

void GetEXT1(QString& value) {
    ValueNotYetComputed(value);
}

void GetFREQ(QString& value) {
    ValueNotYetComputed(value);
}

void GetFREQBAND(QString& value) {
    ValueNotYetComputed(value);
}

// GSNU, like SNU further down, belongs to the Digits list.
void GetGSNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetHOP(QString& value) {
    ValueNotYetComputed(value);
}

// The four LCOS names, D1, D2, S1 and S2, share the Digits rule, each through its own entry.
void GetLCOSD1(QString& value) {
    ValueNotYetComputed(value);
}

void GetLCOSD2(QString& value) {
    ValueNotYetComputed(value);
}

void GetLCOSS1(QString& value) {
    ValueNotYetComputed(value);
}

void GetLCOSS2(QString& value) {
    ValueNotYetComputed(value);
}

void GetLWVAR(QString& value) {
    ValueNotYetComputed(value);
}

void GetMAX_CARD(QString& value) {
    ValueNotYetComputed(value);
}

void GetMWI_SGL(QString& value) {
    ValueNotYetComputed(value);
}

// PINART has no entry in PlaceholderKind and so counts as a Word, while PINART_S is listed as
// Digits.
void GetPINART(QString& value) {
    ValueNotYetComputed(value);
}

void GetQADPCM(QString& value) {
    ValueNotYetComputed(value);
}

void GetREGNR(QString& value) {
    ValueNotYetComputed(value);
}

void GetSNU(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW1(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW2(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW3(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW4(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW6(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW7(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW8(QString& value) {
    ValueNotYetComputed(value);
}

// The next number, GetSW10, is defined in ParamValuesPort.cpp.
void GetSW9(QString& value) {
    ValueNotYetComputed(value);
}

void GetTAPRO(QString& value) {
    ValueNotYetComputed(value);
}

void GetTIMER1(QString& value) {
    ValueNotYetComputed(value);
}

void GetTIMER2(QString& value) {
    ValueNotYetComputed(value);
}

void GetTIMER3(QString& value) {
    ValueNotYetComputed(value);
}

void GetVBZGLOB(QString& value) {
    ValueNotYetComputed(value);
}

void GetVLVCOS(QString& value) {
    ValueNotYetComputed(value);
}

// WABEGLOB and WABEVV fall under ValueKind::WabeList, not under the digit or dial number kinds.
void GetWABEGLOB(QString& value) {
    ValueNotYetComputed(value);
}

void GetTRANSFER_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetVERQMXDB(QString& value) {
    ValueNotYetComputed(value);
}

void GetDATA_SYNC(QString& value) {
    ValueNotYetComputed(value);
}

// SA_ITR is another Digits entry.
void GetSA_ITR(QString& value) {
    ValueNotYetComputed(value);
}

void GetDPS_DISABLE(QString& value) {
    ValueNotYetComputed(value);
}

void GetPINART_S(QString& value) {
    ValueNotYetComputed(value);
}

void GetWABEVV(QString& value) {
    ValueNotYetComputed(value);
}

void GetNOINTERHWLWID(QString& value) {
    ValueNotYetComputed(value);
}

void GetMIRVANE(QString& value) {
    ValueNotYetComputed(value);
}

void GetDEV_CTRL(QString& value) {
    ValueNotYetComputed(value);
}

// PlaceholderKind uppercases the name before its lookup, so an entry for this placeholder would
// have to be spelled ECO_MODE.
void GetEco_Mode(QString& value) {
    ValueNotYetComputed(value);
}

void GetEasy_Services(QString& value) {
    ValueNotYetComputed(value);
}

void GetEnhanced_Sec(QString& value) {
    ValueNotYetComputed(value);
}

} // namespace cordavo
