#pragma once

#include <QString>

namespace telvaran {

// Upper/lower case with the Turkish dotted/dotless i and the other Turkish letters;
// every other character follows the plain ASCII rule (accented foreign letters stay as they are).
QString TurkishUpperCase(const QString& Text);
QString TurkishLowerCase(const QString& Text);

// Replaces the Turkish letters by their closest ASCII letter.
QString TurkishToAscii(const QString& Text);

// First letter of the text and of each word (after a blank or ".") upper case, the rest lower case;
// the word "ve" stays all lower case ("ALİ VE OĞULLARI" -> "Ali ve Oğulları").
QString ProperCaseName(const QString& Text);

// First letter upper case, the rest lower case, and the text after the last blank (the surname)
// all upper case: "ahmet yılmaz" -> "Ahmet YILMAZ". Only the text's first letter is raised.
QString NameSurnameCase(const QString& Text);

// Sort comparison (<0, 0, >0) in Turkish order after Turkish upper-casing both texts:
// blank, digits, then A B C Ç D E F G Ğ H I İ J K L M N O Ö P R S Ş T U Ü V Y Z.
// Digit runs compare by numeric value ("Ali2" < "Ali10"; "A01" equals "A1").
// Characters outside that order sort after all of it, by code point.
int CompareTurkish(const QString& A, const QString& B);

} // namespace telvaran
