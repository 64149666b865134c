// Template lines and stored values from anywhere: the expansion never crashes, and every value the checks
// let through keeps a command line one command.
#include "core/generate/GenerateParam.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/link/CommandValues.h"
#include "platform/ui/RuleUserInterface.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

using namespace cordavo;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckValueKinds(const QString& value) {
    for (ValueKind kind : {ValueKind::Digits, ValueKind::DialNumber, ValueKind::WabeList, ValueKind::Word}) {
        if (!ValueKindFault(kind, value).isEmpty()) continue;
        // A value of a plain kind can stand between two separators without adding one.
        Require(CommandLineFault("X:" + value + ";").isEmpty());
        Require(!value.contains(u',') && !value.contains(u'=') && !value.contains(u'"') &&
                !value.contains(u':'));
    }
    QString fault;
    const QString name = NameText(value, 30, fault);
    if (fault.isEmpty()) {
        Require(name.size() <= 30);
        Require(CommandLineFault("X:NAME=\"" + name + "\";").isEmpty());
    }
    static const QRegularExpression bytes("^[0-9A-F]{2}(-[0-9A-F]{2})*$");
    for (int mode : {0, 1}) {
        for (int count : {1, 2, 7}) {
            const QString data = CardBytes(value, count, mode, fault);
            if (!fault.isEmpty()) continue;
            Require(bytes.match(data).hasMatch());
            Require(data.count(u'-') + 1 <= qMax(count, 1));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RuleUserInterface ui;
    static bool installed = (InstallUserInterface(&ui), true);
    (void)installed;
    static TGenerateParam gen;
    ui.ClearMessages();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = text.indexOf(u'\n');
    const QString line = cut < 0 ? text : text.left(cut);
    const QString value = cut < 0 ? QString() : text.mid(cut + 1);
    try {
        // No tables are assigned: placeholders of stored fields raise, unknown names are asked (and
        // cancelled).
        gen.ExpandLine(line);
    } catch (const std::exception&) {
    }
    CheckValueKinds(value);
    return 0;
}
