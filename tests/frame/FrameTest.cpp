// The window frame: rights on the first show only, the kept grid layout, the command bar's standard
// buttons, and the main menu's windows opened with their rights and placement.
#include "support/Controls.h"
#include "support/DemoSession.h"

#include "app/MenuWindows.h"
#include "frame/CommandBar.h"
#include "frame/MdiChild.h"
#include "frame/WindowFrame.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "reports/TemplateStore.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using vorlan::testing::control;

namespace {

// Each test opens a fresh session on one demo database built once for the suite. Alongside it come
// a template store with its document cache loaded and a polygon selection interface.
class FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { demo = vorlan::testing::newDemoDatabase(QStringLiteral("frame"), 60, 1); }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        m_fdb = vorlan::testing::connectSession(*demo);
        ASSERT_TRUE(m_fdb);
        m_templates = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_templates->LoadDocumentCache();
        m_selection = std::make_unique<refdata::FDBPoligonInterface>(*m_fdb);
    }
    // m_selection is reset explicitly. m_templates is destroyed before m_fdb, since members go in
    // reverse declaration order and it was built from the session.
    void TearDown() override { m_selection.reset(); }
    // Bundles what the menu windows need. Templates and selection are passed as pointers, so a
    // context may lack them, as noTemplates does below.
    frame::WindowContext context() { return {*m_fdb, m_templates.get(), m_selection.get()}; }

    static vorlan::testing::ScratchDatabase* demo;
    std::unique_ptr<session::TFDB> m_fdb;
    std::unique_ptr<reports::TemplateStore> m_templates;
    std::unique_ptr<refdata::FDBPoligonInterface> m_selection;
};
vorlan::testing::ScratchDatabase* FrameTest::demo = nullptr;

