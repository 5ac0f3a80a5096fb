// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the desktop program. It reads no command line; what it
// takes from the environment it reads here, once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QEvent>

#include "qt/look.h"
#include "qt/main_window.h"
#include "qt/wait_window.h"
#include "report/report_pdf.h"

namespace {

// For the start-up benchmark: report the main window's first paint on
// stdout (monotonic seconds) and leave.
class FirstPaintExit final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == Form1 && !done_) {
            done_ = true;
            // The steady clock is CLOCK_MONOTONIC on Linux, which the benchmark reads.
            const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
            std::printf("first-paint %lld.%09lld\n", ns / 1000000000, ns % 1000000000);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace

int main(int /*argc*/, char** argv) {
    srs::ControllerOptions options;
    options.environment = srs::ReadEnvironment(std::getenv);
    options.toolkit = "Qt " + std::string(qVersion());
    options.pdf = srs::report::PdfBytes;
    const bool userChoseStyle = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    const bool firstPaintExit = qEnvironmentVariableIsSet("SRSDIAG_FIRST_PAINT_EXIT");

    int qtArgc = 1; // the program name only: arguments are not read, not even Qt's
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("srsdiag"));
    QApplication::setApplicationVersion(QStringLiteral(SRSDIAG_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("srsdiag"));
    QApplication::setWindowIcon(AppIcon());
    srs::qt::SetUpLook(QStringLiteral("/usr/share/wine/fonts"), userChoseStyle);

    auto form1 = std::make_unique<TForm1>(std::move(options)); // runs FormCreate
    Form1 = form1.get();
    Form2 = new TForm2(form1.get()); // hidden until a fault read shows it
    FirstPaintExit firstPaint;
    if (firstPaintExit) Form1->installEventFilter(&firstPaint);
    Form1->show();
    QApplication::exec();
    return 0;
}
