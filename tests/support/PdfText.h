#pragma once
// A PDF file as the poppler tools read it: its pages, the size of page 1, every word with its page and place,
// and the rows of a page that hold ink.
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace cordavo::test {

struct PdfWord {
    int page;
    double x, y;
    QString text;
};

struct Pdf {
    int pages = 0;
    double width = 0, height = 0; // points, of page 1
    QList<PdfWord> words;
    QStringList On(int page) const {
        QStringList t;
        for (const PdfWord& w : words)
            if (w.page == page) t << w.text;
        return t;
    }
    // Whether the page holds the words one after the other.
    bool HasRun(int page, const QStringList& run) const {
        const QStringList on = On(page);
        for (qsizetype i = 0; i + run.size() <= on.size(); ++i)
            if (on.mid(i, run.size()) == run) return true;
        return false;
    }
    const PdfWord* Find(const QString& text) const {
        for (const PdfWord& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

inline QString PdfTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline Pdf ReadPdf(const QString& file) {
    Pdf pdf;
    const QString info = PdfTool("pdfinfo", {file});
    pdf.pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    pdf.width = size.captured(1).toDouble();
    pdf.height = size.captured(2).toDouble();
    const QString html = PdfTool("pdftotext", {"-bbox", file, "-"});
    int page = 0;
    static const QRegularExpression token(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        text.replace("&quot;", "\"").replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">");
        pdf.words << PdfWord{page, m.captured(1).toDouble(), m.captured(2).toDouble(), text};
    }
    return pdf;
}

// The rows of a page rendered in grey (72 dpi, one pixel a point) that hold ink.
inline QList<int> InkRows(const QString& file, int page) {
    const QString prefix = QFileInfo(file).absolutePath() + "/ink";
    QProcess p;
    p.start("pdftoppm", {"-gray", "-r", "72", "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", file, prefix});
    p.waitForFinished(30000);
    QFile f(prefix + ".pgm");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    // P5 <w> <h> <max>\n then bytes.
    const QList<QByteArray> head = data.left(64).simplified().split(' ');
    const int w = head.value(1).toInt(), h = head.value(2).toInt();
    qsizetype at = 0;
    for (int fields = 0; fields < 4; ++at)
        if (QChar(data[at]).isSpace() && !QChar(data[at - 1]).isSpace()) ++fields;
    QList<int> rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (quint8(data[at + qsizetype(y) * w + x]) < 128) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace cordavo::test
