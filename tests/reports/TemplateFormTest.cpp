// The template window on a scratch database: the list and its filters, adding,
// changing and deleting versions through the edit dialog, loading template files
// into a version (and refusing a broken one), saving a version's bytes to a
// file, in-place edits posted on close, and forgetting the bytes kept for printing.

#include "StoreTestSupport.h"
#include "support/Controls.h"

#include "app/MenuWindows.h"
#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "reports/TemplateStore.h"
#include "reports/ui/TTemplateEdit.h"
#include "reports/ui/TTemplateForm.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::reports;
using namespace vorlan::reports::test;
using vorlan::testing::control;
using widgets::DialogInterceptor;

namespace {

// Shorthand that keeps the many dates in the case tables short.
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// A missing file reads as empty bytes, so a byte comparison fails instead of the helper throwing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT inside a void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What a file dialog was offered, and what it answers.
struct FileDialogScript {
    QString answer;       // the chosen path; empty: cancelled
    QString answerFilter; // empty: the preselected entry stays
    QString offeredDir;
    QString offeredFilter;
    QString preselected;
    int calls = 0;

    // The lambda captures this, so the script must outlive every use of the dialog by the form. It
    // records what it was offered, changes the selected filter only when answerFilter is set, and
    // returns answer, where empty means cancelled.
    TemplateFileDialogs::Dialog dialog() {
        return [this](QWidget*, const QString& dir, const QString& filter, QString* selected) {
            ++calls;
            offeredDir = dir;
            offeredFilter = filter;
            preselected = *selected;
            if (!answerFilter.isEmpty()) *selected = answerFilter;
            return answer;
        };
    }
};

// Members are built after the StoreDatabase base and in declaration order, so m_fdb is connected
// before the store and form use it; m_messages is created before the form and destroyed after it.
class TemplateFormTest : public StoreDatabase {
protected:
    TemplateFormTest() {
        // The file dialogs are swapped for scripts before any test clicks a button, so no real
        // dialog ever opens.
        m_form.fileDialogs.open = m_openDialog.dialog();
        m_form.fileDialogs.save = m_saveDialog.dialog();
    }

    void show() {
        m_form.show();
        // The list is opened when the window is shown; the test stops if it did not open.
        ASSERT_TRUE(m_form.reports().isActive());
    }

    // KNAMEs of the listed rows.
    QSet<QString> listed() const {
        // A set ignores row order and duplicate keys, so versions sharing a key count once.
        QSet<QString> keys;
        for (int row = 0; row < m_form.reports().recordCount(); ++row)
            keys.insert(m_form.reports().value(row, QStringLiteral("KNAME")).toString());
        return keys;
    }

    // Moves the dataset's current row, which the form's buttons act on; an ID not in the filtered
    // list records a failure.
    void selectId(int id) {
        db::DataSet& ds = m_form.reports();
        for (int row = 0; row < ds.recordCount(); ++row)
            if (ds.value(row, QStringLiteral("ID")).toInt() == id) {
                ds.setCurrentRow(row);
                return;
            }
        ADD_FAILURE() << "row " << id << " is not listed";
    }

    QString dir(const QString& name) const { return m_tmp.filePath(name); }

