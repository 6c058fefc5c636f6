/*
 * Checks how the bulk sender's model turns rows of the file list into one message per taxpayer,
 * without a mail server. A test adds rows, calls built(), and then reads messages, attachments and
 * position back from the model. Accounts, firms and rows have to be in place before built(), since
 * the messages are made from them there. What the user would be told lands in fPresenter, so the
 * titles show which notices a step raised.
 */
#include "SenderFixture.h"

#include "mail/MailTexts.h"
#include "framework/StringConversions.h"

#include <QFile>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using test::SenderFixture;

class EMailSenderModelTest : public SenderFixture {
protected:
    // The firms differ in their addresses. The first has an empty one, one of two blanks and two
    // real ones, so taking simply the first field would fail; the third has none. 4444444444, used
    // further down, has no firm row.
    void SetUp() override {
        saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), 25, 0);
        addFirm(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"),
                {QString(), QStringLiteral("  "), QStringLiteral("odemis@example.test"), QStringLiteral("ikinci@example.test")});
        addFirm(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), {QStringLiteral("sahin@example.test")});
        addFirm(QStringLiteral("3333333333"), QStringLiteral("Adressiz A.Ş."), {});
    }

    // The model works on fFiles itself and unticks rows in it, so a test can look at the fixture's
    // list afterwards.
    std::unique_ptr<TEMailSenderModel> built() {
        auto model = std::make_unique<TEMailSenderModel>(fStores, fUserCode, &fFiles);
        model->BuildMessageList();
        return model;
    }
};

// Row 1 is unticked and lies between the two rows of 1111111111. Grouping goes by tax number, so
// rows 0 and 2 still meet in one message, and 2222222222 gets none.
TEST_F(EMailSenderModelTest, TwoFilesOfOneTaxpayerMakeOneMessageWithBothInSelectionOrder) {
    const QString first = addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("MUHSGK"), QStringLiteral("B"), false);
    const QString second = addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("T1"));
    auto model = built();

    ASSERT_EQ(model->Messages().size(), 1);
    const TMessageRow& message = model->Messages().first();
    EXPECT_EQ(message.VergiNo, QStringLiteral("1111111111"));
    EXPECT_EQ(message.Unvan, QStringLiteral("Ödemiş Ticaret"));
    // The first address that is not blank.
    EXPECT_EQ(message.EPosta, QStringLiteral("odemis@example.test"));
    // EPosta1 is empty and drops out of the choices, whereas the two blanks of EPosta2 stay among
    // them and are merely passed over when the address is picked.
    EXPECT_EQ(model->Addresses(), QStringList({QStringLiteral("  "), QStringLiteral("odemis@example.test"),
                                               QStringLiteral("ikinci@example.test")}));
    EXPECT_EQ(model->CurrentFiles(), QStringList({first, second}));
    // Code B reads as Beyanname and T1 as Tahakkuk (Düzeltme). The block for other files is gone
    // because none was added, and the last line carries no line break.
    EXPECT_EQ(message.Ileti, QStringLiteral("<html><body>\r\n<p>Sayın Ödemiş Ticaret,</p>\r\n"
                                            "<p>Ekteki beyannameleriniz:</p>\r\n"
                                            "<li>KDV1 Ocak 2024 Beyanname 1111111111_KDV1_B.pdf</li>\r\n"
                                            "<li>KDV1 Ocak 2024 Tahakkuk (Düzeltme) 1111111111_KDV1_T1.pdf</li>\r\n"
                                            "<p>Işık Müşavirlik - Ayşe YILMAZ</p>\r\n</body></html>"));
    EXPECT_EQ(model->NavigatorText(), QStringLiteral("1 / 1"));
    EXPECT_EQ(model->AccountName(), QStringLiteral("Ofis"));
    // The rows taken are no longer ticked; the one left out keeps its state.
    EXPECT_FALSE(fFiles.Rows[0].Secim);
    EXPECT_FALSE(fFiles.Rows[2].Secim);
    EXPECT_TRUE(fPresenter.Shown.empty());
    // The preview's work file holds the same body.
    QFile work(model->WorkPath());
    ASSERT_TRUE(work.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and closes its last line with CRLF, which
    // Ileti lacks.
    EXPECT_EQ(work.readAll(), QByteArray("\xEF\xBB\xBF") + QString(message.Ileti + QStringLiteral("\r\n")).toUtf8());
}

