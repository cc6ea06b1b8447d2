#pragma once
// Fields that write a database column take no more characters than the column holds (its length
// next to the table's record, db::TextColumns), so an over-long value is refused as it is typed or
// pasted, not by the database when it is saved.

class QLineEdit;
class QPlainTextEdit;

namespace vorlan::widgets {

// A length of 0 or less leaves the field as it is.
void limitTextLength(QLineEdit* edit, int length);
// What is typed or pasted beyond the length is cut off where it came in; a text set from the program
// keeps its first `length` characters.
void limitTextLength(QPlainTextEdit* edit, int length);

} // namespace vorlan::widgets