    widgets::MessageInterceptor m_messages;
    TemplateStore m_store{*m_fdb};
    TTemplate_form m_form{frame::WindowContext{*m_fdb, &m_store}};
    FileDialogScript m_openDialog;
    FileDialogScript m_saveDialog;
    QTemporaryDir m_tmp;
};

// The search text and the date must reach the database as bound parameters, never as SQL text;
// with both filters there are exactly two parameters, and with none there are no parameters and
// only the base where clause.
TEST(TemplateListStatement, DateAndSearchTextAreBoundNotPasted) {
    const QString search = QStringLiteral("x') or (1=1");
    const vorlan::db::TableStatements s = buildTemplateListStatement(d(2024, 3, 5), search);
    EXPECT_FALSE(s.select.sql.contains(search));
    EXPECT_FALSE(s.select.sql.contains(QStringLiteral("05.03.2024")));
    EXPECT_TRUE(s.select.sql.contains(QStringLiteral("where (R.id>=0)")));
    EXPECT_TRUE(s.refresh.endsWith(QStringLiteral("FROM REPORT_TEMPLATE R   where R.ID=:ID")));
    ASSERT_EQ(s.select.params.size(), 2);

    const vorlan::db::TableStatements plain = buildTemplateListStatement(std::nullopt, QString());
    EXPECT_TRUE(plain.select.params.isEmpty());
    EXPECT_TRUE(plain.select.sql.endsWith(QStringLiteral("\nwhere (R.id>=0)")));
}

TEST_F(TemplateFormTest, ListFollowsTheDateBoxAndTheSearchInsideTemplates) {
    addVersion("OLD", d(2018, 1, 1), d(2020, 12, 31), labelTemplate("Акт взвешивания"));
    addVersion("NOW", d(2024, 1, 1), d(2024, 6, 30), labelTemplate("Талон O'Brien"));
    addVersion("OPEN_END", d(2019, 1, 1), {}, labelTemplate("Реестр"));
    // No start date and no bytes, so this row matches no search text inside templates.
    addVersion("NO_BEGIN", {}, d(2019, 1, 1));
    struct Case {
        bool dated;
        QDate date;
        const char* search;
        QSet<QString> expected;
    };
    const QSet<QString> all = {"OLD", "NOW", "OPEN_END", "NO_BEGIN"};
    // NO_BEGIN ends in 2019 yet is listed for dates in 2020 and 2024, so a row without a start
    // date passes the date filter. OPEN_END passes from 2019 on, and the text "reportTitle"
    // matches every row that holds template bytes.
    const Case cases[] = {
        {false, {}, "", all}, // never the rights editor's row -1
        {true, d(2024, 3, 1), "", {"NOW", "OPEN_END", "NO_BEGIN"}},
        {true, d(2024, 1, 1), "", {"NOW", "OPEN_END", "NO_BEGIN"}},  // first day inclusive
        {true, d(2024, 6, 30), "", {"NOW", "OPEN_END", "NO_BEGIN"}}, // last day inclusive
        {true, d(2020, 12, 31), "", {"OLD", "OPEN_END", "NO_BEGIN"}},
        {false, {}, "Акт взвеш", {"OLD"}},
        {false, {}, "O'Brien", {"NOW"}},    // an apostrophe is only text
        {false, {}, "x') or (1=1", {}},     // nor does it open the statement
        {true, d(2020, 1, 1), "Талон", {}}, // both filters at once
        {false, {}, "reportTitle", {"OLD", "NOW", "OPEN_END"}},
    };
    show();
    for (const Case& c : cases) {
        // Each case sets the check box, date and text, then clicks Refresh; the filters take
        // effect on refresh.
        control<QCheckBox>(m_form, "DT1Check")->setChecked(c.dated);
        if (c.dated) control<widgets::DateBox>(m_form, "DT1")->setDate(c.date);
        control<QLineEdit>(m_form, "Edit1")->setText(QString::fromUtf8(c.search));
        control<QAbstractButton>(m_form, "RefreshButton")->click();
        EXPECT_EQ(listed(), c.expected) << c.dated << " " << c.search;
    }
    // None of the filters, including the quoted text, may raise a message box.
    EXPECT_TRUE(m_messages.requests().isEmpty());
}

// A version's validity is typed in the shared date box and may run to the end of 2099; the window's
// date of action is a date of the usual range.
TEST(TemplateEditDialog, VersionDatesRunToTheEndOf2099) {
    // Both validity boxes are capped at 31.12.2099. Typed digits are day, month and year, and each
    // case gives the date the box ends up with, which fields() must report as ENDTO too.
    TTemplateEdit edit;
    for (const char* name : {"DT1", "DT2"})
        EXPECT_EQ(control<widgets::DateBox>(edit, name)->maximumDate(), d(2099, 12, 31)) << name;
    struct Case {
        const char* typed;
        QDate taken;
    };
    const Case cases[] = {
        {"31122099", d(2099, 12, 31)}, {"01012100", d(2099, 12, 31)}, {"31112050", d(2099, 12, 31)}};
    widgets::DateBox* end = control<widgets::DateBox>(edit, "DT2");
    for (const Case& c : cases) {
        // Selecting everything first makes the typed digits replace the old date instead of being
        // inserted into it.
        end->selectAll();
        QTest::keyClicks(end, QLatin1String(c.typed));
        EXPECT_EQ(end->date(), c.taken) << c.typed;
        EXPECT_EQ(edit.fields().ENDTO, c.taken) << c.typed;
    }
}

TEST_F(TemplateFormTest, OpensWithTodayTickedAndTheColumnsInOrder) {
    EXPECT_EQ(m_form.windowTitle(), "Шаблоны документов");
    EXPECT_TRUE(control<QCheckBox>(m_form, "DT1Check")->isChecked());
    EXPECT_EQ(control<widgets::DateBox>(m_form, "DT1")->date(), QDate::currentDate());
    // The window's own date is limited to five years from today, unlike a version's validity.
    EXPECT_EQ(control<widgets::DateBox>(m_form, "DT1")->maximumDate(), QDate::currentDate().addYears(5));
    const widgets::DataGrid& g = *m_form.grid();
    const QStringList fields = {"VERSIONS",   "ID",   "KNAME",    "BEGINFROM",     "ENDTO",
                                "FILENAME_T", "INFO", "EXTPARAM", "EXTPARAM_INFO", "EDITDATE"};
    ASSERT_EQ(g.columnCount(), fields.size());
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(g.column(i).field, fields[i]);
    EXPECT_FALSE(g.isColumnVisible(0));
    EXPECT_EQ(g.column(3).title, "Действует|С");
    // Columns 1, 2, 5 and 9 are ID, KNAME, FILENAME_T and EDITDATE; only dates, INFO and the
    // EXTPARAM pair are edited in the grid.
    for (int readOnly : {1, 2, 5, 9})
        EXPECT_TRUE(g.column(readOnly).readOnly) << readOnly;
    for (int editable : {3, 4, 6, 7, 8})
        EXPECT_FALSE(g.column(editable).readOnly) << editable;
}

TEST_F(TemplateFormTest, AddTakesTheKeyOrWithShiftEveryFieldOfTheCurrentRow) {
    // addVersion stores key.left(3) as EXTPARAM, which is where "E_A" in the Shift case comes
    // from.
    const int source = addVersion("E_AKT", d(2021, 2, 3), d(2022, 4, 5), labelTemplate("акт"));
    m_fdb->execEdit("update REPORT_TEMPLATE set EXTPARAM_INFO='описание', VERIFI_IDS='1,2' where ID=:ID",
                    {{"ID", source}});
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    selectId(source);

    struct Case {
        Qt::KeyboardModifiers modifiers;
        TemplateVersionFields offered;
    };
    // Without Shift only the key is copied, and the dates default to 1.1.2010 to 31.12.2030; with
    // Shift every field of the current row is offered, including the extra columns set above.
    const Case cases[] = {
        {Qt::NoModifier, {d(2010, 1, 1), d(2030, 12, 31), "E_AKT", "", "", ""}},
        {Qt::ShiftModifier, {d(2021, 2, 3), d(2022, 4, 5), "E_AKT", "E_A", "описание", "1,2"}},
    };
    for (const Case& c : cases) {
        selectId(source);
        TemplateVersionFields offered;
        QString caption;
        // The interceptor answers the modal dialog from inside its exec, typing a new key and an
        // end date before the start, which is accepted unchanged.
        DialogInterceptor answer([&](QDialog& dialog) {
            auto& edit = dynamic_cast<TTemplateEdit&>(dialog);
            caption = edit.windowTitle();
            offered = edit.fields();
            control<QLineEdit>(edit, "Edit1")->setText(QStringLiteral("E_NEW"));
            control<widgets::DateBox>(edit, "DT2")
                ->setDate(d(2009, 1, 1)); // before the start: accepted as it is
            control<QPushButton>(edit, "SaveButton")->click();
        });
        // The modifiers are passed in directly instead of being read from the keyboard.
        m_form.InsertButtonClick(c.modifiers);
        ASSERT_EQ(answer.count(), 1);
        EXPECT_EQ(caption, "Новый шаблон");
        EXPECT_EQ(offered.BEGINFROM, c.offered.BEGINFROM);
        EXPECT_EQ(offered.ENDTO, c.offered.ENDTO);
        EXPECT_EQ(offered.KNAME, c.offered.KNAME);
        EXPECT_EQ(offered.EXTPARAM, c.offered.EXTPARAM);
        EXPECT_EQ(offered.EXTPARAM_INFO, c.offered.EXTPARAM_INFO);
        EXPECT_EQ(offered.VERIFI_IDS, c.offered.VERIFI_IDS);

        // The ID returned by the insert must land in the new row, or the reads below would have
        // nothing to query.
        const QVariant id = m_form.reports().fieldValue("ID");
        ASSERT_FALSE(id.isNull()) << "the returned ID is put into the new row";
        EXPECT_EQ(column(id.toInt(), "KNAME").toString(), "E_NEW");
        EXPECT_EQ(column(id.toInt(), "BEGINFROM").toDate(), c.offered.BEGINFROM);
        EXPECT_EQ(column(id.toInt(), "ENDTO").toDate(), d(2009, 1, 1));
        EXPECT_EQ(column(id.toInt(), "EXTPARAM_INFO").toString(), c.offered.EXTPARAM_INFO);
        EXPECT_EQ(column(id.toInt(), "VERIFI_IDS").toString(), c.offered.VERIFI_IDS);
        // Adding never copies template bytes, even with Shift.
        EXPECT_TRUE(column(id.toInt(), "REPORT").isNull());
    }
}

TEST_F(TemplateFormTest, CancelledAddWritesNothingAndAnEmptyListOffersNoKey) {
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    QString offeredKey = QStringLiteral("?");
    DialogInterceptor cancel([&](QDialog& dialog) {
        offeredKey = control<QLineEdit>(dynamic_cast<TTemplateEdit&>(dialog), "Edit1")->text();
        dialog.reject();
    });
    // With an empty list there is no current row, so even Shift offers an empty key; cancelling
    // inserts nothing, and a refresh confirms nothing reached the database.
    m_form.InsertButtonClick(Qt::ShiftModifier);
    EXPECT_EQ(offeredKey, "");
    EXPECT_EQ(m_form.reports().recordCount(), 0);
    m_form.RefreshList();
    EXPECT_EQ(m_form.reports().recordCount(), 0);
}

TEST_F(TemplateFormTest, ChangeRewritesTheSixFieldsAndKeepsTheBytes) {
    const QByteArray bytes = labelTemplate("акт");
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2021, 12, 31), bytes, "akt.vrt");
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    selectId(id);
    QString caption;
    TemplateVersionFields offered;
    DialogInterceptor answer([&](QDialog& dialog) {
        auto& edit = dynamic_cast<TTemplateEdit&>(dialog);
        caption = edit.windowTitle();
        offered = edit.fields();
        // The dialog edits exactly six fields; REPORT and FILENAME are outside it and must survive
        // the update.
        edit.setFields({d(2022, 1, 1), d(2022, 12, 31), "E_AKT_NEW", "p", "опис", "7"});
        control<QPushButton>(edit, "SaveButton")->click();
    });
    control<QAbstractButton>(m_form, "UpdateButton")->click();
    ASSERT_EQ(answer.count(), 1);
    EXPECT_NE(caption, "Новый шаблон");
    EXPECT_EQ(offered.KNAME, "E_AKT");
    EXPECT_EQ(offered.BEGINFROM, d(2021, 1, 1));
    EXPECT_EQ(column(id, "KNAME").toString(), "E_AKT_NEW");
    EXPECT_EQ(column(id, "BEGINFROM").toDate(), d(2022, 1, 1));
    EXPECT_EQ(column(id, "ENDTO").toDate(), d(2022, 12, 31));
    EXPECT_EQ(column(id, "EXTPARAM").toString(), "p");
    EXPECT_EQ(column(id, "VERIFI_IDS").toString(), "7");
    EXPECT_EQ(column(id, "REPORT").toByteArray(), bytes);
    EXPECT_EQ(column(id, "FILENAME").toString(), "akt.vrt");
}

