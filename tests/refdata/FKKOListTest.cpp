// The waste-type catalogue window on the list-window kit, offscreen against a scratch database: what
// it lists, its dialog for adding and editing, the delete question, refreshing, a pending edit and
// Escape.
#include "support/Controls.h"
#include "support/DemoSession.h"

#include "db/DataSet.h"
#include "refdata/ui/FKKOList.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using vorlan::testing::control;

namespace {

class FKKOListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_database = std::make_unique<vorlan::testing::ScratchDatabase>(QStringLiteral("fkko"));
        m_fdb = vorlan::testing::connectSession(*m_database);
        ASSERT_TRUE(m_fdb);
        m_fdb->execEdit(QStringLiteral("delete from FKKO"));
        for (const auto& [ind, name, klass] : {std::tuple{-1, "Служебная", 3}, std::tuple{1, "Бумага", 5},
                                               std::tuple{2, "Стекло", 4}, std::tuple{3, "Старый класс", 7}})
            m_fdb->execEdit({QStringLiteral("insert into FKKO (IND, FNAME, CODFKKO, CLASSOP) values "
                                            "(:IND, :FNAME, '73111001724', :CLASSOP)"),
                             {{"IND", ind}, {"FNAME", QString::fromUtf8(name)}, {"CLASSOP", klass}}});
        m_window = std::make_unique<refdata::TFKKOList>(frame::WindowContext{*m_fdb});
        m_window->show();
    }
    void TearDown() override {
        m_window.reset();
        m_fdb.reset();
        m_database.reset();
    }
    QVariant stored(const char* column, int ind) {
        return m_fdb->readValue(
            {QStringLiteral("select %1 from FKKO where IND=:IND").arg(QLatin1String(column)),
             {{"IND", ind}}});
    }
    int storedCount() { return m_fdb->readValue({QStringLiteral("select count(*) from FKKO"), {}}).toInt(); }
    void selectRow(int ind) {
        db::DataSet& list = m_window->list();
        for (int row = 0; row < list.recordCount(); ++row)
            if (list.value(row, "IND").toInt() == ind) list.setCurrentRow(row);
    }
    void click(const char* button) {
        if (auto* b = control<QAbstractButton>(*m_window, button)) QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<vorlan::testing::ScratchDatabase> m_database;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<refdata::TFKKOList> m_window;
};

} // namespace

TEST_F(FKKOListTest, ListsTheTypesFromZeroUnderItsCaptions) {
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Справочник Виды Отходов"));
    ASSERT_EQ(m_window->list().recordCount(), 3);
    widgets::DataGrid& grid = *m_window->grid();
    EXPECT_TRUE(grid.isReadOnly());
    const QStringList captions = {"Наименование вида отхода", "Код ФККО", "Класс опасности"};
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(grid.column(i).title, captions[i]);
    for (const char* name : {"InsertButton", "UpdateButton", "DeleteButton", "RefreshButton", "CloseButton"})
        EXPECT_TRUE(control<QAbstractButton>(*m_window, name)) << name;
}

// Adding: the dialog opens with class "5"; its code field takes digits only, eleven at most; OK
// stores the row, and the list shows it.
TEST_F(FKKOListTest, AddStoresWhatTheDialogHolds) {
    QString caption;
    int presetClass = -1;
    QString typedCode;
    widgets::DialogInterceptor dialog([&](QDialog& d) {
        caption = d.windowTitle();
        auto* klass = control<QComboBox>(d, "ClassBox");
        presetClass = klass->currentIndex();
        auto* code = control<QLineEdit>(d, "CodeEdit");
        QTest::keyClicks(code, "12ab345678901234");
        typedCode = code->text();
        control<QPlainTextEdit>(d, "NameMemo")->setPlainText(QStringLiteral("Отходы пластмасс"));
        klass->setCurrentIndex(0);
        QTest::mouseClick(control<QAbstractButton>(d, "OkButton"), Qt::LeftButton);
    });
    click("InsertButton");
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(caption, QStringLiteral("Новый вид отходов"));
    EXPECT_EQ(presetClass, 2);
    EXPECT_EQ(typedCode, QStringLiteral("12345678901"));
    EXPECT_EQ(storedCount(), 5);
    const int ind = m_fdb->readValue({QStringLiteral("select max(IND) from FKKO"), {}}).toInt();
    EXPECT_EQ(stored("FNAME", ind).toString(), QStringLiteral("Отходы пластмасс"));
    EXPECT_EQ(stored("CODFKKO", ind).toString(), QStringLiteral("12345678901"));
    EXPECT_EQ(stored("CLASSOP", ind).toInt(), 3);
    EXPECT_EQ(m_window->list().recordCount(), 4);
}

