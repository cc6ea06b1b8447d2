#pragma once
// A balloon hint over a control: a bold title and a text in a small frame above the control's top
// edge, hidden after a while. Unlike a tool tip it stays when the focus or the pointer moves, so a
// check that runs as the operator leaves a field can still show it.

#include <QString>

class QWidget;

namespace vorlan::widgets {

// Shows the hint with its tip at the middle of `anchor`'s top edge for `ms` milliseconds; a new hint
// of the same control replaces the old one.
void ShowBalloonHint(QWidget* anchor, const QString& title, const QString& text, int ms);

// The hint shown for `anchor`, if any (for tests).
QWidget* BalloonHintOf(const QWidget* anchor);

} // namespace vorlan::widgets
