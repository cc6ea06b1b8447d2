// The user administration against a demo database, offscreen: the letter strip, the user dialog, the
// rights of many users, the rights filter on a real list, the last administrator, the operator card read
// back with zbar, and "Войти" starting the program's start-up as the chosen user.
#include "support/Controls.h"
#include "support/DemoSession.h"
#include "support/Tools.h"

#include "access/Login.h"
#include "access/RightsTree.h"
#include "access/Users.h"
#include "access/admin/AdminConsole.h"
#include "access/ui/TRightsForm.h"
#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "db/NoPasswordHash.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "refdata/ui/SelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/ReportOutput.h"
#include "reports/engine/ui/ReportPreview.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace vorlan;
using namespace vorlan::access;
using vorlan::testing::control;
using widgets::DialogInterceptor;
using widgets::MessageInterceptor;

namespace {

// Each test works on the base fixture's demo database through m_fdb; the helpers below write and
// read rows directly with SQL, so the window under test finds them when it opens.
class AdminConsoleTest : public vorlan::testing::DemoSessionTest<AdminConsoleTest> {
public:
    static constexpr char kDemoName[] = "admin";
    static constexpr int kDemoActs = 10;

    // The demo database with the operator card's template of the source tree.
    static void SetUpTestSuite() {
        // Only the operator card's template is copied into a scratch directory, so installing that
        // directory must add exactly one template; the directory is deleted when the function
        // returns, after the install.
        DemoSessionTest::SetUpTestSuite();
        QTemporaryDir templates;
        QFile::copy(db::defaultTemplatesDir() + QStringLiteral("/E_OPERATORKARD.vrt"),
                    templates.filePath(QStringLiteral("E_OPERATORKARD.vrt")));
        ASSERT_EQ(db::installDefaultTemplates(*demo->db, templates.path()), 1);
    }

protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        // The template store is built on the session's connection and its document cache filled
        // before any window takes it.
        m_store = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_store->LoadDocumentCache();
        m_selection = std::make_unique<refdata::FDBPoligonInterface>(*m_fdb);
    }
    void TearDown() override {
        // Released in reverse order of creation and before the base teardown, since both were
        // built on *m_fdb.
        m_selection.reset();
        m_store.reset();
        DemoSessionTest::TearDown();
    }
    // Each call makes a fresh window over the shared store and landfill selection; it is shown, so
    // the letter strip has the height its cell rectangles are computed from.
    std::unique_ptr<TUserMenager> openWindow() {
        auto w =
            std::make_unique<TUserMenager>(frame::WindowContext{*m_fdb, m_store.get(), m_selection.get()});
        w->show();
        return w;
    }
    // Every row of the query, each as a list of its column values, collected through the read
    // callback; an empty list when nothing matches.
    QList<QVariantList> rows(const QString& sql, const db::Params& params = {}) {
        QList<QVariantList> out;
        m_fdb->read({sql, params}, [&](const db::Query& q) { out << q.row(); });
        return out;
    }
    // The first column of the first row, as readValue returns it.
    QVariant scalar(const QString& sql, const db::Params& params = {}) {
        return m_fdb->readValue({sql, params});
    }
    // Inserts one user in its own committed transaction with digest 'X', region 27 and USERID 5,
    // and returns the IND the returning clause gives; DEL and RIGHTS are stored as passed, so
    // tests can make deleted or closed users directly.
    int addUser(const QString& name, int type, int del, const QString& rights, int poligon = 0) {
        QVariant ind;
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedWriteNoWait);
        db::Query q(
            m_fdb->database(), tx,
            QStringLiteral("insert into USERS (USERNAME,HASH,INTERFASEID,DEL,RIGHTS,PROGVERSION,REALFIO,"
                           "REGION,POLIGONID,USERID) values (:U,'X',:T,:D,:R,'',:U,27,:P,5) returning IND"));
        q.bind(QStringLiteral("U"), name);
        q.bind(QStringLiteral("T"), type);
        q.bind(QStringLiteral("D"), del);
        q.bind(QStringLiteral("R"), rights);
        q.bind(QStringLiteral("P"), poligon);
        q.execute();
        // The returned IND is read before the query is closed and the transaction committed.
        ind = q.value(0);
        q.close();
        tx.commit();
        return ind.toInt();
    }
    // The window list's row holding the user with this IND, or -1 when the list does not show him,
    // as with a deleted user while deleted users are hidden.
    static int rowOf(const TUserMenager& w, int ind) {
        for (int r = 0; r < w.list().recordCount(); ++r)
            if (w.list().value(r, QStringLiteral("IND")).toInt() == ind) return r;
        return -1;
    }
    // The names are sorted so a comparison does not depend on the list's order.
    static QStringList names(const TUserMenager& w) {
        QStringList out;
        for (int r = 0; r < w.list().recordCount(); ++r)
            out << w.list().value(r, QStringLiteral("USERNAME")).toString();
        out.sort();
        return out;
    }
    // Searches the whole rights tree for an item whose text equals the name exactly; null when
    // none does, the first when several do.
    static QTreeWidgetItem* ruleItem(TRightsForm& form, const QString& name) {
        const auto found = form.treeView()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Works the user dialog: interface, region, full name, login, e-mail; then "Создать"/"Сохранить".
    static std::function<void(QDialog&)> fillUser(int type, const QString& fio, const QString& login,
                                                  const QString& email) {
        // The returned function is handed to a DialogInterceptor; region 27 matches the one
        // addUser stores, and clicking OKBtn submits the dialog as a user would.
        return [=](QDialog& d) {
            control<QComboBox>(d, "ComboBox1")->setCurrentIndex(type);
            control<refdata::TSpravochikSelectBox>(d, "RegionBox")
                ->setSelected({27, QStringLiteral("Х"), {}});
            control<QLineEdit>(d, "FIO")->setText(fio);
            control<QLineEdit>(d, "Edit1")->setText(login);
            control<QLineEdit>(d, "Email")->setText(email);
            control<QPushButton>(d, "OKBtn")->click();
        };
    }

    std::unique_ptr<reports::TemplateStore> m_store;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
};

