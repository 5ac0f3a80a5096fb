// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window built from a layout table: its frame, and one native
// control per row at its place, in its face, at the window's density. Both
// windows of the program are forms; each adds its own handling of messages.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/layout.h"
#include "win32/dpi.h"

namespace srs::win32 {

// The layout's faces at one density.
class Fonts {
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    void Make(UINT dpi);
    HFONT Of(layout::Face face) const { return fonts_[static_cast<std::size_t>(face)]; }

private:
    void Release();
    std::array<HFONT, 4> fonts_{};
};

// The face a layout face asks for. A bitmap face that cannot be drawn at the
// size a dense screen needs gives way to a scalable one that can, and one
// that lacks letters of the language in use to one that has them.
HFONT MakeFont(layout::Face face, UINT dpi);

// The window class and the native styles of a control kind.
struct NativeKind {
    const wchar_t* windowClass;
    DWORD style, exStyle;
};
NativeKind NativeOf(const layout::Control& row);

// Whether a font draws each of the letters itself.
bool WritesLetters(HFONT font, const std::u32string& letters);

// A control's rectangle in its window's client area at 96 dpi: its own place
// plus the places of the group boxes it sits in.
RECT TableRect(std::span<const layout::Control> table, const layout::Control& row);

// Labels are as wide as their text (3 pixels at 96 dpi while empty) and one
// line of their face high.
void FitToText(HWND label, UINT dpi);

// Where a window of size goes on a work area: at wanted where it fits there,
// otherwise moved in as little as it takes; a window larger than the area
// keeps its top left corner inside it, so that the caption stays in reach.
POINT PlacedOn(const RECT& work, POINT wanted, SIZE size);

// The density a fixed window is laid out at: dpi, or where its frame (the
// outer size at a density) would not fit the work area, the largest below
// that fits, 96 at the least.
template <class FrameAt> UINT FittingDpi(UINT dpi, const RECT& work, FrameAt frameAt) {
    for (UINT d = dpi; d > BaseDpi; --d) {
        const SIZE s = frameAt(d);
        if (s.cx <= work.right - work.left && s.cy <= work.bottom - work.top) return d;
    }
    return std::min(dpi, BaseDpi);
}

// The work area of the monitor a window is on (the screen without the
// taskbar).
RECT WorkAreaOf(HWND window);

class Form {
public:
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const { return hwnd_; }
    UINT Dpi() const { return dpi_; }
    int Scale(int pixels) const { return win32::Scale(pixels, dpi_); }

    // The form a window of the program belongs to: the form itself or one of
    // its controls; nullptr for any other window.
    static Form* Of(HWND w);

    // The message loop's part of the form, before a message is dispatched
    // (dialog keys, say): true when the message was used up.
    virtual bool PreTranslate(MSG& /*m*/) { return false; }

    // Whether user input aimed at this form is dropped for now.
    virtual bool HoldsInput() const { return false; }

    // The control of a row by name; nullptr when the table has none.
    HWND Control(std::string_view name) const;
    // The table's texts again, in the language in use, and the faces that
    // write its letters; everything is placed anew.
    void ShowTexts();
    // The row of a control; nullptr for a window that is none of them.
    const layout::Control* RowOf(HWND control) const;
    std::span<const layout::Control> Table() const { return table_; }

protected:
    struct Style {
        DWORD style, exStyle;
        int firstId; // the first row's control id; the others follow in table order
    };
    Form(const layout::Frame& frame, std::span<const layout::Control> table, Style style);

    // Makes the window (hidden) and its controls. Called by the derived
    // class's constructor, so that the messages of creation reach it.
    void Create(HWND owner);

    // This window's messages. The default places everything anew when the
    // window moves to a screen of another density, and leaves the rest to
    // DefWindowProc.
    virtual LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);

    // After every control was placed and given its face.
    virtual void Placed() {}

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    void Layout(UINT dpi, const RECT* suggested);
    // The screen's density dpi, lowered where the window would not fit.
    UINT FittingDpiOf(UINT dpi) const;
    // Moves the window onto the work area of its monitor where it is not.
    void KeepOnWorkArea();
    void SetIcons();

    const layout::Frame& frame_;
    std::span<const layout::Control> table_;
    Style style_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = BaseDpi;
    Fonts fonts_;
    std::vector<HWND> controls_; // by table row
    HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
};

// The program's icon, from its resources.
inline constexpr int IconId = 1;

} // namespace srs::win32
