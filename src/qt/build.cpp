// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/build.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "base/i18n.h"
#include "qt/look.h"
#include "qt/main_window.h"

namespace srs::qt {

namespace {

QString Name(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// A text or hint of the table in the language in use.
QString Text(std::string_view s) {
    const std::string_view t = tr(s);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QWidget* Make(const layout::Control& c, QWidget* parent) {
    switch (c.kind) {
    case layout::Kind::Memo: {
        auto* m = new QPlainTextEdit(parent);
        m->setReadOnly(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m->setTabChangesFocus(true);
        m->setPlainText(Text(c.text));
        return m;
    }
    case layout::Kind::Button: {
        auto* b = new QPushButton(Text(c.text), parent);
        b->setAutoDefault(false);
        return b;
    }
    case layout::Kind::GroupBox:
        return new QGroupBox(Text(c.text), parent);
    case layout::Kind::Label:
        return new QLabel(Text(c.text), parent);
    case layout::Kind::Edit:
        return new QLineEdit(Text(c.text), parent);
    case layout::Kind::ComboBox: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an item
        // Only an item picked from the list is a choice. Qt's completer
        // would fill in an item while typing, and on Enter or when the focus
        // leaves, the box would take typed text that names an item, in any
        // letter case, as a pick.
        box->setCompleter(nullptr);
        QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
        QObject::disconnect(box->lineEdit(), &QLineEdit::returnPressed, box, nullptr);
        return box;
    }
    case layout::Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, layout::ProgressMax);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

Built BuildControls(QWidget* window, std::span<const layout::Control> table) {
    Built built;
    std::map<std::string_view, QWidget*> parents{{layout::MainFrame.name, window},
                                                 {layout::WaitFrame.name, window}};
    for (const auto& c : table) {
        QWidget* parent = parents.at(c.parent);
        QWidget* w = Make(c, parent);
        w->setObjectName(Name(c.name));
        w->setFont(FaceFont(c.face));
        w->setGeometry(c.left, c.top, c.width, c.height);
        if (!c.hint.empty()) w->setToolTip(Text(c.hint));
        if (auto* label = qobject_cast<QLabel*>(w)) FitToText(label);
        if (c.kind == layout::Kind::GroupBox) parents[c.name] = w;
        built.Add(c.name, w);
    }
    return built;
}

void ShowTexts(QWidget* window, std::span<const layout::Control> table) {
    for (const auto& c : table) {
        auto* w = window->findChild<QWidget*>(Name(c.name));
        if (w == nullptr) continue;
        w->setFont(FaceFont(c.face));
        w->setToolTip(c.hint.empty() ? QString() : Text(c.hint));
        if (c.text.empty()) continue;
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setText(Text(c.text));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(Text(c.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(Text(c.text));
    }
    // A label's size follows its text and face, the ones the core fills in too.
    for (auto* label : window->findChildren<QLabel*>())
        FitToText(label);
}

void SetTabChain(QWidget* window, const layout::Frame& frame) {
    QWidget* previous = nullptr;
    for (const layout::Control* c : layout::TabChain(frame)) {
        auto* w = window->findChild<QWidget*>(Name(c->name));
        if (previous != nullptr && w != nullptr) QWidget::setTabOrder(previous, w);
        if (w != nullptr) previous = w;
    }
}

} // namespace srs::qt
