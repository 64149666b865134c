/*
 * Stores the folder of a saved batch in the settings when there are any, and counts the error
 * notices kept in a Feedback, so a caller can compare the count before and after a step.
 */
#include "core/generate/GenerationRequest.h"

#include "core/base/Settings.h"

#include <QFileInfo>
#include <algorithm>

namespace cordavo {

void GenerationRequest::RememberBatchFolder(const QString& chosen) const {
    if (!Settings) return;
    const QString folder = QFileInfo(chosen).absolutePath();
    if (Settings->ReadString("SavePath", "Stapel") != folder)
        Settings->WriteString("SavePath", "Stapel", folder);
}

qsizetype ErrorsTold(const Feedback& fb) {
    return std::count_if(fb.Notices().begin(), fb.Notices().end(),
                         [](const Notice& n) { return n.kind == MessageKind::Error; });
}

} // namespace cordavo
