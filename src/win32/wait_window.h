// SPDX-License-Identifier: GPL-3.0-or-later
// Unit Winfo: the wait window shown while fault codes are read.
#pragma once

#include "win32/form.h"

class TForm1;

// TForm2: the wait window class; Form2 is its one instance. A tool window
// without title-bar buttons, owned by the main window so that it stays above
// it and goes with it when that is minimised.
class TForm2 final : public srs::win32::Form {
public:
    explicit TForm2(TForm1& owner);
    ~TForm2() override;

    HWND Label1 = nullptr;
    HWND ProgressBar1 = nullptr;

    // Places the window 150 right and 200 down from the main window's outer
    // frame (scaled as the main window is), wherever that puts it.
    void FormShow();

    // Shows it at its place without taking the focus; hides it.
    void Show();
    void Hide();
    bool Visible() const;

    // Input to it is held back with the main window's.
    bool HoldsInput() const override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;

private:
    TForm1& owner_;
};

extern TForm2* Form2; // the one wait window
