#pragma once

#include <QString>

class QWidget;

namespace telvaran {

// A rich hint at the control's bottom-left corner, only while the user option ShowBalloonHints
// (TDataModuleCommon::UserOptions) is on, as TDataModuleCommon::HintRichText makes it. Replaces the
// hint on screen. Main thread.
void ShowHint(QWidget* Control, const QString& Hint);
void HideHint();
bool HintActive();
// The hint's rich text as shown (empty when none), for callers that need to know.
QString HintText();

} // namespace telvaran
