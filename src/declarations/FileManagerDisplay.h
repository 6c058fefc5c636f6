#pragma once

// How the file manager's lists show their values.
#include <QString>

namespace telvaran {

// "2018/01-2018/03" -> "Ocak/2018 - Mart/2018"; a text of another shape is shown as it is.
QString DonemText(const QString& Donem);

// The picture of a kind code (its text in the picture list); empty when the kind has none ("B1").
QString KindPictureText(const QString& Kind);
// The cell hint of a kind code: "B"/"T" alone, their correction for a longer code, the tax plate's
// colour by the second letter of a "V" code; empty otherwise.
QString KindHint(const QString& Kind);

// "E-Postası Var ?": "Var" when any of the four addresses is filled.
bool HasEMail(const QString& EPosta1, const QString& EPosta2, const QString& EPosta3, const QString& EPosta4);
QString EMailText(bool Has);

// Telephone, fax and GSM: "2122223344" -> "(212) 222 33 44"; empty stays empty. A shorter or longer
// number gets the same insertions as far as it reaches.
QString TelephoneText(const QString& Number);

} // namespace telvaran
