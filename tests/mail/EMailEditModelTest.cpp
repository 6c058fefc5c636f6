/*
 * Tests the mail account editor by calling its model as a window would: Enter when a control gets
 * the focus, UserEdit for new content, then Save, Discard or CloseQuery. The model fills some
 * controls from others (type to host, port and connection; address to reply address, user and
 * host), so the order of edits in a test matters. It also holds a record of the shared data set in
 * insert or edit state while open, which is why the tests look at the set's state and current
 * record afterwards. Parameterised suites cover the rule tables, and fPresenter answers and
 * records the dialogs.
 */
#include "mail/EMailEditModel.h"

#include "DialogFixture.h"
#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;
using C = TEMailEditModel;

// Types the text one character at a time after what the control holds, as the window hands each
// keystroke over, and returns what the control shows then.
QString typeInto(TStoreEditModel& editor, int control, const QString& typed) {
    QString shown = editor.Value(control).toString();
    // The text the model returned is the base for the next key, because casing can change as more
    // is typed: veli is upper-cased at the end of "ali veli", whereas ikinci must end as İkinci
    // once a third word follows it.
    for (const QChar ch : typed)
        shown = editor.UserEdit(control, QString(shown + ch)).toString();
    return shown;
}

// Sets no reply address, user or host. The model fills the first two from the address. For type 4
// the address can also set the host, so tests that need a particular host enter it after this
// call.
void fillAll(TEMailEditModel& editor, const QString& name) {
    editor.UserEdit(C::HesapAdi, name);
    editor.UserEdit(C::AdSoyAd, u"ali veli"_s);
    editor.UserEdit(C::Kurulus, u"deniz ltd."_s);
    editor.UserEdit(C::EPostaAdr, u"ali@deniz.example"_s);
    editor.UserEdit(C::Parola, u"gizli"_s);
}

class EMailEditModelTest : public test::DialogFixture {
protected:
    void SetUp() override { fStores.ClientDataSetEMailsOpen(u"K"_s); }
    TClientDataSet& mails() { return fStores.ClientDataSetEMails; }
};

TEST_F(EMailEditModelTest, NewAccountStartsUnchangedWithTheNewRecordValues) {
    C editor(mails(), false, QString());
    EXPECT_FALSE(editor.Editing());
    EXPECT_EQ(editor.Caption(), u"E-Posta Ekle"_s);
    EXPECT_EQ(editor.Information(), u"E-Posta hesabı eklenmesini sağlar."_s);
    // The values a new record starts with are the baseline for the marks, so port 25, type 4 and
    // the ticked default do not count as changes.
    EXPECT_FALSE(editor.AnyChanged());
    EXPECT_EQ(editor.Value(C::HesapTuru).toInt(), 4);
    EXPECT_EQ(editor.Value(C::SMTPKanali).toString(), u"25"_s);
    EXPECT_TRUE(editor.Value(C::VarSayilan).toBool()); // the first account of the store
    EXPECT_TRUE(editor.Masked(C::Parola));
    EXPECT_FALSE(editor.Masked(C::Kullanici));
    EXPECT_EQ(editor.MaxLength(C::AdSoyAd), 200);
}

// The type's presets are loaded first and the stored values win; nothing is marked.
TEST_F(EMailEditModelTest, StoredValuesWinOverTheTypePresets) {
    // Type 2 would preset its own host, port 465 and connection type 2. The record differs from
    // the preset in all three, so a preset left standing over a stored value would show.
    addAccount(u"iş"_s, true, 2, u"relay.office.example"_s);
    mails().Edit();
    mails().SetValue(u"SMTPKanali"_s, 2525);
    mails().SetValue(u"BaglantiTuru"_s, 0);
    mails().Post();

    C editor(mails(), true, u"iş"_s);
    EXPECT_TRUE(editor.Editing());
    EXPECT_EQ(editor.Caption(), u"E-Posta Düzenleme"_s);
    EXPECT_EQ(editor.Information(), u"E-Posta hesabının düzenlenmesini sağlar."_s);
    EXPECT_EQ(editor.Value(C::SMTPSunucu).toString(), u"relay.office.example"_s);
    EXPECT_EQ(editor.Value(C::SMTPKanali).toString(), u"2525"_s);
    EXPECT_EQ(editor.Value(C::BaglantiTuru).toInt(), 0);
    EXPECT_FALSE(editor.AnyChanged());
}

