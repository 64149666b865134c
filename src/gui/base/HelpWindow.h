#pragma once
#include <QDialog>

class QTextBrowser;

namespace cordavo {

// The program's help: the HTML pages of the current language in a browser window.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    // Shows the help file of the current language (HelpFile) at its start page.
    void ShowContents();
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace cordavo