TEST_F(TemplateFormTest, ChangeWithoutARowOpensNothing) {
    show();
    DialogInterceptor answer([](QDialog& dialog) { dialog.accept(); });
    // Without a current row neither the edit dialog nor the file dialog may open.
    control<QAbstractButton>(m_form, "UpdateButton")->click();
    control<QAbstractButton>(m_form, "LoadButton")->click();
    EXPECT_EQ(answer.count(), 0);
    EXPECT_EQ(m_openDialog.calls, 0);
}

TEST_F(TemplateFormTest, DeleteAsksFirstAndAPendingEditIsOnlyPosted) {
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2030, 12, 31));
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    selectId(id);

    // Leaves the dataset with an unposted edit, so the first Delete click only posts it and asks
    // nothing.
    m_form.reports().setFieldValue("INFO", QStringLiteral("правка"));
    control<QAbstractButton>(m_form, "DeleteButton")->click();
    EXPECT_TRUE(m_messages.requests().isEmpty()) << "no question while an edit is pending";
    EXPECT_EQ(column(id, "INFO").toString(), "правка");

    // Answers are queued before the click; No keeps the row, the next Yes deletes it from both the
    // database and the list.
    m_messages.addAnswer(QMessageBox::No);
    control<QAbstractButton>(m_form, "DeleteButton")->click();
    ASSERT_EQ(m_messages.requests().size(), 1);
    const widgets::MessageRequest& ask = m_messages.requests()[0];
    EXPECT_EQ(ask.caption, "Внимание");
    EXPECT_EQ(ask.text, "Удалить документ");
    EXPECT_EQ(ask.icon, QMessageBox::Question);
    EXPECT_EQ(ask.defaultButton, QMessageBox::No);
    EXPECT_EQ(column(id, "ID").toInt(), id);

    m_messages.addAnswer(QMessageBox::Yes);
    control<QAbstractButton>(m_form, "DeleteButton")->click();
    EXPECT_TRUE(column(id, "ID").isNull());
    EXPECT_EQ(m_form.reports().recordCount(), 0);
}