// Петров and Сидоров are live and Павлов has DEL 1; `all` counts every user whose DEL is not 1,
// which is what the window lists before any click.
TEST_F(AdminConsoleTest, LetterStripFiltersTheList) {
    addUser(QStringLiteral("Петров"), 1, 0, {});
    addUser(QStringLiteral("Павлов"), 1, 1, {});
    addUser(QStringLiteral("Сидоров"), 1, 0, {});
    auto w = openWindow();
    const int all = scalar(QStringLiteral("select count(*) from USERS where DEL<>1")).toInt();
    EXPECT_EQ(w->list().recordCount(), all);
    auto* strip = control<QWidget>(*w, "PaintBox1");
    const auto click = [&](int cell) {
        // A strip cell's rectangle from the width of "Ш" in the strip's font and the strip's
        // height; the click goes to its centre.
        const QRect r = letterCellRect(cell, strip->fontMetrics().horizontalAdvance(QStringLiteral("Ш")),
                                       strip->height());
        QTest::mouseClick(strip, Qt::LeftButton, {}, r.center());
    };
    // Cells are numbered one above the letter's index in letterStrip(), so the П cell is that
    // index plus 1; Павлов is deleted, so only Петров is listed.
    click(int(letterStrip().indexOf(u'П')) + 1);
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("Петров")});
    click(kShowDeletedCell); // deleted users too
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("Павлов"), QStringLiteral("Петров")}));
    // Cell 30 clears the letter while deleted users are still shown, so the list holds every row
    // of USERS; the next click hides deleted users again and the count returns to `all`.
    click(30); // "©": no letter
    EXPECT_EQ(w->list().recordCount(), scalar(QStringLiteral("select count(*) from USERS")).toInt());
    click(kShowDeletedCell);
    EXPECT_EQ(w->list().recordCount(), all);
}

