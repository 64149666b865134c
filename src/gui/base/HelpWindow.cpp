#include "gui/base/HelpWindow.h"

#include "core/base/Translation.h"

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

void THelpWindow::ShowContents() {
    setWindowTitle(Translate("Hilfe"));
    browser_->setSource(QUrl::fromLocalFile(HelpFile()));
    show();
    raise();
    activateWindow();
}

} // namespace cordavo
