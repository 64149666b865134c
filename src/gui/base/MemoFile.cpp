/*
 * Asks for a file name and writes the lines there as UTF-8, each ended by CR LF, even the last; an
 * empty name ends it without a message.
 */
#include "gui/base/MemoFile.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "platform/ui/UserInterface.h"

#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

void SaveMemoLines(const QStringList& lines) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = Translate("Textdateien") + " (*.txt *.TXT);;" + Translate("Alle Dateien") + " (*)";
    QString file = Ui().ChooseFile(request);
    if (file.isEmpty()) return;
    // "log" becomes "log.txt", while "log.old" is kept.
    if (QFileInfo(file).suffix().isEmpty()) file += ".txt";
    QSaveFile out(file);
    const QByteArray text = (lines.join("\r\n") + "\r\n").toUtf8();
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        ShowMsg(Translate("Fehler beim Schreiben der Datei") + " " + file, MessageKind::Error, BtnOk, false);
}

} // namespace cordavo