TEST_F(AdminConsoleTest, NewUsersThroughTheDialog) {
    auto w = openWindow();
    // The first live landfill's IND and name; the test needs at least one.
    const QList<QVariantList> landfill =
        rows(QStringLiteral("select first 1 IND, FNAME from POLIGONS where DEL=0"));
    ASSERT_EQ(landfill.size(), 1);
    const int poligon = landfill[0][0].toInt();
    {
        // A landfill operator without a landfill is refused and the dialog stays open.
        MessageInterceptor messages;
        // Interface 3 with no landfill chosen must give exactly one message, and no row named
        // nopol may be written.
        DialogInterceptor dialog(
            fillUser(3, QStringLiteral("Оператор Без Полигона"), QStringLiteral("nopol"), {}));
        w->InsertButtonClick();
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Необходимо указать конкретный Полигон"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from USERS where USERNAME='nopol'")).toInt(), 0);
    }
    {
        // With the window's landfill filter the landfill is preset and fixed; the e-mail only warns.
        control<refdata::TPoligonSelectBox>(*w, "PoligonBox")->Select(poligon, landfill[0][1].toString());
        EXPECT_EQ(w->filter().poligonId, poligon);
        MessageInterceptor messages;
        bool fixed = false;
        DialogInterceptor dialog([&](QDialog& d) {
            auto* box = control<refdata::TPoligonSelectBox>(d, "PoligonBox");
            // Read before fillUser clicks OK, while the dialog's landfill box still shows its
            // preset state: it must be disabled and hold the window's landfill.
            fixed = !box->isEnabled() && box->Poligon()._ID == poligon;
            // The login is given with surrounding spaces; the stored row is then looked up as
            // 'vesy1', so it must be saved trimmed.
            fillUser(3, QStringLiteral("Оператор Весов"), QStringLiteral("  vesy1 "),
                     QStringLiteral("vesy@host"))(d);
        });
        w->InsertButtonClick();
        EXPECT_TRUE(fixed);
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Email пользователя указан не верно"));
        // One row is expected, with the window's landfill, region 27, the no-password digest,
        // NOPROG as PROGVERSION, DEL 0, the e-mail as typed although it was warned about, and
        // USERID 0.
        const QList<QVariantList> stored = rows(QStringLiteral(
            "select INTERFASEID, POLIGONID, REGION, HASH, PROGVERSION, DEL, EMAIL, USERID from USERS "
            "where USERNAME='vesy1'"));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0][0].toInt(), 3);
        EXPECT_EQ(stored[0][1].toInt(), poligon);
        EXPECT_EQ(stored[0][2].toInt(), 27);
        EXPECT_EQ(stored[0][3].toString(), QString::fromLatin1(db::NoPasswordHash))
            << "Сбросить пароль is ticked";
        EXPECT_EQ(stored[0][4].toString(), QStringLiteral("NOPROG"));
        EXPECT_EQ(stored[0][5].toInt(), 0);
        EXPECT_EQ(stored[0][6].toString(), QStringLiteral("vesy@host"));
        EXPECT_EQ(stored[0][7].toInt(), 0);
    }
}

TEST_F(AdminConsoleTest, EditingAClosedUserReopensHim) {
    // A closed user: DEL 2, with rights a(b.0) and digest 'X' from addUser.
    const int ind = addUser(QStringLiteral("zakryt"), 1, 2, QStringLiteral("a(b.0)"));
    auto w = openWindow();
    const int row = rowOf(*w, ind);
    ASSERT_GE(row, 0);
    w->list().setCurrentRow(row);
    // In the dialog CheckBox2 must be disabled for this user; only the phone is changed before
    // saving.
    DialogInterceptor dialog([](QDialog& d) {
        EXPECT_FALSE(control<QCheckBox>(d, "CheckBox2")->isEnabled());
        control<QLineEdit>(d, "NTEL")->setText(QStringLiteral("123"));
        control<QPushButton>(d, "OKBtn")->click();
    });
    w->UpdateButtonClick();
    // After saving, DEL is back to 0 while the rights and the digest are what addUser wrote;
    // value(0) yields an empty list if the row is gone, so the checks fail rather than index out
    // of range.
    const QVariantList stored =
        rows(QStringLiteral("select DEL, NTEL, RIGHTS, HASH from USERS where IND=:I"), {{"I", ind}}).value(0);
    EXPECT_EQ(stored.value(0).toInt(), 0);
    EXPECT_EQ(stored.value(1).toString(), QStringLiteral("123"));
    EXPECT_EQ(stored.value(2).toString(), QStringLiteral("a(b.0)"));
    EXPECT_EQ(stored.value(3).toString(), QStringLiteral("X")) << "no password typed: the digest stays";
}

