/*
 * Tests the skin table, the skin menu and the storing of the choice in Telvaran.Ini. Triggering a
 * menu action applies a skin, moves the check mark and writes the name; ApplyStoredSkin reads it
 * back. The current skin belongs to the whole application, so the fixture returns to "Native"
 * after each test and keeps the ini file in a temporary directory.
 */
#include "framework/ui/Skins.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QSet>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

class SkinsTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the temporary directory and its guard still exist
    // while the skin is reset.
    void TearDown() override { ApplySkin(QStringLiteral("Native")); }
    // Returns every checked name, so comparing it with a one-element list also proves that no
    // second mark is left.
    QStringList Checked(const TSkinMenu& menu) const {
        QStringList names;
        for (const TSkin& skin : SkinTable())
            if (menu.SkinAction(skin.Name)->isChecked())
                names << skin.Name;
        return names;
    }

    TempDir dir;
    EnvGuard appDir{"TELVARAN_APPDIR", dir.path().c_str()};
};

TEST_F(SkinsTest, MenuOffersTheNativeStyleOffice2003AndFortySkins) {
    const auto& table = SkinTable();
    // Fatal, because the entries at 0 and 1 are accessed next.
    ASSERT_EQ(table.size(), 42u);
    EXPECT_EQ(table.front().Caption, QStringLiteral("Yerel"));
    EXPECT_EQ(table[1].Caption, QStringLiteral("Office 2003"));
    QSet<QString> captions, names;
    for (const TSkin& skin : table) {
        captions << skin.Caption;
        names << skin.Name;
    }
    // Sets drop duplicates, so a size equal to the table's means that no caption and no name
    // occurs twice.
    EXPECT_EQ(captions.size(), 42);
    EXPECT_EQ(names.size(), 42);
    for (const char* caption : {"Karanlık Oda", "Developer Express Karanlık Stili", "Londra Sıvı Gökyüzü",
                                "Office 2007 Gümüş", "Yedi Klasik", "Yeni Yıl 2008 Mavi", "Para İkizleri"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(names.contains(DefaultSkinName()));

    TSkinMenu menu;
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Pencereler Tarz Kullansın"));
    EXPECT_TRUE(menu.actions().last()->isCheckable());
}

TEST_F(SkinsTest, ChoosingASkinMovesTheOnlyCheckMarkAndIsStored) {
    TSkinMenu menu;
    menu.SkinAction(QStringLiteral("Blue"))->trigger();
    EXPECT_EQ(Checked(menu), QStringList{QStringLiteral("Blue")});
    EXPECT_EQ(CurrentSkinName(), QStringLiteral("Blue"));

    menu.SkinAction(QStringLiteral("DarkRoom"))->trigger();
    EXPECT_EQ(Checked(menu), QStringList{QStringLiteral("DarkRoom")});
    // The palette itself must have turned dark; a moved check mark alone would not show that.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    EXPECT_NE(dir.read("Telvaran.Ini").find("SkinName=DarkRoom"), std::string::npos);

    // Another window's menu, opened later, shows the same choice.
    TSkinMenu other;
    // Emitted by hand in place of really opening the menu.
    emit other.aboutToShow();
    EXPECT_EQ(Checked(other), QStringList{QStringLiteral("DarkRoom")});

    // The file held DarkRoom until now. That ApplyStoredSkin still yields Native shows that
    // ApplySkin stores its choice too.
    ApplySkin(QStringLiteral("Native"));
    ApplyStoredSkin();
    EXPECT_EQ(CurrentSkinName(), QStringLiteral("Native"));
    // An unknown name is refused with false, and the current skin stays.
    EXPECT_FALSE(ApplySkin(QStringLiteral("NoSuchSkin")));
    EXPECT_EQ(CurrentSkinName(), QStringLiteral("Native"));
}

TEST_F(SkinsTest, StoredSkinIsAppliedAtStartAndDefaultWhenNone) {
    // The temporary directory has no ini file yet, so the default applies.
    ApplyStoredSkin();
    EXPECT_EQ(CurrentSkinName(), DefaultSkinName());
    dir.write("Telvaran.Ini", "[Skin]\r\nSkinName=Pumpkin\r\n");
    ApplyStoredSkin();
    EXPECT_EQ(CurrentSkinName(), QStringLiteral("Pumpkin"));
}

TEST_F(SkinsTest, SkinsInFormsSwitchIsStored) {
    TSkinMenu menu;
    EXPECT_FALSE(menu.SkinsInFormsAction()->isChecked());
    // The switch starts unchecked, so one trigger turns it on and stores it as 1.
    menu.SkinsInFormsAction()->trigger();
    EXPECT_TRUE(UseSkinsInForms());
    EXPECT_NE(dir.read("Telvaran.Ini").find("UseSkinsInForms=1"), std::string::npos);
}

} // namespace
