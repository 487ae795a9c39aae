/*
 * Paints a frame on the base color, with a blue bar from the left whose width follows the largest
 * percent drawn since the last clear.
 */
#include "ProgressBox.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelofw {

ProgressBox::ProgressBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void ProgressBox::draw(double percent) {
    // Values out of range are held to the ends: 150 draws a full bar, and -5 draws nothing.
    const double clamped = std::clamp(percent, 0.0, 100.0);
    if (clamped > m_percent) {
        m_percent = clamped;
        update();
    }
}

void ProgressBox::clear() {
    m_percent = 0;
    update();
}

void ProgressBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    // 50 percent of a 200-pixel content width fills 100 pixels.
    const int width = static_cast<int>(std::lround(m_percent / 100 * area.width()));
    if (width > 0) {
        QPainter painter(this);
        painter.fillRect(QRect(area.left(), area.top(), width, area.height()), QColor(0, 0, 255));
    }
}

}  // namespace kelofw
