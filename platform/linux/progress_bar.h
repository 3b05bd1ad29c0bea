#pragma once
// The window's progress bar. A bar at 0 of 0 (an export of an empty list) is an empty bar; Qt would
// draw a bar whose maximum equals its minimum as an endlessly moving "busy" bar.

#include <QProgressBar>

namespace platform {

class ProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
