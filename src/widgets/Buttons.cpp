/*
 * Creates a named push button with a standard style icon, and turns off auto-default so pressing
 * Enter does not trigger it.
 */
#include "widgets/Buttons.h"

#include <QPushButton>

namespace vorlan::widgets {

QPushButton* CommandButton(QWidget* parent, const char* name, const QString& text,
                           QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace vorlan::widgets
