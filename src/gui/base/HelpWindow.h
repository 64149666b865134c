#pragma once
#include <QDialog>

class QTextBrowser;

namespace cordavo {

// The program's help: the user guide of the current language in a browser window. The guide is one HTML page
// per window beside the start page (HelpFile): the page of a window is named after its class.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    // Shows the guide at the page of the window it was opened from (its parent), the start page when that
    // window has none or is the main window.
    void ShowContents();
    QTextBrowser* Browser() const { return browser_; }

    // The page of window in the guide of the current language ("" when there is none).
    static QString PageFor(const QWidget* window);

private:
    QTextBrowser* browser_;
};

} // namespace cordavo
