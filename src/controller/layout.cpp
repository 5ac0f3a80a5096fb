// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/layout.h"

#include <algorithm>

#include "base/i18n.h"

namespace srs::layout {

// clang-format off
// The texts are the catalogue's keys (N_): each window translates them where
// it shows them. What fits where is in the translators' notes, and tested.
const std::array<Control, 17> MainControls{{
    // name                kind               parent              left top  width height  text                    face              hint                            tab
    {names::Report,        Kind::Memo,        names::MainFrame,   0,   48,  385,  425,   "",                     Face::WindowBold, "",                             0},
    // TRANSLATORS: Button, 105 px wide: at most 97 px of text in MS Sans Serif 11 px (English: 81
    // px).
    {names::ReadFaults,    Kind::Button,      names::MainFrame,   440, 48,  105,  25,    N_("Read fault codes"), Face::Window,     "",                             1},
    // TRANSLATORS: Caption of the group box with the cable's controls, 193 px wide.
    {names::CableBox,      Kind::GroupBox,    names::MainFrame,   392, 232, 193,  241,   N_("Cable"),            Face::Window,     "",                             2},
    // TRANSLATORS: The interface cable's own identity code: a field name of the report's header
    // (at most 14 characters) and the hint of the frame that shows it.
    {names::UnitIdBox,     Kind::GroupBox,    names::CableBox,    16,  16,  161,  33,    "",                     Face::Window,     N_("Unit ID code"),             0},
    {names::UnitId,        Kind::Label,       names::UnitIdBox,   45,  12,  3,    13,    "",                     Face::TahomaBold, "",                             -1},
    // TRANSLATORS: Button that reads the cable's ID code, 81 px wide: at most 73 px of text.
    {names::ReadId,        Kind::Button,      names::CableBox,    56,  56,  81,   25,    N_("Read"),             Face::Window,
     // TRANSLATORS: Hint of the Read button in the Cable group.
     N_("Read Unit ID code"), 1},
    {names::RomFile,       Kind::Edit,        names::CableBox,    32,  96,  129,  21,    "",                     Face::Tahoma,     "",                             2},
    // TRANSLATORS: Button that opens a firmware file, 81 px wide: at most 73 px of text.
    {names::OpenFile,      Kind::Button,      names::CableBox,    56,  128, 81,   25,    N_("Open"),             Face::Window,
     // TRANSLATORS: Hint of the Open button.
     N_("Open file"), 3},
    {names::FlashProgress, Kind::ProgressBar, names::CableBox,    16,  168, 161,  17,    "",                     Face::Window,     "",                             4},
    // TRANSLATORS: Button that starts the cable's firmware update, 81 px wide: at most 73 px of
    // text.
    {names::Flash,         Kind::Button,      names::CableBox,    56,  200, 81,   25,    N_("Start"),            Face::Window,
     // TRANSLATORS: Hint of the Start button.
     N_("Start updating operation"), 5},
    // TRANSLATORS: A field name of the report's header (at most 14 characters), and the caption
    // of the group box with the year and model (193 px wide).
    {names::VehicleBox,    Kind::GroupBox,    names::MainFrame,   392, 96,  193,  113,   N_("Vehicle"),          Face::Window,     "",                             3},
    // TRANSLATORS: Label left of the model year's box: at most 36 px of text (English: 22 px).
    {names::YearLabel,     Kind::Label,       names::VehicleBox,  24,  32,  22,   13,    N_("Year"),             Face::Window,     "",                             -1},
    // TRANSLATORS: Label left of the model's box: at most 36 px of text (English: 29 px).
    {names::ModelLabel,    Kind::Label,       names::VehicleBox,  24,  72,  29,   13,    N_("Model"),            Face::Window,     "",                             -1},
    {names::Year,          Kind::ComboBox,    names::VehicleBox,  64,  28,  105,  21,    "",                     Face::Window,     "",                             0},
    {names::Model,         Kind::ComboBox,    names::VehicleBox,  64,  68,  105,  21,    "",                     Face::Window,     "",                             1},
    {names::CountBox,      Kind::GroupBox,    names::MainFrame,   24,  0,   329,  33,    "",                     Face::Window,     "",                             4},
    {names::Count,         Kind::Label,       names::CountBox,    136, 12,  3,    13,    "",                     Face::TahomaBold, "",                             -1},
}};

const std::array<Control, 2> WaitControls{{
    // TRANSLATORS: The wait window's line while the fault codes are read: Tahoma 11 px bold, 210
    // px (English: 213 px).
    {names::WaitLabel,     Kind::Label,       names::WaitFrame,   40,  16,  210,  13,    N_("Trying to communicate, please wait..."), Face::TahomaBold, "", -1},
    {names::WaitProgress,  Kind::ProgressBar, names::WaitFrame,   40,  48,  209,  17,    "",                     Face::Window,     "",                             0},
}};
// clang-format on

namespace {

bool InWaitWindow(std::string_view parent) {
    return parent == WaitFrame.name;
}

template <std::size_t N>
void Collect(const std::array<Control, N>& table, std::string_view parent,
             std::vector<const Control*>& out) {
    for (const auto& c : table)
        if (c.parent == parent) out.push_back(&c);
}

void Chain(std::string_view parent, std::vector<const Control*>& out) {
    std::vector<const Control*> children = ChildrenOf(parent);
    std::stable_sort(children.begin(), children.end(),
                     [](const Control* a, const Control* b) { return a->tab < b->tab; });
    for (const Control* c : children) {
        if (c->tab < 0) continue;
        if (c->kind == Kind::GroupBox)
            Chain(c->name, out);
        else if (c->kind != Kind::ProgressBar)
            out.push_back(c);
    }
}

} // namespace

const Control* Find(std::string_view name) {
    for (const auto& c : MainControls)
        if (c.name == name) return &c;
    for (const auto& c : WaitControls)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<const Control*> ChildrenOf(std::string_view parent) {
    std::vector<const Control*> out;
    if (InWaitWindow(parent))
        Collect(WaitControls, parent, out);
    else
        Collect(MainControls, parent, out);
    return out;
}

std::vector<const Control*> TabChain(const Frame& frame) {
    std::vector<const Control*> out;
    Chain(frame.name, out);
    return out;
}

} // namespace srs::layout
