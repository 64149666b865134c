#pragma once
#include "core/app/QMXAdminData.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTest;
}

namespace cordavo {

// The developers' test window: the INI reader of administration data, the key-file writer, comma-text
// splitting and the destination-table command builders.
class TfrmTest : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTest(QWidget* parent = nullptr);
    ~TfrmTest() override;

    const TQMXVer& QMXVer() const { return *qmxVer_; }

private:
    void btnGOClick();
    void lstQMXVerClick();
    void btnPPClick();
    void btnCommaClick();
    void btnZielClick();
    void btnZielReverseClick();

    std::unique_ptr<Ui::TfrmTest> ui;
    std::unique_ptr<TQMXVer> qmxVer_;
};

} // namespace cordavo
