// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/wait_window.h"

#include "win32/main_window.h"

TForm2* Form2 = nullptr;

namespace {

constexpr int FirstControlId = 300;
constexpr DWORD WaitStyle = WS_POPUP | WS_CAPTION; // no system menu
constexpr DWORD WaitExStyle = WS_EX_TOOLWINDOW;

} // namespace

TForm2::TForm2(TForm1& owner)
    : Form(srs::layout::WaitFrame, srs::layout::WaitControls,
           {WaitStyle, WaitExStyle, FirstControlId}),
      owner_(owner) {
    Create(owner.Handle());
    Label1 = Control(srs::layout::names::WaitLabel);
    ProgressBar1 = Control(srs::layout::names::WaitProgress);
    owner_.SetWaitWindow(this);
}

TForm2::~TForm2() {
    owner_.SetWaitWindow(nullptr);
    if (Handle() != nullptr) DestroyWindow(Handle());
    if (Form2 == this) Form2 = nullptr;
}

bool TForm2::HoldsInput() const {
    return owner_.HoldsInput();
}

void TForm2::FormShow() {
    RECT main{};
    GetWindowRect(owner_.Handle(), &main);
    SetWindowPos(Handle(), nullptr, main.left + owner_.Scale(srs::layout::WaitOffsetLeft),
                 main.top + owner_.Scale(srs::layout::WaitOffsetTop), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm2::Show() {
    FormShow();
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(Handle());
}

void TForm2::Hide() {
    ShowWindow(Handle(), SW_HIDE);
}

bool TForm2::Visible() const {
    return IsWindowVisible(Handle()) != FALSE;
}

LRESULT TForm2::OnMessage(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_CLOSE:
        return 0; // the read hides this window when it ends; nobody else closes it
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // the focus stays in the main window
    default:
        break;
    }
    return Form::OnMessage(msg, w, l);
}
