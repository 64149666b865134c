#pragma once
#include <QDialog>
#include <array>
#include <memory>

namespace Ui {
class TfrmTransPower;
}

class QComboBox;
class QLabel;

namespace cordavo {

// "Basisstationen der BRQ-Nr.": the transmit powers of the base stations on a board's first 16 ports. The
// board editor owns it, fills and reads its lists directly and stores the powers with the board.
class TfrmTransPower : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransPower(QWidget* parent = nullptr);
    ~TfrmTransPower() override;

    // cbxTPBS1..16 and lblTPBS1..16 (index n - 1).
    std::array<QComboBox*, 16> TransPowerBox{};
    std::array<QLabel*, 16> TransPowerLabel{};

    void BtnCancelClick();

private:
    std::unique_ptr<Ui::TfrmTransPower> ui;
};

} // namespace cordavo
