#pragma once
#include <QDialog>
#include <memory>
#include <optional>
#include <utility>

namespace Ui {
class TfrmSetDummyBlock;
}

class QLineEdit;

namespace cordavo {

// "Rufnummerblock setzen": the first and last number of a block of dummy subscribers. An edit holding a text
// that is no valid call number is emptied at once.
class TfrmSetDummyBlock : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDummyBlock(bool virtualNumbering, QWidget* parent = nullptr);
    ~TfrmSetDummyBlock() override;

    QLineEdit* edtVon() const;
    QLineEdit* edtBis() const;
    // The block as stored by OK.
    std::pair<QString, QString> Block() const { return block_; }

    // The dialog over parent; nullopt when it was not closed with OK.
    static std::optional<std::pair<QString, QString>> Ask(QWidget* parent, bool virtualNumbering);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ClearInvalid(QLineEdit* edit);
    void btnOKClick();
    std::unique_ptr<Ui::TfrmSetDummyBlock> ui;
    bool virtualNumbering_;
    std::pair<QString, QString> block_;
};

} // namespace cordavo
