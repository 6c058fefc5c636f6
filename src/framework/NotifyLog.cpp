#include "framework/NotifyLog.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace telvaran {

namespace {

// A field must stay on its line and in its column.
QString Blanked(QString Field) {
    for (QChar& ch : Field) {
        switch (ch.unicode()) {
        case u'\t':
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            ch = u' ';
            break;
        default:
            break;
        }
    }
    return Field;
}

QString IsoLocalWithOffset(const QDateTime& When) {
    const QDateTime local = When.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

QString NotifyLogPath() {
    return qEnvironmentVariable("TELVARAN_NOTIFY_LOG");
}

QByteArray NotifyLogLine(const QDateTime& When, const QStringList& Fields) {
    QStringList parts{IsoLocalWithOffset(When)};
    for (const QString& field : Fields)
        parts << Blanked(field);
    return parts.join(u'\t').toUtf8() + '\n';
}

void AppendNotifyLog(const QStringList& Fields) {
    const QString path = NotifyLogPath();
    if (path.isEmpty())
        return;
    const QByteArray line = NotifyLogLine(QDateTime::currentDateTime(), Fields);
    // Never through a link: the log may lie in a folder other users can write.
    const int fd =
        ::open(path.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    // One write keeps the line whole between processes; a short write (full disk) is finished
    // as well as it can be.
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

void LogBalloon(const QString& Icon, const QString& Title, const QString& Text) {
    AppendNotifyLog({QStringLiteral("balloon"), Icon, Title, Text});
}

void LogDialog(const QString& Icon, const QString& Title, const QString& Text, const QString& Answer) {
    AppendNotifyLog({QStringLiteral("dialog"), Icon, Title, Text, Answer});
}

} // namespace telvaran
