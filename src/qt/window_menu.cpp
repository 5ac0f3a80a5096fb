// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu: the cable's port and "About srsdiag". A
// right click on the window's background or on a group box opens it; the
// laid-out controls stay as they are.
#include <QActionGroup>
#include <QContextMenuEvent>

#include "controller/caption.h"
#include "controller/port_menu.h"
#include "qt/main_window.h"

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

void TForm1::SetPortInUse(srs::PortInUse use) {
    portInUse_ = std::move(use);
    core.Port = portInUse_.port;
    setWindowTitle(Text(srs::WindowCaption(portInUse_.choice.value)));
}

QMenu* TForm1::BuildWindowMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    QMenu* ports = menu->addMenu(QString::fromLatin1(srs::PortMenuTitle));
    ports->setObjectName(QStringLiteral("portMenu"));
    auto* group = new QActionGroup(ports);
    for (const auto& entry : srs::PortMenu(portInUse_, listPorts())) {
        QAction* a = ports->addAction(Text(entry.label));
        a->setCheckable(true);
        a->setChecked(entry.checked);
        a->setEnabled(entry.enabled);
        a->setData(Text(entry.value));
        group->addAction(a);
        const std::string value = entry.value;
        connect(a, &QAction::triggered, this, [this, value] { ChoosePort(value); });
    }
    menu->addSeparator();
    QAction* about = menu->addAction(QString::fromLatin1(srs::AboutMenuTitle));
    connect(about, &QAction::triggered, this, &TForm1::About);
    return menu;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    if (busy()) return;
    QMenu* menu = BuildWindowMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TForm1::ChoosePort(const std::string& value) {
    if (busy()) return;
    srs::PortInUse use = portInUse_;
    if (srs::ChoosePortFromMenu(value, use, io())) SetPortInUse(std::move(use));
}

void TForm1::About() {
    srs::ShowAbout(portInUse_, io());
}
