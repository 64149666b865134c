#pragma once
#include "core/base/Feedback.h"

#include <QString>
#include <functional>

namespace cordavo {

// Sets up folder as a new working directory: the folders "prtkl" and "data" when missing and the empty
// catalogues from the program's Data folder. False with errorText naming what could not be created or copied;
// created says whether a folder could not be made (the command ends) or a copy failed (the user may choose
// again).
enum class WorkingFolderSetUp { Done, CreateFailed, CopyFailed };
WorkingFolderSetUp SetUpWorkingFolder(const QString& folder, QString& errorText);

// True when folder holds the catalogues of a working directory.
bool HoldsCatalogues(const QString& folder);

class ProgramContext;

// What changing the working directory needs from whoever runs it.
struct WorkingFolderChange {
    // The user's choice of a folder (caption, folder shown first); empty when none was chosen.
    std::function<QString(const QString& caption, const QString& start)> ChooseFolder;
    // Leaves the open database, if any, before anything changes.
    std::function<void()> LeaveDatabase;
};

// The settings command "Arbeitsverzeichnis": a folder is chosen (a new one is set up after asking), which
// becomes the working directory of this and every later start. Refusals, failures and the new folder are told
// to fb. False when nothing changed.
bool ChangeWorkingFolder(ProgramContext& program, const WorkingFolderChange& change, Feedback& fb);

} // namespace cordavo
