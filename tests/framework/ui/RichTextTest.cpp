/*
 * Tests appending the content of one text editor to the end of another with formats, links and
 * paragraph settings kept. Each test fills a source and a history editor, calls AppendRichText,
 * expects std::nullopt and then examines the history's document. Small helpers find a word in the
 * plain text and return its character format or its paragraph. The cases cover a selection in the
 * target, an empty last paragraph, a block limit and an empty source.
 */
#include "framework/ui/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

QTextCharFormat formatOf(const QTextEdit& edit, const QString& word) {
    // indexOf() gives -1 for a missing word, which is reported here, as position 0 would otherwise
    // be read without notice.
    const int at = edit.toPlainText().indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    QTextCursor cursor(edit.document());
    // charFormat() looks at the character before the cursor, so one past the start reads the
    // word's first letter.
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

// Left, centre or right, whatever the writing direction.
int horizontal(const QTextBlockFormat& format) {
    return int(format.alignment() & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight));
}

QTextBlock blockOf(const QTextEdit& edit, const QString& word) {
    // The plain-text index is used as document position; both count one character per paragraph
    // break.
    return edit.document()->findBlock(edit.toPlainText().indexOf(word));
}

TEST(AppendRichText, AppendsAtTheEndKeepingFormatsAndLinks) {
    QTextEdit source, history;
    source.setHtml(QStringLiteral("<p><b>kalın</b> <span style=\"color:#800000\">kestane</span> "
                                  "<a href=\"file:///tmp/Rapor.pdf\">Rapor.pdf</a></p>"
                                  "<p align=\"center\" style=\"text-indent:10px\">ortada</p>"));
    history.setReadOnly(true);
    history.setPlainText(QStringLiteral("Önceki satır"));
    // The user has selected something in the history: the piece still goes to the end.
    QTextCursor selection(history.document());
    selection.setPosition(0);
    // Positions 0 to 6 cover "Önceki". The selection must neither be replaced by the new piece nor
    // moved by it.
    selection.setPosition(6, QTextCursor::KeepAnchor);
    history.setTextCursor(selection);

    EXPECT_EQ(AppendRichText(source, history), std::nullopt);

    // The first source paragraph continues the last line of the history without a break; only the
    // second starts a new line.
    EXPECT_EQ(history.toPlainText(), QStringLiteral("Önceki satırkalın kestane Rapor.pdf\nortada"));
    EXPECT_TRUE(formatOf(history, QStringLiteral("kalın")).font().bold());
    EXPECT_FALSE(formatOf(history, QStringLiteral("kestane")).font().bold());
    EXPECT_EQ(formatOf(history, QStringLiteral("kestane")).foreground().color(), QColor(128, 0, 0));
    const QTextCharFormat link = formatOf(history, QStringLiteral("Rapor.pdf"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), QStringLiteral("file:///tmp/Rapor.pdf"));
    const QTextBlockFormat centred = blockOf(history, QStringLiteral("ortada")).blockFormat();
    EXPECT_EQ(horizontal(centred), int(Qt::AlignHCenter));
    EXPECT_EQ(centred.textIndent(), 10);
    EXPECT_FALSE(formatOf(history, QStringLiteral("Önceki")).font().bold()) << "what was there stays as it was";
    EXPECT_EQ(history.textCursor().selectedText(), QStringLiteral("Önceki")) << "and the user's selection too";
}

TEST(AppendRichText, AnEmptyLastParagraphTakesThePiecesParagraphFormat) {
    // Two ways to end in an empty paragraph: an empty document, and text that ends with a line
    // break. In both, the piece fills that paragraph and brings its alignment and indent along.
    for (const QString& before : {QString(), QStringLiteral("ilk satır\n")}) {
        QTextEdit source, history;
        source.setHtml(QStringLiteral("<p align=\"right\" style=\"text-indent:10px\">ileti</p>"));
        history.setPlainText(before);
        EXPECT_EQ(AppendRichText(source, history), std::nullopt);
        EXPECT_EQ(history.toPlainText(), before + QStringLiteral("ileti"));
        const QTextBlockFormat block = blockOf(history, QStringLiteral("ileti")).blockFormat();
        EXPECT_EQ(horizontal(block), int(Qt::AlignRight)) << before.toStdString();
        EXPECT_EQ(block.textIndent(), 10) << before.toStdString();
    }

    // A bulleted piece stays bulleted.
    QTextEdit source, history;
    source.setHtml(QStringLiteral("<ul><li>madde</li></ul>"));
    EXPECT_EQ(AppendRichText(source, history), std::nullopt);
    EXPECT_NE(blockOf(history, QStringLiteral("madde")).textList(), nullptr);
}

TEST(AppendRichText, ABlockLimitOfTheTargetDropsNothingOfIt) {
    QTextEdit source, history;
    history.setPlainText(QStringLiteral("bir\niki\nüç"));
    // The history already holds three blocks, and the result has five. QTextDocument removes
    // blocks from the beginning when its maximum is exceeded, so with the limit in force "bir" and
    // "iki" would vanish.
    history.document()->setMaximumBlockCount(3);
    source.setPlainText(QStringLiteral(" dört\nbeş\naltı"));
    EXPECT_EQ(AppendRichText(source, history), std::nullopt);
    EXPECT_EQ(history.toPlainText(), QStringLiteral("bir\niki\nüç dört\nbeş\naltı"));
}

TEST(AppendRichText, AnEmptySourceChangesNothing) {
    QTextEdit source, history;
    history.setHtml(QStringLiteral("<p><b>kalın</b></p>"));
    // Compared as HTML, so a changed format would be noticed as well as changed text.
    const QString before = history.toHtml();
    EXPECT_EQ(AppendRichText(source, history), std::nullopt);
    EXPECT_EQ(history.toHtml(), before);
}

} // namespace
