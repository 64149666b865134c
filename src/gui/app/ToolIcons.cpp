/*
 * Draws the program's logo and the tool button pictures in code, so no image files are needed.
 * ToolButtonIcon looks up an object name in a fixed table of short texts and colours and has
 * paintGlyph draw it in two sizes, each in a normal and a disabled form. The table's keys are the
 * buttons' object names: renaming a button without its entry leaves it with a null icon.
 */
#include "gui/app/ToolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace cordavo {

namespace {
struct Glyph {
    const char* text;
    QRgb colour;
};

// Buttons of one group share a colour so the tool bar reads in blocks.
constexpr QRgb kDatabase = 0xff2e6fb5;
constexpr QRgb kEditor = 0xff3b8c4a;
constexpr QRgb kOverview = 0xff1f8a8a;
constexpr QRgb kPbx = 0xffc7731c;
constexpr QRgb kGenerate = 0xff7a4bab;
constexpr QRgb kSession = 0xff9a3434;
constexpr QRgb kBuild = 0xff58606b;
constexpr QRgb kLanguage = 0xff4a6f8f;
constexpr QRgb kHelp = 0xff2e6fb5;

const QHash<QString, Glyph>& glyphs() {
    // Built on first use and kept. The open and close buttons of a logon or logoff pair share
    // their text and differ only in colour.
    static const QHash<QString, Glyph> table = {
        {"BtnSelectDB", {"DB", kDatabase}},
        {"BtnAdminDB", {"DB+", kDatabase}},
        {"BtnQMXConfig", {"CU", kEditor}},
        {"BtnBasestations", {"BS", kEditor}},
        {"BtnGlobal", {"GE", kEditor}},
        {"BtnUser", {"TN", kEditor}},
        {"BtnShowBRQ", {"\u00dcB", kOverview}},
        {"BtnShowBasestations", {"\u00dcS", kOverview}},
        {"BtnShowUser", {"\u00dcT", kOverview}},
        {"BtnStatistic", {"ST", kOverview}},
        {"BtnTerminal", {">_", kPbx}},
        {"BtnExecAMO", {"AX", kPbx}},
        {"BtnUpload", {"UP", kPbx}},
        {"BtnEditAMO", {"AE", kPbx}},
        {"BtnConfigTrace", {"TR", kPbx}},
        {"BtnGenerateNew", {"EG", kGenerate}},
        {"BtnGenerateDelta", {"\u0394G", kGenerate}},
        {"BtnLogonOpen", {"ON", kSession}},
        {"BtnLogonClose", {"ON", 0xffd04a4a}},
        {"BtnLogoffOpen", {"OFF", kSession}},
        {"BtnLogoffClose", {"OFF", 0xffd04a4a}},
        {"BtnExecZdvQmx3V0", {"3.0", kBuild}},
        {"BtnExecZdvQmx7V0", {"7.0", kBuild}},
        {"BtnGerman", {"DE", kLanguage}},
        {"BtnEnglish", {"EN", kLanguage}},
        {"BtnInfo", {"i", kHelp}},
        {"BtnHelp", {"?", kHelp}},
    };
    return table;
}

QPixmap paintGlyph(const Glyph& g, int size, bool disabled) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = QColor::fromRgba(g.colour);
    // Grey replaces the group colour, while the text stays white in both states.
    if (disabled) c = QColor(180, 180, 180);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The half-pixel inset centres the edge on the pixel grid, and the corner radius grows with
    // the size: 4 at 20 pixels, 8 at 40.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont f = p.font();
    f.setBold(true);
    const int len = int(QString::fromUtf8(g.text).size());
    // Longer texts get a smaller font to fit the square: at size 20, one character takes 13
    // pixels, two take 10, three or more take 7. The length is counted in characters after
    // decoding, so "ÜB" counts as two although it has three bytes in UTF-8.
    f.setPixelSize(len >= 3 ? size * 3 / 8 : len == 2 ? size / 2 : size * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(g.text));
    return pm;
}
} // namespace

QPixmap ProgramLogo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x4f, 0x91));
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    // A handset's radio waves around a base point.
    QPen wave(Qt::white, size / 14.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    const QPointF base(size * 0.3, size * 0.7);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = size * 0.17 * i;
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so 90 * 16
        // is the upper right quarter. At size 100 the arcs have radii of 17, 34 and 51 around the
        // point (30, 70).
        p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 0, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(base, size / 14.0, size / 14.0);
    return pm;
}

QIcon ToolButtonIcon(const QString& objectName) {
    const auto it = glyphs().constFind(objectName);
    if (it == glyphs().constEnd()) return {};
    QIcon icon;
    for (int size : {20, 40}) {
        icon.addPixmap(paintGlyph(*it, size, false), QIcon::Normal);
        icon.addPixmap(paintGlyph(*it, size, true), QIcon::Disabled);
    }
    return icon;
}

QStringList ToolIconNames() {
    // A QHash has no fixed order, so callers must not rely on the order of the names.
    return glyphs().keys();
}

} // namespace cordavo
