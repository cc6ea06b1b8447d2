/*
 * Builds a horizontal row of buttons, all in the one look fixed at construction. Standard commands
 * take their name, caption and picture from a fixed table. Each is recorded in a map so button()
 * can find it, and its click is re-emitted as triggered(command). Buttons a window adds of its own
 * are only laid out: they are neither recorded nor re-emitted. Every button is created and
 * appended to the layout by make, so buttons stand in the order they were added.
 */
#include "frame/CommandBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace vorlan::frame {

namespace {

struct StandardCommand {
    const char* name;
    const char* caption;
    QStyle::StandardPixmap picture;
};

// Each enumerator has a case. The trailing return, with an empty name, is reached only for a value
// outside the enum.
StandardCommand standard(Command command) {
    switch (command) {
    case Command::Add:
        return {"InsertButton", "Добавить", QStyle::SP_FileDialogNewFolder};
    case Command::Edit:
        return {"UpdateButton", "Изменить", QStyle::SP_FileDialogDetailedView};
    case Command::Delete:
        return {"DeleteButton", "Удалить", QStyle::SP_TrashIcon};
    case Command::Refresh:
        return {"RefreshButton", "Обновить", QStyle::SP_BrowserReload};
    case Command::Export:
        return {"ExportButton", "Экспорт", QStyle::SP_DialogSaveButton};
    case Command::Close:
        return {"CloseButton", "Закрыть", QStyle::SP_DialogCloseButton};
    }
    return {"", "", QStyle::SP_CustomBase};
}

} // namespace

CommandBar::CommandBar(QWidget* parent, Style style)
    : QWidget(parent), m_style(style), m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("CommandBar"));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

QAbstractButton* CommandBar::add(Command command) {
    const StandardCommand s = standard(command);
    return add(command, s.name, QString::fromUtf8(s.caption));
}

// The picture always comes from the standard table, even under a window's own name and caption.
// Adding the same command twice replaces the map entry, so button() returns the later one, while
// the earlier button stays in the row and still emits triggered.
QAbstractButton* CommandBar::add(Command command, const char* name, const QString& caption) {
    QAbstractButton* button = make(name, caption, style()->standardIcon(standard(command).picture));
    m_commands.insert(command, button);
    // The command is captured by value, so each button reports the command it was added for.
    connect(button, &QAbstractButton::clicked, this, [this, command] { emit triggered(command); });
    return button;
}

QAbstractButton* CommandBar::addButton(const char* name, const QString& caption,
                                       QStyle::StandardPixmap picture) {
    return make(name, caption, style()->standardIcon(picture));
}

QAbstractButton* CommandBar::addButton(const char* name, const QString& caption) {
    return make(name, caption, QIcon());
}

void CommandBar::addStretch() {
    m_layout->addStretch(1);
}

void CommandBar::addWidget(QWidget* widget) {
    m_layout->addWidget(widget);
}

QAbstractButton* CommandBar::make(const char* name, const QString& caption, const QIcon& picture) {
    QAbstractButton* button = nullptr;
    if (m_style == Style::Buttons) {
        auto* push = new QPushButton(picture, caption, this);
        push->setObjectName(QLatin1String(name));
        // Keeps a focused push button from becoming the default button that Enter presses in a
        // dialog.
        push->setAutoDefault(false);
        button = push;
    } else {
        auto* tool = new QToolButton(this);
        tool->setObjectName(QLatin1String(name));
        tool->setIcon(picture);
        tool->setToolTip(caption);
        tool->setAutoRaise(true);
        if (m_style == Style::Tools) {
            // Only the shown text is trimmed; the hint keeps the caption as given.
            tool->setText(caption.trimmed());
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        } else {
            // Pictures style: the icon alone at 24 pixels, with the caption kept as the hint and
            // the accessible name so the button still has a name.
            tool->setIconSize(QSize(24, 24));
            tool->setAccessibleName(caption);
        }
        button = tool;
    }
    m_layout->addWidget(button);
    return button;
}

} // namespace vorlan::frame
