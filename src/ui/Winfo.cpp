#include "ui/Winfo.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "ui/look.h"
#include "ui/main.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString());
    setWindowIcon(AppIcon());
    setFont(srs::ui::WindowFont());
    setFixedSize(291, 91);
    move(298, 106);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(srs::ui::TahomaFont(true));
    Label1->setText(QStringLiteral("Trying to communicate, please wait..."));
    Label1->move(40, 16);
    FitToText(Label1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(40, 48, 209, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormShow() {
    if (Form1 == nullptr) return;
    const QRect main = Form1->frameGeometry();
    move(main.left() + 150, main.top() + 200);
}

void TForm2::showEvent(QShowEvent* event) {
    // Only when the program shows it, not when the desktop restores it.
    if (!event->spontaneous()) FormShow();
    QWidget::showEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The read hides this window when it ends; the desktop may not close it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
