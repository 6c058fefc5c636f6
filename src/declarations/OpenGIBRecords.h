#pragma once

#include <QList>
#include <QString>

namespace telvaran {

// What the e-declaration worker hands back to its command. Operation "0": the tax or identity
// number, the declaration's path and its bare site file name; operations "1" and "2": only
// XMLFileName, the copy's full (native) path in the package folder.
struct TOpenGIBRec {
    QString TaxNo;
    QString SrcFileName;
    QString XMLFileName;
};

// One declaration of the package folder offered for a multi-declaration package.
struct TSelectFile {
    bool Checked = true;
    QString Caption; // file name inside the package folder
};
using TSelectFiles = QList<TSelectFile>;

} // namespace telvaran