TEST_F(EMailEditModelTest, MarkingFollowsTheStoredValue) {
    addAccount(u"iş"_s);
    C editor(mails(), true, u"iş"_s);
    editor.UserEdit(C::HesapAdi, u"işx"_s);
    EXPECT_TRUE(editor.Changed(C::HesapAdi));
    editor.UserEdit(C::HesapAdi, u"iş"_s);
    EXPECT_FALSE(editor.Changed(C::HesapAdi));
    // The port is compared as text: 025 is the same number as the stored 25 but is still marked.
    // The 25 comes from the new record's values, as addAccount sets no port.
    editor.UserEdit(C::SMTPKanali, u"025"_s);
    EXPECT_TRUE(editor.Changed(C::SMTPKanali));
    editor.UserEdit(C::SMTPKanali, u"25"_s);
    EXPECT_FALSE(editor.AnyChanged());
}

struct PresetCase {
    int Type;
    const char* Host;
    int Port;
    int Connection;
};

class AccountPresetTest : public EMailEditModelTest, public ::testing::WithParamInterface<PresetCase> {};

// Choosing a type fills host, port and connection type, and marks what differs from the record.
TEST_P(AccountPresetTest, TypeFillsHostPortAndConnection) {
    const PresetCase c = GetParam();
    // The record starts with another type than the one chosen, 0 for case 4 and 4 for the others;
    // otherwise the type would not be marked as changed.
    addAccount(u"iş"_s, false, c.Type == 4 ? 0 : 4, u"old.example"_s);
    C editor(mails(), true, u"iş"_s);
    editor.UserEdit(C::HesapTuru, c.Type);
    EXPECT_EQ(editor.Value(C::SMTPSunucu).toString(), QString::fromLatin1(c.Host));
    EXPECT_EQ(editor.Value(C::SMTPKanali).toString(), QString::number(c.Port));
    EXPECT_EQ(editor.Value(C::BaglantiTuru).toInt(), c.Connection);
    EXPECT_TRUE(editor.Changed(C::HesapTuru));
    EXPECT_TRUE(editor.Changed(C::SMTPSunucu));
    // The stored port is 25 and the stored connection type 0, so choosing type 4, which presets
    // the same values, leaves both unmarked. Its empty host still differs from old.example.
    EXPECT_EQ(editor.Changed(C::SMTPKanali), c.Port != 25);
    EXPECT_EQ(editor.Changed(C::BaglantiTuru), c.Connection != 0);
}

INSTANTIATE_TEST_SUITE_P(Types, AccountPresetTest,
                         ::testing::Values(PresetCase{0, test::kHotMailHost, 587, 2},
                                           PresetCase{1, test::kOffice365Host, 587, 3},
                                           PresetCase{2, test::kGMailHost, 465, 2},
                                           PresetCase{3, test::kYahooHost, 465, 1}, PresetCase{4, "", 25, 0}));

struct AddressCase {
    const char* Name;
    int Type;
    const char* Typed; // typed into the empty address, one key at a time
    const char* Host;  // the SMTP host afterwards
};