TEST_F(TemplateFormTest, LoadingFilesStoresBytesWithCrcAndKeepsTheFirstFileName) {
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2030, 12, 31));
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    const QByteArray first = labelTemplate("первый");
    const QByteArray second = labelTemplate("второй");
    writeFile(dir("akt.vrt"), first);
    writeFile(dir("akt2.vrt"), second);
    writeFile(dir("akt.PHP"), "<?php echo 1;");

    struct Case {
        const char* file;
        QByteArray bytes;        // REPORT afterwards
        const char* fileName;    // FILENAME afterwards
        const char* preselected; // the version's own entry of the filter
    };
    // The preselected filter entry comes from the version's file name: with none it is "Шаблон
    // (.*)", after akt.vrt it uses the base name akt. Later files never rename the version, and a
    // PHP file, whatever the extension's case, leaves the stored bytes.
    const Case cases[] = {
        {"akt.vrt", first, "akt.vrt", "Шаблон (.*)"},
        {"akt2.vrt", second, "akt.vrt", "Шаблон (akt.*)"}, // the first file's name stays
        {"akt.PHP", second, "akt.vrt", "Шаблон (akt.*)"},  // a PHP file leaves the bytes
    };
    for (const Case& c : cases) {
        selectId(id);
        m_openDialog.answer = dir(QString::fromUtf8(c.file));
        control<QAbstractButton>(m_form, "LoadButton")->click();
        EXPECT_EQ(m_openDialog.preselected, QString::fromUtf8(c.preselected)) << c.file;
        EXPECT_EQ(m_openDialog.offeredFilter,
                  "Шаблон Vorlan (*.vrt);;Шаблон PHP (*.php);;Все файлы (*.*);;" + m_openDialog.preselected);
        EXPECT_EQ(column(id, "REPORT").toByteArray(), c.bytes) << c.file;
        // The stored CRC32 must equal db::crc32Of of the bytes now in REPORT.
        EXPECT_EQ(column(id, "CRC32").toLongLong(), qint64(db::crc32Of(c.bytes))) << c.file;
        EXPECT_EQ(column(id, "FILENAME").toString(), c.fileName) << c.file;
        // The grid row is re-read after loading, so its file name column matches the database.
        EXPECT_EQ(m_form.reports().fieldValue("FILENAME_T").toString(), c.fileName) << "the row is refreshed";
    }
    EXPECT_TRUE(m_messages.requests().isEmpty());

    // A PHP file into a version without a file name gives it the name only.
    const int php = addVersion("E_PHP", d(2021, 1, 1), d(2030, 12, 31));
    // A version inserted behind the form's back is listed only after a refresh.
    m_form.RefreshList();
    selectId(php);
    m_openDialog.answer = dir("akt.PHP");
    control<QAbstractButton>(m_form, "LoadButton")->click();
    EXPECT_EQ(column(php, "FILENAME").toString(), "akt.PHP");
    EXPECT_TRUE(column(php, "REPORT").isNull());
    EXPECT_TRUE(column(php, "CRC32").isNull());
}

