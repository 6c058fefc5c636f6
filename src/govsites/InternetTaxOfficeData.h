#pragma once

// What the internet tax office run reads from the site's pages and builds from its keys; no browser.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace telvaran {

class TSiteKeys;

// A leaf of the POS list table: its inner HTML and the text it shows.
struct TPosLeaf {
    QString Html;
    QString Text;
};
// The rows of the POS list: every four leaves make a row whose fields are joined by ";" (a leaf
// showing "&nbsp;" or "TOPLAM" counts but adds nothing); the header row is dropped, and so is a last
// row of fewer than four leaves.
QStringList PosListLines(const QList<TPosLeaf>& Leaves);

// An approval of the tax-plate list: code and time ("dd.mm.yyyy hh:mm:ss").
struct TTaxPlateApproval {
    QString Code;
    QString Time;
    QString Year() const { return Time.mid(6, 4); }
};
// The approvals in the list's divs ([id, inner HTML], document order): a div whose id contains
// "onayKodu" holds a code, and the div three further on, when its id contains "onayZamani", its time.
QList<TTaxPlateApproval> TaxPlateApprovals(const QList<std::pair<QString, QString>>& Divs);
// Of consecutive approvals of one year only the first (the site lists the latest first).
QList<TTaxPlateApproval> FirstOfEachYear(const QList<TTaxPlateApproval>& Approvals);
// The approval's date and time (local); invalid when it does not read.
QDateTime ApprovalTime(const QString& Time);
// The plate of the tax year: "VL_" taxNo "_01" year "-12" year "-V" colour letter ".PDF".
QString TaxPlateFileName(const QString& TaxNo, int TaxYear, const QString& Colour);
// Whether a file name is a plate of that number and tax year in any colour (letter case ignored).
bool IsTaxPlateOf(const QString& FileName, const QString& TaxNo, int TaxYear);
// The plate's address on the site (path and query): the colour in Turkish lower case; every value
// percent-encoded (UTF-8).
QString TaxPlatePath(const QString& ApprovalCode, const QString& Token, const QString& Colour);

// The tax office to choose in a list of option values: the wanted one when listed, else the one at
// index 1 when there are more than one (index 0 is the prompt); empty when there is none.
QString ChooseTaxOffice(const QStringList& Options, const QString& Wanted);
// The option whose text is the name in Turkish upper case ([value, text] pairs); null when none.
std::optional<QString> OptionByText(const QList<std::pair<QString, QString>>& Options, const QString& Name);

// A sales amount as the site's display field shows it: "." written as ",".
QString SalesDisplay(const QString& Amount);
// A telephone number as area code (first 3) and number (characters 4 to 10).
std::pair<QString, QString> SplitPhone(const QString& Phone);
// An e-mail address as user name and domain, split at the first "@".
std::pair<QString, QString> SplitEMail(const QString& Address);

// The new internet tax office's login address (path and query) for the user code, both passwords,
// the security code and the captcha image id; every value percent-encoded.
QString NewSiteLoginPath(const TSiteKeys& Keys, const QString& Code, const QString& ImageId);
// The session token in the login answer ({"token":"...", ...}); empty when the answer holds none.
QString NewSiteToken(const QString& Answer);

} // namespace telvaran
