/*
 * Covers a support mail up to the point where it could be sent. A TSendEMail takes the command's
 * arguments through Prefill, then Activate fills what is still empty from the look-ups and locks
 * some of what it filled. Vars turns the fields into escaped values that FillMailTemplate puts
 * into the template, and CheckBeforeSending yields the template text and the attachments that
 * exist. Two fixtures replace the process-wide drive map so that names on C: land in a temporary
 * folder, and set an empty map afterwards.
 */
#include "vendorlink/SupportMail.h"

#include "VendorDatabaseFixture.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Overrides.h"
#include "framework/StringConversions.h"
#include "platform/DriveMap.h"
#include "support/qt/DispatcherFixture.h"
#include "support/qt/NotifyLog.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;

namespace {

// The template is handled line by line. Kept lines end in CRLF whatever ended them before, and a
// last line without an end gets one too. In the second case the line with the unknown name goes
// and its neighbours remain; in the last case the first two carets enclose an empty name, which is
// unknown, so nothing is left.
TEST(FillMailTemplate, ReplacesEveryOccurrenceAndDropsLinesWithUnknownNames) {
    // Empty is a known name with an empty value: it is replaced by nothing and its line stays,
    // unlike a name that is not in the list.
    const TMailVars vars{
        {u"Company"_s, u"Örnek Ltd"_s}, {u"EMail1"_s, u"a@b.invalid"_s}, {u"Empty"_s, u""_s}};
    struct Case {
        const char* tpl;
        const char* expected;
    } const cases[] = {
        {"<p>^Company^ / ^Company^</p>", "<p>Örnek Ltd / Örnek Ltd</p>\r\n"},
        {"a ^Company^\nb ^Unknown^\nc ^EMail1^\n", "a Örnek Ltd\r\nc a@b.invalid\r\n"},
        // A lone caret, or a name cut by the line end, removes the line as well.
        {"x ^ y\r\n^Company\r\nz^Empty^", "z\r\n"},
        // Names are matched exactly.
        {"^company^\n^Company^", "Örnek Ltd\r\n"},
        {"no placeholders\r\n\r\nat all", "no placeholders\r\n\r\nat all\r\n"},
        {"^^Company^", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tpl);
        EXPECT_EQ(FillMailTemplate(QString::fromUtf8(c.tpl), vars), QString::fromUtf8(c.expected));
    }
}

// Values go in during a single pass. If the filled line were scanned again, the carets in x^2
// ^Company^ would enclose the unknown name "2 " and the whole description line would be dropped.
TEST(FillMailTemplate, ACaretInsideAValueKeepsTheLineAndIsNotReplacedAgain) {
    const TMailVars vars{{u"Description"_s, u"x^2 ^Company^"_s}, {u"Company"_s, u"Örnek"_s}};
    EXPECT_EQ(FillMailTemplate(u"<div>^Description^</div>\n<p>^Company^</p>"_s, vars),
              u"<div>x^2 ^Company^</div>\r\n<p>Örnek</p>\r\n"_s);
}

// CRLF counts as one break, and without lineBreaks a line end becomes a space. Characters missing
// from ISO-8859-9, the charset of the mail's body, become decimal references by code point: the
// emoji is two UTF-16 units but one reference, 128512. The break tags themselves must not be
// escaped.
TEST(MailVarValue, EscapesMarkupBreaksLinesAndKeepsTurkishLetters) {
    struct Case {
        QString text;
        bool lineBreaks;
        QString expected;
    } const cases[] = {
        {u"Satır 1\nSatır 2\r\nSatır 3"_s, true, u"Satır 1<BR/>Satır 2<BR/>Satır 3"_s},
        {u"Satır 1\nSatır 2"_s, false, u"Satır 1 Satır 2"_s},
        {u"a < b & \"c\" > d"_s, false, u"a &lt; b &amp; &quot;c&quot; &gt; d"_s},
        {u"ĞÜŞİÖÇ ğüşıöç"_s, false, u"ĞÜŞİÖÇ ğüşıöç"_s},
        // Outside ISO-8859-9: the euro sign, an Icelandic letter the page lacks, an emoji.
        {u"10 € ð 😀"_s, false, u"10 &#8364; &#240; &#128512;"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MailVarValue(c.text, c.lineBreaks), c.expected);
    }
}

TEST(SupportMailVars, ThreeLineDescriptionBecomesOneTextWithTwoBreaks) {
    TSendEMail mail(true);
    mail.SetValue(TMailField::Description, u"Birinci satır\nİkinci satır\nÜçüncü satır"_s);
    mail.SetValue(TMailField::Company, u"Örnek & Ortakları"_s);
    const QString body = FillMailTemplate(u"<div>^Description^</div>\n<b>^Company^</b>"_s,
                                          mail.Vars(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7))));
    EXPECT_EQ(
        body,
        u"<div>Birinci satır<BR/>İkinci satır<BR/>Üçüncü satır</div>\r\n<b>Örnek &amp; Ortakları</b>\r\n"_s);
}

