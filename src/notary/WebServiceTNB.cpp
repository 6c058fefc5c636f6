/*
 * Submits a file of ledger lines to the SOAP services and writes each set's outcome back into that
 * file. DefterTakimiGonder drives the work: it authenticates, opens lists and hands each
 * taxpayer's lines to sendSet, which has DBS_DefterTakimBildir look the taxpayer up at GBS and
 * send the record to DBS. All requests pass through call(), which keeps the latest error in
 * fErrCode and fErrDescription. Authentication has to come first, because prepareGBS and
 * prepareDBS put its ticket into the headers and refuse to go on without one.
 */
#include "notary/WebServiceTNB.h"

#include "core/CoreTexts.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "notary/NotaryTexts.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

#include <QRegularExpression>
#include <sys/stat.h>

namespace telvaran {

namespace {

using namespace notary;

// The sibling programs write a few thousand lines at most; anything far beyond is not a ledger file.
constexpr std::size_t kLedgerFileMaxBytes = 64 * 1024 * 1024;
// A ledger list takes this many sets; the next set opens a new one.
constexpr int kSetsPerList = 50;

// The callbacks are optional, and calling an empty std::function would throw
// std::bad_function_call.
void report(const std::function<void(const QString&)>& to, const QString& message) {
    if (to)
        to(message);
}

XmlElement element(std::string name, std::string text = {}) {
    return XmlElement{std::move(name), std::move(text), {}};
}

// Door and flat number are joined by a slash, so KapiNO 12 with DaireNO 3 reads "12/3". A missing
// part comes out empty while the separators stay.
std::string addressText(const XmlElement& address) {
    return address.value("MahalleSemt") + ' ' + address.value("CaddeSokak") + ' ' + address.value("KapiNO") + '/' +
           address.value("DaireNO") + ' ' + address.value("IlceAdi") + ", " + address.value("IlAdi");
}

// The approval and book kinds travel as enumeration names, the period and the single/double choice
// as their numbers. DefterMesruatAdi is left out altogether when LedgerBookName gives no name for
// the kind.
XmlElement bookElement(const LedgerBook& book) {
    XmlElement defter = element("DefterBilgi");
    defter.add("OnayTipi", EnumName(DefterOnayTipi, book.ApprovalKind));
    defter.add("OnaySayfaSayisi", std::to_string(book.PageCount));
    defter.add("NeviTipi", EnumName(DefterNeviTipi, book.BookKind));
    defter.add("Donem", std::to_string(static_cast<int16_t>(book.Period)));
    defter.add("TekCift", std::to_string(static_cast<int16_t>(book.SingleDouble)));
    const QString name = LedgerBookName(book.BookKind);
    if (!name.isEmpty())
        defter.add("DefterMesruatAdi", str(name));
    return defter;
}

} // namespace

// Unvan wins when it is filled; otherwise the title is built from Adi and Soyadi. Without a first
// name the surname stands alone, so the title gets no leading space.
QString TaxpayerTitle(const XmlElement& result) {
    const QString title = qstr(result.value("Unvan"));
    if (!title.isEmpty())
        return title;
    const QString name = qstr(result.value("Adi"));
    const QString surname = qstr(result.value("Soyadi"));
    return name.isEmpty() ? surname : name + u' ' + surname;
}

// The business address is used only when both its district (IlceAdi) and province (IlAdi) are
// filled. Otherwise the home address is taken without that check, and with neither element the
// result is empty.
QString TaxpayerAddress(const XmlElement& result) {
    const XmlElement* business = result.child("IsAdresi");
    if (business && !business->value("IlceAdi").empty() && !business->value("IlAdi").empty())
        return qstr(addressText(*business));
    const XmlElement* home = result.child("IkametgahAdresi");
    return home ? qstr(addressText(*home)) : QString();
}

QString TaxpayerOccupation(const XmlElement& result) {
    QStringList names;
    // Children with another name are passed over, and an answer without the list gives an empty
    // string.
    if (const XmlElement* list = result.child("MeslekListesi"))
        for (const XmlElement& occupation : list->Children)
            if (occupation.Name == "Meslek")
                names << qstr(occupation.value("MeslekAdi"));
    return names.join(QStringLiteral(", "));
}

QString ServiceDecimal(const QString& text) {
    QString value = text.trimmed().remove(u' ');
    // A comma marks the text as having a decimal comma, so the dots must be thousands separators
    // and go first: "1.250.000,50" becomes "1250000,50" and then "1250000.50". Replacing the comma
    // first would lose the decimal point with the other dots. Without a comma a dot stays as the
    // decimal point.
    if (value.contains(u',')) {
        value.remove(u'.');
        value.replace(u',', u'.');
    }
    // The whole text must match, so a second separator, as in "1,5,0" turned into "1.5.0", gives
    // an empty result.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return decimal.match(value).hasMatch() ? value : QString();
}

XmlElement BuildMukellef(const XmlElement& result, const QString& tcsn, const QString& paidCapital,
                         const QString& committedCapital) {
    XmlElement mukellef = element("Mukellef");
    mukellef.add("KimlikNO", result.value("SorguKimlikNO"));
    const std::string queriedType = result.value("SorguKimlikNOTipi");
    const bool legalEntity = queriedType == "VKN";
    // Types other than VKN and TCKN are sent as the first entry of KimlikNOTipi, the one
    // identityType() uses for an unknown code.
    mukellef.add("KimlikNOTipi", legalEntity || queriedType == "TCKN" ? queriedType : KimlikNOTipi[0]);
    mukellef.add("VergiDairesiKodu", result.value("VergiDairesiKodu"));
    mukellef.add("VergiDairesiAdi", result.value("VergiDairesiAdi"));
    mukellef.add("TCSN", str(tcsn));
    // Capital figures go into the record of a VKN taxpayer only, and each is left out on its own
    // when ServiceDecimal cannot read it.
    if (legalEntity) {
        const QString committed = ServiceDecimal(committedCapital);
        const QString paid = ServiceDecimal(paidCapital);
        if (!committed.isEmpty())
            mukellef.add("TaahhutSermaye", str(committed));
        if (!paid.isEmpty())
            mukellef.add("OdenenSermaye", str(paid));
    }
    mukellef.add("Unvan", str(TaxpayerTitle(result)));
    mukellef.add("Adres", str(TaxpayerAddress(result)));
    mukellef.add("Meslek", str(TaxpayerOccupation(result)));
    // GIBSirketTurleri 1-9 and SirketTipleri 1-9 name the same kinds.
    const int kind = EnumValue(GIBSirketTurleri, result.value("SirketTuru"));
    // The value found in one table is the index into the other, so a kind of 3 takes
    // SirketTipleri[3]. Zero or a negative value adds no SirketTipi element.
    if (kind > 0)
        mukellef.add("SirketTipi", SirketTipleri[static_cast<std::size_t>(kind)]);
    return mukellef;
}

TWebServiceTNB::TWebServiceTNB(QString host, SoapTransportSettings transport, TNotaryReports reports)
    : fHost(std::move(host)), fTransport(std::move(transport)), fReports(std::move(reports)) {
    // call() joins the host and the service's path as they stand, so trailing slashes are taken
    // off here to avoid a doubled one.
    while (fHost.endsWith(u'/'))
        fHost.chop(1);
}

SoapTransportSettings TWebServiceTNB::InstalledTransport() {
    SoapTransportSettings settings;
    settings.CaBundle = CurrentInstallConfig().System.CaBundle;
    return settings;
}

QString TWebServiceTNB::InstalledHost() {
    return qstr(CurrentInstallConfig().Notary.Host);
}

// The length alone decides the type. Code and type change together, so any other length leaves an
// empty code with uctUnKnown, which KDS_DisKullaniciKimlikDogrula refuses.
void TWebServiceTNB::SetUserCode(const QString& Value) {
    if (Value.size() == 10) {
        fUserCode = Value;
        fUserCodeType = TUserCodeType::uctTaxIdNo;
    } else if (Value.size() == 11) {
        fUserCode = Value;
        fUserCodeType = TUserCodeType::uctCitizenshipNo;
    } else {
        fUserCode.clear();
        fUserCodeType = TUserCodeType::uctUnKnown;
    }
}

const char* TWebServiceTNB::identityType() const {
    switch (fUserCodeType) {
    case TUserCodeType::uctTaxIdNo:
        return KimlikNOTipi[2]; // VKN
    case TUserCodeType::uctCitizenshipNo:
        return KimlikNOTipi[1]; // TCKN
    case TUserCodeType::uctUnKnown:
        break;
    }
    return KimlikNOTipi[0];
}

// Sends a copy of parameters, renamed to the operation, and sorts the answer in a fixed order:
// transport failure, unreadable envelope, service error header, fault, name of the body element.
// Ok is set only when all of these pass, so Response is filled only then.
TWebServiceTNB::CallResult TWebServiceTNB::call(const Service& service, const char* operation,
                                                const XmlElement& parameters,
                                                const std::vector<XmlElement>& headers) {
    CallResult result;
    XmlElement request = parameters;
    request.Name = operation;
    const HttpExchange exchange = fTransport.post(str(fHost) + service.Path, Action(service, operation),
                                                  BuildEnvelope(service.Namespace, headers, request));
    // Cleared on every call, so the two fields describe the latest call alone and a later success
    // wipes an earlier error. Callers that want the text must read it before the next request.
    fErrCode.clear();
    fErrDescription.clear();
    if (!exchange.Received) {
        fErrDescription = qstr(exchange.Error);
        return result;
    }
    const std::optional<SoapEnvelope> envelope = ParseEnvelope(exchange.Body);
    if (!envelope) {
        fErrDescription = QStringLiteral("unreadable answer");
        return result;
    }
    // Looked at before the body, because the service's error header fails the call even when the
    // body carries the expected response name.
    for (const XmlElement& header : envelope->Headers) {
        if (header.Name == "ServisHataHeader") {
            fErrCode = qstr(header.value("ServisHata/Kod"));
            fErrDescription = qstr(header.value("ServisHata/Mesaj"));
            return result;
        }
    }
    if (envelope->isFault()) {
        fErrDescription = qstr(envelope->Body.value("Reason/Text"));
        return result;
    }
    // For "BaglantiTesti" the body must be "BaglantiTestiResponse". Any other name fails the call
    // with both error fields left empty.
    if (envelope->Body.Name != std::string(operation) + "Response")
        return result;
    result.Ok = true;
    result.Response = envelope->Body;
    return result;
}

// Besides proving that the service answers, this fetches the server's time, which later requests
// send back as the client's time. A failed test keeps the earlier time.
bool TWebServiceTNB::connectionTest(const Service& service) {
    const CallResult result = call(service, "BaglantiTesti", element("BaglantiTesti"));
    if (!result.Ok)
        return false;
    fSrvDateTime = result.Response.value("BaglantiTestiResult");
    return true;
}

// The headers are replaced only on success. A caller must therefore stop on false, or it would
// send those of an earlier preparation.
bool TWebServiceTNB::prepareGBS() {
    if (!connectionTest(GBS) || fTicketNo <= 0)
        return false;
    XmlElement header = element("BilgiServisHeader");
    header.add("NPSBelgeNO", std::to_string(fTicketNo));
    header.add("IslemTipi", NPSIslemTipi[2]); // DefterOnayi
    fGbsHeaders = {header};
    return true;
}

// The ticket header carries the server time that the connection test has just fetched, which is
// why callers prepare again before each DBS operation instead of reusing fDbsHeaders.
bool TWebServiceTNB::prepareDBS() {
    if (!connectionTest(DBS) || fTicketNo <= 0)
        return false;
    XmlElement header = element("DisBiletHeader");
    header.add("IstemciZamani", fSrvDateTime);
    // ticket refers to an element inside header, so header must get no further child while ticket
    // is in use: growing the vector could move it.
    XmlElement& ticket = header.add("DisBilet");
    ticket.add("VerilisTarihi", kUnsetDateTime);
    ticket.add("Islemtipi", NPSIslemTipi[2]);
    ticket.add("NPSBelgeNO", std::to_string(fTicketNo));
    ticket.add("KimlikNO", str(fUserCode));
    ticket.add("KimlikNOTipi", identityType());
    fDbsHeaders = {header};
    return true;
}

bool TWebServiceTNB::KDS_DisKullaniciKimlikDogrula() {
    // Dropped before anything can fail, so an unsuccessful login cannot leave an older ticket in
    // use.
    fTicketNo = 0;
    // A user code of neither length is refused before anything is sent.
    if (fUserCodeType == TUserCodeType::uctUnKnown || !connectionTest(KDS))
        return false;
    XmlElement parameters;
    XmlElement& identity = parameters.add("disKullaniciKimlik");
    identity.add("KimlikNO", str(fUserCode));
    identity.add("KimlikNOTipi", identityType());
    identity.add("Sifre", str(fPassWord));
    identity.add("DisKullaniciTipi", DisKullaniciTipi[2]); // MaliMusavir
    parameters.add("islemTipi", NPSIslemTipi[2]);
    parameters.add("istemciTarihi", fSrvDateTime);
    const CallResult result = call(KDS, "DisKullaniciKimlikDogrula", parameters);
    if (!result.Ok)
        return false;
    // An answer that is not a number is kept as ticket 0. The login still counts as done, but
    // prepareGBS and prepareDBS refuse that ticket.
    bool ok = false;
    fTicketNo = qstr(result.Response.value("DisKullaniciKimlikDogrulaResult")).trimmed().toLongLong(&ok);
    if (!ok)
        fTicketNo = 0;
    return true;
}

// Takes two operations: the accountant is looked up by the user code first, because the request
// that opens the list needs the name from that answer.
int64_t TWebServiceTNB::DBS_DefterListeOlustur() {
    if (!prepareDBS())
        return -1;
    XmlElement query;
    query.add("musavirKimlikNO", str(fUserCode));
    query.add("musavirKimlikNOTipi", identityType());
    const CallResult accountant = call(DBS, "MaliMusavirSorgula", query, fDbsHeaders);
    if (!accountant.Ok)
        return -1;
    // found points into accountant, which therefore has to live until Unvan has been read below.
    const XmlElement* found = accountant.Response.child("MaliMusavirSorgulaResult");
    if (!found || found->value("SonucKod") != std::to_string(kAccountantFound) || !prepareDBS())
        return -1;
    XmlElement parameters;
    XmlElement& list = parameters.add("defterlisteBilgi");
    list.add("KayitAcilisZamani");
    list.add("KimlikNO", str(fUserCode));
    list.add("KimlikNOTipi", identityType());
    list.add("Ad", found->value("MaliMusavir/Unvan"));
    const CallResult opened = call(DBS, "DefterListeOlustur", parameters, fDbsHeaders);
    if (!opened.Ok)
        return -1;
    bool ok = false;
    const qint64 number =
        qstr(opened.Response.value("DefterListeOlusturResult/DefterListeNO")).trimmed().toLongLong(&ok);
    return ok ? number : -1;
}

// Looks the taxpayer up at GBS, then sends the record built from that answer with the books to
// DBS. The status is appended to the number, so "1234567890" comes back as "1234567890;2" once
// sent. When prepareGBS or prepareDBS fails, TaxNo1 stays unchanged, which sendSet reads as no
// status.
bool TWebServiceTNB::DBS_DefterTakimBildir(QString& TaxNo1, const QString& TaxNo2, const QList<LedgerBook>& AODB,
                                           int64_t ListNo, const QString& PCapital, const QString& SCapital) {
    if (!prepareGBS())
        return false;
    const QString taxNo = TaxNo1;
    std::optional<CallResult> queried;
    const char* operation = nullptr;
    XmlElement query;
    bool numeric = false;
    const qint64 citizen = taxNo.toLongLong(&numeric);
    // The length picks the operation: 10 characters query a legal entity, 11 digits a person.
    // Anything else sends no query, leaves queried empty and ends as not found.
    if (taxNo.size() == 10) {
        operation = "TuzelSahisMukellefMerkezBilgiSorgu";
        query.add("vkn", str(taxNo));
        queried = call(GBS, operation, query, fGbsHeaders);
    } else if (taxNo.size() == 11 && numeric) {
        operation = "GercekSahisMukellefMerkezBilgiSorgu";
        query.add("tckn", std::to_string(citizen));
        queried = call(GBS, operation, query, fGbsHeaders);
    }
    // operation is still null when nothing was queried; testing queried first keeps it from being
    // turned into a std::string.
    const XmlElement* result =
        queried && queried->Ok ? queried->Response.child(std::string(operation) + "Result") : nullptr;
    if (!result || result->value("SonucKod") != std::to_string(kTaxpayerFound)) {
        report(fReports.error, FillPlaceholders(text(notary_texts::TaxpayerNotQueried), {taxNo}));
        TaxNo1 = taxNo + QStringLiteral(";0");
        return false;
    }
    const XmlElement taxpayer = *result; // the next calls reuse the response buffers
    if (!prepareDBS())
        return false;
    XmlElement parameters;
    XmlElement& set = parameters.add("defterTakimBilgi");
    set.add("DefterListeNO", std::to_string(ListNo));
    set.Children.push_back(BuildMukellef(taxpayer, TaxNo2, PCapital, SCapital));
    // books refers to an element inside set, so Takim is added after Mukellef: another child added
    // to set later could move it.
    XmlElement& books = set.add("Takim");
    for (const LedgerBook& book : AODB)
        books.Children.push_back(bookElement(book));
    const QString title = TaxpayerTitle(taxpayer);
    if (call(DBS, "DefterTakimBildir", parameters, fDbsHeaders).Ok) {
        report(fReports.information, title);
        TaxNo1 = taxNo + QStringLiteral(";2");
        return true;
    }
    report(fReports.error, FillPlaceholders(text(notary_texts::SetNotSent), {title}));
    TaxNo1 = taxNo + QStringLiteral(";1");
    return false;
}

// lines must not be empty. The taxpayer number is read from the first line, the Tcsn and both
// capitals from the last, and every line gives one book.
char TWebServiceTNB::sendSet(const QStringList& lines, int64_t listNo) {
    const QStringList last = LedgerFields(lines.last());
    QList<LedgerBook> books;
    for (const QString& line : lines)
        books << LedgerBookOfLine(line);
    const QString taxNo = LedgerFields(lines.first()).value(ledger_field::TaxNo);
    QString marked = taxNo;
    DBS_DefterTakimBildir(marked, last.value(ledger_field::Tcsn), books, listNo,
                          last.value(ledger_field::PaidCapital), last.value(ledger_field::CommittedCapital));
    // A status makes the number two characters longer, for example 10 to 12 with ";2", and its
    // last character is the result. An unchanged length means that no status was given.
    return marked.size() > taxNo.size() ? marked.back().toLatin1() : 0;
}

bool TWebServiceTNB::DefterTakimiGonder(const QString& FileName) {
    fUnsent.clear();
    if (!KDS_DisKullaniciKimlikDogrula())
        return false;
    const std::string path = str(FileName);
    const BoundedFile file = readFileBounded(path, kLedgerFileMaxBytes);
    if (file.status != BoundedFile::Status::Read) {
        report(fReports.error, FillPlaceholders(text(core_texts::FileNotRead), {FileName}));
        return true;
    }
    // Code page 1254 stands in when the installation names none. The encoding, byte order mark and
    // byte order found here are used again when the file is written back.
    const DecodedText decoded =
        decodeText(file.bytes, CurrentInstallConfig().ansiCodePage().value_or(CodePage::Cp1254));
    QStringList lines;
    for (const std::string& line : splitLines(decoded.utf8))
        lines << qstr(line);
    lines = PrepareLedgerLines(lines);

    int64_t listNo = 0;
    int sentInList = 0;
    bool needList = true;
    // Once set, this stays set: after a cancel or a list that could not be opened nothing more is
    // sent, but the loop runs on so that the remaining taxpayers reach fUnsent.
    bool stopped = false;
    // Each set is a range of indexes into lines, so the loop may change lines in place but must
    // not add or remove any.
    for (const LedgerSet& set : GroupLedgerSets(lines)) {
        const QString taxNo = LedgerFields(lines[set.First]).value(ledger_field::TaxNo);
        // Cancelled: what was sent keeps its status, the rest counts as not sent.
        stopped = stopped || (fReports.cancelled && fReports.cancelled());
        // A list is opened only when a set is waiting for it, so 50 sent sets use one list and a
        // 51st opens the second.
        if (needList && !stopped) {
            listNo = DBS_DefterListeOlustur();
            stopped = listNo <= 0; // the rest keeps no status and is reported as not sent
            needList = false;
            sentInList = 0;
        }
        const char status = stopped ? 0 : sendSet(lines.mid(set.First, set.Count), listNo);
        // '0' and 0 differ here: the character means the taxpayer was not found and is written to
        // the lines, while zero means no status and leaves them as they were. Every result but '2'
        // counts as unsent.
        if (status != '2')
            fUnsent << taxNo;
        if (status == 0)
            continue;
        for (int i = set.First; i < set.First + set.Count; ++i)
            lines[i] = WithLedgerStatus(lines[i], listNo, status);
        // The counter moves only for sent sets, so refused ones take no place in the list.
        if (status == '2' && ++sentInList == kSetsPerList)
            needList = true;
    }

    // Every line, the last one included, is written with CR LF, whatever ending it had when read.
    QString written;
    for (const QString& line : lines)
        written += line + QStringLiteral("\r\n");
    // The file's permission bits are handed on to the rewritten file; the mask drops the file
    // type, so 0100644 gives 0644. If the file cannot be examined, it gets owner-only access.
    struct stat info {};
    const unsigned mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0600;
    if (!writeFileAtomically(path, encodeText(str(written), decoded.encoding, decoded.hadBom, decoded.utf16BigEndian),
                             mode))
        report(fReports.error, FillPlaceholders(text(notary_texts::FileNotWritten), {FileName}));
    return true;
}

} // namespace telvaran