class AddressRuleTest : public EMailEditModelTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressRuleTest, AddressFillsReplyUserAndHost) {
    const AddressCase c = GetParam();
    C editor(mails(), false, QString());
    // The type comes first because choosing it overwrites the host; for type 4 that leaves it
    // empty, and entered.example is put in afterwards.
    editor.UserEdit(C::HesapTuru, c.Type);
    if (c.Type == 4)
        editor.UserEdit(C::SMTPSunucu, u"entered.example"_s);
    // Must follow the host edit: the model remembers the host held at this moment and falls back
    // on it while the address has no domain.
    editor.Enter(C::EPostaAdr);
    const QString typed = QString::fromUtf8(c.Typed);
    EXPECT_EQ(typeInto(editor, C::EPostaAdr, typed), typed);
    EXPECT_EQ(editor.Value(C::YanitAdr).toString(), typed);
    EXPECT_EQ(editor.Value(C::Kullanici).toString(), typed);
    EXPECT_TRUE(editor.Changed(C::YanitAdr));
    EXPECT_TRUE(editor.Changed(C::Kullanici));
    EXPECT_EQ(editor.Value(C::SMTPSunucu).toString(), QString::fromUtf8(c.Host));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressRuleTest,
    ::testing::Values(AddressCase{"Other", 4, "ali@deniz.example", "mail.deniz.example"},
                      AddressCase{"OtherFirstAtOnly", 4, "ali@x@y.example", "mail.x@y.example"},
                      AddressCase{"OtherNothingAfterAt", 4, "ali@", "entered.example"},
                      AddressCase{"OtherWithoutAt", 4, "ali", "entered.example"},
                      AddressCase{"GMailKeepsPreset", 2, "ali@deniz.example", test::kGMailHost}),
    [](const auto& info) { return std::string(info.param.Name); });

// Rubbing out the domain again puts back the host the field held when the address was entered.
TEST_F(EMailEditModelTest, ErasingTheDomainRestoresTheHostOfEntry) {
    addAccount(u"iş"_s, false, 4, u"relay.example"_s);
    C editor(mails(), true, u"iş"_s);
    editor.Enter(C::EPostaAdr);
    // The record already holds the address iş-x, so the keys build iş-xa@bc; the host depends just
    // on the part after the @. Shortening to a@ leaves no domain, and the host returns to
    // relay.example, which equals the record and so loses its mark.
    typeInto(editor, C::EPostaAdr, u"a@bc"_s);
    EXPECT_EQ(editor.Value(C::SMTPSunucu).toString(), u"mail.bc"_s);
    editor.UserEdit(C::EPostaAdr, u"a@b"_s);
    editor.UserEdit(C::EPostaAdr, u"a@"_s);
    EXPECT_EQ(editor.Value(C::SMTPSunucu).toString(), u"relay.example"_s);
    EXPECT_FALSE(editor.Changed(C::SMTPSunucu));
}

struct TypingCase {
    int Control;
    const char* Typed;
    const char* Shown;
};

class TypingCaseTest : public EMailEditModelTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingCaseTest, TextIsCasedWhileTyped) {
    const TypingCase c = GetParam();
    C editor(mails(), false, QString());
    EXPECT_EQ(typeInto(editor, c.Control, QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Shown));
    EXPECT_EQ(editor.Value(c.Control).toString(), QString::fromUtf8(c.Shown));
}

INSTANTIATE_TEST_SUITE_P(Rules, TypingCaseTest,
                         ::testing::Values(TypingCase{C::AdSoyAd, "birinci ikinci üçüncü", "Birinci İkinci ÜÇÜNCÜ"},
                                           TypingCase{C::AdSoyAd, "IŞIK ılgaz", "Işık ILGAZ"},
                                           TypingCase{C::Kurulus, "deniz ve kara ticaret ltd.şti.",
                                                      "Deniz ve Kara Ticaret Ltd.Şti."},
                                           TypingCase{C::Kurulus, "VERİ ve BİLGİ", "Veri ve Bilgi"},
                                           TypingCase{C::HesapAdi, "iş hesabı", "iş hesabı"},
                                           TypingCase{C::EPostaAdr, "Ali@Deniz.example", "Ali@Deniz.example"}));

struct EmptyCase {
    int Empty; // the control left empty
    const char16_t* Message;
};

class SaveCheckTest : public EMailEditModelTest, public ::testing::WithParamInterface<EmptyCase> {};