TEST_F(TemplateFormTest, BrokenOrMissingTemplateFileIsRefusedAndNothingWritten) {
    const QByteArray stored = labelTemplate("старый");
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2030, 12, 31), stored, "akt.vrt");
    // A matching CRC is stored first so the checks can show it is untouched after a refused load.
    m_fdb->execEdit("update REPORT_TEMPLATE set CRC32=:C where ID=:ID",
                    {{"C", qint64(db::crc32Of(stored))}, {"ID", id}});
    writeFile(dir("broken.vrt"), "<report name=\"x\"><reportTitle");
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    for (const char* file : {"broken.vrt", "missing.vrt"}) {
        selectId(id);
        // A fresh interceptor per file, so each load must show exactly one message, naming that
        // file.
        widgets::MessageInterceptor shown;
        m_openDialog.answer = dir(QString::fromUtf8(file));
        control<QAbstractButton>(m_form, "LoadButton")->click();
        ASSERT_EQ(shown.requests().size(), 1) << file;
        EXPECT_TRUE(shown.requests()[0].text.contains(QString::fromUtf8(file))) << file;
        EXPECT_EQ(column(id, "REPORT").toByteArray(), stored) << file;
        EXPECT_EQ(column(id, "CRC32").toLongLong(), qint64(db::crc32Of(stored))) << file;
        EXPECT_EQ(column(id, "FILENAME").toString(), "akt.vrt") << file;
        // After a refused load the dataset is back in Browse, with no edit left pending.
        EXPECT_EQ(m_form.reports().state(), db::DataSet::State::Browse) << file;
    }
}

