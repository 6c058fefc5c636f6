/*
 * Holds one record of an open store in edit or append state while its controls are changed, and
 * ends that state by posting or cancelling. The constructor takes a snapshot of the stored values;
 * each later change goes into the working values, is compared with the snapshot and then reaches
 * the subclass through AfterChange(). The record itself is written only in Save(). Save(),
 * CloseQuery() and Discard() share fFinished, so once the record is released, further calls,
 * including the one from the destructor, leave the set alone.
 */
#include "mail/StoreEditModel.h"

#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/TurkishText.h"
#include "mail/MailTexts.h"
#include "mail/StoreDefaults.h"

namespace telvaran {

namespace {

const QString kRecId = QStringLiteral("RecId");
const QString kDefault = QStringLiteral("VarSayilan");

// Brings a value to the one type its kind is compared in, so that a stored 1 and a ticked box
// count as equal.
QVariant normalized(TEditKind kind, const QVariant& value) {
    switch (kind) {
    case TEditKind::Boolean:
        return value.toBool();
    case TEditKind::Choice:
        return value.toInt();
    case TEditKind::Text:
    case TEditKind::Number:
        break;
    }
    return value.toString();
}

} // namespace

QString PersonNameCase(const QString& text) {
    // Without a blank, lastBlank is -1, the head is empty and the whole text counts as the
    // surname. While typing, "birinci" therefore shows as "BİRİNCİ", and the blank after it turns
    // it into "Birinci ".
    const qsizetype lastBlank = text.lastIndexOf(u' ');
    QString head = TurkishLowerCase(text.left(lastBlank + 1));
    for (qsizetype i = 0; i < head.size(); ++i)
        if (i == 0 || head[i - 1] == u' ')
            head[i] = TurkishUpperCase(head.mid(i, 1))[0];
    return head + TurkishUpperCase(text.mid(lastBlank + 1));
}

QString ApplyTypingCase(TTypingCase rule, const QString& text) {
    switch (rule) {
    case TTypingCase::PersonName:
        return PersonNameCase(text);
    case TTypingCase::Title:
        return ProperCaseName(text);
    case TTypingCase::Upper:
        return TurkishUpperCase(text);
    case TTypingCase::AsTyped:
        break;
    }
    return text;
}

TStoreEditModel::TStoreEditModel(TClientDataSet& set, QString keyField, std::vector<TEditControl> controls,
                                 bool editing, const QString& key)
    : fSet(set), fKeyField(std::move(keyField)), fControls(std::move(controls)) {
    // Ends an edit still pending in the set before the cursor moves, then remembers the current
    // record for Discard().
    fSet.Post();
    if (fSet.RecNo() >= 0)
        fReturnRecId = fSet.ValueAt(fSet.RecNo(), kRecId).toInt();
    // Locate() runs only when editing was asked for; a key that is not found leads to a new record
    // instead of an error.
    fEditing = editing && fSet.Locate(fKeyField, key);
    if (fEditing)
        fSet.Edit();
    else
        fSet.Append();
    // Read after Edit() or Append(), so that for a new record the snapshot holds the values that
    // record starts with.
    for (const TEditControl& control : fControls)
        fStored.push_back(normalized(control.Kind, fSet.Value(control.Field)));
    fValues = fStored;
    fChanged.assign(fControls.size(), false);
}

TStoreEditModel::~TStoreEditModel() {
    Discard();
}

int TStoreEditModel::ControlOf(const QString& field) const {
    for (std::size_t i = 0; i < fControls.size(); ++i)
        if (fControls[i].Field == field)
            return static_cast<int>(i);
    return -1;
}

bool TStoreEditModel::AnyChanged() const {
    for (const bool changed : fChanged)
        if (changed)
            return true;
    return false;
}

int TStoreEditModel::MaxLength(int control) const {
    const TStoreLayout& layout = fSet.Layout();
    const int index = layout.IndexOf(fControls[control].Field);
    return fControls[control].Kind == TEditKind::Text && index >= 0 ? layout.Fields[index].Size : 0;
}

bool TStoreEditModel::Masked(int control) const {
    const TStoreLayout& layout = fSet.Layout();
    const int index = layout.IndexOf(fControls[control].Field);
    return index >= 0 && layout.Fields[index].Password;
}

void TStoreEditModel::Load() {
    fLoading = true;
    // A rule in AfterChange() may already set other controls here. What it sets in a later control
    // is overwritten when that control's stored value arrives, while a change to an earlier one
    // stays and is marked.
    for (std::size_t i = 0; i < fControls.size(); ++i)
        SetControl(static_cast<int>(i), fStored[i]);
    fLoading = false;
}

bool TStoreEditModel::same(int control, const QVariant& stored) const {
    const QVariant& value = fValues[control];
    switch (fControls[control].Kind) {
    case TEditKind::Boolean:
        return value.toBool() == stored.toBool();
    case TEditKind::Choice:
        return value.toInt() == stored.toInt();
    case TEditKind::Text:
    case TEditKind::Number:
        break;
    }
    // Numbers are compared as text too, so an emptied spin edit differs from a stored 0, and
    // typing the stored text again removes the mark.
    return value.toString() == stored.toString();
}

void TStoreEditModel::mark(int control) {
    fChanged[control] = !same(control, fStored[control]);
}

QVariant TStoreEditModel::UserEdit(int control, const QVariant& value) {
    const TEditControl& def = fControls[control];
    QVariant shown = normalized(def.Kind, value);
    if (def.Kind == TEditKind::Text)
        shown = ApplyTypingCase(def.Case, shown.toString());
    fValues[control] = shown;
    mark(control);
    AfterChange(control, false);
    // Read again from fValues rather than from `shown`, because a rule in AfterChange() may have
    // set this same control.
    return fValues[control];
}

void TStoreEditModel::SetControl(int control, const QVariant& value) {
    fValues[control] = normalized(fControls[control].Kind, value);
    mark(control);
    // Shown before the follow-up rules run, so a control changed by such a rule is shown after the
    // one that caused it. Typing rules are not applied to values set this way.
    if (OnShow)
        OnShow(control);
    AfterChange(control, fLoading);
}

bool TStoreEditModel::refuse(int control, const QString& message) {
    fFocus = control;
    ShowWarning(message, QString(), 10);
    return false;
}

bool TStoreEditModel::takenByAnother(int control) const {
    const QString& field = fControls[control].Field;
    const QString value = fValues[control].toString();
    // An edited record must not collide with itself, so its own RecId is left out of the search; a
    // new record passes -1. The texts are compared exactly, including case.
    const int own = fEditing ? fSet.ValueAt(fSet.RecNo(), kRecId).toInt() : -1;
    for (int i = 0; i < fSet.RecordCount(); ++i)
        if (fSet.ValueAt(i, field).toString() == value && fSet.ValueAt(i, kRecId).toInt() != own)
            return true;
    return false;
}

TSaveResult TStoreEditModel::Save() {
    if (fFinished)
        return TSaveResult::NothingChanged;
    fFocus = -1;
    // This check comes before the test for changes, so an untouched record with an empty required
    // field is refused as well. Check boxes and lists never fail it, since their values read as
    // "false" or "0" and not as empty text.
    for (std::size_t i = 0; i < fControls.size(); ++i)
        if (!fControls[i].EmptyMessage.isEmpty() && fValues[i].toString().isEmpty()) {
            refuse(static_cast<int>(i), fControls[i].EmptyMessage);
            return TSaveResult::Refused;
        }
    if (!AnyChanged()) {
        Discard();
        return TSaveResult::NothingChanged;
    }
    for (std::size_t i = 0; i < fControls.size(); ++i) {
        if (!fChanged[i])
            continue;
        const TEditControl& control = fControls[i];
        if (control.UniqueInStore && takenByAnother(static_cast<int>(i))) {
            refuse(static_cast<int>(i), control.DuplicateMessage);
            return TSaveResult::Refused;
        }
        const QVariant& value = fValues[i];
        // A number is held as text until here; an empty one that was let through is stored as 0.
        fSet.SetValue(control.Field, control.Kind == TEditKind::Number ? QVariant(value.toString().toInt()) : value);
    }
    fSet.Post();
    const int saved = fSet.ValueAt(fSet.RecNo(), kRecId).toInt();
    const int defaultControl = ControlOf(kDefault);
    // Runs whenever the saved record is the default, even if the flag itself was not changed in
    // this edit.
    if (defaultControl >= 0 && fValues[defaultControl].toBool())
        ClearOtherDefault(fSet, fKeyField, fSet.AsString(fKeyField));
    fSet.MoveTo(fSet.IndexOfRecId(saved));
    fFinished = true;
    fSaved = true;
    return TSaveResult::Saved;
}

bool TStoreEditModel::CloseQuery() {
    if (fFinished)
        return true;
    if (AnyChanged()) {
        // A refused save keeps the editor open with the record still held; an answer other than
        // Yes falls through to dropping the changes.
        if (AskConfirmation(text(mail_texts::SaveChangesQuestion), QString(), TTaskButton::tbYes) ==
            TTaskButton::tbYes)
            return Save() != TSaveResult::Refused;
    }
    Discard();
    return true;
}

void TStoreEditModel::Discard() {
    if (fFinished)
        return;
    fSet.Cancel();
    // The earlier record is found by its RecId, as its row may have moved; if it is gone, the
    // cursor stays where Cancel() left it.
    if (fReturnRecId >= 0 && fSet.IndexOfRecId(fReturnRecId) >= 0)
        fSet.MoveTo(fSet.IndexOfRecId(fReturnRecId));
    fFinished = true;
}

} // namespace telvaran
