/*
 * Builds and opens the record information window. OpenRecordInfoWindow reads the record through
 * session::ReadRecordInfo and returns null for an empty identifier, a database error or a record
 * not found. Otherwise it creates a TRecInfo, fills it with showInfo, sizes it and centres it over
 * the parent's top-level window. The window is a non-modal tool dialog that deletes itself on
 * close. Its event filter on the identifier field and its showEvent focus choice let Enter close
 * it straight from the field where the identifier is selected.
 */
#include "acts/ui/TRecInfo.h"

#include "session/TFDB.h"
#include "widgets/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vorlan::acts {

namespace {

// Makes a label named for lookup by object name, with the widget's own font made bold; showInfo
// fills in its text later.
QLabel* BoldValue(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Qt::Tool keeps the window a small frame above its parent. With WA_DeleteOnClose every close,
// whether by button, Esc or Enter, destroys the object, so a pointer returned by
// OpenRecordInfoWindow must not be used after the window closes.
TRecInfo::TRecInfo(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("RecInfo"));
    setWindowTitle(QStringLiteral("Информация о записи"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    DateLabel = BoldValue(this, "DateLabel");
    UserLabel = BoldValue(this, "UserLabel");
    IdCaption = new QLabel(QStringLiteral("Код в Vorlan"), this);
    IdCaption->setObjectName(QStringLiteral("IdCaption"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true); // selected and copied, not changed
    Edit1->setFrame(false);
    // Routes the field's key presses through eventFilter below before QLineEdit handles them.
    Edit1->installEventFilter(this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Дата последнего редактирования/вставки"), this), 0, 0);
    fields->addWidget(DateLabel, 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("Пользователь внесший последние изменения"), this), 2, 0);
    fields->addWidget(UserLabel, 3, 0);
    auto* id = new QHBoxLayout;
    id->addWidget(IdCaption);
    id->addWidget(Edit1, 1);
    fields->addLayout(id, 4, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    // The identifier starts visible; showEvent checks that state to choose which control gets the
    // focus.
    setIdVisible(true);
}

void TRecInfo::showInfo(const session::RecordInfo& info) {
    DateLabel->setText(info.EDITDATE);
    UserLabel->setText(info.USERNAME);
    Edit1->setText(info.ID);
}

void TRecInfo::setIdVisible(bool visible) {
    IdCaption->setVisible(visible);
    Edit1->setVisible(visible);
}

void TRecInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // isHidden reflects only an explicit hide, such as setIdVisible(false), so the test follows
    // that choice whatever the window's own visibility is at this moment.
    if (!Edit1->isHidden())
        Edit1->setFocus(Qt::OtherFocusReason);
    else
        CloseButton->setFocus(Qt::OtherFocusReason);
}

bool TRecInfo::eventFilter(QObject* watched, QEvent* event) {
    // Only Return or Enter in the identifier field is consumed. Every other key, and every other
    // object, goes to the base filter, so selecting and copying in the field keep working.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TRecInfo* OpenRecordInfoWindow(session::TFDB& fdb, const QString& TableName, const QString& ID,
                               QWidget* parent) {
    // An empty identifier returns before any query and shows no message.
    if (ID.isEmpty()) return nullptr;
    std::optional<session::RecordInfo> info;
    try {
        info = session::ReadRecordInfo(fdb, TableName, ID);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, parent);
        return nullptr;
    }
    if (!info) {
        widgets::ShowMessage(QStringLiteral("Информация по записи не найдена"), parent);
        return nullptr;
    }
    auto* window = new TRecInfo(parent);
    window->showInfo(*info);
    window->adjustSize();
    // Without a parent the window keeps the position the window system gives it. With one, the
    // window's centre is put on the parent frame's centre. For example, a 300×120 window over a
    // frame at (100,100) sized 800×600 has centres (149,59) and (499,399), so it moves to
    // (350,340).
    if (parent) {
        const QRect over = parent->window()->frameGeometry();
        window->move(over.center() - window->rect().center());
    }
    window->show();
    window->activateWindow(); // Enter and Esc reach it at once
    return window;
}

} // namespace vorlan::acts
