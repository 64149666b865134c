// Build tool: lays out the shipped template set under STAPEL/ from the sources in data/templates.
//   cordavo_mktemplates SOURCE-FOLDER STAPEL-FOLDER STAMP-FILE
#include "core/generate/TemplateLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: cordavo_mktemplates SOURCE-FOLDER STAPEL-FOLDER STAMP-FILE\n");
        return 2;
    }
    QStringList written;
    QString error;
    if (!cordavo::LayOutTemplateSet(args[0], args[1], written, error)) {
        std::fprintf(stderr, "cordavo_mktemplates: %s\n", qPrintable(error));
        return 1;
    }
    QFile stamp(args[2]);
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write((written.join('\n') + '\n').toUtf8()) < 0) return 1;
    return 0;
}
