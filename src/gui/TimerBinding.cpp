// The model's timers on QTimers: one tick at a time, on real or scaled time.
#include "gui/TimerBinding.h"

#include <algorithm>
#include <cmath>

namespace tempix {

TimerBinding::TimerBinding(double speed, QObject* parent)
    : QObject(parent), speed_(speed > 0.0 ? speed : 1.0),
      slots_([this](std::size_t number, TTimer& timer) { Changed(number, timer); }) {}

TimerBinding::~TimerBinding() = default;

void TimerBinding::Bind(TTimer& timer, std::function<void()> handler) {
    auto qt = std::make_unique<QTimer>();
    qt->setTimerType(Qt::PreciseTimer);
    const std::size_t number = qt_.size() + 1;
    connect(qt.get(), &QTimer::timeout, this, [this, number] { slots_.Fire(number); });
    qt_.push_back(std::move(qt));
    slots_.Bind(timer, std::move(handler));
}

void TimerBinding::Changed(std::size_t number, TTimer& timer) {
    QTimer& qt = *qt_[number - 1];
    if (timer.Enabled) {
        const double ms = std::max(1.0, std::round(static_cast<double>(timer.Interval) / speed_));
        qt.start(static_cast<int>(std::min(ms, 2147483647.0)));
    } else {
        qt.stop();
    }
}

const QTimer* TimerBinding::Find(const TTimer& timer) const {
    const auto number = static_cast<std::size_t>(timer.Tag);
    return timer.Tag >= 1 && number <= qt_.size() && timer.Listener == &slots_ ? qt_[number - 1].get()
                                                                               : nullptr;
}

bool TimerBinding::IsActive(const TTimer& timer) const {
    const QTimer* qt = Find(timer);
    return qt != nullptr && qt->isActive();
}

int TimerBinding::QtInterval(const TTimer& timer) const {
    const QTimer* qt = Find(timer);
    return qt != nullptr ? qt->interval() : -1;
}

} // namespace tempix
