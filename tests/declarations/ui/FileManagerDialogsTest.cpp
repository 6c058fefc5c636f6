// The file manager's small dialogs: the tax plate's colour, the printer choice and the taxpayer's
// details over the firm store.
#include "declarations/ui/DialogTelvaranAskColor.h"
#include "declarations/ui/DialogTelvaranCustomerDetails.h"
#include "declarations/ui/DialogTelvaranSelectPrinter.h"

#include "mail/DataModuleStores.h"
#include "support/TempDir.h"

#include "../../framework/ui/WidgetTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Checks three small modal dialogs: the colour choice, the printer choice and the taxpayer's
// details. A test registers its key presses or clicks with OnModal before calling exec(), because
// exec() does not return until the dialog closes. The result is then read from the dialog object,
// or for the details from the firm dataset. In each dialog a cancel must give back nothing, even
// if something was already chosen or typed.
TEST(AskColorWindow, EachButtonGivesItsColour) {
    // The order is that of the buttons: ColourButton(i) must give colours[i].
    const char16_t* colours[] = {u"Gri", u"Mavi", u"Yeşil", u"Kırmızı"};
    for (int i = 0; i < 4; ++i) {
        // A new dialog for each colour, because OK is expected to start disabled until a colour is
        // picked.
        TDialogTelvaranAskColor dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vergi Levhası Rengi"));
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        test::OnModal([&dialog, i](QDialog*) {
            dialog.ColourButton(i)->click();
            dialog.OkButton()->click();
        });
        dialog.exec();
        EXPECT_EQ(dialog.Colour(), QString::fromUtf16(colours[i]));
    }
}

TEST(AskColorWindow, OneColourAtATimeAndNoneOnCancel) {
    TDialogTelvaranAskColor dialog;
    dialog.ColourButton(0)->click();
    dialog.ColourButton(3)->click();
    // Picking button 3 releases button 0, so one colour at most is ever down.
    EXPECT_FALSE(dialog.ColourButton(0)->isChecked());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    test::OnModal([](QDialog* modal) { test::PressKey(modal, Qt::Key_F10); });
    dialog.exec();
    // Red was already chosen, but F10 cancels, so the colour reads as empty rather than as the
    // last button pressed.
    EXPECT_EQ(dialog.Colour(), QString());

    // F9 with a colour chosen accepts.
    TDialogTelvaranAskColor second;
    test::OnModal([&second](QDialog* modal) {
        second.ColourButton(1)->click();
        test::PressKey(modal, Qt::Key_F9);
    });
    second.exec();
    EXPECT_EQ(second.Colour(), QStringLiteral("Mavi"));
}

TEST(SelectPrinterWindow, DefaultSelectedAndIndexOnlyWhenChosen) {
    const QStringList printers{QStringLiteral("ofis"), QStringLiteral("pdf"), QStringLiteral("kat2")};
    // The second argument is the default printer's index, so 1 selects "pdf".
    TDialogTelvaranSelectPrinter dialog(printers, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Yazıcı Seçimi"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("F9: Seç"));
    EXPECT_EQ(dialog.PrinterBox()->currentText(), QStringLiteral("pdf"));
    test::OnModal([&dialog](QDialog* modal) {
        dialog.PrinterBox()->setCurrentIndex(2);
        test::PressKey(modal, Qt::Key_F9);
    });
    dialog.exec();
    EXPECT_EQ(dialog.PrinterIndex(), 2);

    TDialogTelvaranSelectPrinter cancelled(printers, -1);
    // Without a default printer the box still shows the first entry.
    EXPECT_EQ(cancelled.PrinterBox()->currentIndex(), 0);
    test::OnModal([](QDialog* modal) { modal->reject(); });
    cancelled.exec();
    // The box stood at 0, but the result is -1 after a cancel, so a caller cannot mistake the
    // entry on show for a choice.
    EXPECT_EQ(cancelled.PrinterIndex(), -1);

    TDialogTelvaranSelectPrinter none({}, -1);
    EXPECT_FALSE(none.OkButton()->isEnabled());
}

class CustomerDetailsWindow : public ::testing::Test {
protected:
    CustomerDetailsWindow() {
        // The dataset has to be opened for an accountant before records can be appended.
        fStores.ClientDataSetFirmsOpen(QStringLiteral("M1"));
        TClientDataSet& firms = fStores.ClientDataSetFirms;
        for (const char* number : {"1111111111", "2222222222"}) {
            firms.Append();
            firms.SetValue(QStringLiteral("VergiNo"), QString::fromLatin1(number));
            firms.SetValue(QStringLiteral("Unvan"), QString(QStringLiteral("Örnek ") + QString::fromLatin1(number)));
            firms.SetValue(QStringLiteral("IVDParola"), QStringLiteral("gizli"));
            firms.SetValue(QStringLiteral("KDVDonemi"), 1);
            firms.Post();
        }
        // Stands on the second record, so a dialog that read or wrote the first one by mistake
        // would be noticed.
        firms.MoveTo(1);
    }
    test::TempDir fApp;
    // Takes its folder from fApp and so must be declared after it.
    TDataModuleStores fStores{QString::fromStdString(fApp.path().string())};
};

TEST_F(CustomerDetailsWindow, ShowsTheCurrentRecordByCategories) {
    TDialogTelvaranCustomerDetails dialog(fStores.ClientDataSetFirms);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mükellef Ayrıntıları"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("F9: Tamam"));
    QStringList categories;
    for (int i = 0; i < dialog.Grid()->topLevelItemCount(); ++i)
        categories << dialog.Grid()->topLevelItem(i)->text(0);
    // The first five categories are compared in order; later ones may follow without failing the
    // test.
    EXPECT_EQ(categories.mid(0, 5), (QStringList{QStringLiteral("Kimlik"), QStringLiteral("İletişim"),
                                                 QStringLiteral("Vergi Dairesi"), QStringLiteral("Internet Vergi Dairesi"),
                                                 QStringLiteral("Sosyal Güvenlik Kurumu (S.G.K.)")}));
    // Editors are looked up by field name. The cast also checks the kind of widget, and the
    // assertion stops the test before a null pointer is used.
    auto* taxNo = qobject_cast<QLineEdit*>(dialog.Editor(QStringLiteral("VergiNo")));
    ASSERT_NE(taxNo, nullptr);
    EXPECT_EQ(taxNo->text(), QStringLiteral("2222222222"));
    EXPECT_EQ(dialog.focusWidget(), taxNo);
    auto* password = qobject_cast<QLineEdit*>(dialog.Editor(QStringLiteral("IVDParola")));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* period = qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("KDVDonemi")));
    ASSERT_NE(period, nullptr);
    // The stored number is the position in the list: 1 shows the second entry, the quarterly
    // period.
    EXPECT_EQ(period->currentText(), QStringLiteral("3 Aylık"));
    auto* active = qobject_cast<QCheckBox*>(dialog.Editor(QStringLiteral("Aktif")));
    ASSERT_NE(active, nullptr);
    // The fixture leaves Aktif unset, so the tick shows what a new record starts with.
    EXPECT_TRUE(active->isChecked());
    // Every row edits a field of the store.
    for (const QString& field : {QStringLiteral("SGKNo"), QStringLiteral("IsKurSifre"), QStringLiteral("IBAN"),
                                 QStringLiteral("EPosta4"), QStringLiteral("MuhDonemi"), QStringLiteral("SirketTuru")})
        EXPECT_NE(dialog.Editor(field), nullptr) << field.toStdString();
}

