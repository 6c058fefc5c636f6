#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace telvaran {

class TSelectFilesModel;

// The preparation program's drive: the drives offered ("X:\"), the one to pre-select and the
// underscore choice; the answer is the chosen drive (empty: cancelled) and the check box's value,
// which counts in every case.
struct TAskBDPRequest {
    QStringList Drives;
    QString Selected;
    bool UnderScore = false;
};
struct TAskBDPAnswer {
    QString Drive;
    bool UnderScore = false;
};

// The windows of the e-declaration pieces, installed by the ui library. Empty (a test of logic):
// the selection answers "cancelled" and the drive question answers no drive, keeping the choice.
struct TDeclarationDialogs {
    // 1 when the user confirmed ("F9: Gönder").
    std::function<int(TSelectFilesModel& Model)> SelectFiles;
    std::function<TAskBDPAnswer(const TAskBDPRequest& Request)> AskBDP;
};
TDeclarationDialogs& DeclarationDialogs();

// Mapped drives from C: to Z: with a folder "EByn" at their root, as "X:\", in letter order.
QStringList BdpDrives();

} // namespace telvaran
