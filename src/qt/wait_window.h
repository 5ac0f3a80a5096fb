// SPDX-License-Identifier: GPL-3.0-or-later
// Unit Winfo: the wait window shown while fault codes are read.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class TForm1;

// TForm2: the wait window class; Form2 is its one instance.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    // The main window as parent keeps this one above it; it is still a
    // window of its own, and the main window shows it during a fault read.
    explicit TForm2(TForm1* owner);
    ~TForm2() override;
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Places the window 150 right and 200 down from the main window's outer
    // frame, wherever that puts it. Runs each time the window is shown.
    void FormShow();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TForm1* owner_;
};

extern TForm2* Form2; // the one wait window
