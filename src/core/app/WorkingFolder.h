#pragma once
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

// The settings command "Arbeitsverzeichnis": the user chooses a folder (a new one is set up after asking),
// which becomes the working directory of this and every later start. leaveDatabase runs first when a database
// is selected. False when nothing changed.
bool ChangeWorkingFolder(const std::function<void()>& leaveDatabase);

} // namespace cordavo
