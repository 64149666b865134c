/*
 * Expands %NAME% in one pass from left to right; inserted values are not scanned again. The text
 * is built in a local string, so a result that is too long can be discarded for the original.
 */
#include "platform/os/Environment.h"

#include <QDir>
#include <QProcessEnvironment>

namespace cordavo {

void ExpandEnvVars(const QString& text, QString& result) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == '%') {
            const int end = text.indexOf('%', i + 1);
            // An empty name is no reference: in "%%HOME%" the first '%' is copied and the second
            // opens HOME.
            if (end > i + 1) {
                const QString name = text.mid(i + 1, end - i - 1);
                QString value;
                bool found = false;
                if (env.contains(name)) {
                    value = env.value(name);
                    found = true;
                } else if (name.compare("USERPROFILE", Qt::CaseInsensitive) == 0) {
                    value = QDir::homePath();
                    found = true;
                }
                if (found) {
                    out += value;
                    i = end + 1;
                    continue;
                }
                // Unknown: keep "%NAME" and look again from the closing '%'.
                out += text.mid(i, end - i);
                // The closing '%' may open the next reference: with A unknown, "%A%HOME%" still
                // expands HOME.
                i = end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // Measured before trimming, so blanks at the ends count.
    if (out.size() > 1023) {
        result = text;
        return;
    }
    result = out.trimmed();
}

QString ExpandEnvVars(const QString& text) {
    QString r;
    ExpandEnvVars(text, r);
    return r;
}

} // namespace cordavo
