/*
 * Installs a translation into the running application when the file's own language is the one
 * requested through the environment. A file that is missing, cannot be loaded or has another
 * language changes nothing.
 */
#include "framework/Localization.h"

#include "platform/AppDir.h"
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

namespace telvaran {

int RequestedLocaleId() {
    bool ok = false;
    const int id = QString::fromStdString(envValueAnyCase("ZentLang")).trimmed().toInt(&ok);
    return ok ? id : 1055;
}

// 1055 is 0x41F, whose low 10 bits are 0x1F, Turkish; 1033 is 0x409, which leaves 0x09, English.
// Regional variants fall together: 2057 (0x809) is English too.
QLocale::Language LanguageOfLocaleId(int Lcid) {
    // The primary language is the low 10 bits of a Windows locale identifier.
    switch (Lcid & 0x3FF) {
    case 0x1F:
        return QLocale::Turkish;
    case 0x09:
        return QLocale::English;
    case 0x07:
        return QLocale::German;
    case 0x0C:
        return QLocale::French;
    case 0x19:
        return QLocale::Russian;
    case 0x01:
        return QLocale::Arabic;
    case 0x2C:
        return QLocale::Azerbaijani;
    default:
        return QLocale::AnyLanguage;
    }
}

bool LoadLanguageFile() {
    const QString file = QString::fromStdString(AppDir()) + QStringLiteral("/Telvaran.Lng");
    if (!QFileInfo::exists(file) || !QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QLocale::Language wanted = LanguageOfLocaleId(RequestedLocaleId());
    // The load comes first because language() is read from the loaded file. An identifier without
    // a known language refuses the file, whatever language it has.
    if (!translator->load(file) || wanted == QLocale::AnyLanguage ||
        QLocale(translator->language()).language() != wanted) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace telvaran
