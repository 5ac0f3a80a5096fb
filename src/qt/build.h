// SPDX-License-Identifier: GPL-3.0-or-later
// Builds Qt widgets from the layout tables: one widget per row, at its place,
// with its text, face and hint, and the settings its kind always has.
#pragma once

#include <map>
#include <span>
#include <string_view>

#include <QWidget>

#include "controller/layout.h"

namespace srs::qt {

// The widgets made, by name.
class Built {
public:
    void Add(std::string_view name, QWidget* w) { widgets_[name] = w; }
    // Hands out a widget as the member that holds it; aborts on a mismatch,
    // which is a fault in the table or the member's type.
    template <class W> void Take(std::string_view name, W*& member) const {
        const auto it = widgets_.find(name);
        member = it == widgets_.end() ? nullptr : qobject_cast<W*>(it->second);
        Q_ASSERT_X(member != nullptr, "srs::qt::Built::Take", "no such control of that kind");
    }

private:
    std::map<std::string_view, QWidget*> widgets_;
};

// Makes the controls of a table inside window, each under its parent.
Built BuildControls(QWidget* window, std::span<const layout::Control> table);

// Gives the controls of a table inside window their texts, hints and faces
// again, in the language in use; labels take their texts' sizes.
void ShowTexts(QWidget* window, std::span<const layout::Control> table);

// Sets Qt's focus chain to the frame's tab order.
void SetTabChain(QWidget* window, const layout::Frame& frame);

} // namespace srs::qt
