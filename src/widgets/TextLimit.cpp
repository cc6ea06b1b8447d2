/*
 * Caps what a line edit or plain-text edit holds: the line edit through its own maximum length,
 * the plain-text edit by trimming the surplus each time its text changes.
 */
#include "widgets/TextLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace vorlan::widgets {

void limitTextLength(QLineEdit* edit, int length) {
    if (length > 0) edit->setMaxLength(length);
}

void limitTextLength(QPlainTextEdit* edit, int length) {
    if (length <= 0) return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, length] {
        const int excess = int(edit->toPlainText().size()) - length;
        if (excess <= 0) return;
        QTextCursor cursor = edit->textCursor();
        const int end = cursor.position();
        // When the cursor is at least `excess` characters in, the newest characters before it are
        // cut; otherwise everything after position `length` goes.
        if (end >= excess) {
            cursor.setPosition(end - excess); // the characters that just came in before the cursor
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(length);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        // Removing the text fires textChanged again; that pass finds no surplus and returns.
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
    });
}

} // namespace vorlan::widgets
