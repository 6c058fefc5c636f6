#pragma once

// What the accountant and mail-account editors share, without widgets: every control holds a value
// that is compared with its field's stored value on each change (a differing control is "changed"
// and shown in blue), and saving writes only the changed controls into the record. The editor
// works on the record of a store that is already open and never opens or closes it.
#include "mail/ClientDataSet.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace telvaran {

enum class TEditKind {
    Text,    // a line edit; the value is its text
    Boolean, // a check box
    Number,  // a spin edit; the value is its text, so that an empty one can be told apart
    Choice,  // a drop-down list; the value is the list position
};

// How typing into a text control is rewritten.
enum class TTypingCase { AsTyped, PersonName, Title, Upper };

struct TEditControl {
    QString Field;
    TEditKind Kind = TEditKind::Text;
    QString Hint;           // shown while the control has the focus
    QString EmptyMessage;   // non-empty: saving refuses an empty text with this warning
    TTypingCase Case = TTypingCase::AsTyped;
    bool UniqueInStore = false; // saving refuses a changed value that another record has
    QString DuplicateMessage;
};

// Why Save() kept the editor open.
enum class TSaveResult { Saved, NothingChanged, Refused };

class TStoreEditModel {
public:
    // An editor left without saving drops its record's changes.
    virtual ~TStoreEditModel();
    TStoreEditModel(const TStoreEditModel&) = delete;
    TStoreEditModel& operator=(const TStoreEditModel&) = delete;

    const std::vector<TEditControl>& Controls() const { return fControls; }
    int ControlOf(const QString& field) const; // -1 when the editor has no such control
    // The record was found and is edited (not a new one).
    bool Editing() const { return fEditing; }

    QVariant Value(int control) const { return fValues[control]; }
    bool Changed(int control) const { return fChanged[control]; }
    bool AnyChanged() const;
    // The text a control must not exceed (the field's width); 0 for the other kinds.
    int MaxLength(int control) const;
    // Whether the field is a secret of the user (its edit masks the text).
    bool Masked(int control) const;

    // The user changed a control. Returns the value as the control must show it (typing rules
    // applied); the editor's own follow-up changes to other controls come through OnShow.
    QVariant UserEdit(int control, const QVariant& value);
    // The focus entered a control.
    virtual void Enter(int control) { (void)control; }

    // The editor changed a control's value itself (presets, copies): show it and its marking.
    std::function<void(int control)> OnShow;

    // F9 or Yes to the closing question: checks the controls in order (a warning closing itself
    // after 10 seconds on the first failure, whose control is then FocusControl()), writes the
    // changed ones and posts, then applies the default rule. Nothing changed: the record is
    // dropped and nothing is posted.
    TSaveResult Save();
    int FocusControl() const { return fFocus; }
    // Cancel, Escape or closing the window: asks "Değişiklikler kayıt edilsin mi ?" when anything
    // changed. True when the editor may close (saved, or the changes dropped).
    bool CloseQuery();
    // Drops the record's changes (a new record disappears) and goes back to the record that was
    // current before.
    void Discard();
    // Saved or discarded: the record is no longer held.
    bool Finished() const { return fFinished; }
    // The record was posted.
    bool Saved() const { return fSaved; }

protected:
    // Holds the record with this key (case-sensitive) in edit state, or a new one when there is
    // none or `editing` is false.
    TStoreEditModel(TClientDataSet& set, QString keyField, std::vector<TEditControl> controls, bool editing,
                    const QString& key);
    // Loads every control from the record, in control order; subclasses call it at the end of
    // their constructor, so that their change rules run as the values arrive.
    void Load();
    // Sets a control as the user would and shows it.
    void SetControl(int control, const QVariant& value);
    // Rules a subclass adds after a control changed (the value is already set and marked).
    virtual void AfterChange(int control, bool loading) { (void)control, (void)loading; }

    TClientDataSet& Set() { return fSet; }

private:
    void mark(int control);
    bool same(int control, const QVariant& stored) const;
    bool refuse(int control, const QString& message);
    bool takenByAnother(int control) const;

    TClientDataSet& fSet;
    const QString fKeyField;
    const std::vector<TEditControl> fControls;
    std::vector<QVariant> fStored; // the field values when the editor started
    std::vector<QVariant> fValues;
    std::vector<bool> fChanged;
    bool fEditing = false;
    bool fLoading = false;
    bool fFinished = false;
    bool fSaved = false;
    int fFocus = -1;
    int fReturnRecId = -1;
};

// Person names as typed in the sender's name: every word capitalised and the last word (the
// surname) all upper case, Turkish letters: "birinci ikinci üçüncü" -> "Birinci İkinci ÜÇÜNCÜ".
QString PersonNameCase(const QString& text);
// The rule of a control's typing case.
QString ApplyTypingCase(TTypingCase rule, const QString& text);

} // namespace telvaran
