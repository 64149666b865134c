#pragma once
#include "platform/store/FolderDatabase.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace cordavo {

// Both columns of one row of the language table.
struct LangRow {
    QString german;
    QString english;
};

// The language table in memory: read whole once a run translates more than a few texts, so that a
// translation costs a hash look-up and no query. German key -> its row; English text -> the first row (table
// order) with that text; folded German key -> the first row with that folded key (built on the first folded
// look-up).
struct LangCopy {
    QList<LangRow> rows; // table order
    QHash<QString, LangRow> byGerman;
    QHash<QString, LangRow> byEnglish;
    QHash<QString, LangRow> byFolded;
    bool loaded = false;
    bool foldedBuilt = false;
    int directLookups = 0; // look-ups in the table itself before the copy was read
};

// What Translation keeps for a program run.
struct LanguageState {
    FolderDatabase lang; // the language table LANG in the program's Data folder, open from SetLanguage on
    LangCopy copy;
    // The help file is read by the help index clean-up thread too.
    QMutex helpLock;
    QString helpFile;
    QString systemLanguage; // set by tests; empty: the system's
};

} // namespace cordavo
