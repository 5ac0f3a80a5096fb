// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <utility>
#include <vector>

#include "base/i18n.h"
#include "win32/text.h"

namespace srs::win32 {

namespace {

constexpr const wchar_t* ClassName = L"srsdiag.Form";

// Rows a combo box's list shows before it scrolls.
constexpr int ComboVisibleItems = 8;

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

void RegisterFormClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = ClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

std::wstring FamilyOf(layout::Face face) {
    switch (face) {
    case layout::Face::Tahoma:
    case layout::Face::TahomaBold:
        return Wide(layout::TahomaFamily);
    case layout::Face::Window:
    case layout::Face::WindowBold:
        break;
    }
    return Wide(layout::WindowFamily);
}

bool IsBold(layout::Face face) {
    return face == layout::Face::WindowBold || face == layout::Face::TahomaBold;
}

HFONT Font(const wchar_t* family, int emPixels, bool bold, BYTE charset = DEFAULT_CHARSET) {
    LOGFONTW lf{};
    lf.lfHeight = -emPixels; // the character's height, as the layout gives it
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(lf.lfFaceName, family, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// The height of a font's characters as drawn.
int EmPixels(HFONT font) {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight - tm.tmInternalLeading;
}

// A combo box's own height is its selection field's; the height it is given
// is that plus its list's. The field follows CB_SETITEMHEIGHT(-1), by an
// amount of frame that differs between versions, so it is measured.
void SizeCombo(HWND box, int x, int y, int width, int height, int itemHeight) {
    SetWindowPos(box, nullptr, x, y, width, height + ComboVisibleItems * itemHeight + 2,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(box, CB_SETITEMHEIGHT, 0, itemHeight);
    int field = height - 6;
    for (int attempt = 0; attempt < 3 && field > 0; ++attempt) {
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        RECT r{};
        GetWindowRect(box, &r);
        const int got = r.bottom - r.top;
        if (got == height) break;
        field += height - got;
    }
}

const layout::Control* Parent(std::span<const layout::Control> table, const layout::Control& row) {
    for (const auto& c : table)
        if (c.name == row.parent) return &c;
    return nullptr;
}

} // namespace

Fonts::~Fonts() {
    Release();
}

void Fonts::Release() {
    for (HFONT& f : fonts_) {
        if (f != nullptr) DeleteObject(f);
        f = nullptr;
    }
}

void Fonts::Make(UINT dpi) {
    Release();
    for (const auto face : {layout::Face::Window, layout::Face::WindowBold, layout::Face::Tahoma,
                            layout::Face::TahomaBold})
        fonts_[static_cast<std::size_t>(face)] = MakeFont(face, dpi);
}

HFONT MakeFont(layout::Face face, UINT dpi) {
    const int em = win32::Scale(layout::FontPixels, dpi);
    const bool bold = IsBold(face);
    struct Candidate {
        std::wstring family;
        BYTE charset;
    };
    const Candidate candidates[] = {
        {FamilyOf(face), DEFAULT_CHARSET},
        // A bitmap face has a file for each group of scripts: the group's
        // that has the letters of the language in use.
        {FamilyOf(face), EASTEUROPE_CHARSET},
        {FamilyOf(face), BALTIC_CHARSET},
        {FamilyOf(face), TURKISH_CHARSET},
        // Faces that any size draws and that have those letters.
        {L"Microsoft Sans Serif", DEFAULT_CHARSET},
        {Wide(layout::TahomaFamily), DEFAULT_CHARSET},
    };
    HFONT font = nullptr;
    for (const Candidate& c : candidates) {
        if (font != nullptr) DeleteObject(font);
        font = Font(c.family.c_str(), em, bold, c.charset);
        if (font == nullptr) continue;
        // "MS Sans Serif" comes in a few bitmap sizes only; asked for another
        // it gives the nearest, which would leave the text small in a scaled
        // window.
        const bool sized = dpi == BaseDpi || std::abs(EmPixels(font) - em) <= 1;
        if (sized && WritesLetters(font, i18n::Letters())) return font;
    }
    return font;
}

NativeKind NativeOf(const layout::Control& row) {
    using layout::Kind;
    constexpr DWORD Child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // Each control that takes focus starts a group of its own, so that the
    // arrow keys stay with the control instead of wandering to the next one.
    const DWORD focus = row.tab >= 0 ? WS_TABSTOP | WS_GROUP : 0;
    switch (row.kind) {
    case Kind::Memo:
        return {L"EDIT", Child | focus | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE};
    case Kind::Button:
        return {L"BUTTON", Child | focus | BS_PUSHBUTTON, 0};
    case Kind::GroupBox:
        return {L"BUTTON", Child | BS_GROUPBOX, 0};
    case Kind::Label:
        return {L"STATIC", Child | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case Kind::Edit:
        return {L"EDIT", Child | focus | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::ComboBox:
        return {L"COMBOBOX", Child | focus | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case Kind::ProgressBar:
        return {PROGRESS_CLASSW, Child, 0};
    }
    return {L"STATIC", Child, 0};
}

RECT TableRect(std::span<const layout::Control> table, const layout::Control& row) {
    int left = row.left, top = row.top;
    for (const layout::Control* p = Parent(table, row); p != nullptr; p = Parent(table, *p)) {
        left += p->left;
        top += p->top;
    }
    return {left, top, left + row.width, top + row.height};
}

bool WritesLetters(HFONT font, const std::u32string& letters) {
    if (letters.empty()) return true;
    std::wstring text;
    for (const char32_t c : letters) {
        if (c > 0xFFFF) return false; // no language of ours needs one
        text += static_cast<wchar_t>(c);
    }
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    bool writes = false;
    if ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0) {
        std::vector<WORD> glyphs(text.size());
        const DWORD n = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        writes =
            n != GDI_ERROR && std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
    } else {
        // A bitmap face writes the letters of its character set's code page.
        CHARSETINFO cs{};
        BOOL lossy = FALSE;
        writes =
            TranslateCharsetInfo(
                reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(GetTextCharset(dc))), &cs,
                TCI_SRCCHARSET) != FALSE &&
            WideCharToMultiByte(cs.ciACP, WC_NO_BEST_FIT_CHARS, text.c_str(),
                                static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy) > 0 &&
            lossy == FALSE;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return writes;
}

void FitToText(HWND label, UINT dpi) {
    const std::wstring text = TextOf(label);
    const HDC dc = GetDC(label);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE extent{win32::Scale(layout::EmptyLabelWidth, dpi), 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, extent.cx, tm.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Form::Form(const layout::Frame& frame, std::span<const layout::Control> table, Style style)
    : frame_(frame), table_(table), style_(style) {}

Form::~Form() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void Form::Create(HWND owner) {
    RegisterFormClass(&Form::Proc);
    const UINT system = SystemDpi();
    const SIZE outer =
        FrameSize(win32::Scale(frame_.clientWidth, system),
                  win32::Scale(frame_.clientHeight, system), style_.style, style_.exStyle, system);
    hwnd_ =
        CreateWindowExW(style_.exStyle, ClassName, Wide(tr(frame_.caption)).c_str(), style_.style,
                        win32::Scale(frame_.left, system), win32::Scale(frame_.top, system),
                        outer.cx, outer.cy, owner, nullptr, Instance(), this);
    if (hwnd_ == nullptr) return;

    int id = style_.firstId;
    for (const auto& row : table_) {
        const NativeKind k = NativeOf(row);
        controls_.push_back(CreateWindowExW(
            k.exStyle, k.windowClass, Wide(tr(row.text)).c_str(), k.style, 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), Instance(), nullptr));
        if (row.kind == layout::Kind::ProgressBar)
            SendMessageW(controls_.back(), PBM_SETRANGE32, 0, layout::ProgressMax);
    }

    // Tab visits the controls in z-order: first the table's tab chain, then
    // the rest; the group boxes go to the bottom, under what they frame.
    std::vector<HWND> order;
    for (const layout::Control* c : layout::TabChain(frame_))
        order.push_back(Control(c->name));
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].kind != layout::Kind::GroupBox &&
            std::find(order.begin(), order.end(), controls_[i]) == order.end())
            order.push_back(controls_[i]);
    // A box inside another goes above it, or the outer one would hide it.
    std::vector<std::pair<int, std::size_t>> boxes; // depth, row
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].kind != layout::Kind::GroupBox) continue;
        int depth = 0;
        for (const layout::Control* p = Parent(table_, table_[i]); p != nullptr;
             p = Parent(table_, *p))
            ++depth;
        boxes.emplace_back(-depth, i);
    }
    std::stable_sort(boxes.begin(), boxes.end());
    for (const auto& box : boxes)
        order.push_back(controls_[box.second]);
    for (HWND w : order)
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    Layout(FittingDpiOf(DpiOf(hwnd_)), nullptr);
    KeepOnWorkArea();
}

UINT Form::FittingDpiOf(UINT dpi) const {
    UINT fitting = FittingDpi(dpi, WorkAreaOf(hwnd_), [this](UINT d) {
        return FrameSize(win32::Scale(frame_.clientWidth, d), win32::Scale(frame_.clientHeight, d),
                         style_.style, style_.exStyle, d);
    });
    // The wait window over the main one comes at the same scale.
    if (const Form* owner = Of(GetWindow(hwnd_, GW_OWNER)); owner != nullptr)
        fitting = std::min(fitting, owner->Dpi());
    return fitting;
}

void Form::KeepOnWorkArea() {
    RECT r{};
    if (GetWindowRect(hwnd_, &r) == FALSE) return;
    const POINT at =
        PlacedOn(WorkAreaOf(hwnd_), {r.left, r.top}, {r.right - r.left, r.bottom - r.top});
    if (at.x != r.left || at.y != r.top)
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT PlacedOn(const RECT& work, POINT wanted, SIZE size) {
    const auto along = [](LONG at, LONG length, LONG low, LONG high) {
        return std::max(low, std::min(at, high - length));
    };
    return {along(wanted.x, size.cx, work.left, work.right),
            along(wanted.y, size.cy, work.top, work.bottom)};
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) != FALSE)
        return info.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

HWND Form::Control(std::string_view name) const {
    for (std::size_t i = 0; i < table_.size() && i < controls_.size(); ++i)
        if (table_[i].name == name) return controls_[i];
    return nullptr;
}

void Form::ShowTexts() {
    for (std::size_t i = 0; i < table_.size() && i < controls_.size(); ++i)
        if (!table_[i].text.empty()) SetWindowTextW(controls_[i], Wide(tr(table_[i].text)).c_str());
    // The faces may change with the letters, and the labels with their texts.
    Layout(dpi_, nullptr);
}

const layout::Control* Form::RowOf(HWND control) const {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == control) return &table_[i];
    return nullptr;
}

void Form::Layout(UINT dpi, const RECT* suggested) {
    dpi_ = dpi;
    fonts_.Make(dpi);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const layout::Control& row = table_[i];
        const HWND w = controls_[i];
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Of(row.face)), FALSE);
        // Both corners scaled, so that neighbours stay as far apart as drawn.
        const RECT r = TableRect(table_, row);
        const int x = Scale(r.left), y = Scale(r.top);
        const int width = Scale(r.right) - x, height = Scale(r.bottom) - y;
        if (row.kind == layout::Kind::ComboBox) {
            SizeCombo(w, x, y, width, height, Scale(layout::ComboItemHeight));
        } else {
            SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            if (row.kind == layout::Kind::Label) FitToText(w, dpi);
        }
    }
    const SIZE outer = FrameSize(Scale(frame_.clientWidth), Scale(frame_.clientHeight),
                                 style_.style, style_.exStyle, dpi);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (suggested == nullptr) flags |= SWP_NOMOVE;
    SetWindowPos(hwnd_, nullptr, suggested != nullptr ? suggested->left : 0,
                 suggested != nullptr ? suggested->top : 0, outer.cx, outer.cy, flags);
    SetIcons();
    Placed();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::SetIcons() {
    const auto load = [this](int cx, int cy) {
        return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IconId), IMAGE_ICON,
                                             MetricAt(cx, dpi_), MetricAt(cy, dpi_),
                                             LR_DEFAULTCOLOR));
    };
    HICON big = load(SM_CXICON, SM_CYICON);
    HICON small = load(SM_CXSMICON, SM_CYSMICON);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
    bigIcon_ = big;
    smallIcon_ = small;
}

Form* Form::Of(HWND w) {
    const HWND root = w != nullptr ? GetAncestor(w, GA_ROOT) : nullptr;
    if (root == nullptr) return nullptr;
    // Only the program's own class carries a Form in its user data.
    wchar_t name[64] = {};
    GetClassNameW(root, name, 64);
    if (std::wstring_view(name) != ClassName) return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

LRESULT Form::OnMessage(UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DPICHANGED) {
        Layout(FittingDpiOf(HIWORD(w)), reinterpret_cast<const RECT*>(l));
        KeepOnWorkArea();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, w, l);
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(l);
        auto* self = static_cast<Form*>(created->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(hwnd, msg, w, l);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        if (form->bigIcon_ != nullptr) DestroyIcon(form->bigIcon_);
        if (form->smallIcon_ != nullptr) DestroyIcon(form->smallIcon_);
        form->bigIcon_ = form->smallIcon_ = nullptr;
        return DefWindowProcW(hwnd, msg, w, l);
    }
    return form->OnMessage(msg, w, l);
}

} // namespace srs::win32
