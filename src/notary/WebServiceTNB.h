#pragma once

#include "notary/LedgerFile.h"
#include "notary/NotaryServices.h"
#include "notary/SoapMessage.h"
#include "notary/SoapTransport.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace telvaran {

enum class TUserCodeType { uctUnKnown, uctTaxIdNo, uctCitizenshipNo };

// What the client reports while it works: error balloons and the wait window's information line;
// and whether the user gave up waiting (asked between sets). All may be called from the worker thread.
struct TNotaryReports {
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> information;
    std::function<bool()> cancelled;
};

// The notary union's services for one submission: authentication first, then ledger lists and
// taxpayers' sets, all under the same ticket. Sequential calls on one thread.
class TWebServiceTNB {
public:
    // host: scheme, name and port of the services ("https://example.org"), no path.
    TWebServiceTNB(QString host, SoapTransportSettings transport, TNotaryReports reports = {});

    // The installation's host and CA bundle (Telvaran.Conf).
    static SoapTransportSettings InstalledTransport();
    static QString InstalledHost();

    const QString& UserCode() const { return fUserCode; }
    // 10 characters: a tax number, 11: a citizenship number; anything else clears it.
    void SetUserCode(const QString& Value);
    void SetPassWord(const QString& Value) { fPassWord = Value; }
    TUserCodeType UserCodeType() const { return fUserCodeType; }
    int64_t TicketNo() const { return fTicketNo; }
    const QString& ErrCode() const { return fErrCode; }
    const QString& ErrDescription() const { return fErrDescription; }
    const std::string& SrvDateTime() const { return fSrvDateTime; }
    // After DefterTakimiGonder: the taxpayers, in the written file's order, whose set was not sent.
    const QStringList& UnsentTaxpayers() const { return fUnsent; }

    // Authenticates and keeps the ticket; false on a fault, a failed call or an unknown user code.
    bool KDS_DisKullaniciKimlikDogrula();
    // Opens a ledger list; its number, or -1.
    int64_t DBS_DefterListeOlustur();
    // Sends one taxpayer's set. TaxNo1 (the taxpayer number) gets ";" and the status appended: "2"
    // sent, "1" refused, "0" not found. False when not sent; TaxNo1 is then left as it was when
    // the send could not even be prepared.
    bool DBS_DefterTakimBildir(QString& TaxNo1, const QString& TaxNo2, const QList<LedgerBook>& AODB,
                               int64_t ListNo, const QString& PCapital, const QString& SCapital);
    // The whole submission of the file; false only when authentication fails (the file is then
    // untouched). A file that cannot be read or written back is reported as an error.
    bool DefterTakimiGonder(const QString& FileName);

private:
    struct CallResult {
        bool Ok = false;
        XmlElement Response; // the operation's response element
    };
    CallResult call(const notary::Service& service, const char* operation, const XmlElement& parameters,
                    const std::vector<XmlElement>& headers = {});
    bool connectionTest(const notary::Service& service);
    bool prepareGBS();
    bool prepareDBS();
    const char* identityType() const;
    // Sends one prepared set of file lines; the status for them or 0 when none.
    char sendSet(const QStringList& lines, int64_t listNo);

    QString fHost;
    SoapTransport fTransport;
    TNotaryReports fReports;
    QString fUserCode;
    QString fPassWord;
    TUserCodeType fUserCodeType = TUserCodeType::uctUnKnown;
    int64_t fTicketNo = 0;
    QString fErrCode;
    QString fErrDescription;
    std::string fSrvDateTime;
    std::vector<XmlElement> fGbsHeaders;
    std::vector<XmlElement> fDbsHeaders;
    QStringList fUnsent;
};

// The taxpayer record the ledger service takes, from the information service's answer and the
// file's fields; what the rules of each part are is in the .cpp.
QString TaxpayerTitle(const XmlElement& result);
QString TaxpayerAddress(const XmlElement& result);
QString TaxpayerOccupation(const XmlElement& result);
// A decimal as the services read it ("1250000.50"): a comma decimal separator and dots between
// thousands are accepted; empty for anything that is not a number.
QString ServiceDecimal(const QString& text);
XmlElement BuildMukellef(const XmlElement& result, const QString& tcsn, const QString& paidCapital,
                         const QString& committedCapital);

} // namespace telvaran
