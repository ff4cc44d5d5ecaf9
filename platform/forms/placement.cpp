/*
 * Centres a window's frame in the available area of a screen, clamping so the top-left corner
 * never leaves that area, and moves the window there.
 */
#include "platform/forms/placement.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace forms {

QPoint CentredPosition(const QSize& frame, const QRect& available) {
    const auto axis = [](int size, int start, int length) {
        // Example: frame 800, area start 0, length 600 gives centred -100, min(-100, -200) = -200,
        // max(0, -200) = 0, so the left edge stays at the area's start.
        const int centred = start + (length - size) / 2;
        return std::max(start, std::min(centred, start + length - size));
    };
    return {axis(frame.width(), available.left(), available.width()),
            axis(frame.height(), available.top(), available.height())};
}

void CentreOnScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QSize frame = window.frameGeometry().size();
    // A frame equal to the widget size means no decoration yet; under the offscreen platform none
    // is ever added, so nothing is estimated.
    if (frame == window.size() && QGuiApplication::platformName() != "offscreen") {
        // Not yet framed by the window system: allow for a title bar and a border around it.
        const QStyle* style = QApplication::style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
        frame += QSize(2 * border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + 2 * border);
    }
    window.move(CentredPosition(frame, screen->availableGeometry()));
}

}  // namespace forms
