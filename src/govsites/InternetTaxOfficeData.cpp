/*
 * Turns what was read from the tax office pages into lists, names and addresses, with no browser
 * and no state kept between calls. For tax plates, TaxPlateApprovals picks codes and times out of
 * the page's divs, FirstOfEachYear thins them, and the name and path functions build the file name
 * and download address. The rest picks list options, splits contact values and handles the new
 * site's login address and answer.
 */
#include "govsites/InternetTaxOfficeData.h"

#include "framework/TurkishText.h"
#include "govsites/SiteKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Keeps a value from breaking the query around it: "a&b" becomes "a%26b". The encoded form is
// plain ASCII, so reading it as Latin-1 loses nothing.
QString Encoded(const QString& Value) { return QString::fromLatin1(QUrl::toPercentEncoding(Value)); }

} // namespace

QStringList PosListLines(const QList<TPosLeaf>& Leaves) {
    QStringList lines;
    QString line;
    int counted = 0;
    for (const TPosLeaf& leaf : Leaves) {
        // Skipped leaves are counted too, or the following rows would shift. Leaves A, B, C, D, 1,
        // 2, "&nbsp;", 4 give "A;B;C;D" and "1;2;4"; the first is then dropped as the header.
        ++counted;
        if (!leaf.Html.contains(u"&nbsp;"_s) && !leaf.Text.contains(u"TOPLAM"_s))
            line += leaf.Text + u';';
        if (counted % 4 == 0) {
            if (line.endsWith(u';'))
                line.chop(1);
            lines << line;
            line.clear();
        }
    }
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

QList<TTaxPlateApproval> TaxPlateApprovals(const QList<std::pair<QString, QString>>& Divs) {
    QList<TTaxPlateApproval> approvals;
    for (qsizetype i = 0; i < Divs.size(); ++i) {
        if (!Divs[i].first.contains(u"onayKodu"_s))
            continue;
        TTaxPlateApproval approval{Divs[i].second.trimmed(), {}};
        // With a code at index 0, the time is expected at 3 and the loop goes on at 4. If index 3
        // holds something else, stepping back to 2 lets the loop's increment land on 3 again.
        i += 3;
        if (i < Divs.size() && Divs[i].first.contains(u"onayZamani"_s))
            approval.Time = Divs[i].second.trimmed();
        else
            --i; // the div there is looked at again: it may start the next approval
        // An approval without a code or with an unreadable time is dropped, so later steps can
        // rely on Year and ApprovalTime.
        if (!approval.Code.isEmpty() && ApprovalTime(approval.Time).isValid())
            approvals << approval;
    }
    return approvals;
}

QList<TTaxPlateApproval> FirstOfEachYear(const QList<TTaxPlateApproval>& Approvals) {
    QList<TTaxPlateApproval> kept;
    // The comparison is with the last one kept: 2024, 2024, 2023 gives 2024, 2023, but 2024, 2023,
    // 2024 keeps all three. The input must therefore be grouped by year.
    for (const TTaxPlateApproval& approval : Approvals)
        if (kept.isEmpty() || kept.last().Year() != approval.Year())
            kept << approval;
    return kept;
}

QDateTime ApprovalTime(const QString& Time) {
    return QDateTime::fromString(Time.trimmed(), u"dd.MM.yyyy HH:mm:ss"_s);
}

QString TaxPlateFileName(const QString& TaxNo, int TaxYear, const QString& Colour) {
    const QString year = QString::number(TaxYear);
    // For number 1234567890, year 2023 and a colour starting with "m" this gives
    // "VL_1234567890_012023-122023-VM.PDF".
    return u"VL_"_s + TaxNo + u"_01"_s + year + u"-12"_s + year + u"-V"_s + TurkishUpperCase(Colour.left(1)) +
           u".PDF"_s;
}

bool IsTaxPlateOf(const QString& FileName, const QString& TaxNo, int TaxYear) {
    const QString year = QString::number(TaxYear);
    const QString stem = u"VL_"_s + TaxNo + u"_01"_s + year + u"-12"_s + year + u"-V"_s;
    // The 5 is one colour letter plus the four characters of ".PDF". The stem must match what
    // TaxPlateFileName builds, or stored plates are no longer recognised.
    return FileName.size() == stem.size() + 5 && FileName.startsWith(stem, Qt::CaseInsensitive) &&
           FileName.endsWith(u".PDF"_s, Qt::CaseInsensitive);
}

QString TaxPlatePath(const QString& ApprovalCode, const QString& Token, const QString& Colour) {
    return u"/internetvd/dispatch?cmd=IMAJ&subcmd=IVD_VRG_LVH_GORUNTULE&onayKodu="_s + Encoded(ApprovalCode) +
           u"&TOKEN="_s + Encoded(Token) + u"&vrgLvhBoyut=buyuk&vrgLvhRenk="_s + Encoded(TurkishLowerCase(Colour));
}

QString ChooseTaxOffice(const QStringList& Options, const QString& Wanted) {
    if (!Wanted.isEmpty() && Options.contains(Wanted))
        return Wanted;
    // With options p, a, b, a wanted b gives b and an unlisted x gives a; p alone gives an empty
    // string.
    return Options.size() > 1 ? Options[1] : QString();
}

std::optional<QString> OptionByText(const QList<std::pair<QString, QString>>& Options, const QString& Name) {
    const QString wanted = TurkishUpperCase(Name);
    // Only the wanted name is upper-cased; the label must already match it exactly. The optional
    // keeps an option whose value is empty apart from no match.
    for (const auto& [value, label] : Options)
        if (label == wanted)
            return value;
    return std::nullopt;
}

QString SalesDisplay(const QString& Amount) {
    QString shown = Amount;
    return shown.replace(u'.', u',');
}

// "2121234567" gives "212" and "1234567". Digits after the tenth are dropped, and a number of
// three or fewer leaves the second part empty.
std::pair<QString, QString> SplitPhone(const QString& Phone) { return {Phone.left(3), Phone.mid(3, 7)}; }

std::pair<QString, QString> SplitEMail(const QString& Address) {
    const qsizetype at = Address.indexOf(u'@');
    // Without an "@" the whole text is taken as the user name and the domain stays empty.
    if (at < 0)
        return {Address, {}};
    return {Address.left(at), Address.mid(at + 1)};
}

QString NewSiteLoginPath(const TSiteKeys& Keys, const QString& Code, const QString& ImageId) {
    return u"/intvrg_server/assos-login?assoscmd=login&rtype=json&userid="_s + Encoded(Keys.Value(u"KullaniciKodu"_s)) +
           u"&sifre="_s + Encoded(Keys.Value(u"Sifre"_s)) + u"&parola="_s + Encoded(Keys.Value(u"Parola"_s)) +
           u"&dk="_s + Encoded(Code) + u"&imageID="_s + Encoded(ImageId);
}

QString NewSiteToken(const QString& Answer) {
    // Read as JSON: an error answer or a page of another kind gives no token, whatever its first characters.
    const QJsonDocument document = QJsonDocument::fromJson(Answer.trimmed().toUtf8());
    // Text that is not JSON gives a null document, which is no object; a token that is missing or
    // not a string also reads as empty.
    return document.isObject() ? document.object().value(u"token"_s).toString() : QString();
}

} // namespace telvaran
