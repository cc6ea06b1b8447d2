#pragma once
// The command buttons of list windows: a name for the rights, a caption and a picture of the style.

#include <QStyle>

class QPushButton;
class QWidget;

namespace vorlan::widgets {

// A push button that never becomes the dialog's default by itself.
QPushButton* CommandButton(QWidget* parent, const char* name, const QString& text,
                           QStyle::StandardPixmap icon);

} // namespace vorlan::widgets
