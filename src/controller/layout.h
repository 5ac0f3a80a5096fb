// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as laid out: every control's name, kind, parent, place,
// text, font, hint and tab place, written once. The Qt window and the Win32
// window both build from these tables, so neither repeats a coordinate.
// Sizes are pixels at 96 dots per inch; a front end scales them to its
// screen. Texts and hints are in English, the catalogue's keys: a window
// shows them through tr(), in the language in use.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "base/i18n.h"

namespace srs::layout {

enum class Kind { Memo, Button, GroupBox, Label, Edit, ComboBox, ProgressBar };

// The faces the window uses, all 11 pixels high.
enum class Face {
    Window,     // "MS Sans Serif", regular: the window's own font
    WindowBold, // "MS Sans Serif", bold: the report area
    Tahoma,     // "Tahoma", regular
    TahomaBold, // "Tahoma", bold
};
inline constexpr int FontPixels = 11;
inline constexpr const char* WindowFamily = "MS Sans Serif";
inline constexpr const char* TahomaFamily = "Tahoma";

// The controls' names: the tables below and every window that looks a
// control up use these, so that a name changes in one place.
namespace names {
inline constexpr std::string_view MainFrame = "Form1";
inline constexpr std::string_view Report = "langas"; // the report area
inline constexpr std::string_view ReadFaults = "mfaults";
inline constexpr std::string_view CableBox = "GroupBox1";
inline constexpr std::string_view UnitIdBox = "GroupBox2";
inline constexpr std::string_view UnitId = "unitid";
inline constexpr std::string_view ReadId = "mgetid";
inline constexpr std::string_view RomFile = "romfile";
inline constexpr std::string_view OpenFile = "mopen";
inline constexpr std::string_view FlashProgress = "flashprogress";
inline constexpr std::string_view Flash = "mflash";
inline constexpr std::string_view VehicleBox = "GroupBox3";
inline constexpr std::string_view YearLabel = "Label1";
inline constexpr std::string_view ModelLabel = "Label2";
inline constexpr std::string_view Year = "metai";
inline constexpr std::string_view Model = "model";
inline constexpr std::string_view CountBox = "GroupBox4";
inline constexpr std::string_view Count = "errcnt";
inline constexpr std::string_view WaitFrame = "Form2";
inline constexpr std::string_view WaitLabel = "Label1";
inline constexpr std::string_view WaitProgress = "ProgressBar1";
} // namespace names

struct Control {
    std::string_view name; // member name and object name
    Kind kind;
    std::string_view parent;      // a window's name, or a group box's
    int left, top, width, height; // labels are sized to their text instead
    std::string_view text;        // caption at start; "" for none
    Face face;
    std::string_view hint; // tooltip; "" for none
    int tab;               // place in the parent's tab order; -1 takes no focus
};

struct Frame {
    std::string_view name;
    std::string_view caption;
    int left, top;                 // outer frame's place on screen at start
    int clientWidth, clientHeight; // fixed
};

// Form1, the main window, and its controls in creation order.
inline constexpr Frame MainFrame{names::MainFrame, N_("Opel"), 199, 102, 588, 475};
extern const std::array<Control, 17> MainControls;

// Form2, the wait window, a tool window without title-bar buttons. Each time
// it is shown its outer frame goes to the main window's plus this offset.
inline constexpr Frame WaitFrame{names::WaitFrame, "", 298, 106, 291, 91};
extern const std::array<Control, 2> WaitControls;
inline constexpr int WaitOffsetLeft = 150;
inline constexpr int WaitOffsetTop = 200;

// An empty label still takes this much room.
inline constexpr int EmptyLabelWidth = 3;

// The combo boxes' list items are this high.
inline constexpr int ComboItemHeight = 13;

// The progress bars run from 0 to 100 at start.
inline constexpr int ProgressMax = 100;

// The open dialog: its filter entries (name, pattern), the first selected.
struct Filter {
    std::string_view name, pattern;
};
inline constexpr std::array<Filter, 2> OpenFilters{{
    // TRANSLATORS: A filter of the dialog that opens a firmware file; it offers every file.
    {N_("All files"), "*.*"},
    // TRANSLATORS: A filter of the dialog that opens a firmware file; it offers names ending in
    // .bin.
    {N_("Bin files"), "*.bin"},
}};
inline constexpr std::string_view OpenDefaultExtension = "*.*";

// The control of a table by name; nullptr when there is none.
const Control* Find(std::string_view name);

// The controls that take focus, in the order Tab visits them: each parent's
// controls by their tab place, a group box's controls where the box stands.
std::vector<const Control*> TabChain(const Frame& frame);

// The controls whose parent is the given window or group box, in table order.
std::vector<const Control*> ChildrenOf(std::string_view parent);

} // namespace srs::layout