TEST_F(CustomerDetailsWindow, OkPostsTheChangesAndCancelDropsThem) {
    TClientDataSet& firms = fStores.ClientDataSetFirms;
    {
        TDialogTelvaranCustomerDetails dialog(firms);
        qobject_cast<QLineEdit*>(dialog.Editor(QStringLiteral("IBAN")))->setText(QStringLiteral("TR00 0001"));
        qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("KDVDonemi")))->setCurrentIndex(2);
        test::OnModal([](QDialog* modal) { modal->reject(); });
        dialog.exec();
        // The edits were made in the widgets alone; after the cancel the record still has its
        // empty IBAN and period 1.
        EXPECT_EQ(firms.AsString(QStringLiteral("IBAN")), QString());
        EXPECT_EQ(firms.AsInteger(QStringLiteral("KDVDonemi")), 1);
    }
    {
        // The same edits again in a new dialog, this time accepted, so the difference comes from
        // F9 alone.
        TDialogTelvaranCustomerDetails dialog(firms);
        qobject_cast<QLineEdit*>(dialog.Editor(QStringLiteral("IBAN")))->setText(QStringLiteral("TR00 0001"));
        qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("KDVDonemi")))->setCurrentIndex(2);
        qobject_cast<QCheckBox*>(dialog.Editor(QStringLiteral("Aktif")))->setChecked(false);
        test::OnModal([](QDialog* modal) { test::PressKey(modal, Qt::Key_F9); });
        dialog.exec();
    }
    // Browse means that no edit is left pending on the record.
    EXPECT_EQ(firms.State(), TDataSetState::Browse);
    // Record numbers count from zero, so 1 is still the second record chosen by MoveTo(1), and
    // ValueAt(0) below reads the other one.
    EXPECT_EQ(firms.RecNo(), 1);
    EXPECT_EQ(firms.AsString(QStringLiteral("IBAN")), QStringLiteral("TR00 0001"));
    EXPECT_EQ(firms.AsInteger(QStringLiteral("KDVDonemi")), 2);
    EXPECT_FALSE(firms.AsBoolean(QStringLiteral("Aktif")));
    // The untouched secret and the other record are as they were.
    EXPECT_EQ(firms.AsString(QStringLiteral("IVDParola")), QStringLiteral("gizli"));
    EXPECT_EQ(firms.ValueAt(0, QStringLiteral("IBAN")).toString(), QString());
    // Saved to the store's file.
    TDataModuleStores reread(QString::fromStdString(fApp.path().string()));
    // A second store object over the same folder has to read the file, so finding the IBAN there
    // shows that the change did not stay in memory.
    reread.ClientDataSetFirmsOpen(QStringLiteral("M1"));
    EXPECT_EQ(reread.ClientDataSetFirms.ValueAt(1, QStringLiteral("IBAN")).toString(), QStringLiteral("TR00 0001"));
}

} // namespace
} // namespace telvaran