// Each empty control refuses the save with its warning (10 seconds) and gets the focus; nothing is
// posted and the editor stays open.
TEST_P(SaveCheckTest, EmptyControlRefusesTheSave) {
    const EmptyCase c = GetParam();
    C editor(mails(), false, QString());
    fillAll(editor, u"iş"_s);
    editor.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
    // Blanking comes last, since entering the address fills the reply address and the user and
    // would undo an earlier blank.
    editor.UserEdit(c.Empty, QString());
    EXPECT_EQ(editor.Save(), TSaveResult::Refused);
    EXPECT_EQ(editor.FocusControl(), c.Empty);
    // Exactly one dialog is expected, and the check has to stop the test on failure because the
    // next lines index the first entry.
    ASSERT_EQ(fPresenter.Shown.size(), 1u);
    EXPECT_EQ(fPresenter.Shown[0].Title, text(c.Message));
    EXPECT_EQ(fPresenter.Shown[0].Image, TImageKind::ikWarning);
    EXPECT_EQ(fPresenter.Shown[0].CountDown, 10);
    EXPECT_FALSE(editor.Finished());
    EXPECT_EQ(mails().RecordCount(), 0);
}

using namespace mail_texts;
INSTANTIATE_TEST_SUITE_P(Controls, SaveCheckTest,
                         ::testing::Values(EmptyCase{C::HesapAdi, EmptyAccountName},
                                           EmptyCase{C::AdSoyAd, EmptySenderName},
                                           EmptyCase{C::Kurulus, EmptyOrganisation},
                                           EmptyCase{C::EPostaAdr, EmptyAddress},
                                           EmptyCase{C::YanitAdr, EmptyReplyAddress},
                                           EmptyCase{C::Kullanici, EmptyUser}, EmptyCase{C::Parola, EmptyPassword},
                                           EmptyCase{C::SMTPSunucu, EmptySmtpHost},
                                           EmptyCase{C::SMTPKanali, EmptySmtpPort}));

TEST_F(EMailEditModelTest, ChecksRunInOrderAndBlanksCountAsText) {
    C editor(mails(), false, QString());
    EXPECT_EQ(editor.Save(), TSaveResult::Refused);
    EXPECT_EQ(editor.FocusControl(), C::HesapAdi);
    // A single blank passes the name check, so the next save gets as far as AdSoyAd. Kurulus is
    // filled here but comes later in the order. Each save stops at its first empty control, hence
    // two titles for two saves.
    editor.UserEdit(C::HesapAdi, u" "_s);
    editor.UserEdit(C::Kurulus, u"x"_s);
    EXPECT_EQ(editor.Save(), TSaveResult::Refused);
    EXPECT_EQ(editor.FocusControl(), C::AdSoyAd);
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(EmptyAccountName), text(EmptySenderName)}));
}

TEST_F(EMailEditModelTest, NewAccountIsSavedWithItsValues) {
    C editor(mails(), false, QString());
    fillAll(editor, u"iş"_s);
    // The type is chosen after the address so that its preset host is the one saved. The port has
    // to follow the type, which would otherwise reset it to 465; connection type 2 stays from the
    // preset.
    editor.UserEdit(C::HesapTuru, 2);
    editor.UserEdit(C::SMTPKanali, u"587"_s);
    ASSERT_EQ(editor.Save(), TSaveResult::Saved);
    EXPECT_TRUE(editor.Saved());
    ASSERT_EQ(mails().RecordCount(), 1);
    EXPECT_EQ(mails().State(), TDataSetState::Browse);
    EXPECT_EQ(mails().AsString(u"HesapAdi"_s), u"iş"_s);
    EXPECT_EQ(mails().AsString(u"AdSoyAd"_s), u"Ali VELİ"_s);
    EXPECT_EQ(mails().AsString(u"Kurulus"_s), u"Deniz Ltd."_s);
    EXPECT_EQ(mails().AsString(u"YanitAdr"_s), u"ali@deniz.example"_s);
    EXPECT_EQ(mails().AsString(u"Kullanici"_s), u"ali@deniz.example"_s);
    EXPECT_EQ(mails().AsString(u"SMTPSunucu"_s), QString::fromLatin1(test::kGMailHost));
    EXPECT_EQ(mails().AsInteger(u"SMTPKanali"_s), 587);
    EXPECT_EQ(mails().AsInteger(u"BaglantiTuru"_s), 2);
    EXPECT_EQ(mails().AsInteger(u"HesapTuru"_s), 2);
    EXPECT_TRUE(mails().AsBoolean(u"VarSayilan"_s)); // first of the store, not ticked by hand
    EXPECT_TRUE(fPresenter.Shown.empty());
}

