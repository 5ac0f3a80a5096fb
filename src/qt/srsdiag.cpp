// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the desktop program. Of its command line it reads only
// --help and --version; what it takes from the environment it reads here,
// once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>

#include "controller/command_line.h"
#include "qt/look.h"
#include "qt/main_window.h"
#include "qt/stop_signals.h"
#include "qt/wait_window.h"
#include "report/report_pdf.h"
#include "settings/settings.h"

namespace {

// Why the window could not be opened, naming where Qt was asked to open it.
std::string NoWindowReason() {
    const auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0' ? std::string(name) + "=" + v : std::string();
    };
    if (const std::string p = env("QT_QPA_PLATFORM"); !p.empty())
        // TRANSLATORS: Why the window did not open, after "srsdiag: ". %s is QT_QPA_PLATFORM and
        // its value, as they are.
        return srs::Format(srs::tr("cannot open the window with the Qt platform %s"), p.c_str());
    const std::string x = env("DISPLAY");
    const std::string w = env("WAYLAND_DISPLAY");
    const std::string displays = x.empty() || w.empty()
                                     ? x + w
                                     // TRANSLATORS: Two displays' variables, as they are:
                                     // "DISPLAY=:1 or WAYLAND_DISPLAY=wayland-0".
                                     : srs::Format(srs::tr("%s or %s"), x.c_str(), w.c_str());
    return displays.empty()
               // TRANSLATORS: Why the window did not open, after "srsdiag: ". Keep the
               // variables' names.
               ? srs::tr("no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                         "is set")
               // TRANSLATORS: Why the window did not open, after "srsdiag: ". %s is the display
               // variable and its value, as they are ("DISPLAY=:4242").
               : srs::Format(srs::tr("cannot open the window on the display %s"), displays.c_str());
}

// Qt aborts the program when no platform plugin can open a window: no
// display, or one it cannot reach. While the application starts, such an end
// says what is wrong and what works without a display, and exits with 1; Qt's
// notes from the start are held back until it has succeeded.
struct StartWatch {
    QtMessageHandler previous = nullptr;
    bool starting = true;
    struct Held {
        QtMsgType type;
        std::string category;
        QString text;
    };
    std::vector<Held> held;
} watch;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!watch.starting) {
        watch.previous(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        watch.held.push_back({type, context.category != nullptr ? context.category : "", text});
        return;
    }
    std::fprintf(stderr, "srsdiag: %s.\n%s\n", NoWindowReason().c_str(),
                 // TRANSLATORS: Second line when the window did not open. Keep the commands.
                 srs::tr("srsdiag needs a graphical desktop; srsdiag-cli does the same from a "
                         "terminal, without one (srsdiag-cli --help)."));
    std::fflush(stderr);
    std::_Exit(1);
}

void StartDone() {
    watch.starting = false;
    for (const auto& h : watch.held) {
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.c_str());
        watch.previous(h.type, context, h.text);
    }
    watch.held.clear();
}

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

int main(int argc, char** argv) {
    srs::ControllerOptions options;
    options.environment = srs::ReadEnvironment(std::getenv);
    // The language before anything is said; the controller keeps it.
    srs::i18n::SetLanguage(srs::StartLanguage(options.environment));
    switch (srs::ReadWindowArguments(argc, argv)) {
    case srs::WindowStart::Help:
        std::fputs(srs::tr(srs::WindowHelpText), stdout);
        return 0;
    case srs::WindowStart::Version:
        std::fputs(srs::WindowVersionText().c_str(), stdout);
        return 0;
    case srs::WindowStart::Window:
        break;
    }
    options.toolkit = "Qt " + std::string(qVersion());
    options.pdf = srs::report::PdfBytes;
    const bool userChoseStyle = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    const bool firstPaintExit = qEnvironmentVariableIsSet("SRSDIAG_FIRST_PAINT_EXIT");

    watch.previous = qInstallMessageHandler(OnQtMessage);
    int qtArgc = 1; // the program name only: other arguments are not read, not even Qt's
    QApplication app(qtArgc, argv);
    StartDone();
    QApplication::setApplicationName(QStringLiteral("srsdiag"));
    QApplication::setApplicationVersion(QStringLiteral(SRSDIAG_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("srsdiag"));
    QApplication::setWindowIcon(AppIcon());
    srs::qt::SetUpLook(QStringLiteral("/usr/share/wine/fonts"), userChoseStyle);

    auto form1 = std::make_unique<TForm1>(std::move(options)); // runs FormCreate
    Form1 = form1.get();
    // What is wrong with the settings file (a language it does not have, say).
    for (const auto& w : form1->controller().Port().warnings)
        std::fprintf(stderr, "srsdiag: %s\n",
                     srs::Format(srs::tr("warning: %s"), w.c_str()).c_str());
    Form2 = new TForm2(form1.get()); // hidden until a fault read shows it
    srs::qt::EndOnSignals(*form1);
    FirstPaintExit firstPaint;
    if (firstPaintExit) Form1->installEventFilter(&firstPaint);
    Form1->show();
    QApplication::exec();
    return 0;
}