// Saving as a template and applying to all change every user of the type, deleted or not; the group
// tab changes the listed users of the type only.
TEST_F(AdminConsoleTest, RightsOfManyUsers) {
    // Three carriers of interface 2, live, deleted and closed, and one user of interface 1; all
    // four start with USERID 5.
    const int carrier = addUser(QStringLiteral("perevoz1"), 2, 0, QStringLiteral("q(r.0)"));
    const int carrierDeleted = addUser(QStringLiteral("perevoz2"), 2, 1, QStringLiteral("q(r.0)"));
    const int carrierClosed = addUser(QStringLiteral("perevoz3"), 2, 2, QStringLiteral("q(s.0)"));
    const int op = addUser(QStringLiteral("oper9"), 1, 0, QStringLiteral("q(r.0)"));
    auto w = openWindow();
    w->list().setCurrentRow(rowOf(*w, carrier));
    TRightsForm& editor = w->rightsForm();
    // The editor is loaded with one entry and must give back the same string, which is the rights
    // expected on every carrier below.
    editor.SetRigths(QStringLiteral("scanaktform(chk_dublicate.6)"), 0);
    const QString rights = editor.GetRight();
    ASSERT_EQ(rights, QStringLiteral("scanaktform(chk_dublicate.6)"));
    // A user's RIGHTS and USERID joined as "rights|userid", e.g. "q(r.0)|5" for the untouched
    // interface-1 user.
    const auto state = [&](int ind) {
        const QVariantList r =
            rows(QStringLiteral("select RIGHTS, USERID from USERS where IND=:I"), {{"I", ind}}).value(0);
        return r.value(0).toString() + u'|' + r.value(1).toString();
    };
    {
        // The interceptor answers Yes to the confirmation; N6Click writes the rights to all three
        // carriers, deleted and closed included, leaves USERID at 5 and leaves the interface-1
        // user alone.
        MessageInterceptor answers({QMessageBox::Yes});
        w->N6Click();
        EXPECT_EQ(answers.requests().value(0).caption, QStringLiteral("Предупреждение"));
        for (int ind : {carrier, carrierDeleted, carrierClosed})
            EXPECT_EQ(state(ind), rights + QStringLiteral("|5")) << ind;
        EXPECT_EQ(state(op), QStringLiteral("q(r.0)|5"));
    }
    {
        editor.SetRigths(QStringLiteral("takt_form(printakt.6)"), 0);
        w->list().setCurrentRow(rowOf(*w, carrier));
        MessageInterceptor answers({QMessageBox::Yes});
        // N3Click asks, then reports "Готова"; afterwards every carrier has the editor's new
        // rights and USERID 0, whatever its DEL.
        w->N3Click();
        ASSERT_EQ(answers.requests().size(), 2);
        EXPECT_EQ(answers.requests()[1].text, QStringLiteral("Готова"));
        for (int ind : {carrier, carrierDeleted, carrierClosed})
            EXPECT_EQ(state(ind), QStringLiteral("takt_form(printakt.6)|0")) << ind;
        EXPECT_EQ(state(op), QStringLiteral("q(r.0)|5"));
    }
    {
        // Group tab: tick "Показать удаленные" and add it to the carriers listed (not the deleted one).
        w->list().setCurrentRow(rowOf(*w, carrier));
        editor.setGroupTab(true);
        QTreeWidgetItem* item = ruleItem(editor, QStringLiteral("Показать удаленные"));
        ASSERT_NE(item, nullptr);
        // A double click marks the item "Выбрано" in the second column, choosing it for the group
        // change.
        editor.VirtualTreeDblClick(item);
        EXPECT_EQ(item->text(1), QStringLiteral("Выбрано"));
        MessageInterceptor answers({QMessageBox::Yes});
        // Only carriers the list shows get the entry appended after their current rights; the
        // deleted carrier is not listed, so it keeps takt_form(printakt.6).
        w->N3Click();
        const QString added = QStringLiteral("takt_form(printakt.6),scanaktform(chk_showdeleted.6)|0");
        EXPECT_EQ(state(carrier), added);
        EXPECT_EQ(state(carrierClosed), added);
        EXPECT_EQ(state(carrierDeleted), QStringLiteral("takt_form(printakt.6)|0"));
        EXPECT_EQ(state(op), QStringLiteral("q(r.0)|5"));
        // Switched back so the editor ends on its ordinary tab.
        editor.setGroupTab(false);
    }
}