// Only the controls that differ from the record are written: a value changed in the store since
// the editor loaded it survives a save that did not touch its control.
TEST_F(EMailEditModelTest, OnlyChangedControlsAreWritten) {
    addAccount(u"iş"_s, true, 4, u"relay.example"_s);
    mails().Edit();
    for (const char* field : {"AdSoyAd", "Kurulus", "EPostaAdr", "YanitAdr", "Kullanici", "Parola"})
        mails().SetValue(QString::fromLatin1(field), u"x"_s);
    mails().SetValue(u"Kurulus"_s, u"Eski Unvan"_s);
    mails().Post();
    C editor(mails(), true, u"iş"_s);
    // Opening the editor has already put the record in edit state, so the value can be set without
    // Edit(). The Kurulus control still shows the old text and is unmarked, so Save must not write
    // it back.
    mails().SetValue(u"Kurulus"_s, u"Başkasının Yazdığı"_s); // the record held in edit state
    editor.UserEdit(C::AdSoyAd, u"yeni ad"_s);
    ASSERT_EQ(editor.Save(), TSaveResult::Saved);
    EXPECT_EQ(mails().AsString(u"AdSoyAd"_s), u"Yeni AD"_s);
    EXPECT_EQ(mails().AsString(u"Kurulus"_s), u"Başkasının Yazdığı"_s);
}

TEST_F(EMailEditModelTest, DuplicateNameIsRefusedOwnNameAccepted) {
    addAccount(u"ev"_s, true);
    addAccount(u"iş"_s);

    C duplicate(mails(), false, QString());
    fillAll(duplicate, u"ev"_s);
    duplicate.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
    EXPECT_EQ(duplicate.Save(), TSaveResult::Refused);
    EXPECT_EQ(duplicate.FocusControl(), C::HesapAdi);
    EXPECT_EQ(fPresenter.Titles(), QStringList{u"Hesap adı daha önce tanımlanmış !"_s});
    // The refused editor lives until the end of the test and still holds its new record;
    // discarding it frees the data set for the next editor.
    duplicate.Discard();
    EXPECT_EQ(column(mails(), "HesapAdi"), QStringList({u"ev"_s, u"iş"_s}));

    C renamed(mails(), true, u"iş"_s);
    renamed.UserEdit(C::HesapAdi, u"ev"_s);
    EXPECT_EQ(renamed.Save(), TSaveResult::Refused);
    // The same editor goes on after the refusal, so a refused save must leave its record and
    // controls usable.
    renamed.UserEdit(C::HesapAdi, u"Ev"_s); // names are told apart by letter case
    fillAll(renamed, u"Ev"_s);
    renamed.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
    EXPECT_EQ(renamed.Save(), TSaveResult::Saved);

    // The name check must skip the record being edited, or an account could not be saved under its
    // own name. The other controls do change, which makes the result Saved and not NothingChanged.
    C own(mails(), true, u"ev"_s);
    fillAll(own, u"ev"_s);
    own.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
    EXPECT_FALSE(own.Changed(C::HesapAdi));
    EXPECT_EQ(own.Save(), TSaveResult::Saved);
    EXPECT_EQ(column(mails(), "HesapAdi"), QStringList({u"ev"_s, u"Ev"_s}));
}

