/*
 * Tests the editor model of the accountant dialog with no window: a TAccountantEditModel is opened
 * over the accountant store, control values go in through UserEdit, and Save posts or refuses
 * them. Results are read back from the model, from the store's current record and from the dialogs
 * that fPresenter recorded. The constructor's flag selects editing (true) or adding (false), and
 * its last argument is an accountant code. The store must be open before a model is built on it,
 * which SetUp sees to.
 */
#include "mail/AccountantEditModel.h"

#include "DialogFixture.h"
#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;
using A = TAccountantEditModel;

class AccountantEditModelTest : public test::DialogFixture {
protected:
    void SetUp() override { fStores.ClientDataSetAccountantsOpen(); }
    TClientDataSet& accountants() { return fStores.ClientDataSetAccountants; }
    // The two passwords get different fixed values, so a mix-up of the fields would show: the
    // editor test expects s, not p, in Sifre.
    void add(const char* code, const char* surname = "") {
        fStores.ClientDataSetAccountantsInsert(QString::fromUtf8(code), u"p"_s, u"s"_s, {}, QString::fromUtf8(surname));
    }
};

TEST_F(AccountantEditModelTest, CaptionsSayWhetherAddingOrEditing) {
    add("100");
    const A adding(accountants(), false, u"100"_s);
    EXPECT_EQ(adding.Caption(), u"Serbest Muhasebeci, Mali Müşavir Ekle"_s);
    EXPECT_EQ(adding.Information(), u"Serbest muhasebeci, mali müşavir eklenmesini sağlar."_s);
    EXPECT_FALSE(adding.Value(A::VarSayilan).toBool()); // the store is not empty
}

TEST_F(AccountantEditModelTest, EditorLoadsTheRecordUnmarkedAndMasksBothPasswords) {
    add("100", "KAYA");
    const A editor(accountants(), true, u"100"_s);
    EXPECT_EQ(editor.Caption(), u"Serbest Muhasebeci, Mali Müşavir Düzenleme"_s);
    EXPECT_EQ(editor.Information(), u"Serbest muhasebeci, mali müşavir bilgilerinin düzenlenmesini sağlar."_s);
    EXPECT_EQ(editor.Value(A::SoyAd).toString(), u"KAYA"_s);
    EXPECT_EQ(editor.Value(A::Sifre).toString(), u"s"_s);
    EXPECT_FALSE(editor.AnyChanged());
    EXPECT_TRUE(editor.Masked(A::Parola));
    EXPECT_TRUE(editor.Masked(A::Sifre));
    EXPECT_FALSE(editor.Masked(A::KullaniciKodu));
    EXPECT_EQ(editor.EMailStoreKey(), u"100"_s);
}

TEST_F(AccountantEditModelTest, SurnameIsTypedInUpperCaseFirstNameAsTyped) {
    A editor(accountants(), false, QString());
    // Each key hands over the whole text so far, built on what the control last showed, so the
    // upper-casing has to cope with its own output. The mapping is the Turkish one: ı becomes I,
    // while i becomes İ.
    QString shown;
    for (const QChar ch : u"yılmaz işçi"_s)
        shown = editor.UserEdit(A::SoyAd, QString(shown + ch)).toString();
    EXPECT_EQ(shown, u"YILMAZ İŞÇİ"_s);
    EXPECT_EQ(editor.UserEdit(A::Ad, u"ahmet"_s).toString(), u"ahmet"_s);
}

struct AccountantEmpty {
    int Empty;
    const char16_t* Message;
};

class AccountantCheckTest : public AccountantEditModelTest,
                            public ::testing::WithParamInterface<AccountantEmpty> {};

TEST_P(AccountantCheckTest, EmptyRequiredControlRefusesTheSave) {
    const AccountantEmpty c = GetParam();
    A editor(accountants(), false, QString());
    editor.UserEdit(A::KullaniciKodu, u"100"_s);
    editor.UserEdit(A::Parola, u"p"_s);
    editor.UserEdit(A::Sifre, u"s"_s);
    // One control is blanked after the three required ones were filled, so the refusal can come
    // from that control alone.
    editor.UserEdit(c.Empty, QString());
    EXPECT_EQ(editor.Save(), TSaveResult::Refused);
    EXPECT_EQ(editor.FocusControl(), c.Empty);
    EXPECT_EQ(fPresenter.Titles(), QStringList{text(c.Message)});
    EXPECT_EQ(fPresenter.Shown.at(0).CountDown, 10);
    // The record being added is not counted until it is posted, so a refused save leaves the count
    // at 0.
    EXPECT_EQ(accountants().RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, AccountantCheckTest,
                         ::testing::Values(AccountantEmpty{A::KullaniciKodu, mail_texts::EmptyUserCode},
                                           AccountantEmpty{A::Parola, mail_texts::EmptyPassword},
                                           AccountantEmpty{A::Sifre, mail_texts::EmptySecondPassword}));

// Names may stay empty; the first accountant becomes the default by itself.
TEST_F(AccountantEditModelTest, FirstAccountantIsSavedAsTheDefault) {
    A editor(accountants(), false, QString());
    editor.UserEdit(A::KullaniciKodu, u"100"_s);
    editor.UserEdit(A::Parola, u"p"_s);
    editor.UserEdit(A::Sifre, u"s"_s);
    ASSERT_EQ(editor.Save(), TSaveResult::Saved);
    ASSERT_EQ(accountants().RecordCount(), 1);
    EXPECT_TRUE(accountants().AsBoolean(u"VarSayilan"_s));
    EXPECT_EQ(accountants().AsString(u"Parola"_s), u"p"_s);
    EXPECT_TRUE(accountants().AsString(u"Ad"_s).isEmpty());
}

TEST_F(AccountantEditModelTest, TickedDefaultMovesToTheSavedAccountant) {
    add("100");
    add("200");
    add("300");
    A editor(accountants(), true, u"300"_s);
    editor.UserEdit(A::VarSayilan, true);
    ASSERT_EQ(editor.Save(), TSaveResult::Saved);
    // The column follows the order of the adds, 100, 200, 300, so the flag sits on the last one
    // alone. Other records may be visited to clear theirs, yet the saved one must be current
    // afterwards.
    EXPECT_EQ(column(accountants(), "VarSayilan"), QStringList({u"false"_s, u"false"_s, u"true"_s}));
    EXPECT_EQ(accountants().AsString(u"KullaniciKodu"_s), u"300"_s);
}

// A new accountant keeps the manager's code only for its mail accounts; a code that names no
// store offers none.
TEST_F(AccountantEditModelTest, MailStoreKeyIsTheCodeOpenedWith) {
    // No accountant 200 was added, so the key comes from the code itself, with the blanks around
    // it removed. A code with path parts, such as ../x, yields an empty key.
    EXPECT_EQ(A(accountants(), false, u" 200 "_s).EMailStoreKey(), u"200"_s);
    EXPECT_TRUE(A(accountants(), false, QString()).EMailStoreKey().isEmpty());
    EXPECT_TRUE(A(accountants(), false, u"../x"_s).EMailStoreKey().isEmpty());
}

} // namespace
} // namespace telvaran