// The rights filter's conditions on a real list: entries bound, "_" taken as itself, "all" entries
// found whatever their case.
TEST_F(AdminConsoleTest, RightsFilterOnTheUserList) {
    // All five names start with Ю, so the letter cell Ю restricts each query to these users; Ю5
    // differs from Ю1 only by X in place of "_".
    addUser(QStringLiteral("Ю1"), 1, 0, QStringLiteral("scanaktform(chk_dublicate.6)"));
    addUser(QStringLiteral("Ю2"), 1, 0, QStringLiteral("scanaktform(button3.0),all(TARIF_TKO.6)"));
    addUser(QStringLiteral("Ю3"), 1, 0, QStringLiteral("w(it's.0)"));
    addUser(QStringLiteral("Ю4"), 1, 0, QString());
    addUser(QStringLiteral("Ю5"), 1, 0, QStringLiteral("scanaktform(chkXdublicate.6)"));
    struct Case {
        const char* entries;
        bool allowed;
        const char* listed;
    };
    // With allowed false a case lists users having the entries, with allowed true those having
    // none of them: all(tarif_tko.6) drops Ю2 although its entry is upper case, and the last case
    // drops Ю1 and Ю2.
    const Case cases[] = {
        {"", false, "Ю1 Ю2 Ю3 Ю4 Ю5"}, // nothing ticked
        {"scanaktform(chk_dublicate.6)", false, "Ю1"},
        {"all(tarif_tko.6)", true, "Ю1 Ю3 Ю4 Ю5"},
        {"w(it's.0)", false, "Ю3"},
        {"scanaktform(chk_dublicate.6,button3.0)", true, "Ю3 Ю4 Ю5"},
    };
    for (const Case& c : cases) {
        RightsTree tree = {makeRule(QStringLiteral("r"), QString::fromUtf8(c.entries), c.allowed, false)};
        // An empty entry list leaves the rule unticked, so the first case applies no rights
        // condition and lists all five.
        tree[0].rule.Enabled = !QString::fromUtf8(c.entries).isEmpty();
        UserListFilter f;
        f.letterCell = int(letterStrip().indexOf(u'Ю')) + 1;
        // The rights condition goes into the filter beside the letter cell; column 1 of the list's
        // select is read as the user's name.
        f.rightsFilter = GetSelectedRightasSQLFilter(tree, QStringLiteral("U.RIGHTS"));
        QStringList listed;
        m_fdb->read(userListStatements(f).select,
                    [&](const db::Query& q) { listed << q.value(1).toString(); });
        listed.sort();
        EXPECT_EQ(listed.join(u' '), QString::fromUtf8(c.listed)) << c.entries;
    }
    // The filter window: a rule ticked there filters the window's list.
    auto w = openWindow();
    // The filter window opens on its group tab with the save button reading "Фильтровать"; ticking
    // "Совпадения по талонам" and pressing it filters the window's list.
    DialogInterceptor filter([&](QDialog& d) {
        auto& form = static_cast<TRightsForm&>(d);
        EXPECT_TRUE(form.isGroupTab());
        EXPECT_EQ(form.saveButton()->text(), QStringLiteral("Фильтровать"));
        form.VirtualTreeDblClick(ruleItem(form, QStringLiteral("Совпадения по талонам")));
        form.saveButton()->click();
    });
    w->SpeedButton5Click();
    // In the expected count "\_" with escape '\' matches a literal underscore, so Ю5's
    // chkXdublicate is not counted while Ю1 is; more than one user must carry the entry for the
    // check to mean anything.
    const int expected = scalar(QStringLiteral("select count(*) from USERS where DEL<>1 and RIGHTS like "
                                               "'%scanaktform(%chk\\_dublicate.6%)%' "
                                               "escape '\\'"))
                             .toInt();
    EXPECT_GT(expected, 1);
    EXPECT_EQ(w->list().recordCount(), expected);
}