TEST_F(EMailEditModelTest, TickingTheDefaultClearsTheOtherOneUntickingLeavesNone) {
    addAccount(u"ev"_s, true);
    addAccount(u"iş"_s);
    {
        C editor(mails(), true, u"iş"_s);
        fillAll(editor, u"iş"_s);
        editor.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
        editor.UserEdit(C::VarSayilan, true);
        ASSERT_EQ(editor.Save(), TSaveResult::Saved);
        EXPECT_EQ(mails().AsString(u"HesapAdi"_s), u"iş"_s); // the saved record is current
    }
    EXPECT_EQ(column(mails(), "VarSayilan"), QStringList({u"false"_s, u"true"_s}));
    {
        // Each editor has its own block because both work on the same data set, and the first must
        // be gone before the next opens. Only the tick changes here, and ev does not receive the
        // flag in return.
        C editor(mails(), true, u"iş"_s);
        editor.UserEdit(C::VarSayilan, false);
        ASSERT_EQ(editor.Save(), TSaveResult::Saved);
    }
    EXPECT_EQ(column(mails(), "VarSayilan"), QStringList({u"false"_s, u"false"_s}));
}

TEST_F(EMailEditModelTest, UnchangedEditorPostsNothingAndKeepsTheCurrentRecord) {
    addAccount(u"ev"_s, true);
    addAccount(u"iş"_s);
    // The current record is ev while the editor opens iş, so the editor has to move away. With
    // nothing changed, Save cancels the edit state and returns to record 0.
    mails().MoveTo(0);
    C editor(mails(), true, u"iş"_s);
    EXPECT_EQ(mails().State(), TDataSetState::Edit);
    EXPECT_EQ(editor.Save(), TSaveResult::NothingChanged);
    EXPECT_FALSE(editor.Saved());
    EXPECT_EQ(mails().State(), TDataSetState::Browse);
    EXPECT_EQ(mails().RecNo(), 0);
    EXPECT_TRUE(fPresenter.Shown.empty());
}

struct CloseCase {
    const char* Name;
    bool Change;
    // With tbNone the presenter presses the default button; the one row using it expects no dialog
    // at all.
    TTaskButton Answer;
    bool Complete;  // every control filled
    bool Closes;
    int Records;    // afterwards
};

class CloseQueryTest : public EMailEditModelTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQueryTest, CancellingANewAccount) {
    const CloseCase c = GetParam();
    addAccount(u"ev"_s, true);
    fPresenter.Answer = c.Answer;
    C editor(mails(), false, QString());
    if (c.Change)
        editor.UserEdit(C::HesapAdi, u"iş"_s);
    if (c.Complete) {
        fillAll(editor, u"iş"_s);
        editor.UserEdit(C::SMTPSunucu, u"smtp.example"_s);
    }
    // Answering yes runs the normal save, and closing depends on its result. In YesIncomplete the
    // name is filled but AdSoyAd is empty, so the save is refused, the editor stays open and the
    // count remains 1. Answering no drops the new record.
    EXPECT_EQ(editor.CloseQuery(), c.Closes);
    EXPECT_EQ(mails().RecordCount(), c.Records);
    const QStringList asked = c.Change ? QStringList{u"Değişiklikler kayıt edilsin mi ?"_s} : QStringList{};
    // Just the first title is compared, since the incomplete case shows the warning of the refused
    // save after the question.
    EXPECT_EQ(fPresenter.Titles().mid(0, 1), asked);
    if (c.Closes)
        EXPECT_EQ(mails().State(), TDataSetState::Browse);
    else
        EXPECT_EQ(editor.FocusControl(), C::AdSoyAd);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQueryTest,
                         ::testing::Values(CloseCase{"Unchanged", false, TTaskButton::tbNone, false, true, 1},
                                           CloseCase{"No", true, TTaskButton::tbNo, false, true, 1},
                                           CloseCase{"YesComplete", true, TTaskButton::tbYes, true, true, 2},
                                           CloseCase{"YesIncomplete", true, TTaskButton::tbYes, false, false, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An editor that goes away without saving (an error in its window) leaves no half record behind.
TEST_F(EMailEditModelTest, EditorLeftWithoutSavingDropsItsRecord) {
    {
        // The inner block ends the editor's life with its record still unposted, so its destructor
        // has to cancel the insert and bring the set back to browse state.
        C editor(mails(), false, QString());
        fillAll(editor, u"iş"_s);
    }
    EXPECT_EQ(mails().State(), TDataSetState::Browse);
    EXPECT_EQ(mails().RecordCount(), 0);
}

} // namespace
} // namespace telvaran