// The rights are applied when the window is first shown, before `then`; a second show changes
// nothing the window did meanwhile.
TEST_F(FrameTest, RightsApplyOnTheFirstShowOnly) {
    // The rights name the window and button in lower case while the objects are named SomeWindow
    // and OkButton, so the match is expected to ignore case. This entry leaves OkButton disabled
    // once applied.
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("somewindow(okbutton.1)");
    QWidget window;
    window.setObjectName(QStringLiteral("SomeWindow"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setObjectName(QStringLiteral("OkButton"));
    int calls = 0;
    bool enabledAtThen = true;
    frame::ApplyRightsOnFirstShow(window, *m_fdb, QString(), [&] {
        ++calls;
        enabledAtThen = ok->isEnabled();
    });
    EXPECT_TRUE(ok->isEnabled()) << "nothing before the window is shown";
    window.show();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(enabledAtThen) << "`then` runs after the rights";
    // Re-enabling the button by hand and showing the window again checks that the rights are not
    // reapplied and that `then` is not called a second time.
    ok->setEnabled(true);
    window.hide();
    window.show();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(calls, 1);
}

// A grid's column widths come back for the same user and layout number after the window closed.
TEST_F(FrameTest, GridLayoutIsStoredOnCloseAndRestoredOnOpen) {
    // Each call builds a fresh window and grid with both columns at 80 before KeepGridLayout with
    // layout number 77. Any other width seen after the second call must have come from the stored
    // layout.
    const auto open = [&] {
        auto window = std::make_unique<QWidget>();
        auto* grid = new widgets::DataGrid(window.get());
        grid->addColumn(QStringLiteral("A"), QStringLiteral("А"), 80);
        grid->addColumn(QStringLiteral("B"), QStringLiteral("Б"), 80);
        frame::KeepGridLayout(*window, *grid, *m_fdb, 77);
        return std::make_pair(std::move(window), grid);
    };
    {
        auto [window, grid] = open();
        EXPECT_EQ(grid->columnWidth(1), 80);
        grid->setColumnWidth(1, 145);
        window->show();
        // Closing the shown window is what stores the widths. The window itself is destroyed when
        // the block ends, before the second open.
        window->close();
    }
    auto [window, grid] = open();
    EXPECT_EQ(grid->columnWidth(1), 145);
}

// Each standard command gets a button with a fixed object name, which rights strings address in
// lower case, and a Russian caption. Clicking the button emits triggered with its command, so six
// clicks give six entries.
TEST(CommandBar, StandardCommandsCarryTheNamesTheRightsAddress) {
    QWidget window;
    auto* bar = new frame::CommandBar(&window);
    const struct {
        frame::Command command;
        const char* name;
        const char* caption;
    } cases[] = {
        {frame::Command::Add, "InsertButton", "Добавить"},
        {frame::Command::Edit, "UpdateButton", "Изменить"},
        {frame::Command::Delete, "DeleteButton", "Удалить"},
        {frame::Command::Refresh, "RefreshButton", "Обновить"},
        {frame::Command::Export, "ExportButton", "Экспорт"},
        {frame::Command::Close, "CloseButton", "Закрыть"},
    };
    QList<frame::Command> triggered;
    QObject::connect(bar, &frame::CommandBar::triggered, [&](frame::Command c) { triggered << c; });
    for (const auto& c : cases) {
        QAbstractButton* button = bar->add(c.command);
        EXPECT_EQ(button, bar->button(c.command));
        EXPECT_EQ(button->objectName(), QLatin1String(c.name));
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        button->click();
    }
    EXPECT_EQ(triggered.size(), 6);
    EXPECT_EQ(triggered.last(), frame::Command::Close);
    // Adding Add again with its own object name and caption makes button(Add) return the new
    // button.
    QAbstractButton* own = bar->add(frame::Command::Add, "Button3", QStringLiteral("Ввод акта вручную"));
    EXPECT_EQ(own->objectName(), "Button3");
    EXPECT_EQ(bar->button(frame::Command::Add), own);
}

// Each window of the main menu opens in the area with its placement and the user's rights, and is
// freed when its frame closes.
TEST_F(FrameTest, MenuWindowsOpenWithTheirPlacementAndRights) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    // `visible` tells whether the rights left the button shown. An empty rights string still hides
    // KontrProm's DeleteButton, and mnFKKO keeps InsertButton visible because it applies no
    // rights.
    const struct {
        const char* item;
        const char* rights;
        const char* control; // a button the rights show or hide
        bool visible;
        bool maximized;
    } cases[] = {
        {"mnProprietor", "proprietorform(deletebutton.6,deletebutton.7)", "DeleteButton", true, false},
        {"KontrProm", "", "DeleteButton", false, false},
        {"AvtoReg", "freestr_avto(insertbutton.0)", "InsertButton", false, false},
        {"ReportTempl", "template_form(loadbutton.0)", "LoadButton", false, true},
        {"mnFKKO", "fkkolist(insertbutton.0)", "InsertButton", true, false}, // applies no rights
        {"VesLimit", "listlimitform(deletebutton.0)", "DeleteButton", false, false},
        {"N8", "fclosedperiod(insertbutton.0)", "InsertButton", false, false},
        {"N2", "scanaktform(button3.0)", "Button3", false, true},
    };
    for (const auto& c : cases) {
        m_fdb->CurrentUser.RIGHTS = QString::fromLatin1(c.rights);
        QPointer<QWidget> window = app::OpenMenuWindow(QLatin1String(c.item), context(), area);
        ASSERT_TRUE(window) << c.item;
        QPointer<QMdiSubWindow> child = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_TRUE(child) << c.item;
        EXPECT_EQ(child->isMaximized(), c.maximized) << c.item;
        // AvtoReg, VesLimit and N8 are not expected to fill the area's height, so only the other
        // non-maximized windows are compared with the viewport height.
        if (!c.maximized && QByteArray(c.item) != "AvtoReg" && QByteArray(c.item) != "VesLimit" &&
            QByteArray(c.item) != "N8") {
            EXPECT_EQ(child->height(), area.viewport()->height()) << c.item << ": the full height";
        }
        QAbstractButton* button = control<QAbstractButton>(*window, c.control);
        ASSERT_TRUE(button) << c.item;
        EXPECT_EQ(button->isVisible(), c.visible) << c.item;
        child->close();
        // Closing the frame only schedules deletion. Flushing DeferredDelete events lets the
        // QPointer show that the window went with its frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << c.item << " is freed with its frame";
    }
    // A context built from the session alone has no templates, so the registry window, which
    // prints, is refused. In_OUT_LOG returns nullptr even with a full context.
    frame::WindowContext noTemplates{*m_fdb};
    EXPECT_EQ(app::OpenMenuWindow(QStringLiteral("AvtoReg"), noTemplates, area), nullptr)
        << "the registry prints: it needs the templates";
    EXPECT_EQ(app::OpenMenuWindow(QStringLiteral("In_OUT_LOG"), context(), area), nullptr);
}

// The scales open as a window of their own over the main window, blocking it, and are freed when
// closed.
TEST_F(FrameTest, ScalesOpenModallyOverTheMainWindow) {
    QWidget main;
    auto* area = new QMdiArea(&main);
    main.resize(1000, 700);
    main.show();
    // menu_vesy is not added to the area as a subwindow. It becomes a top-level, application-modal
    // window whose parent is the area's own window.
    QPointer<QWidget> window = app::OpenMenuWindow(QStringLiteral("menu_vesy"), context(), *area);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // Escape closes the scales, and they are freed once the deferred deletes run.
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

// The counterparty list opens at its designed width and Escape closes its frame: hiding the window
// alone would leave an empty frame in the area.
TEST_F(FrameTest, CounterpartyListKeepsItsWidthAndEscapeClosesItsFrame) {
    QMdiArea area;
    area.resize(1240, 720);
    area.show();
    QPointer<QWidget> window = app::OpenMenuWindow(QStringLiteral("mnProprietor"), context(), area);
    ASSERT_TRUE(window);
    QPointer<QMdiSubWindow> child = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(child);
    EXPECT_GE(window->width(), 560) << "the designed width, not the narrowest the layout allows";
    // Escape inside the list must close the enclosing QMdiSubWindow as well, so the frame is freed
    // and the area's subwindow list ends up empty.
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(child) << "the frame closes with the window";
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

} // namespace