// 3333333333 has a firm row without an address and 4444444444 has no firm row. Both are left out
// alike, with one notice for the two, and the taxpayer between them still gets a message.
TEST_F(EMailSenderModelTest, TaxpayersWithoutAddressAreLeftOutAndReported) {
    addFile(QStringLiteral("3333333333"), QStringLiteral("Adressiz A.Ş."), QStringLiteral("KDV1"), QStringLiteral("B"));
    addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("KDV1"), QStringLiteral("B"));
    addFile(QStringLiteral("4444444444"), QStringLiteral("Kayıtsız"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();

    ASSERT_EQ(model->Messages().size(), 1);
    EXPECT_EQ(model->Messages().first().VergiNo, QStringLiteral("2222222222"));
    ASSERT_EQ(fPresenter.Shown.size(), 1u);
    EXPECT_EQ(messageTitle(0), text(mail_texts::SomeTaxpayersWithoutAddress));
    EXPECT_EQ(fPresenter.Shown[0].CountDown, 10);
}

// With nobody left, the title differs from the partial case above, and the partial notice is not
// shown in addition.
TEST_F(EMailSenderModelTest, NoTaxpayerWithAddressLeavesNothingToSend) {
    addFile(QStringLiteral("3333333333"), QStringLiteral("Adressiz A.Ş."), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();

    EXPECT_TRUE(model->Messages().isEmpty());
    EXPECT_FALSE(model->CanSend());
    EXPECT_EQ(model->NavigatorText(), QStringLiteral("0 / 0"));
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::NoTaxpayerAddress)}));
}

// With no row ticked, the list's current row stands in for the selection. Index 1 is the second
// row added, hence 2222222222.
TEST_F(EMailSenderModelTest, WithoutTicksTheCurrentRowIsSent) {
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"), false);
    addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("KDV1"), QStringLiteral("B"), false);
    fFiles.Current = 1;
    auto model = built();

    ASSERT_EQ(model->Messages().size(), 1);
    EXPECT_EQ(model->Messages().first().VergiNo, QStringLiteral("2222222222"));
}

TEST_F(EMailSenderModelTest, WithoutFileListNothingIsPrepared) {
    TEMailSenderModel model(fStores, fUserCode);
    model.BuildMessageList();
    EXPECT_TRUE(model.Messages().isEmpty());
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::NoTaxpayerAddress)}));
}

TEST_F(EMailSenderModelTest, DroppedFilesAreAttachedOncePerTaxpayer) {
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    // This just forms a path; no file is written there, and the model lists it all the same.
    const QString dropped = filePath(QStringLiteral("Fatura Şubat.pdf"));

    model->AddFiles({dropped});
    // The path has now come in three times, once in the earlier call and twice in this one. It
    // must end up as one attachment and one line of the body.
    model->AddFiles({dropped, dropped});
    EXPECT_EQ(model->CurrentFiles().count(dropped), 1);
    EXPECT_TRUE(model->Messages()[0].Ileti.contains(QStringLiteral("<li>Fatura Şubat.pdf</li>")));
    EXPECT_EQ(model->Messages()[0].Ileti.count(QStringLiteral("Fatura Şubat.pdf")), 1);

    model->NavigateNext();
    EXPECT_EQ(model->Current(), 1);
    model->AddFiles({dropped});
    EXPECT_EQ(model->CurrentFiles().count(dropped), 1);
    int rows = 0;
    // Duplicates are judged within a message, so the second taxpayer could take the path too.
    // Attachments() spans both messages, unlike CurrentFiles(), and therefore holds it twice.
    for (const TAttachmentRow& row : model->Attachments())
        rows += row.DosyaAdi == dropped ? 1 : 0;
    EXPECT_EQ(rows, 2);

    // Removal touches the current message, index 1, and rebuilds its body. Going back to the first
    // shows that its own attachment stayed.
    model->RemoveFile(dropped);
    EXPECT_FALSE(model->CurrentFiles().contains(dropped));
    EXPECT_FALSE(model->Messages()[1].Ileti.contains(QStringLiteral("Fatura")));
    model->NavigateFirst();
    EXPECT_TRUE(model->CurrentFiles().contains(dropped));
}

