#pragma once
#include "core/subscribers/SubscriberRecords.h"

#include <QString>

namespace cordavo {

// The subscriber editor's controls as values: what the user sees and may store.
struct SubscriberEdits {
    QString number;      // the subscriber shown
    QString board;       // StaticOnKrmb, else the board combo's text ("Alle" for all boards)
    QString port;        // StaticPort
    bool master = false; // the port role reads "Master"
    QString name, msn;
    QString cordlessPin; // edtCPIN
    QString pbxPin;      // edtXPin
    QString regPin;      // StaticCordlessPIN
    int regType = -1;    // RegType, -1 none
    QString authClass;
    int dataService = 0; // CmbStnoConfig, -1 none
    int handset = -1;
    int missedCalls = 0;
    int diagnosis = 0; // CmbBKanal
    QString cos1, cos2, lcoss1, lcoss2, lcosd1, lcosd2, rngz2, wabe, vbz;
    QString rngi; // the number edit's text, or the yes/no index as text
    int rngz1 = -1;
    int templateId = -1; // the chosen template, -1 for "keine"
    QString ptCap;       // StaticPtCap
};

} // namespace cordavo
