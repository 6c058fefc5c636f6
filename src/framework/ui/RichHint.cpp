#include "framework/ui/RichHint.h"

#include "framework/DataModuleCommon.h"

#include <QLabel>
#include <QPointer>

namespace telvaran {
namespace {

// One hint label for the process, made on first use; left to the end of the process like the
// application object it belongs to.
QPointer<QLabel>& Hint() {
    static QPointer<QLabel> hint;
    return hint;
}

} // namespace

void ShowHint(QWidget* Control, const QString& Text) {
    if (!TDataModuleCommon::instance().UserOptions().ShowBalloonHints || !Control)
        return;
    HideHint();
    QPointer<QLabel>& hint = Hint();
    if (!hint) {
        hint = new QLabel;
        hint->setWindowFlags(Qt::ToolTip);
        hint->setTextFormat(Qt::RichText);
        hint->setMargin(4);
    }
    hint->setText(TDataModuleCommon::HintRichText(Text));
    hint->adjustSize();
    hint->move(Control->mapToGlobal(QPoint(0, Control->height())));
    hint->show();
}

void HideHint() {
    if (Hint())
        Hint()->hide();
}

bool HintActive() {
    return Hint() && Hint()->isVisible();
}

QString HintText() {
    return HintActive() ? Hint()->text() : QString();
}

} // namespace telvaran
