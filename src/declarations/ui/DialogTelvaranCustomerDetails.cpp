/*
 * Shows the current firm record as a two-column tree of captions and editors, and writes edits
 * back when accepted. The constructor lays out the categories and addRow() picks an editor for
 * each field, keeping it in fEditors under the field name. accept() walks that map, compares each
 * editor with the record and posts only when something differs. The "changed" property carries the
 * outcome to OpenCustomerDetails(). The dialog works on the caller's data set by reference, so the
 * set must outlive it and stay on the same record meanwhile.
 */
#include "declarations/ui/DialogTelvaranCustomerDetails.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/ui/DeclarationWindows.h"
#include "framework/StringConversions.h"
#include "mail/ClientDataSet.h"
#include "mail/StoreLayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace dt = telvaran::declarations_texts;

namespace telvaran {

namespace {

// Finds the layout entry of a field by exact name. Null means the layout has no such field, and
// addRow() then makes a plain text editor without length limit or masking of its own.
const TFieldDef* fieldDef(const QString& Field) {
    for (const TFieldDef& def : FirmLayout().Fields)
        if (def.Name == Field)
            return &def;
    return nullptr;
}

// Fields with a fixed set of choices return their lookup rows and get a combo box; null sends
// addRow() on to the other editor types. KDVDonemi and MuhDonemi share one list.
const std::vector<TLookupRow>* lookupOf(const QString& Field) {
    if (Field == u"SirketTuru"_s)
        return &SirketTurleri();
    if (Field == u"KDVDonemi"_s || Field == u"MuhDonemi"_s)
        return &Donemler();
    return nullptr;
}

// The rows whose edits offer the edit pop-up menu; the others offer none.
bool offersEditMenu(const QString& Field) {
    static const QStringList fields{u"Faks2"_s,      u"GSM2"_s,         u"EPosta1"_s,          u"EPosta2"_s,
                                    u"EPosta3"_s,    u"EPosta4"_s,      u"IVDKullaniciKodu"_s, u"IVDParola"_s,
                                    u"IVDSifre"_s,   u"SGKKullaniciKodu"_s, u"SGKIsYeriKodu"_s, u"SGKSistemSifresi"_s,
                                    u"SGKIsYeriSifresi"_s, u"IsKurNo"_s, u"IsKurTCKimlikNo"_s, u"IsKurSifre"_s,
                                    u"IBAN"_s};
    return fields.contains(Field);
}

} // namespace

TDialogTelvaranCustomerDetails::TDialogTelvaranCustomerDetails(TClientDataSet& Firms, QWidget* Owner)
    : TDialogBottomOkCancel(Owner), fFirms(Firms) {
    // Callers own it (on their stack).
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(text(dt::CustomerDetailsCaption));
    resize(560, 640);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    cxDBVerticalGrid = new QTreeWidget(ClientArea());
    cxDBVerticalGrid->setObjectName(u"cxDBVerticalGrid"_s);
    cxDBVerticalGrid->setColumnCount(2);
    cxDBVerticalGrid->setHeaderHidden(true);
    cxDBVerticalGrid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    cxDBVerticalGrid->header()->setStretchLastSection(true);
    layout->addWidget(cxDBVerticalGrid);

    // Makes a top-level row whose bold caption spans both columns; the field rows are added as its
    // children.
    const auto category = [this](const char16_t* Caption) {
        auto* item = new QTreeWidgetItem(cxDBVerticalGrid, {text(Caption)});
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        item->setFirstColumnSpanned(true);
        return item;
    };
    QTreeWidgetItem* identity = category(dt::DetailsIdentity);
    addRow(identity, dt::DetailsFirmaKodu, u"FirmaKodu"_s);
    addRow(identity, dt::DetailsVergiNo, u"VergiNo"_s);
    addRow(identity, dt::DetailsUnvan, u"Unvan"_s);
    addRow(identity, dt::DetailsAd, u"Ad"_s);
    addRow(identity, dt::DetailsSoyAd, u"SoyAd"_s);
    addRow(identity, dt::DetailsSirketTuru, u"SirketTuru"_s);
    addRow(identity, dt::DetailsAktif, u"Aktif"_s);
    QTreeWidgetItem* contact = category(dt::DetailsContact);
    const std::pair<const char16_t*, const char16_t*> contactRows[] = {
        {dt::DetailsAdres1, u"Adres1"},     {dt::DetailsAdres2, u"Adres2"},   {dt::DetailsSemt, u"Semt"},
        {dt::DetailsKapiNo, u"KapiNo"},     {dt::DetailsDaireNo, u"DaireNo"}, {dt::DetailsPostaKodu, u"PostaKodu"},
        {dt::DetailsIlce, u"Ilce"},         {dt::DetailsIl, u"Il"},           {dt::DetailsTelefon1, u"Telefon1"},
        {dt::DetailsTelefon2, u"Telefon2"}, {dt::DetailsFaks1, u"Faks1"},     {dt::DetailsFaks2, u"Faks2"},
        {dt::DetailsGSM1, u"GSM1"},         {dt::DetailsGSM2, u"GSM2"},       {dt::DetailsEPosta1, u"EPosta1"},
        {dt::DetailsEPosta2, u"EPosta2"},   {dt::DetailsEPosta3, u"EPosta3"}, {dt::DetailsEPosta4, u"EPosta4"}};
    for (const auto& [caption, field] : contactRows)
        addRow(contact, caption, text(field));
    QTreeWidgetItem* taxOffice = category(dt::DetailsTaxOffice);
    addRow(taxOffice, dt::DetailsVDKodu, u"VDKodu"_s);
    addRow(taxOffice, dt::DetailsVDIli, u"VDIli"_s);
    addRow(taxOffice, dt::DetailsKDVDonemi, u"KDVDonemi"_s);
    addRow(taxOffice, dt::DetailsMuhDonemi, u"MuhDonemi"_s);
    QTreeWidgetItem* internet = category(dt::DetailsInternetTaxOffice);
    addRow(internet, dt::DetailsKullaniciKodu, u"IVDKullaniciKodu"_s);
    addRow(internet, dt::DetailsParola, u"IVDParola"_s);
    addRow(internet, dt::DetailsSifre, u"IVDSifre"_s);
    QTreeWidgetItem* sgk = category(dt::DetailsSocialSecurity);
    addRow(sgk, dt::DetailsSGKBolgeMd, u"SGKBolgeMd"_s);
    addRow(sgk, dt::DetailsSGKNo, u"SGKNo"_s);
    addRow(sgk, dt::DetailsKullaniciKodu, u"SGKKullaniciKodu"_s);
    addRow(sgk, dt::DetailsSGKIsYeriKodu, u"SGKIsYeriKodu"_s);
    addRow(sgk, dt::DetailsSGKSistemSifresi, u"SGKSistemSifresi"_s);
    addRow(sgk, dt::DetailsSGKIsYeriSifresi, u"SGKIsYeriSifresi"_s);
    QTreeWidgetItem* agency = category(dt::DetailsEmploymentAgency);
    addRow(agency, dt::DetailsIsKurNo, u"IsKurNo"_s);
    addRow(agency, dt::DetailsIsKurTCKimlikNo, u"IsKurTCKimlikNo"_s);
    addRow(agency, dt::DetailsSifre, u"IsKurSifre"_s);
    addRow(category(dt::DetailsBank), dt::DetailsIBAN, u"IBAN"_s);
    cxDBVerticalGrid->expandAll();

    // As focus proxy, the tax number editor also receives the focus when the dialog itself is
    // given it.
    if (QWidget* taxNo = fEditors.value(u"VergiNo"_s)) {
        setFocusProxy(taxNo);
        taxNo->setFocus();
    }
}

// Adds one row and chooses its editor: a lookup wins over the field's type, then a Boolean field
// gets a check box, and the rest become line edits. The editor's object name is the field name. A
// field should be added once, since a second insert would replace its editor in fEditors.
void TDialogTelvaranCustomerDetails::addRow(QTreeWidgetItem* Category, const char16_t* Caption, const QString& Field) {
    auto* item = new QTreeWidgetItem(Category, {text(Caption)});
    const TFieldDef* def = fieldDef(Field);
    // With no open data set or no current record the value is invalid, and the editors start
    // blank.
    const QVariant value = fFirms.Active() && fFirms.RecNo() >= 0 ? fFirms.Value(Field) : QVariant();
    QWidget* editor = nullptr;
    if (const std::vector<TLookupRow>* lookup = lookupOf(Field)) {
        auto* combo = new QComboBox(cxDBVerticalGrid);
        for (const TLookupRow& row : *lookup)
            combo->addItem(row.Text, row.No);
        // findData() gives -1 for a number that is not in the lookup, which leaves the box without
        // a selection. editorValue() relies on that to keep the stored number.
        combo->setCurrentIndex(combo->findData(value.toInt()));
        editor = combo;
    } else if (def && def->Type == TFieldType::Boolean) {
        auto* check = new QCheckBox(cxDBVerticalGrid);
        check->setChecked(value.toBool());
        editor = check;
    } else {
        auto* edit = new QLineEdit(value.toString(), cxDBVerticalGrid);
        if (def) {
            // A layout size of 0 or less means no limit is given; 32767 is what a line edit allows
            // by default.
            edit->setMaxLength(def->Size > 0 ? def->Size : 32767);
            if (def->Password)
                edit->setEchoMode(QLineEdit::Password);
        }
        if (!offersEditMenu(Field))
            edit->setContextMenuPolicy(Qt::NoContextMenu);
        editor = edit;
    }
    editor->setObjectName(Field);
    fEditors.insert(Field, editor);
    cxDBVerticalGrid->setItemWidget(item, 1, editor);
}

// Reads an editor back in the form the record takes: the lookup number for a combo box, a bool for
// a check box, the text for a line edit. An unknown field gives an invalid value.
QVariant TDialogTelvaranCustomerDetails::editorValue(const QString& Field) const {
    QWidget* editor = fEditors.value(Field);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentIndex() >= 0 ? combo->currentData() : fFirms.Value(Field);
    if (auto* check = qobject_cast<QCheckBox*>(editor))
        return check->isChecked();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    return {};
}

// Writes back only fields whose editor differs from the record. Without a current record it just
// closes as accepted and leaves the "changed" property unset, which reads as false.
void TDialogTelvaranCustomerDetails::accept() {
    if (fFirms.Active() && fFirms.RecNo() >= 0) {
        bool changed = false;
        for (auto it = fEditors.cbegin(); it != fEditors.cend(); ++it) {
            const QVariant value = editorValue(it.key());
            const QVariant stored = fFirms.Value(it.key());
            // Both sides are compared as text because their types can differ: a combo's number 2
            // equals a stored "2" and is skipped.
            if (value.toString() == stored.toString())
                continue;
            // The record enters edit mode at the first difference only, so accepting without
            // changes neither posts nor saves.
            if (!changed) {
                fFirms.Edit();
                changed = true;
            }
            fFirms.SetValue(it.key(), value);
        }
        if (changed) {
            fFirms.Post();
            fFirms.Save();
        }
        setProperty("changed", changed);
    }
    TDialogBottomOkCancel::accept();
}

bool OpenCustomerDetails(TClientDataSet& Firms, QWidget* Owner) {
    // The dialog needs a record to show; an empty or closed set returns false without opening a
    // window.
    if (!Firms.Active() || Firms.IsEmpty())
        return false;
    TDialogTelvaranCustomerDetails dialog(Firms, Owner);
    RunDeclarationWindow(dialog);
    return dialog.result() == QDialog::Accepted && dialog.property("changed").toBool();
}

} // namespace telvaran
