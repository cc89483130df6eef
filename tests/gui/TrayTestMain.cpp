// The X tests' main: Xvfb with trayer (and openbox for the window manager's), then GoogleTest in a
// QApplication.
#include <QApplication>
#include <QFont>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "XvfbSession.h"

namespace tempix::test {
// Why the tray tests cannot run here; empty when they can.
std::string TraySkipReason;
} // namespace tempix::test

int main(int argc, char** argv) {
    ::setenv("TZ", "Europe/London", 1);
    // One binary runs on bare Xvfb, one with a window manager.
    auto session = std::make_unique<tempix::test::XvfbSession>(TEMPIX_TEST_WINDOW_MANAGER != 0);
    tempix::test::TraySkipReason = session->Problem();
    // Without the X server the widgets still need a platform to exist on.
    ::setenv("QT_QPA_PLATFORM", session->Problem().empty() ? "xcb" : "offscreen", 1);
    int status = 0;
    {
        QApplication app(argc, argv);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        QApplication::setFont(font);
        // trayer shows its panel before it takes the notification area's
        // selection; the cases start once Qt sees the tray, or fail saying
        // that it never came.
        if (session->Problem().empty()) {
            static_cast<void>(
                QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));
        }
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    session.reset();
    return status;
}
