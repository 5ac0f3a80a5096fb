// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/wait_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QShowEvent>

#if defined(SRSDIAG_HAVE_XCB) && QT_CONFIG(xcb)
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#endif

#include "qt/build.h"
#include "qt/look.h"
#include "qt/main_window.h"

TForm2* Form2 = nullptr;

namespace {

// What Qt asks of an X window manager for this window does not hold
// everywhere, so on X the wait window writes two hints itself, after Qt made
// its native window and before it is mapped; nothing changes them later.
// - Qt shows the program's name where a title is empty: the title is written
//   empty again.
// - Qt asks for a title bar without buttons through the Motif hints'
//   functions, which some window managers (openbox) ignore for the close and
//   minimise buttons. A border without a title bar carries no buttons under
//   any of them, and the empty title bar had nothing to show.
void SetNativeHints([[maybe_unused]] QWidget* w) {
#if defined(SRSDIAG_HAVE_XCB) && QT_CONFIG(xcb)
    // The offscreen platform offers the X interface too, without a display.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || w->windowHandle() == nullptr) return;
    auto atom = [c](const char* name) {
        const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    const auto window = static_cast<xcb_window_t>(w->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        "");
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netName, utf8, 8, 0, "");

    // flags, functions, decorations, input mode, status
    constexpr uint32_t HasFunctions = 1, HasDecorations = 2, Move = 4, Border = 2;
    const uint32_t motif[5] = {HasFunctions | HasDecorations, Move, Border, 0, 0};
    if (const xcb_atom_t hints = atom("_MOTIF_WM_HINTS"); hints != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, 5, motif);
    xcb_flush(c);
#endif
}

} // namespace

TForm2::TForm2(TForm1* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner) {
    namespace layout = srs::layout;
    setObjectName(QString::fromLatin1(layout::WaitFrame.name));
    setWindowTitle(QString());
    setWindowIcon(AppIcon());
    setFont(srs::qt::FaceFont(layout::Face::Window));
    setFixedSize(layout::WaitFrame.clientWidth, layout::WaitFrame.clientHeight);
    move(layout::WaitFrame.left, layout::WaitFrame.top);

    const srs::qt::Built built = srs::qt::BuildControls(this, layout::WaitControls);
    built.Take(srs::layout::names::WaitLabel, Label1);
    built.Take(srs::layout::names::WaitProgress, ProgressBar1);
    if (owner_ != nullptr) owner_->SetWaitWindow(this);
}

TForm2::~TForm2() {
    if (owner_ != nullptr) owner_->SetWaitWindow(nullptr);
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormShow() {
    if (owner_ == nullptr) return;
    const QRect main = owner_->frameGeometry();
    move(main.left() + srs::layout::WaitOffsetLeft, main.top() + srs::layout::WaitOffsetTop);
}

// FormShow runs before the window is shown, not on its show event: by then
// Qt has made the native window, and a move would place the inside of a
// window whose frame it does not know yet. Before the first show, Qt hands
// the position to the window manager as the frame's.
void TForm2::setVisible(bool visible) {
    if (visible && !isVisible()) FormShow();
    QWidget::setVisible(visible);
}

// The native window exists now and is not mapped yet.
void TForm2::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) SetNativeHints(this);
    QWidget::showEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The read hides this window when it ends; the desktop may not close it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
