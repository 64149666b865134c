#pragma once
#include "core/views/NameKeyCheck.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TFormPlaus;
}

namespace cordavo {

class NodeSession;
class TFormAMO;
class TLinkora;

// "Plausibilitätsprüfung": reads the name keys of every board (or one) back from the PBX into a log file and
// checks the synchronisation state, board number, DECT identity and announcement device of its entries. The
// messages of every check run in the window stay in its lists.
class TFormPlaus : public QDialog {
    Q_OBJECT
public:
    // session: the open node (its folder, PBX version and board-number range); link: the program's when none
    // is given.
    explicit TFormPlaus(const NodeSession& session, QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormPlaus() override;

    void outsearchClick();
    void outfnameExit();
    void startplausClick();
    void startregClick();
    void checkfromfileClick();

    // The regenerate commands into Reg.zdv of the working directory; false (told) when there are none.
    bool WriteRegBatch();
    // Sends Reg.zdv and writes this run's answers into the log file; false (told) when not all went out.
    bool RunRegBatch();
    // Checks the log file into the lists; false (told) when it does not exist.
    bool CheckLogFile();

    const TNameKeyCheck& Check() const { return check_; }

private:
    void FormCreate();
    void showLists();
    // The log file may be written: refused (told) before anything is sent.
    bool logFileUsable();

    std::unique_ptr<Ui::TFormPlaus> ui;
    QString nodeFolder_;
    TLinkora* link_;
    QPointer<TFormAMO> runner_;
    QList<NameKeyBoard> boards_;
    int commandLanguage_ = 0;
    TNameKeyCheck check_;
};

} // namespace cordavo
