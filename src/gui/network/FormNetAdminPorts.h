#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormNetAdminPorts;
}

namespace cordavo {

// "Admin Ports im Netz": whether the admin ports are announced network-wide ("ja", 0) or not ("nein", 1),
// with a hint on what each means. Closes only with OK; the answer stays between shows.
class TFormNetAdminPorts : public QDialog {
    Q_OBJECT
public:
    explicit TFormNetAdminPorts(QWidget* parent = nullptr);
    ~TFormNetAdminPorts() override;

    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}

private:
    void fillHint();
    std::unique_ptr<Ui::TFormNetAdminPorts> ui;
};

} // namespace cordavo
