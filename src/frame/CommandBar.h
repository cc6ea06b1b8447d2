#pragma once
// The row of command buttons of a window. The standard commands carry the same name, caption and
// picture in every window (the names are what the rights address); a window may rename or recaption
// one where its design says so, and add buttons of its own.

#include <QHash>
#include <QStyle>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace vorlan::frame {

enum class Command { Add, Edit, Delete, Refresh, Export, Close };

class CommandBar : public QWidget {
    Q_OBJECT
public:
    enum class Style {
        Buttons,  // push buttons with captions
        Tools,    // flat tool buttons, caption beside the picture
        Pictures, // flat tool buttons, the caption as the hint only
    };
    explicit CommandBar(QWidget* parent, Style style = Style::Buttons);

    // A standard command: InsertButton "Добавить", UpdateButton "Изменить", DeleteButton "Удалить",
    // RefreshButton "Обновить", ExportButton "Экспорт", CloseButton "Закрыть".
    QAbstractButton* add(Command command);
    // A standard command under the window's own name and caption.
    QAbstractButton* add(Command command, const char* name, const QString& caption);
    // A button of the window's own.
    QAbstractButton* addButton(const char* name, const QString& caption, QStyle::StandardPixmap picture);
    QAbstractButton* addButton(const char* name, const QString& caption); // without a picture
    void addStretch();
    void addWidget(QWidget* widget);

    // The button of a command added before, or null.
    QAbstractButton* button(Command command) const { return m_commands.value(command); }

signals:
    void triggered(vorlan::frame::Command command);

private:
    QAbstractButton* make(const char* name, const QString& caption, const QIcon& picture);

    Style m_style;
    QHBoxLayout* m_layout;
    QHash<Command, QAbstractButton*> m_commands;
};

} // namespace vorlan::frame