TEST_F(AdminConsoleTest, TheLastAdministratorStays) {
    auto w = openWindow();
    // IND 1 is the demo's only live user of interface 0, as the next assertion requires.
    const int admin = rowOf(*w, 1);
    ASSERT_GE(admin, 0);
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from USERS where INTERFASEID=0 and DEL=0")).toInt(), 1);
    const auto adminState = [&] {
        return rows(QStringLiteral("select DEL, INTERFASEID from USERS where IND=1")).value(0);
    };
    {
        w->list().setCurrentRow(admin);
        // Answering Yes to the delete confirmation leads to a second message naming him the last
        // acting administrator, and his row keeps DEL 0 and interface 0.
        MessageInterceptor messages({QMessageBox::Yes});
        w->DeleteButtonClick();
        ASSERT_EQ(messages.requests().size(), 2);
        EXPECT_TRUE(
            messages.requests()[1].text.contains(QStringLiteral("последний действующий администратор")));
        EXPECT_EQ(adminState(), (QVariantList{0, 0}));
    }
    struct Change {
        const char* field;
        int value;
    };
    // Closing him with DEL 2 or 3, or moving him to interface 1, in the grid must fail to post;
    // cancel drops the pending edit before the next change.
    for (const Change c : {Change{"DEL", 2}, Change{"DEL", 3}, Change{"INTERFASEID", 1}}) {
        w->list().setCurrentRow(rowOf(*w, 1));
        MessageInterceptor messages;
        w->list().setFieldValue(QLatin1String(c.field), c.value);
        EXPECT_FALSE(w->postPending()) << c.field;
        w->list().cancel();
        EXPECT_EQ(adminState(), (QVariantList{0, 0})) << c.field;
    }
    // With a second administrator the first may be closed.
    addUser(QStringLiteral("admin2"), 0, 0, {});
    // The list is reread so it holds the second administrator before the edit.
    w->refresh();
    w->list().setCurrentRow(rowOf(*w, 1));
    w->list().setFieldValue(QStringLiteral("DEL"), 2);
    // With a second live administrator the same change now posts and DEL 2 is stored.
    EXPECT_TRUE(w->postPending());
    EXPECT_EQ(adminState(), (QVariantList{2, 0}));
    // The administrator is reopened directly in the database, leaving his row as the test found
    // it.
    m_fdb->execEdit(QStringLiteral("update USERS set DEL=0 where IND=1"));
}