TEST_F(TemplateFormTest, SavingWritesTheStoredBytesOnlyForTheFirstFilterEntry) {
    const QByteArray bytes = labelTemplate("сохранить");
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2030, 12, 31), bytes, "akt.vrt");
    const int empty = addVersion("E_EMPTY", d(2021, 1, 1), d(2030, 12, 31), {}, "empty.vrt");
    // The save dialog is offered this folder joined with the version's stored file name.
    m_form.DefSaveDir = m_tmp.path();
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();

    selectId(id);
    m_saveDialog.answer = dir("out.vrt");
    control<QAbstractButton>(m_form, "SaveButton")->click();
    EXPECT_EQ(m_saveDialog.offeredDir, dir("akt.vrt"));
    // Both filter entries are built from the stored name's base; the first, the Vorlan template,
    // is preselected.
    EXPECT_EQ(m_saveDialog.offeredFilter, "Шаблон Vorlan (akt.vrt);;Шаблон PHP (akt.php)");
    EXPECT_EQ(m_saveDialog.preselected, "Шаблон Vorlan (akt.vrt)");
    EXPECT_EQ(readFile(dir("out.vrt")), bytes) << "round trip";

    // Saving under the first entry forces the .vrt extension, so "renamed.Php" is written as
    // "renamed.vrt".
    m_saveDialog.answer = dir("renamed.Php");
    control<QAbstractButton>(m_form, "SaveButton")->click();
    EXPECT_FALSE(QFile::exists(dir("renamed.Php")));
    EXPECT_EQ(readFile(dir("renamed.vrt")), bytes);

    m_saveDialog.answer = dir("second.php");
    // Choosing the PHP entry writes no file under either extension and shows no message.
    m_saveDialog.answerFilter = "Шаблон PHP (akt.php)";
    control<QAbstractButton>(m_form, "SaveButton")->click();
    EXPECT_FALSE(QFile::exists(dir("second.php")));
    EXPECT_FALSE(QFile::exists(dir("second.vrt")));
    // Cleared so later saves keep the preselected entry.
    m_saveDialog.answerFilter.clear();
    EXPECT_TRUE(m_messages.requests().isEmpty());

    // A version without bytes shows one message and creates no file.
    selectId(empty);
    m_saveDialog.answer = dir("empty.vrt");
    control<QAbstractButton>(m_form, "SaveButton")->click();
    ASSERT_EQ(m_messages.requests().size(), 1);
    EXPECT_EQ(m_messages.requests()[0].text, "Файл не прикреплен");
    EXPECT_FALSE(QFile::exists(dir("empty.vrt")));
}

