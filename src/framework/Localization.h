#pragma once

#include <QLocale>

namespace telvaran {

// The language file AppDir/Telvaran.Lng is a Qt translation file (.qm). It is used only when its
// language is the one the environment variable ZentLang asks for: a Windows locale identifier
// (1055 Turkish, 1033 English, ...; 1055 when unset or not a number). When the file is missing or
// its language does not match, the built-in Turkish texts stay. True when a translation was
// installed. Main thread, after the application object exists.
bool LoadLanguageFile();

int RequestedLocaleId();                        // from ZentLang
QLocale::Language LanguageOfLocaleId(int Lcid); // AnyLanguage when unknown

} // namespace telvaran
