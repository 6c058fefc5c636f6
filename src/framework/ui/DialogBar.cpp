/*
 * Builds the frame of a button-bar dialog from nested layouts: an outer column with an optional
 * top band, and below it a body holding the client area and the button bar. The buttons close the
 * dialog through accept() and reject(), so a subclass can override these to check or collect its
 * data first.
 */
#include "framework/ui/DialogBar.h"

#include "framework/ui/FormBehaviour.h"
#include "framework/FrameworkTexts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace telvaran {

TDialogBar::TDialogBar(TButtonPlacement Placement, bool WithCancel, QWidget* Owner)
    : TDialogRoot(Owner), fPlacement(Placement) {
    SetButtonBarKeys(true);
    const bool right = Placement == TButtonPlacement::Right || Placement == TButtonPlacement::TopRight;
    const bool top = Placement == TButtonPlacement::TopBottom || Placement == TButtonPlacement::TopRight;

    auto* outer = new QVBoxLayout(this);
    if (top) {
        fTopArea = new QWidget(this);
        fTopArea->setObjectName(QStringLiteral("TopArea"));
        outer->addWidget(fTopArea);
    }
    // The body runs across for a right-hand bar and downwards for a bottom one; the bar itself
    // runs the other way.
    auto* body = new QBoxLayout(right ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    outer->addLayout(body, 1);
    fClientArea = new QWidget(this);
    fClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The stretch gives spare room to the client area, while the bar keeps the size its buttons
    // need.
    body->addWidget(fClientArea, 1);

    fButtonBar = new QWidget(this);
    fButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    auto* bar = new QBoxLayout(right ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, fButtonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(); // buttons at the right end of a bottom bar, at the foot of a right one
    fOk = new QPushButton(framework_texts::ButtonOkF9(), fButtonBar);
    fOk->setAutoDefault(false); // Enter moves the focus here, it does not confirm
    FormBehaviour::SetButtonResult(fOk, TTaskButton::tbOk);
    connect(fOk, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(fOk);
    // Without this branch fCancel stays null, so callers of CancelButton() must check it.
    if (WithCancel) {
        fCancel = new QPushButton(framework_texts::ButtonCancelF10(), fButtonBar);
        fCancel->setAutoDefault(false);
        FormBehaviour::SetButtonResult(fCancel, TTaskButton::tbCancel);
        connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
        bar->addWidget(fCancel);
    }
    body->addWidget(fButtonBar);
}

void TDialogBar::SetHeading(const QString& Heading, const QString& Information) {
    auto* heading = new QLabel(Heading);
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(16);
    heading->setFont(font);
    // The layout makes the labels children of fTopArea, which then owns them. A widget takes just
    // one layout, so a subclass that calls this cannot install its own there.
    auto* top = new QVBoxLayout(fTopArea);
    top->addWidget(heading);
    top->addWidget(new QLabel(Information));
}

} // namespace telvaran