TEST_F(TemplateFormTest, CellEditIsPostedWhenTheWindowCloses) {
    const int id = addVersion("E_AKT", d(2021, 1, 1), d(2030, 12, 31), labelTemplate("акт"));
    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    selectId(id);
    widgets::DataGridModel& model = *m_form.grid()->model();
    const int row = m_form.grid()->currentRow();
    // The grid accepts an INFO edit but refuses KNAME; the pending edit is posted when the window
    // closes, and the update leaves REPORT unchanged.
    ASSERT_TRUE(model.setData(model.index(row, m_form.grid()->columnIndex("INFO")),
                              QStringLiteral("примечание"), Qt::EditRole));
    ASSERT_FALSE(model.setData(model.index(row, m_form.grid()->columnIndex("KNAME")), QStringLiteral("X"),
                               Qt::EditRole))
        << "the key is not edited in the grid";
    control<QAbstractButton>(m_form, "CloseButton")->click();
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_EQ(column(id, "INFO").toString(), "примечание");
    EXPECT_EQ(column(id, "KNAME").toString(), "E_AKT");
    EXPECT_EQ(column(id, "REPORT").toByteArray(), labelTemplate("акт")) << "the update keeps the bytes";
}

TEST_F(TemplateFormTest, ClearingTheCacheMakesPrintingReadTheNewlyLoadedBytes) {
    const QByteArray before = labelTemplate("до");
    const QByteArray after = labelTemplate("после");
    const int id = addVersion("E_AKT", d(2020, 1, 1), d(2030, 12, 31), before, "akt.vrt");
    // The cache is filled once; FindReport gives the index of the matching version in
    // DocumentCach.
    m_store.LoadDocumentCache();
    const QDate today = d(2024, 5, 1);
    ASSERT_EQ(m_store.FindReport("E_AKT", today), 0);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate, before);

    control<QCheckBox>(m_form, "DT1Check")->setChecked(false);
    show();
    selectId(id);
    writeFile(dir("akt.vrt"), after);
    m_openDialog.answer = dir("akt.vrt");
    control<QAbstractButton>(m_form, "LoadButton")->click();
    ASSERT_EQ(column(id, "REPORT").toByteArray(), after);
    // Loading a new file updates the database, but the cached Temlate keeps the old bytes.
    m_store.FindReport("E_AKT", today);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate, before) << "bytes already read stay until cleared";

    // Clearing keeps the single entry, and the next FindReport reads the newly loaded bytes again.
    control<QAbstractButton>(m_form, "ClearCacheButton")->click();
    EXPECT_EQ(m_store.DocumentCach().size(), 1u);
    m_store.FindReport("E_AKT", today);
    EXPECT_EQ(m_store.DocumentCach()[0].Temlate, after);
}

