// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu: the cable's port and "About srsdiag". A
// right click on the window's background or on a group box opens it; the
// laid-out controls stay as they are.
#include <QActionGroup>
#include <QContextMenuEvent>

#include "qt/main_window.h"

QMenu* TForm1::BuildWindowMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    QMenu* ports = menu->addMenu(QString::fromLatin1(srs::PortMenuTitle));
    ports->setObjectName(QStringLiteral("portMenu"));
    auto* group = new QActionGroup(ports);
    for (const auto& entry : controller_.PortMenu()) {
        QAction* a = ports->addAction(QString::fromStdString(entry.label));
        a->setCheckable(true);
        a->setChecked(entry.checked);
        a->setEnabled(entry.enabled);
        a->setData(QString::fromStdString(entry.value));
        group->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, value = entry.value] { controller_.ChoosePort(value); });
    }
    menu->addSeparator();
    QAction* about = menu->addAction(QString::fromLatin1(srs::AboutMenuTitle));
    connect(about, &QAction::triggered, this, [this] { controller_.About(); });
    return menu;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    if (controller_.Busy()) return;
    QMenu* menu = BuildWindowMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