TEST_F(EMailSenderModelTest, NavigationAndItsEnabling) {
    for (const char* vergiNo : {"1111111111", "2222222222"})
        addFile(QString::fromLatin1(vergiNo), QStringLiteral("X"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    ASSERT_EQ(model->Messages().size(), 2);
    EXPECT_FALSE(model->CanNavigateBack());
    EXPECT_TRUE(model->CanNavigateForward());
    model->NavigateLast();
    EXPECT_EQ(model->NavigatorText(), QStringLiteral("2 / 2"));
    EXPECT_TRUE(model->CanNavigateBack());
    EXPECT_FALSE(model->CanNavigateForward());
    // Already on the last message, so the step must leave Current() at 1 instead of running past
    // the list.
    model->NavigateNext();
    EXPECT_EQ(model->Current(), 1);
    model->NavigatePrior();
    EXPECT_EQ(model->Current(), 0);
}

TEST_F(EMailSenderModelTest, EditingTheTitleRebuildsTheBody) {
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    // The title goes through the template again, so the greeting follows it. The address has no
    // place in the template and just replaces the one in the message.
    model->SetUnvan(QStringLiteral("Yeni Unvan"));
    EXPECT_TRUE(model->Messages()[0].Ileti.contains(QStringLiteral("Sayın Yeni Unvan,")));
    model->SetEPosta(QStringLiteral("ikinci@example.test"));
    EXPECT_EQ(model->Messages()[0].EPosta, QStringLiteral("ikinci@example.test"));
}

TEST_F(EMailSenderModelTest, AccountChoiceFillsTheOfficeAndManagerLeavesMessagesAlone) {
    saveAccount(QStringLiteral("Ikinci"), QStringLiteral("localhost"), 25, 0, false);
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    // Ikinci stands first although it was saved second, yet Ofis is chosen because it is the
    // default account.
    EXPECT_EQ(model->AccountNames(), QStringList({QStringLiteral("Ikinci"), QStringLiteral("Ofis")}));
    EXPECT_EQ(model->AccountName(), QStringLiteral("Ofis"));

    // The model keeps the account store open while it lives, so the row can be edited in place.
    // The new office name reaches the body through SelectAccount.
    TClientDataSet& mails = fStores.ClientDataSetEMails;
    ASSERT_TRUE(mails.Locate(QStringLiteral("HesapAdi"), QStringLiteral("Ikinci")));
    mails.Edit();
    mails.SetValue(QStringLiteral("Kurulus"), QStringLiteral("İkinci Büro"));
    mails.Post();
    model->SelectAccount(QStringLiteral("Ikinci"));
    EXPECT_TRUE(model->Messages()[0].Ileti.contains(QStringLiteral("<p>İkinci Büro - Ayşe YILMAZ</p>")));

    // This must not build the messages a second time, and it keeps the chosen Ikinci even though
    // Ofis is the default.
    model->AccountsEdited();
    EXPECT_EQ(model->Messages().size(), 1);
    EXPECT_EQ(model->Attachments().size(), 1);
    EXPECT_EQ(model->AccountName(), QStringLiteral("Ikinci"));
}

TEST_F(EMailSenderModelTest, MissingTemplateLeavesTheBodyEmpty) {
    // The fixture's constructor has already written the template, so it has to go before built().
    // The message is still made, just with an empty body.
    QFile::remove(appDir() + QStringLiteral("/Telvaran.HTM"));
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    ASSERT_EQ(model->Messages().size(), 1);
    EXPECT_TRUE(model->Messages()[0].Ileti.isEmpty());
}

// The checks stop at the first failure: a missing account name comes before the empty subject, and
// the subject before looking the account up. Four calls leave two titles, because UnknownAccount
// is told by the return value alone and Ok shows nothing.
TEST_F(EMailSenderModelTest, ChecksBeforeSendingInOrder) {
    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    auto model = built();
    EXPECT_EQ(model->CheckBeforeSending(QString()), TEMailSenderModel::TSendCheck::NoAccount);
    EXPECT_EQ(model->CheckBeforeSending(QStringLiteral("Ofis")), TEMailSenderModel::TSendCheck::NoSubject);
    model->Subject = QStringLiteral("Beyannameler");
    EXPECT_EQ(model->CheckBeforeSending(QStringLiteral("Yok")), TEMailSenderModel::TSendCheck::UnknownAccount);
    EXPECT_EQ(model->CheckBeforeSending(QStringLiteral("Ofis")), TEMailSenderModel::TSendCheck::Ok);
    EXPECT_EQ(fPresenter.Titles(),
              QStringList({text(mail_texts::HintSenderAccount), text(mail_texts::EmptySubject)}));
}

TEST_F(EMailSenderModelTest, StoreKeyAndClosing) {
    // Without a list path the code itself is the key. With one it is wrapped in @ signs, which
    // leads to a separate store; that is why the account from SetUp is not counted under the
    // wrapped key.
    EXPECT_EQ(SenderStoreKey(QStringLiteral("123"), QString()), QStringLiteral("123"));
    EXPECT_EQ(SenderStoreKey(QStringLiteral("123"), QStringLiteral("/x/liste.txt")), QStringLiteral("@123@"));
    EXPECT_EQ(CountEMailAccounts(fStores, fUserCode), 1);
    EXPECT_EQ(CountEMailAccounts(fStores, QStringLiteral("@") + fUserCode + QStringLiteral("@")), 0);

    addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
    QString work;
    {
        // Leaving this scope destroys the model, which has to delete its work file and close the
        // account store. The path is copied out first, as the model can't be asked afterwards.
        auto model = built();
        work = model->WorkPath();
        EXPECT_TRUE(QFile::exists(work));
        EXPECT_TRUE(fStores.ClientDataSetEMails.Active());
    }
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_FALSE(fStores.ClientDataSetEMails.Active());
}

} // namespace
} // namespace telvaran
