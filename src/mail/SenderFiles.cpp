/*
 * Chooses the display text by the length of the type code first and by its first letter only for
 * longer codes.
 */
#include "mail/SenderFiles.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

namespace telvaran {

QString TypeText(const QString& code) {
    using namespace mail_texts;
    if (code.size() == 1)
        return text(code == QLatin1String("B") ? TypeDeclaration : TypeAccrual);
    if (code.startsWith(u'B'))
        return text(TypeDeclarationCorrection);
    if (code.startsWith(u'T'))
        return text(TypeAccrualCorrection);
    return {};
}

} // namespace telvaran
