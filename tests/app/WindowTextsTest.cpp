// Window titles reach the window system exactly as the windows set them, and Qt's own buttons and
// dialogs speak Russian.
#include "support/TestDatabase.h"

#include "access/ui/TLoginForm.h"
#include "app/TStartForm.h"
#include "app/Translations.h"
#include "frame/MdiChild.h"
#include "session/TFDB.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlan;

namespace {

// The title the X11 platform gives the window manager: Qt appends " — " and the application's
// display name to a top-level title unless that name is empty or already ends the title.
QString titleShown(const QWidget& window) {
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = window.windowTitle();
    if (name.isEmpty() || title.endsWith(name)) return title;
    return title + QStringLiteral(" — ") + name;
}

// Waits for the next message box, records its title and button texts and presses No on it.
void answerNextBox(QString& title, QStringList& buttons) {
    QTimer::singleShot(0, [&title, &buttons] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            title = titleShown(*box);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->button(QMessageBox::No)->click();
            return;
        }
        answerNextBox(title, buttons);
    });
}

} // namespace

TEST(WindowTexts, TitlesAreExactlyTheWindowsOwnAndQtSpeaksRussian) {
    ASSERT_TRUE(app::SetUpUserInterfaceTexts(*QCoreApplication::instance())) << "qt6-translations-l10n";
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString());

    vorlan::testing::ScratchDatabase s("windowtexts");
    session::TFDB fdb(s.params);
    ASSERT_TRUE(fdb.ConnectDatabase());
    QTemporaryDir dir;
    access::TLoginForm login(fdb, dir.path() + "/config.ini", "srv");
    login.show();
    EXPECT_EQ(titleShown(login), QStringLiteral("Пользователь"));
    login.hide();

    app::TStartForm main(fdb);
    main.show();
    EXPECT_EQ(titleShown(main), QStringLiteral("Vorlan  v. 22.8.30"));
    auto* child = new QLabel(QStringLiteral("окно"));
    child->setWindowTitle(QStringLiteral("Контрагенты"));
    QMdiSubWindow* sub = frame::OpenMdiChild(*main.mdiArea(), child, frame::ChildPlacement::AsDesigned);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Контрагенты"));

    QString title;
    QStringList buttons;
    answerNextBox(title, buttons);
    EXPECT_FALSE(widgets::AskYesNo(QStringLiteral("Внимание"), QStringLiteral("Удалить запись ?"),
                                   QMessageBox::No, QMessageBox::Question, &main));
    EXPECT_EQ(title, QStringLiteral("Внимание"));
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("&Да"), QStringLiteral("&Нет")}));

    // Qt's own file dialog: its labels and buttons.
    QFileDialog files(&main);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.show();
    QStringList texts;
    for (const QLabel* label : files.findChildren<QLabel*>())
        texts << label->text();
    for (const QPushButton* b : files.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Открыть"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Перейти к:"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Look in:")));
}
