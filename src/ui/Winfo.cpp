#include "ui/Winfo.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "ui/build.h"
#include "ui/look.h"
#include "ui/main.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    namespace layout = srs::layout;
    setObjectName(QString::fromLatin1(layout::WaitFrame.name));
    setWindowTitle(QString());
    setWindowIcon(AppIcon());
    setFont(srs::ui::FaceFont(layout::Face::Window));
    setFixedSize(layout::WaitFrame.clientWidth, layout::WaitFrame.clientHeight);
    move(layout::WaitFrame.left, layout::WaitFrame.top);

    const srs::ui::Built built = srs::ui::BuildControls(this, layout::WaitControls);
    built.Take("Label1", Label1);
    built.Take("ProgressBar1", ProgressBar1);
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormShow() {
    if (Form1 == nullptr) return;
    const QRect main = Form1->frameGeometry();
    move(main.left() + srs::layout::WaitOffsetLeft, main.top() + srs::layout::WaitOffsetTop);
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