TEST_F(TemplateFormTest, OpensMaximisedInTheFrameAndEscapeClosesAndFreesIt) {
    QMdiArea area;
    area.resize(900, 500);
    area.show();
    // The window is opened by its menu key; QPointer becomes null when the object is deleted,
    // which the end of the test checks.
    QPointer<TTemplate_form> child = qobject_cast<TTemplate_form*>(
        app::OpenMenuWindow("ReportTempl", frame::WindowContext{*m_fdb, &m_store}, area));
    ASSERT_TRUE(child);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(child->reports().isActive()) << "the list is opened when the window is shown";

    area.activateWindow();
    // Offscreen, the area has to be made the active window by hand so the Escape key reaches the
    // focused grid.
    QApplication::setActiveWindow(&area);
    child->grid()->view()->setFocus();
    QTest::keyClick(child->grid()->view(), Qt::Key_Escape);
    // Escape schedules deletion; delivering the pending DeferredDelete events is what actually
    // frees the window and its frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(child);
    EXPECT_FALSE(frame);
}

// Saves a picture of the window when VORLAN_SHOT_DIR names a folder.
TEST_F(TemplateFormTest, Screenshot) {
    const QString shots = qEnvironmentVariable("VORLAN_SHOT_DIR");
    // Skipped unless VORLAN_SHOT_DIR is set, so normal runs write no files.
    if (shots.isEmpty()) GTEST_SKIP() << "VORLAN_SHOT_DIR is not set";
    addVersion("E_AKT", d(2018, 1, 1), d(2023, 12, 31), labelTemplate("акт"), "akt.vrt");
    // A second E_AKT version with later dates puts two versions of one key in the picture.
    addVersion("E_AKT", d(2024, 1, 1), d(2030, 12, 31), labelTemplate("акт 2024"), "akt_2024.vrt");
    addVersion("E_TALON_NEW", d(2020, 1, 1), d(2030, 12, 31), labelTemplate("талон"), "talon.vrt");
    addVersion("E_REP1", d(2020, 1, 1), {});
    m_form.resize(1200, 420);
    show();
    QDir().mkpath(shots);
    EXPECT_TRUE(m_form.grab().save(shots + QStringLiteral("/template_form.png")));
    TTemplateEdit edit;
    edit.setWindowTitle(QStringLiteral("Новый шаблон"));
    EXPECT_TRUE(edit.grab().save(shots + QStringLiteral("/template_edit.png")));
}

} // namespace