// Editing a type stored with a class outside 3-5: the dialog opens with no class, and OK without one
// is refused with a message (the dialog stays open); with a class chosen it stores.
TEST_F(FKKOListTest, EditOfAnUnknownClassAsksForOne) {
    selectRow(3);
    widgets::MessageInterceptor messages;
    QString caption;
    int openedClass = 0;
    bool stayedOpen = false;
    widgets::DialogInterceptor dialog([&](QDialog& d) {
        caption = d.windowTitle();
        auto* klass = control<QComboBox>(d, "ClassBox");
        openedClass = klass->currentIndex();
        QTest::mouseClick(control<QAbstractButton>(d, "OkButton"), Qt::LeftButton);
        stayedOpen = d.result() != QDialog::Accepted && d.isVisible();
        klass->setCurrentIndex(1);
        QTest::mouseClick(control<QAbstractButton>(d, "OkButton"), Qt::LeftButton);
    });
    click("UpdateButton");
    EXPECT_EQ(caption, QStringLiteral("Редактирование вида отходов"));
    EXPECT_EQ(openedClass, -1);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Укажите класс опасности."));
    EXPECT_EQ(stored("CLASSOP", 3).toInt(), 4);
    EXPECT_EQ(stored("FNAME", 3).toString(), QStringLiteral("Старый класс"));
}

// The delete question is "Удалить позицию?" with "Нет" the default: "Нет" keeps the type, "Да"
// deletes it for good.
TEST_F(FKKOListTest, DeleteAsksFirst) {
    selectRow(2);
    widgets::MessageInterceptor answers({QMessageBox::No, QMessageBox::Yes});
    click("DeleteButton");
    ASSERT_EQ(answers.requests().size(), 1);
    const widgets::MessageRequest& question = answers.requests()[0];
    EXPECT_EQ(question.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(question.text, QStringLiteral("Удалить позицию?"));
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.defaultButton, QMessageBox::No);
    EXPECT_TRUE(stored("FNAME", 2).isValid());
    click("DeleteButton");
    EXPECT_FALSE(stored("FNAME", 2).isValid());
    EXPECT_EQ(m_window->list().recordCount(), 2);
}

// "Обновить" shows what another user stored and keeps the current row; a row being edited is
// posted first, and so is one left being edited when the window closes.
TEST_F(FKKOListTest, RefreshAndClosingPostAPendingEditAndKeepTheRow) {
    selectRow(2);
    m_fdb->execEdit(QStringLiteral("insert into FKKO (IND, FNAME, CLASSOP) values (10, 'Другой', 3)"));
    db::DataSet& list = m_window->list();
    list.setFieldValue(QStringLiteral("FNAME"), QStringLiteral("Стекло тарное"));
    click("RefreshButton");
    EXPECT_EQ(stored("FNAME", 2).toString(), QStringLiteral("Стекло тарное"));
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_EQ(list.fieldValue(QStringLiteral("IND")).toInt(), 2);

    list.setFieldValue(QStringLiteral("FNAME"), QStringLiteral("Стекло листовое"));
    QTest::keyClick(m_window->grid()->view(), Qt::Key_Escape); // the grid gives up its edit
    EXPECT_FALSE(list.isEditing());
    EXPECT_TRUE(m_window->isVisible());
    list.setFieldValue(QStringLiteral("FNAME"), QStringLiteral("Стекло листовое"));
    EXPECT_TRUE(m_window->close());
    EXPECT_EQ(stored("FNAME", 2).toString(), QStringLiteral("Стекло листовое"));
}

TEST_F(FKKOListTest, EscapeClosesTheWindow) {
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
}
