/*
 * Provides procedures that each write one placeholder's text into a QString supplied by the
 * caller, using a common helper and no shared state. None of the names here appears in
 * PlaceholderKind of PlaceholderSupport.cpp, so all of them get the default rule there: kind Word
 * with width -1. A value that needs a stricter check has to be given an entry in that table, under
 * its name in capitals.
 */
#include "core/generate/ParamValues.h"

#include "core/generate/ParamRules.h"

namespace cordavo {

// Placeholders of tracing and base-station data.
//
// NOT YET COMPUTING: these procedures are declared and wired into the placeholder table, but their rules are
// still to be written; until then each one leaves its value empty (ValueNotYetComputed), so a template
// expands without a prompt and the placeholder inserts nothing.

void GetTR_BSDATA01(QString& value) {
    // The numbers 01 to 12 carry a leading zero that is part of the name. TR_BS_DATA and
    // TR_BS_DATA2 are separate names with another underscore.
    ValueNotYetComputed(value);
}

void GetTR_BSDATA02(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA03(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA04(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA05(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA06(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA07(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA08(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA09(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA10(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA11(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BSDATA12(QString& value) {
    ValueNotYetComputed(value);
}

// The Digits rule of PORT does not reach this name, because the lookup takes the full name and not
// its ending.
void GetTR_BS_PORT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BS_LENGTH_RUFNUM(QString& value) {
    ValueNotYetComputed(value);
}

// RUFNUM here is not the listed RUFNU, so the DialNumber check does not apply; the value counts as
// a Word.
void GetTR_BS_RUFNUM(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BS_DATA(QString& value) {
    ValueNotYetComputed(value);
}

// The three VERSION names have no TR_ prefix but follow the same default Word rule.
void GetFW_VERSION(QString& value) {
    ValueNotYetComputed(value);
}

void GetHW_VERSION(QString& value) {
    ValueNotYetComputed(value);
}

void GetSW_VERSION(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_COMMAND(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_DEST_NUMBER(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_LEVEL(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_CRASH_DEST(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ONLINE_INTERFACE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_CONTROL(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_FOLLOW_UP_COUNT(QString& value) {
    ValueNotYetComputed(value);
}

// The TF group has seven parts, FEATURE_ID, EVENT, DEST_UNIT, SRC_UNIT, ID_TYPE, ID_NUMBER and
// LOCATION. The SF group further down repeats the same seven, so a change to one part usually has
// a twin to compare.
void GetTR_TF_FEATURE_ID(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_EVENT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_DEST_UNIT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_SRC_UNIT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_ID_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_ID_NUMBER(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TF_LOCATION(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_POS(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_FEATURE_ID(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_EVENT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_DEST_UNIT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_SRC_UNIT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_ID_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_ID_NUMBER(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_SF_LOCATION(QString& value) {
    ValueNotYetComputed(value);
}

// Four entries, numbered from 0 to 3, each made of a TYPE, an OFFSET and a VALUE placeholder. The
// count starts at 0, unlike TR_BSDATA, which starts at 01.
void GetTR_ARRAY_0_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_0_OFFSET(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_0_VALUE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_1_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_1_OFFSET(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_1_VALUE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_2_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_2_OFFSET(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_2_VALUE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_3_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_3_OFFSET(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ARRAY_3_VALUE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_PERIOD(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_COMPONENT(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TYPE(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_ADD_DIGITS(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_BS_DATA2(QString& value) {
    ValueNotYetComputed(value);
}

void GetTR_TRIGGERTRACE(QString& value) {
    ValueNotYetComputed(value);
}

} // namespace cordavo