// Ties the shipped template to the names Vars produces. Thirteen fields are set and the date
// passed to Vars adds the fourteenth value, so a name added on one side only makes this test fail.
TEST(SupportMailVars, TheShippedTemplateNamesEveryValue) {
    QFile file(QStringLiteral(TELVARAN_SOURCE_DIR "/config/Telvaran.Tpl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString tpl = QString::fromUtf8(file.readAll());
    TSendEMail mail(true);
    int n = 0;
    for (TMailField field :
         {TMailField::Company, TMailField::Phone1, TMailField::Phone2, TMailField::GSM1, TMailField::GSM2,
          TMailField::EMail1, TMailField::EMail2, TMailField::Description, TMailField::LicenseNo,
          TMailField::TerminalNo, TMailField::TeamViewerId, TMailField::ReSeller, TMailField::Recipient})
        mail.SetValue(field, u"değer-%1"_s.arg(++n));
    const TMailVars vars = mail.Vars(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    ASSERT_EQ(vars.size(), 14);
    const QString body = FillMailTemplate(tpl, vars);
    for (const auto& var : vars) {
        SCOPED_TRACE(var.first.toStdString());
        EXPECT_TRUE(tpl.contains(u'^' + var.first + u'^'));
        EXPECT_TRUE(body.contains(var.second));
    }
    // Every line of the template is kept: none names anything else.
    EXPECT_EQ(body.count(u"\r\n"_s), tpl.count(u'\n'));
    EXPECT_FALSE(body.contains(u'^'));
    // The general window's values lack the support fields: only their lines go.
    TSendEMail general(false);
    general.SetValue(TMailField::Company, u"Genel"_s);
    const QString generalBody = FillMailTemplate(tpl, general.Vars(QDateTime::currentDateTime()));
    EXPECT_TRUE(generalBody.contains(u"Genel"_s));
    // Five template lines fall away because the general form does not supply their names at all.
    // Fields that are merely unset, such as Phone1, are supplied as empty values and keep their
    // lines.
    EXPECT_EQ(generalBody.count(u"\r\n"_s), tpl.count(u'\n') - 5);
}

// The prefix is put together on each call from LicenseNo and is not written back into the Subject
// field. The form made with false gets no prefix even though its customer number is set.
TEST(SupportMailSubject, CustomerNumberBeforeTheSubjectOnceAndTheDefaultWhenEmpty) {
    TSendEMail mail(true);
    mail.SetValue(TMailField::LicenseNo, u"1234"_s);
    EXPECT_EQ(mail.MessageSubject(), u"1234: Zent Bilgisayar - Yardım"_s);
    mail.SetValue(TMailField::Subject, u"Bordro hatası"_s);
    EXPECT_EQ(mail.MessageSubject(), u"1234: Bordro hatası"_s);
    // A second try after a refused one does not prefix again.
    EXPECT_EQ(mail.MessageSubject(), u"1234: Bordro hatası"_s);
    EXPECT_EQ(mail.Value(TMailField::Subject), u"Bordro hatası"_s);
    TSendEMail general(false);
    general.SetValue(TMailField::LicenseNo, u"1234"_s);
    general.SetValue(TMailField::Subject, u"Konu"_s);
    EXPECT_EQ(general.MessageSubject(), u"Konu"_s);
}

TEST(SupportMailReplyTo, FirstAddressElseTheSecond) {
    TSendEMail mail(true);
    mail.SetValue(TMailField::EMail2, u"iki@ornek.invalid"_s);
    EXPECT_EQ(mail.ReplyTo(), u"iki@ornek.invalid"_s);
    mail.SetValue(TMailField::EMail1, u"bir@ornek.invalid"_s);
    EXPECT_EQ(mail.ReplyTo(), u"bir@ornek.invalid"_s);
}

// Terminal 001 of customer 1234 (the schema's sample office) on a temporary drive C:.
class SupportMailOpenTest : public test::VendorDatabaseFixture {
protected:
    // From here on C:\Zent, the program folder that Open() names, is C/Zent below fDir. The
    // licence file there supplies customer number 1234, which is why that number is found even
    // without a database.
    void SetUp() override {
        VendorDatabaseFixture::SetUp();
        std::filesystem::create_directories(fDir / "C/Zent");
        DriveMap map;
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        Overrides::setTerminalNo(u"001"_s);
        Overrides::setSiblingFolder({});
        fDir.write("C/Zent/Lisans.Set", "1234\r\n");
        // Both resellers have an address, so the case with 77 shows that it is passed over for its
        // number and not for a missing e-mail.
        Sql(u"Insert Into oCustomers (Customer_Id, Customer_LicenseNo, Customer_Company, Customer_EMail1) "
            "Values (83, 83, 'Marmara Yazılım', 'destek@marmara.invalid')"_s);
        Sql(u"Insert Into oCustomers (Customer_Id, Customer_LicenseNo, Customer_Company, Customer_EMail1) "
            "Values (77, 77, 'Anadolu Bilgi', 'bayi@anadolu.invalid')"_s);
    }
    // The terminal number and the drive map are static state shared by the whole test program;
    // left set, they would reach the tests that run after these.
    void TearDown() override {
        Overrides::setTerminalNo({});
        DriveMap::setActive(DriveMap());
        VendorDatabaseFixture::TearDown();
    }
    void SetReSeller(int id) {
        Sql(u"Update oCustomers Set Customer_ReSellerId = ? Where Customer_LicenseNo = 1234"_s, {id});
    }
    // A fresh module each time: the look-ups cache what they found.
    TSendEMail Open(const TSupportEMailArgs& args = {}) {
        IdentityContext context;
        context.programFile = u"C:\\Zent\\Telvaran"_s;
        TDataModuleCommonTelvaran module(context);
        TSendEMail mail(true);
        // The arguments must be in place before Activate, which fills only what is empty. The
        // module ends with this function, so what the tests read later has to be stored in the
        // mail by then.
        mail.Prefill(args);
        mail.Activate(SupportLookupsFor(module, *fModule), kSupportAddress);
        return mail;
    }

    const QString kSupportAddress = u"yardim@zent.invalid"_s;
};

// A recipient found by look-up is locked, while the fallback used for an empty e-mail stays
// editable. The last case stands apart: reseller 77 leads to the same fallback address, but
// locked.
TEST_F(SupportMailOpenTest, ReSellerRule) {
    struct Case {
        const char* what;
        int reSellerId;
        const char* reSellerEMail; // the reseller row's e-mail, nullptr: as the schema has it
        const char* reSeller;
        const char* recipient;
        bool recipientReadOnly;
    } const cases[] = {
        {"no reseller: the vendor", 0, nullptr, "Zent Bilgisayar", "destek@zent.invalid", true},
        {"no reseller, vendor without e-mail", 0, "", "Zent Bilgisayar", "yardim@zent.invalid", false},
        {"83 with e-mail", 83, nullptr, "Marmara Yazılım", "destek@marmara.invalid", true},
        {"83 without e-mail", 83, "", "Zent Bilgisayar", "yardim@zent.invalid", false},
        {"another reseller", 77, nullptr, "Zent Bilgisayar", "yardim@zent.invalid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetReSeller(c.reSellerId);
        const int row = c.reSellerId == 0 ? 1 : c.reSellerId;
        // The cases share one database, and the second and fourth empty an address. Writing the
        // usual one back for nullptr keeps each case independent of those before it. Without a
        // reseller the row is the vendor's own, licence number 1.
        Sql(u"Update oCustomers Set Customer_EMail1 = ? Where Customer_LicenseNo = ?"_s,
            {c.reSellerEMail ? QVariant(QString::fromUtf8(c.reSellerEMail))
                             : QVariant(row == 1    ? u"destek@zent.invalid"_s
                                        : row == 83 ? u"destek@marmara.invalid"_s
                                                    : u"bayi@anadolu.invalid"_s),
             row});
        const TSendEMail mail = Open();
        EXPECT_EQ(mail.Value(TMailField::ReSeller), QString::fromUtf8(c.reSeller));
        EXPECT_EQ(mail.Value(TMailField::Recipient), QString::fromUtf8(c.recipient));
        EXPECT_TRUE(mail.ReadOnly(TMailField::ReSeller));
        EXPECT_EQ(mail.ReadOnly(TMailField::Recipient), c.recipientReadOnly);
    }
}

TEST_F(SupportMailOpenTest, LookUpsFillOnlyEmptyFieldsAndLockOnlyWhatTheyFilled) {
    // Both arguments differ from what the database holds for this customer, whose GSM1 is 0532 111
    // 11 11, so a look-up that overwrote them would show.
    TSupportEMailArgs args;
    args.Company = u"Komuttan Gelen Unvan"_s;
    args.GSM1 = u"0555 000 00 00"_s;
    const TSendEMail mail = Open(args);
    // Given by the command: kept and editable.
    EXPECT_EQ(mail.Value(TMailField::Company), u"Komuttan Gelen Unvan"_s);
    EXPECT_FALSE(mail.ReadOnly(TMailField::Company));
    EXPECT_EQ(mail.Value(TMailField::GSM1), u"0555 000 00 00"_s);
    // Found: filled and read-only.
    EXPECT_EQ(mail.Value(TMailField::LicenseNo), u"1234"_s);
    EXPECT_TRUE(mail.ReadOnly(TMailField::LicenseNo));
    EXPECT_EQ(mail.Value(TMailField::TerminalNo), u"001"_s);
    EXPECT_TRUE(mail.ReadOnly(TMailField::TerminalNo));
    // Nothing found (no support-module id on this machine): empty and editable.
    EXPECT_TRUE(mail.Value(TMailField::TeamViewerId).isEmpty());
    EXPECT_FALSE(mail.ReadOnly(TMailField::TeamViewerId));
    // The default subject; contacts are never locked.
    EXPECT_EQ(mail.Value(TMailField::Subject), u"Zent Bilgisayar - Yardım"_s);
    for (TMailField field : {TMailField::Phone1, TMailField::GSM1, TMailField::EMail1, TMailField::Subject})
        EXPECT_FALSE(mail.ReadOnly(field));
}

// With no arguments the contacts are read from the row of customer 1234. Phone2 stays empty
// instead of repeating Phone1.
TEST_F(SupportMailOpenTest, ContactsComeFromTheCustomerLookUp) {
    const TSendEMail mail = Open();
    EXPECT_EQ(mail.Value(TMailField::Company), u"Örnek Mali Müşavirlik"_s);
    EXPECT_TRUE(mail.ReadOnly(TMailField::Company));
    EXPECT_EQ(mail.Value(TMailField::Phone1), u"0216 111 11 11"_s);
    EXPECT_EQ(mail.Value(TMailField::GSM1), u"0532 111 11 11"_s);
    EXPECT_EQ(mail.Value(TMailField::EMail1), u"ofis@ornek.invalid"_s);
    EXPECT_TRUE(mail.Value(TMailField::Phone2).isEmpty());
}

TEST_F(SupportMailOpenTest, UnreachableDatabaseLeavesTheFieldsEmptyAndEditable) {
    // Has to happen before Open(), which builds its look-ups from fModule. The folder in the path
    // does not exist, so a database file can be neither opened nor created there.
    fModule->SetConnectionStringZezod(DatabaseConfig::named((fDir / "no/such/folder/x.db").string()));
    const TSendEMail mail = Open();
    for (TMailField field :
         {TMailField::Company, TMailField::Phone1, TMailField::EMail1, TMailField::TeamViewerId}) {
        EXPECT_TRUE(mail.Value(field).isEmpty());
        EXPECT_FALSE(mail.ReadOnly(field));
    }
    // The local look-ups still answer; the mail goes to the vendor.
    EXPECT_EQ(mail.Value(TMailField::LicenseNo), u"1234"_s);
    EXPECT_EQ(mail.Value(TMailField::ReSeller), u"Zent Bilgisayar"_s);
    EXPECT_EQ(mail.Value(TMailField::Recipient), u"yardim@zent.invalid"_s);
    EXPECT_FALSE(mail.ReadOnly(TMailField::Recipient));
}

// The command "EPostaGonder" on a real command file; the handler opens nothing here, it only
// reads its keys as the real one does.
class SupportMailCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        record(u"CmdSendEMail"_s, [this](CommandContext& context) { fArgs = ReadSupportEMailArgs(context); });
    }
    // Each run of the handler replaces this, so after several sections it holds what the last one
    // read.
    TSupportEMailArgs fArgs;
};

// Unvan keeps the part before the semicolon without its outer spaces, so "  Ornek Ltd ; Sti" gives
// "Ornek Ltd". The arguments left at the end come from the run for EPostaGonderX, and they still
// show Ornek Ltd rather than baska.
TEST_F(SupportMailCommandTest, KeysOfTheWordSectionTrimmedAndCutAtTheSemicolon) {
    commandFile(
        "[EPostaGonder]\r\nUnvan=  Ornek Ltd ; Sti\r\nLisansNo=1234\r\nTerminalNo=002\r\nTel1=0216\r\n"
        "Tel2=0217\r\nGSM1=0532\r\nGSM2=0533\r\nEPosta1=a@b.invalid\r\nEPosta2=c@d.invalid\r\n"
        "Aciklama=Bordro acilmiyor\r\nDosya1=C:\\Zent\\a.txt\r\nDosya3=C:\\Zent\\c.txt\r\n"
        "[EPostaGonderX]\r\nUnvan=baska\r\n");
    run();
    // Both sections run the handler; the second still reads the word's section.
    EXPECT_EQ(fCalls, QStringList({u"CmdSendEMail EPostaGonder"_s, u"CmdSendEMail EPostaGonderX"_s}));
    EXPECT_EQ(fArgs.Company, u"Ornek Ltd"_s);
    EXPECT_EQ(fArgs.LicenseNo, u"1234"_s);
    EXPECT_EQ(fArgs.TerminalNo, u"002"_s);
    EXPECT_EQ(fArgs.Phone2, u"0217"_s);
    EXPECT_EQ(fArgs.GSM2, u"0533"_s);
    EXPECT_EQ(fArgs.EMail2, u"c@d.invalid"_s);
    EXPECT_EQ(fArgs.Description, u"Bordro acilmiyor"_s);
    TSendEMail mail(true);
    mail.Prefill(fArgs);
    // Dosya2 is absent: the gap yields no empty entry and the others keep their order. Prefill
    // does not ask whether the files exist; that is left to CheckBeforeSending.
    EXPECT_EQ(mail.Attachments(), QStringList({u"C:\\Zent\\a.txt"_s, u"C:\\Zent\\c.txt"_s}));
    EXPECT_EQ(mail.Value(TMailField::Phone1), u"0216"_s);
}

TEST_F(SupportMailCommandTest, OnlyTheSecondFileGivesOneAttachment) {
    commandFile("[EPostaGonder]\r\nDosya2=C:\\Zent\\iki.txt\r\n");
    run();
    TSendEMail mail(true);
    mail.Prefill(fArgs);
    EXPECT_EQ(mail.Attachments(), QStringList({u"C:\\Zent\\iki.txt"_s}));
    EXPECT_TRUE(mail.Value(TMailField::Company).isEmpty());
}

// The checks before sending report through message dialogs, seen in the notify log.
class SupportMailCheckTest : public ::testing::Test {
protected:
    // Starts each test with a form that would pass: a readable template and one e-mail address.
    // Only C: is mapped, so a name on Q: leads nowhere.
    void SetUp() override {
        std::filesystem::create_directories(fDir / "C/Zent");
        DriveMap map;
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        fDir.write("Telvaran.Tpl", "<p>^Company^</p>\r\n");
        fMail.SetValue(TMailField::EMail1, u"ofis@ornek.invalid"_s);
    }
    void TearDown() override { DriveMap::setActive(DriveMap()); }

    QString TemplatePath() const { return QString::fromStdString((fDir / "Telvaran.Tpl").string()); }
    // Reduces an entry to its first three fields: kind, title and text. The log grows during a
    // test, so the result covers the checks made so far, not just the last.
    QStringList Dialogs() const {
        QStringList result;
        for (const QStringList& fields : test::NotifyLogEntries(fDir / "notify.log", QLatin1String("dialog")))
            result << fields.mid(0, 3).join(u'|');
        return result;
    }

    test::TempDir fDir;
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    TSendEMail fMail{true};
};

TEST_F(SupportMailCheckTest, MissingTemplateStopsBeforeAnythingElse) {
    // Two things are wrong now, the template and the e-mails. The single dialog about the file
    // shows that the template is checked first and ends the checks.
    fMail.SetValue(TMailField::EMail1, {});
    const QString missing = QString::fromStdString((fDir / "yok.Tpl").string());
    EXPECT_FALSE(fMail.CheckBeforeSending(missing));
    EXPECT_EQ(Dialogs(), QStringList({u"error|Hata|Dosya bulunamadı ("_s + missing + u") !"_s}));
}

TEST_F(SupportMailCheckTest, BothEMailsEmptyIsRefused) {
    // Blanks alone count as empty. The two refusals leave two equal dialogs; afterwards EMail1
    // still holds blanks, and EMail2 alone is enough.
    for (const QString& blank : {QString(), u"   "_s}) {
        fMail.SetValue(TMailField::EMail1, blank);
        fMail.SetValue(TMailField::EMail2, blank);
        EXPECT_FALSE(fMail.CheckBeforeSending(TemplatePath()));
    }
    EXPECT_EQ(Dialogs(),
              QStringList(2, u"error|E-Posta sahası boş geçilemez !|Size yanıt verebilmemiz için lütfen "
                             "en az bir e-posta adresi giriniz."_s));
    fMail.SetValue(TMailField::EMail2, u"iki@ornek.invalid"_s);
    EXPECT_TRUE(fMail.CheckBeforeSending(TemplatePath()));
}

// A missing attachment does not stop the mail: a plan still comes back with the two files that
// exist, in the order they were added. A folder counts as missing, and so does a name on an
// unmapped drive. The dialogs name a file as it was entered, while the plan holds its path in the
// local file system.
TEST_F(SupportMailCheckTest, MissingAttachmentsAreReportedEachAndLeftOut) {
    fDir.write("C/Zent/bordro.txt", "bordro");
    fDir.write("yerel.pdf", "%PDF");
    const QString local = QString::fromStdString((fDir / "yerel.pdf").string());
    fMail.AddAttachments({u"C:\\Zent\\yok.txt"_s, u"C:\\Zent\\bordro.txt"_s, u"Q:\\eslenmemis.txt"_s, local,
                          QString::fromStdString(fDir.path().string())});
    const auto plan = fMail.CheckBeforeSending(TemplatePath());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->TemplateText, u"<p>^Company^</p>\r\n"_s);
    // Windows-form names reach the file on their drive's folder.
    EXPECT_EQ(plan->Attachments,
              QStringList({QString::fromStdString((fDir / "C/Zent/bordro.txt").string()), local}));
    EXPECT_EQ(Dialogs(), QStringList({u"error|Hata|Dosya bulunamadı (C:\\Zent\\yok.txt) !"_s,
                                      u"error|Hata|Dosya bulunamadı (Q:\\eslenmemis.txt) !"_s,
                                      u"error|Hata|Dosya bulunamadı ("_s +
                                          QString::fromStdString(fDir.path().string()) + u") !"_s}));
}

// The third text cannot be UTF-8: DD opens a two-byte sequence and 73 is no continuation byte. It
// is read as Windows-1254, where DD is İ and FE is ş. A BOM does not become part of the text.
TEST_F(SupportMailCheckTest, TemplateInTheAnsiPageOrWithABomIsRead) {
    struct Case {
        std::string bytes;
        QString text;
    } const cases[] = {
        {"<p>\xC4\xB0stanbul</p>", u"<p>İstanbul</p>"_s},       // UTF-8
        {"\xEF\xBB\xBF<p>\xC5\x9F</p>", u"<p>ş</p>"_s},         // UTF-8 with BOM
        {"<p>\xDD\x73tanbul \xFE</p>", u"<p>İstanbul ş</p>"_s}, // Windows-1254
    };
    for (const Case& c : cases) {
        fDir.write("Telvaran.Tpl", c.bytes);
        EXPECT_EQ(ReadMailTemplate(TemplatePath()), c.text);
    }
}

} // namespace
