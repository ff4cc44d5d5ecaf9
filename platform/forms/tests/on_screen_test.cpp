// Where the windows appear on a real screen. Both were seen wrong on a desktop: the catalogue past
// the bottom of a 768-pixel screen, and the log-in window back off-centre after the catalogue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms/placement.h"
#include "platform/forms/services.h"
#include "platform/forms/tests/support/layout_window.h"
#include "platform/forms/tests/support/qt_app.h"

namespace {

TEST(PlacementTest, AWindowIsCentredInTheAvailableAreaAndNeverPastItsEdges) {
    const QRect desktop(0, 0, 1024, 740);   // a 1024 x 768 screen less a 28-pixel panel at the bottom
    const QRect shifted(1024, 30, 1280, 994);   // a second screen, its panel on top
    const struct {
        const char* what;
        QSize frame;
        QRect available;
        QPoint expected;
    } rows[] = {
        {"the catalogue on a 768-pixel screen", {620, 460}, desktop, {202, 140}},
        {"the log-in window", {568, 418}, desktop, {228, 161}},
        {"a window as tall as the area", {600, 740}, desktop, {212, 0}},
        {"a window taller than the area keeps its title bar on the screen", {600, 900}, desktop, {212, 0}},
        {"a window wider than the area keeps its left edge on the screen", {1100, 400}, desktop, {0, 170}},
        {"on a second screen", {620, 460}, shifted, {1354, 297}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = forms::CentredPosition(row.frame, row.available);
        EXPECT_EQ(at, row.expected);
        EXPECT_TRUE(row.available.contains(QRect(at, row.frame).topLeft()));
    }
}

// The real window: shown centred, and centred again when loaded again after being moved.
TEST(PlacementTest, AWindowLoadedAgainComesBackCentred) {
    forms::testing::QtApp();
    forms::testing::LayoutWindow window;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (int load = 0; load < 2; ++load) {
        window.Show();
        forms::DoEvents();
        const QRect frame = window.Widget()->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << "load " << load;
        EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1) << "load " << load;
        EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1) << "load " << load;
        window.Widget()->move(available.topLeft() + QPoint(3, 5));   // the user drags it away
        window.Unload();
        forms::DoEvents();
    }
}

}  // namespace
