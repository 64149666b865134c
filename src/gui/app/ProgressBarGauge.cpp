/*
 * Drives a progress bar it does not own through a QPointer: once the bar is destroyed the calls do
 * nothing, and Maximum answers with the value last given to Start.
 */
#include "gui/app/ProgressBarGauge.h"

#include <QProgressBar>

namespace cordavo {

void ProgressBarGauge::Start(int maximum) {
    maximum_ = maximum;
    if (!bar_) return;
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    bar_->show();
}

void ProgressBarGauge::SetPosition(int position) {
    if (!bar_) return;
    bar_->setValue(std::min(position, bar_->maximum()));
    bar_->repaint();
}

int ProgressBarGauge::Maximum() const {
    return bar_ ? bar_->maximum() : maximum_;
}

void ProgressBarGauge::Finish() {
    if (bar_) bar_->hide();
}

} // namespace cordavo
