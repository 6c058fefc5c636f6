#pragma once

// What the file manager hands to the bulk sender: its list of stored declarations with the rows
// the user ticked for sending.
#include <QDateTime>
#include <QList>
#include <QString>

namespace telvaran {

struct TSenderFile {
    bool Secim = false; // ticked for sending; the sender clears the tick of each row it takes
    QString Beyanname;  // declaration kind
    QString VergiNo;
    QString Unvan;
    QString Donem; // period text
    QDateTime YuklemeTarihi;
    QString Tur;      // type code: "B", "T", "B1", ...
    QString DosyaAdi; // full path of the file
};

struct TSenderFileList {
    QList<TSenderFile> Rows;
    int Current = -1; // the row under the cursor; -1 when none
};

// The type text of a type code: "B" a declaration, any other single letter an accrual slip,
// a longer code starting with "B" or "T" their correction; anything else empty.
QString TypeText(const QString& code);

} // namespace telvaran
