/*
 * Reads a mail template whole and picks its decoding, trying UTF-8 only when the bytes carry no
 * BOM.
 */
#include "framework/MailTemplateFile.h"

#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QStringDecoder>

namespace telvaran {

std::optional<QString> ReadMailTemplate(const QString& Path) {
    const auto bytes = readFileBytes(str(Path));
    if (!bytes)
        return std::nullopt;
    const CodePage ansi = CurrentInstallConfig().System.ansiCodePage().value_or(CodePage::Cp1254);
    const DecodedText decoded = decodeText(*bytes, ansi);
    if (!decoded.hadBom) {
        // A Cp1254 "ş" is the byte 0xFE, which UTF-8 never uses, so such a template sets the error
        // flag and keeps the ANSI reading.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
        if (!utf8.hasError())
            return text;
    }
    return qstr(decoded.utf8);
}

} // namespace telvaran
