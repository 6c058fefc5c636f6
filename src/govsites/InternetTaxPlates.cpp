// The tax plates of the internet tax office: the approvals listed for the taxpayer, one plate per
// tax year fetched into the declaration store.
#include "govsites/InternetTaxOffice.h"

#include "core/Dispatcher.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "govsites/BrowserSession.h"
#include "govsites/DeclarationStore.h"
#include "govsites/DocumentFetch.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/InternetTaxOfficeData.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "govsites/InternetTaxOfficeScripts.h"
#include "mail/DataModuleStores.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Handed to the download as its cancel test. When there is no current TThreadEx, it answers that
// nothing was cancelled.
bool WorkerCancelled() {
    TThreadEx* worker = TThreadEx::Current();
    return worker && !worker->CheckPoint();
}

// The plates of that year in other colours go once the new one is in place.
void RemoveOtherPlates(const QString& Folder, const QString& Kept, const QString& TaxNo, int TaxYear) {
    // The names are read into a list before the first removal, so deleting does not disturb the
    // loop. A file that cannot be removed is left without a message.
    const QDir dir(Folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (name != Kept && IsTaxPlateOf(name, TaxNo, TaxYear))
            QFile::remove(dir.filePath(name));
}

} // namespace

// Loads the page that asks for the taxpayer's number, fills it in and submits it. True means only
// that the form's image button was clicked; the caller waits for a marker of the page that
// follows, as TaxpayerPage does with "vdkodu" and TaxPlates with "info2".
bool TInternetTaxOfficeRun::EnterTaxpayerNumber(const QString& Command, const QString& Marker, const QString& Form) {
    if (!LoadContent(Command) || !WaitFor(Marker, fPauses.MarkerWait))
        return false;
    fForm = Form;
    if (!fBrowser.SelectForm(fForm, false))
        return false;
    const QString number = Key(u"VergiNo"_s);
    // Ten characters go into the tax number field and eleven into the identity number field.
    if (number.size() == 10)
        Field(u"mukellefVergiNo"_s, number, u"VergiNo"_s);
    else if (IsIdentityNumber(number))
        Field(u"mukellefTCKimlikNo"_s, number, u"VergiNo"_s);
    return fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::ClickFirstImageInput), {fForm}).toString() == u"ok"_s;
}

bool TInternetTaxOfficeRun::TaxPlates() {
    const QString userCode = Key(u"KullaniciKodu"_s);
    const QString taxNo = Key(u"VergiNo"_s);
    TDataModuleStores& stores = TDataModuleStores::Instance();
    // Done before the site is asked for anything, so it does not depend on whether plates are
    // found.
    stores.ClientDataSetAccountantsOpen();
    stores.ClientDataSetAccountantsInsert(userCode, Key(u"Parola"_s), Key(u"Sifre"_s), {}, {});
    stores.ClientDataSetAccountantsClose();

    if (ActsForTaxpayer(fKeys)) {
        if (!EnterTaxpayerNumber(u"cmd=IVD_VRG_LVH_MUK_VKN_GIRIS"_s, u"mukellefVergiNo"_s, u"vergiLevhasiVKNGirisiForm"_s))
            return false;
    } else if (!LoadContent(u"cmd=IVD_VRG_LVH_LISTELE&sayfa=1"_s)) {
        return false;
    }
    if (!WaitFor(u"info2"_s, fPauses.MarkerWait))
        return false;
    const QJsonValue divs = fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::Divs));
    if (!divs.isArray())
        return false;
    QList<std::pair<QString, QString>> list;
    for (const QJsonValue& div : divs.toArray())
        list.append({div[0].toString(), div[1].toString()});
    const QList<TTaxPlateApproval> approvals = FirstOfEachYear(TaxPlateApprovals(list));
    const QString token = fBrowser.ReadPageToken();
    // Kept for the firm's entry below. When no cell follows the caption, the script gives null and
    // the name is empty.
    const QString name =
        fBrowser.ExecuteScript({}, QString::fromLatin1(ivd_scripts::CellAfter), {text(govsites_texts::IvdNameCaption)})
            .toString()
            .trimmed();
    if (!approvals.isEmpty())
        SetWaitHeader(text(govsites_texts::DownloadingFiles));

    TDocumentFetch fetch;
    const QString root = DeclarationStoreRoot();
    // A plate that cannot be fetched or stored is passed over and the next is tried; only a
    // cancelled download ends the loop.
    for (const TTaxPlateApproval& approval : approvals) {
        const TDocumentFetchResult answer =
            fetch.Get(OldSite(TaxPlatePath(approval.Code, token, Key(u"Renk"_s))), &WorkerCancelled);
        if (answer.Cancelled)
            return false;
        // The plate is filed under the year before its approval: an approval of 2024 gives tax
        // year 2023, in the file name, in the folder and in the removal of other plates alike.
        const int taxYear = approval.Year().toInt() - 1;
        const QString fileName = TaxPlateFileName(taxNo, taxYear, Key(u"Renk"_s));
        // An answer that arrived but is empty is skipped without a message; a failed one is
        // reported.
        if (!answer.Ok || answer.Body.isEmpty()) {
            if (!answer.Ok)
                ShowCommandError(FillPlaceholders(text(govsites_texts::NotDownloaded), {fileName}));
            continue;
        }
        if (!LooksLikePdf(answer.Body)) {
            ShowCommandError(FillPlaceholders(text(govsites_texts::NotPdf), {fileName}));
            continue;
        }
        const QString folder = MakeStoreFolder(root, userCode, taxNo, QString::number(taxYear));
        if (folder.isEmpty()) {
            // The folder could not be made and its path came back empty, so the path is put
            // together again for the message, ending for example in the tax number and 2023.
            const QString planned = QDir(root).filePath(userCode + u'/' + taxNo + u'/' + QString::number(taxYear));
            ShowCommandError(FillPlaceholders(text(govsites_texts::FolderNotMade), {QDir::toNativeSeparators(planned)}));
            continue;
        }
        const QString file = QDir(folder).filePath(fileName);
        if (!WriteDocumentAtomically(file, answer.Body, ApprovalTime(approval.Time))) {
            ShowCommandError(FillPlaceholders(text(govsites_texts::NotWritten), {file}));
            continue;
        }
        // Must stay after the write has succeeded: removed any earlier, the old plate would be
        // lost when the new one cannot be written.
        RemoveOtherPlates(folder, fileName, taxNo, taxYear);
        SetWaitInformation(QDir::toNativeSeparators(file));
        if (Key(u"Goruntule"_s) == u"1"_s)
            ShowTaxPlate(file);
        // Reached only for a plate that was stored, so a taxpayer without one gets no entry from
        // here.
        stores.ClientDataSetFirmsOpen(userCode);
        stores.ClientDataSetFirmsInsert(taxNo, name);
        stores.ClientDataSetFirmsClose();
    }
    return Script(u"_dmlc(event, \"dm0m0i8tbl\")"_s);
}

} // namespace telvaran
