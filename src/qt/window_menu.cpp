// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu: the cable's port, the language, "Check the
// connection..." and "About srsdiag". A right click on the window's background or on a group box
// opens it; the laid-out controls stay as they are.
#include <QActionGroup>
#include <QContextMenuEvent>

#include <functional>
#include <string>
#include <vector>

#include "qt/main_window.h"

namespace {

// A submenu of entries of which one is checked, each handed to choose.
QMenu* AddChoices(QMenu* menu, TForm1* form, const char* title, const char* name,
                  const std::vector<srs::MenuEntry>& entries,
                  const std::function<void(const std::string&)>& choose) {
    QMenu* sub = menu->addMenu(QString::fromUtf8(srs::tr(title)));
    sub->setObjectName(QString::fromLatin1(name));
    auto* group = new QActionGroup(sub);
    for (const auto& entry : entries) {
        QAction* a = sub->addAction(QString::fromStdString(entry.label));
        a->setCheckable(true);
        a->setChecked(entry.checked);
        a->setEnabled(entry.enabled);
        a->setData(QString::fromStdString(entry.value));
        group->addAction(a);
        srs::qt::OnChosen(a, form, [choose, value = entry.value] { choose(value); });
    }
    return sub;
}

} // namespace

QMenu* TForm1::BuildWindowMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    AddChoices(menu, this, srs::PortMenuTitle, "portMenu", controller_.PortMenu(),
               [this](const std::string& value) { controller_.ChoosePort(value); });
    AddChoices(menu, this, srs::LanguageMenuTitle, "languageMenu", controller_.LanguageMenu(),
               [this](const std::string& value) { controller_.ChooseLanguage(value); });
    menu->addSeparator();
    const srs::MenuEntry check = controller_.CheckEntry();
    QAction* checkAction = menu->addAction(QString::fromStdString(check.label));
    checkAction->setObjectName(QStringLiteral("checkConnection"));
    checkAction->setEnabled(check.enabled);
    srs::qt::OnChosen(checkAction, this, [this] { controller_.CheckConnection(); });
    const srs::MenuEntry entry = controller_.AboutEntry();
    QAction* about = menu->addAction(QString::fromStdString(entry.label));
    about->setObjectName(QStringLiteral("about"));
    about->setEnabled(entry.enabled);
    srs::qt::OnChosen(about, this, [this] { controller_.About(); });
    return menu;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = BuildWindowMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
