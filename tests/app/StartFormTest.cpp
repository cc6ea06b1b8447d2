/*
 * Drives the main window, TStartForm, over scratch databases. Each test builds a TFDB session,
 * sets CurrentUser fields, then builds and shows the form. Tests check which menu entries appear
 * for a user number, interface type and rights string, and the title. They also cover which item
 * actions run, SelectSqlOf on grids, windows opened as MDI children and the default size. The last
 * tests cover rights of the demo users and uploading a module file into UPDATE_PROGRAMM.
 */
#include "support/TestDatabase.h"

#include "access/RightsString.h"
#include "app/Startup.h"
#include "app/TStartForm.h"
#include "app/UploadModule.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/ui/ProprietorForm.h"
#include "reports/TemplateStore.h"
#include "reports/ui/TTemplateForm.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include "session/TFDB.h"
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorlan;

namespace {
// The captions of the visible top-level menu entries and whether an item is visible.
QStringList topLevel(app::TStartForm& w) {
    QStringList out;
    // Hidden entries are skipped, so the list holds only what the user sees, in menu-bar order.
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible()) out << a->text();
    return out;
}
bool visible(app::TStartForm& w, const char* name) {
    // A name is tried first as a submenu, whose visibility is that of its menuAction, then as an
    // item through menuItem. A name found as neither counts as hidden.
    if (auto* menu = w.findChild<QMenu*>(QLatin1String(name))) return menu->menuAction()->isVisible();
    QAction* a = w.menuItem(QLatin1String(name));
    return a && a->isVisible();
}
} // namespace

TEST(StartForm, MenuByRightsAndUser) {
    vorlan::testing::ScratchDatabase s("startform");
    struct Case {
        int ind;
        int interfaceType;
        const char* rights;
        QStringList top;
        bool reportTempl;
    };
    // User 1 with no rights still sees ReportTempl, and reporttempl.0 hides it. User 5 needs
    // reporttempl.6 to see it.
    const Case cases[] = {
        {5, 1, "", {"Акты"}, false},
        {5, 1, "startform(directory.6)", {"Справочники", "Акты"}, false},
        {5, 1, "startform(n3.6,n1.6)", {"Талоны", "Акты", "Администрирование"}, false},
        {5, 2, "startform(n3.6,n1.6,directory.6)", {"Справочники", "Акты"}, false}, // carrier representative
        {1, 0, "", {"Акты"}, true},
        {1, 0, "startform(reporttempl.0)", {"Акты"}, false},
        {5, 1, "startform(reporttempl.6)", {"Акты"}, true},
    };
    for (const auto& c : cases) {
        // A fresh session per case keeps user fields from carrying over. They are set before the
        // form is built and shown.
        session::TFDB fdb(s.params);
        fdb.CurrentUser.IND = c.ind;
        fdb.CurrentUser.INTERFASEID = uint8_t(c.interfaceType);
        fdb.CurrentUser.RIGHTS = QString::fromLatin1(c.rights);
        app::TStartForm w(fdb);
        w.show();
        EXPECT_EQ(topLevel(w), c.top) << c.rights;
        EXPECT_EQ(visible(w, "ReportTempl"), c.reportTempl) << c.rights;
        // The title carries no suffix in any of these cases.
        EXPECT_EQ(w.windowTitle(), "Vorlan  v. 22.8.30");
    }
}

