#include "framework/ui/RichText.h"

#include "framework/FrameworkTexts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

namespace telvaran {

std::optional<QString> AppendRichText(const QTextEdit& Source, QTextEdit& Target) {
    const QTextDocument& source = *Source.document();
    QTextDocument& target = *Target.document();
    const int added = source.characterCount() - 1; // without the closing paragraph mark
    if (added <= 0)
        return std::nullopt;
    if (target.maximumBlockCount() > 0)
        target.setMaximumBlockCount(target.maximumBlockCount() + source.blockCount());

    const int before = target.characterCount();
    QTextCursor end(&target);
    end.movePosition(QTextCursor::End);
    const bool lastBlockEmpty = end.block().length() <= 1;
    end.beginEditBlock();
    const int start = end.position();
    end.insertFragment(QTextDocumentFragment(&source));
    if (lastBlockEmpty) {
        // An empty paragraph takes the first one's paragraph format and list, as if it began there.
        QTextCursor first(&target);
        first.setPosition(start);
        const QTextBlock sourceFirst = source.firstBlock();
        first.setBlockFormat(sourceFirst.blockFormat());
        if (const QTextList* list = sourceFirst.textList(); list && !first.currentList())
            first.createList(list->format());
    }
    end.endEditBlock();

    if (target.characterCount() - before != added) {
        // Take back whatever went in, so the history keeps what it had.
        QTextCursor undo(&target);
        undo.setPosition(std::min(start, target.characterCount() - 1));
        undo.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        undo.removeSelectedText();
        return framework_texts::RtfNotAppended();
    }
    return std::nullopt;
}

} // namespace telvaran
