#pragma once
#include "core/base/Tools.h"

#include <QPointer>

class QProgressBar;

namespace cordavo {

// Lets WaitWithGauge drive a progress bar of a form.
class ProgressBarGauge : public WaitGauge {
public:
    explicit ProgressBarGauge(QProgressBar* bar) : bar_(bar) {}
    void Start(int maximum) override;
    void SetPosition(int position) override;
    int Maximum() const override;
    void Finish() override;

private:
    QPointer<QProgressBar> bar_;
    int maximum_ = 0;
};

} // namespace cordavo