TEST(StartForm, CaptionWithCounterpartyAndCarrierItemsDoNothing) {
    vorlan::testing::ScratchDatabase s("startform2");
    session::TFDB fdb(s.params);
    fdb.CurrentUser.IND = 7;
    fdb.CurrentUser.INTERFASEID = 2;
    fdb.CurrentUser.Carrier.Name = "ООО \"ЭкоТранс\"";
    app::TStartForm w(fdb);
    int opened = 0;
    // VesLimit gets its action with the extra true argument, yet it must not run for this user's
    // interface type. AvtoReg must run exactly once.
    w.setItemAction(
        "VesLimit", [&] { ++opened; }, true);
    w.setItemAction("AvtoReg", [&] { ++opened; });
    w.show();
    // With a carrier name set, the title gains " - " and that name.
    EXPECT_EQ(w.windowTitle(), "Vorlan  v. 22.8.30 - ООО \"ЭкоТранс\"");
    w.menuItem("VesLimit")->trigger(); // not for interface type 2
    EXPECT_EQ(opened, 0);
    w.menuItem("AvtoReg")->trigger();
    EXPECT_EQ(opened, 1);
}

TEST(StartForm, CtrlShiftSShowsTheStatementOfTheFocusedGrid) {
    vorlan::testing::ScratchDatabase s("shortcut");
    // The data set is given one read and one write transaction.
    db::Transaction read(*s.db, db::TransactionMode::ReadCommittedRead);
    db::Transaction write(*s.db, db::TransactionMode::ReadCommittedWriteNoWait);
    db::DataSet data(*s.db, read, write);
    data.setSelect({QString("select IND, FNAME from CARRIERS"), {}});
    data.open();
    QWidget window;
    auto* grid = new widgets::DataGrid(&window);
    grid->setDataSet(&data);
    auto* other = new QLineEdit(&window);
    // The grid's inner view yields the data set's select text unchanged.
    EXPECT_EQ(app::SelectSqlOf(grid->view()), "select IND, FNAME from CARRIERS");
    EXPECT_EQ(app::SelectSqlOf(other), ""); // outside a data grid: nothing
    EXPECT_EQ(app::SelectSqlOf(nullptr), "");
}

TEST(StartForm, MenuItemsOpenTheirWindowsAsChildren) {
    vorlan::testing::ScratchDatabase s("children");
    session::TFDB fdb(s.params);
    // The windows opened below need a live connection.
    ASSERT_TRUE(fdb.ConnectDatabase());
    fdb.CurrentUser.IND = 1;
    reports::TemplateStore store(fdb);
    app::TStartForm w(fdb);
    // The store is set before ReportTempl is triggered, since that item opens the template window.
    w.setTemplateStore(&store);
    w.show();
    w.menuItem("mnProprietor")->trigger();
    w.menuItem("KontrProm")->trigger();
    w.menuItem("ReportTempl")->trigger();
    const auto children = w.mdiArea()->subWindowList();
    // Children are listed in trigger order. KontrProm opens a TProprietorForm whose Ftype is 1.
    ASSERT_EQ(children.size(), 3);
    EXPECT_TRUE(qobject_cast<refdata::TProprietorForm*>(children[0]->widget()));
    EXPECT_EQ(qobject_cast<refdata::TProprietorForm*>(children[1]->widget())->Ftype, 1);
    EXPECT_TRUE(qobject_cast<reports::TTemplate_form*>(children[2]->widget()));
    w.close(); // every child is closed with the main window
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

// The main window opens inside the screen's free area, whatever the screen's size.
TEST(StartForm, DefaultSizeFitsTheScreen) {
    vorlan::testing::ScratchDatabase s("startform-size");
    session::TFDB fdb(s.params);
    app::TStartForm w(fdb);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.geometry()))
        << w.width() << "x" << w.height() << " on " << available.width() << "x" << available.height();
    EXPECT_LE(w.width(), 1200);
    EXPECT_LE(w.height(), 800);
    // The exact 1200x800 size is only required when the free area leaves a margin, at least
    // 1300x900. Smaller screens only need the window to fit.
    if (available.width() >= 1300 && available.height() >= 900) {
        EXPECT_EQ(w.size(), QSize(1200, 800));
    }
}

