/*
 * Displays the HTML guide in a text browser. ShowContents asks PageFor for a page matching the
 * parent window and falls back to the start page, then shows the window and brings it to the
 * front.
 */
#include "gui/base/HelpWindow.h"

#include "core/base/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cordavo {

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setObjectName("HelpWindow");
    browser_->setObjectName("Browser");
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(760, 560);
}

QString THelpWindow::PageFor(const QWidget* window) {
    if (!window) return QString();
    // Goes up to the top-level window first, so a control inside a dialog leads to that dialog's
    // page. "cordavo::TFormPrintStatus" becomes "TFormPrintStatus.html" in the start page's
    // folder.
    QString name = QString::fromLatin1(window->window()->metaObject()->className());
    name = name.mid(name.lastIndexOf(u':') + 1); // without the namespace
    const QString page = QFileInfo(HelpFile()).absoluteDir().filePath(name + QStringLiteral(".html"));
    return QFileInfo::exists(page) ? page : QString();
}

void THelpWindow::ShowContents() {
    setWindowTitle(Translate("Hilfe"));
    const QString page = PageFor(parentWidget());
    browser_->setSource(QUrl::fromLocalFile(page.isEmpty() ? HelpFile() : page));
    show();
    raise();
    activateWindow();
}

} // namespace cordavo