TEST_F(AdminConsoleTest, OperatorCardCarriesTheOperatorsCode) {
    // The card is checked by rendering its PDF with pdftoppm and reading it with zbarimg, so the
    // test is skipped without them.
    if (!vorlan::testing::scanToolsPresent()) GTEST_SKIP() << "zbarimg or pdftoppm missing";
    // The lowest-IND live user of interface 3, with his IND, landfill and login.
    const QVariantList op = rows(QStringLiteral("select first 1 IND, POLIGONID, USERNAME from USERS where "
                                                "INTERFASEID=3 and DEL=0 order by IND"))
                                .value(0);
    ASSERT_EQ(op.size(), 3);
    auto w = openWindow();
    {
        w->list().setCurrentRow(rowOf(*w, 1));
        MessageInterceptor messages;
        // For IND 1 the card is refused with one message.
        w->BitBtn2Click();
        EXPECT_EQ(messages.requests().value(0).text, QStringLiteral("Для данного пользователя нельзя"));
    }
    w->list().setCurrentRow(rowOf(*w, op[0].toInt()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    // The preview dialog is intercepted: its document is exported to card.pdf and the dialog
    // rejected, so BitBtn2Click returns.
    DialogInterceptor preview([&](QDialog& d) {
        auto* p = qobject_cast<reports::ReportPreview*>(&d);
        ASSERT_NE(p, nullptr);
        QString error;
        EXPECT_TRUE(reports::exportPdf(p->document(), pdf, {}, &error)) << error.toStdString();
        d.reject();
    });
    MessageInterceptor messages;
    w->BitBtn2Click();
    // On failure the first message shown is printed, which tells why no preview came.
    ASSERT_EQ(preview.count(), 1) << messages.requests().value(0).text.toStdString();
    const QString png = vorlan::testing::renderPage(pdf, 1, dir.filePath(QStringLiteral("card")));
    const QStringList codes = vorlan::testing::scannedCodes(png);
    ASSERT_EQ(codes.size(), 1);
    // The card's single code is "u1 IND POLIGONID login|" with the login lower-cased, e.g. "u1 12
    // 4 oper|" for IND 12, landfill 4 and login Oper.
    EXPECT_EQ(
        codes[0],
        QStringLiteral("u1 %1 %2 %3|").arg(op[0].toInt()).arg(op[1].toInt()).arg(op[2].toString().toLower()));
}

// "Войти" starts the program's start-up as the chosen user; the digest is not on its command line.
TEST_F(AdminConsoleTest, LogInAsTheUserWithoutTheDigestOnTheCommandLine) {
    // A real digest of operator27's password is stored and PROGVERSION cleared, so the test can
    // check that this digest never appears in the started copy's arguments.
    const QString digest = getHash_U(QStringLiteral("operator27"), QStringLiteral("secret1"));
    m_fdb->execEdit(QStringLiteral("update USERS set HASH=:H, PROGVERSION='' where USERNAME='operator27'"),
                    {{QStringLiteral("H"), digest}});
    const int ind = scalar(QStringLiteral("select IND from USERS where USERNAME='operator27'")).toInt();
    QTemporaryDir dir;
    {
        QFile config(dir.filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The config points the started copy at the demo database's file path.
        config.write("[Connection]\nLocalPath=" + demo->params.path.toUtf8() + "\n");
    }
    const QString out = dir.filePath(QStringLiteral("probe.txt"));
    // Both variables go into the test's environment for the probe to find: the working directory
    // and the file whose text waitFor reads.
    qputenv("VORLAN_PROBE_DIR", dir.path().toUtf8());
    qputenv("VORLAN_PROBE_OUT", out.toUtf8());
    // Polls the output file every 50 ms for up to 120 s and returns its text once it holds the
    // mark or "EXIT:", so a copy that ends early is not waited for; on timeout it returns an empty
    // string.
    const auto waitFor = [&](const QString& mark) {
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            QFile f(out);
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                if (text.contains(mark) || text.contains(QStringLiteral("EXIT:"))) return text;
            }
            QThread::msleep(50);
        }
        return QString();
    };

    auto w = openWindow();
    // The probe named by AUTOLOGIN_PROBE is started in place of the program.
    w->setUserProgram(QStringLiteral(AUTOLOGIN_PROBE));
    w->list().setCurrentRow(rowOf(*w, ind));
    w->UserInProgrammClick();
    ASSERT_GT(w->lastStartedPid(), 0);
    const QString text = waitFor(QStringLiteral("USER:"));
    EXPECT_TRUE(text.contains(QStringLiteral("USER:%1").arg(ind))) << text.toStdString();
    // /proc/<pid>/cmdline holds the running copy's arguments separated by NUL bytes and can be
    // opened only while the process exists, so it is read before the copy is killed.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(w->lastStartedPid()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly)) << "the copy is still running";
    const QByteArray args = cmdline.readAll();
    EXPECT_TRUE(args.contains("\\noupdate"));
    EXPECT_FALSE(args.contains(digest.toLatin1())) << args.toStdString();
    EXPECT_FALSE(args.contains("\\autologin"));
    ::kill(pid_t(w->lastStartedPid()), SIGKILL);

    // A user without a password: the copy says so and ends.
    QFile::remove(out);
    // The old output was removed so the first copy's USER: text cannot satisfy the wait;
    // operator63 is the user without a password.
    const int fresh = scalar(QStringLiteral("select IND from USERS where USERNAME='operator63'")).toInt();
    w->list().setCurrentRow(rowOf(*w, fresh));
    w->UserInProgrammClick();
    // The copy must report that setting a password is unavailable and exit with code 1.
    const QString refused = waitFor(QStringLiteral("EXIT:"));
    EXPECT_TRUE(refused.contains(QStringLiteral("MESSAGE:Установка пароля не доступна")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("EXIT:1"))) << refused.toStdString();
}

} // namespace