// The demo administrator reaches every window the main menu opens, "Администрирование" included, and a
// demo operator may fill the act card's weighing fields that the entry command offers him.
TEST(StartForm, DemoUsersReachWhatTheirTypeIsFor) {
    std::unique_ptr<vorlan::testing::ScratchDatabase> demo(
        vorlan::testing::newDemoDatabase("demorights", 20, 1));
    session::TFDB fdb(demo->params);
    ASSERT_TRUE(fdb.ConnectDatabase());
    // Reads the RIGHTS column of the USERS row with that USERNAME, each time in its own read
    // transaction.
    const auto rightsOf = [&](const char* user) {
        db::Transaction tx(fdb.database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(fdb.database(), tx, "select RIGHTS from USERS where USERNAME=:U");
        q.bind("U", QString::fromLatin1(user));
        return q.scalar().toString();
    };
    fdb.CurrentUser.IND = 1;
    fdb.CurrentUser.INTERFASEID = 0;
    fdb.CurrentUser.RIGHTS = rightsOf("admin");
    app::TStartForm w(fdb);
    w.show();
    for (const char* item : {"Directory", "mnProprietor", "KontrProm", "mnFKKO", "VesLimit", "AvtoReg", "N2",
                             "N3", "N4", "N5", "menu_vesy", "N8", "ReportTempl"})
        EXPECT_TRUE(visible(w, item)) << item;
    // The right checked is the item name in lower case plus ".6"; for example, "VesLimit" becomes
    // "veslimit.6".
    for (const char* item : {"mnFKKO", "VesLimit"})
        EXPECT_TRUE(access::HasRight(rightsOf("operator27"),
                                     QString::fromLatin1(item).toLower() + QStringLiteral(".6")))
            << item;
    EXPECT_TRUE(access::HasRight(rightsOf("operator27"), QStringLiteral("super_edit.7")));
}

// "Залить обновление": a cancelled dialog does nothing; a stored module and a module of no row say
// nothing; a file that cannot be read is shown and nothing is written.
TEST(StartForm, UploadingAModuleSpeaksOnlyOfAFailure) {
    vorlan::testing::ScratchDatabase s("upload");
    session::TFDB fdb(s.params);
    ASSERT_TRUE(fdb.ConnectDatabase());
    // The row IND 1 holds 'old' under the name 'Vorlan.exe'. The file written below is named
    // VORLAN.exe, and it still replaces these bytes.
    fdb.execEdit(QStringLiteral(
        "insert into UPDATE_PROGRAMM (IND, NAMEMODUL, MDATA) values (1, 'Vorlan.exe', 'old')"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("VORLAN.exe")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new build");
    file.close();
    const auto stored = [&] {
        return fdb.readValue({QStringLiteral("select MDATA from UPDATE_PROGRAMM where IND = 1"), {}})
            .toByteArray();
    };
    // An empty choice gives no message and no change. A missing file gives one message and keeps
    // 'old'. The readable file is stored with nothing said.
    const struct {
        QString chosen;
        int messages;
        QByteArray bytes;
    } cases[] = {
        {QString(), 0, "old"},
        {dir.filePath(QStringLiteral("missing.exe")), 1, "old"},
        {file.fileName(), 0, "new build"},
    };
    for (const auto& c : cases) {
        widgets::MessageInterceptor messages;
        // The file chooser is passed as a function of the parent widget that returns the chosen
        // path.
        app::uploadModuleFile(fdb, nullptr, [&](QWidget*) { return c.chosen; });
        EXPECT_EQ(messages.requests().size(), c.messages) << c.chosen.toStdString();
        EXPECT_EQ(stored(), c.bytes) << c.chosen.toStdString();
    }
    // other.exe matches no row of UPDATE_PROGRAMM.
    QFile other(dir.filePath(QStringLiteral("other.exe")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("x");
    other.close();
    widgets::MessageInterceptor messages;
    app::uploadModuleFile(fdb, nullptr, [&](QWidget*) { return other.fileName(); });
    EXPECT_TRUE(messages.requests().isEmpty()) << "no row of that name: nothing said";
    // The earlier upload stays as it was.
    EXPECT_EQ(stored(), QByteArray("new build"));
}
