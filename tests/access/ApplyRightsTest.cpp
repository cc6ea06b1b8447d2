/*
 * Drives ApllyRights over a small main window built in code and compares a snapshot of every named
 * object's visibility, enabled state, read-only flag and grid operations with the design snapshot
 * plus the changes a case expects. A MessageInterceptor catches message boxes, so success means a
 * true result and no message, and a failing entry means a false result and one Ok message naming
 * the component. Probe and EventHook objects let the last tests see the order of the walk, when
 * pending events run, and what happens when those events delete an object or the whole window.
 */
#include "access/ui/ApplyRights.h"

#include "widgets/AllowedOperations.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using vorlan::access::ApllyRights;
using vorlan::widgets::MessageInterceptor;
using vorlan::widgets::Operation;
using vorlan::widgets::Operations;

// A grid standing in for the data grid: only its operations matter here.
class FakeGrid : public QWidget, public vorlan::widgets::IAllowedOperations {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Starts with every operation allowed, so the snapshot of DBGridEh1 reads IUD until an entry
    // changes it.
    Operations allowedOperations() const override { return m_operations; }
    void setAllowedOperations(Operations value) override { m_operations = value; }
    // DerivedGrid inherits this, so it reports FakeGrid's meta-object though its own metaObject()
    // is DerivedGrid's; the cases expect entries on DBGridEh2 to leave its operations as they are.
    const QMetaObject& gridMetaObject() const override { return FakeGrid::staticMetaObject; }

private:
    Operations m_operations = vorlan::widgets::kAllOperations;
};

// A class derived from the grid keeps its operations.
class DerivedGrid : public FakeGrid {
    Q_OBJECT
public:
    using FakeGrid::FakeGrid;
};

// Records, in order, every "visible" write and every posted event it receives.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
public:
    // Keeps a reference to the test's log, which must outlive the probe.
    Probe(const QString& name, QStringList& log, QObject* parent) : QObject(parent), m_log(log) {
        setObjectName(name);
    }
    bool isVisible() const { return m_visible; }
    // Every write is logged, even one that sets the value it already had, so the log shows each
    // object the walk acted on.
    void setVisible(bool value) {
        m_visible = value;
        m_log.append(objectName());
    }

private:
    QStringList& m_log;
    bool m_visible = true;
};

// Runs an action when a posted event reaches it.
class EventHook : public QObject {
public:
    explicit EventHook(std::function<void()> onEvent) : m_onEvent(std::move(onEvent)) {}
    // Only QEvent::User runs the action; other events go to QObject as usual.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        m_onEvent();
        return true;
    }

private:
    std::function<void()> m_onEvent;
};

// PrintTo in Qt's namespace is found by googletest through argument-dependent lookup, so failed
// QString, list and map comparisons print the text.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// The main window of a small program: buttons in a group box, a line edit, a combo box, two grids,
// a menu bar with a hidden item and a menu, and a data set.
struct TestWindow {
    QMainWindow window;

    TestWindow() {
        // The "startform" sections match this name, lower-cased, when no form name is passed.
        window.setObjectName("StartForm");
        auto* central = new QWidget(&window);
        central->setObjectName("CentralWidget");
        window.setCentralWidget(central);
        auto* group = new QGroupBox(central);
        group->setObjectName("GroupBox1");
        auto* layout = new QVBoxLayout(group);
        for (const char* name : {"Button1", "Button2", "Button3", "Button311", "MyButton3"})
            add<QPushButton>(layout, name);
        add<QLineEdit>(layout, "Edit1");
        add<QComboBox>(layout, "ComboBox1");
        add<FakeGrid>(layout, "DBGridEh1");
        add<DerivedGrid>(layout, "DBGridEh2");
        // Button2 starts disabled so an entry that enables it shows up in the snapshot.
        named<QPushButton>("Button2")->setEnabled(false);

        auto* directory = new QAction(QStringLiteral("Справочники"), &window);
        directory->setObjectName("Directory");
        // Directory starts hidden; entry 6 must both show and enable it.
        directory->setVisible(false);
        window.menuBar()->addAction(directory);
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Отчеты"));
        menu->setObjectName("N1");
        menu->addAction(QStringLiteral("Контрагенты"))->setObjectName("mnProprietor");

        (new QObject(&window))->setObjectName("Proprietor");
        window.show();
    }

    template <typename T> T* named(const char* name) { return window.findChild<T*>(name); }

    // What the rights can change on each named object, as "name.field" -> value; widgets report their
    // own explicit state, not the one inherited from their parents.
    std::map<QString, QString> state() {
        // Keys are lower-cased names; unnamed objects and Qt's own "qt_" children are skipped.
        std::map<QString, QString> state;
        for (QObject* object : window.findChildren<QObject*>()) {
            const QString name = object->objectName().toLower();
            if (name.isEmpty() || name.startsWith("qt_")) continue;
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                // A menu is reported through its menu action, the way the menu bar shows or hides
                // it.
                state[name + ".visible"] = menu->menuAction()->isVisible() ? "1" : "0";
                state[name + ".enabled"] = menu->menuAction()->isEnabled() ? "1" : "0";
            } else if (auto* widget = qobject_cast<QWidget*>(object)) {
                // isHidden and WA_ForceDisabled give the widget's own setting, so a child of a
                // disabled group box still reads enabled.
                state[name + ".visible"] = widget->isHidden() ? "0" : "1";
                state[name + ".enabled"] = widget->testAttribute(Qt::WA_ForceDisabled) ? "0" : "1";
            }
            if (auto* action = qobject_cast<QAction*>(object)) {
                state[name + ".visible"] = action->isVisible() ? "1" : "0";
                state[name + ".enabled"] = action->isEnabled() ? "1" : "0";
            }
            // Only objects whose class declares readOnly, such as the line edit, get this key; the
            // combo box has none.
            if (object->metaObject()->indexOfProperty("readOnly") >= 0)
                state[name + ".readOnly"] = object->property("readOnly").toBool() ? "1" : "0";
            if (auto* grid = dynamic_cast<vorlan::widgets::IAllowedOperations*>(object)) {
                const Operations ops = grid->allowedOperations();
                // Operations as letters in IUD order, e.g. "ID" once Update is removed.
                state[name + ".ops"] = QString(ops.testFlag(Operation::Insert) ? "I" : "") +
                                       (ops.testFlag(Operation::Update) ? "U" : "") +
                                       (ops.testFlag(Operation::Delete) ? "D" : "");
            }
        }
        return state;
    }

private:
    // The widget is created without a parent; adding it to the group's layout makes it the group
    // box's child.
    template <typename T> void add(QVBoxLayout* layout, const char* name) {
        auto* widget = new T;
        widget->setObjectName(name);
        layout->addWidget(widget);
    }
};

// The design state with the given "name.field=value" changes.
std::map<QString, QString> expectedState(std::map<QString, QString> state, const QStringList& changes) {
    // Each change must name a key of the design snapshot, otherwise the case fails; its value
    // replaces the design one.
    for (const QString& change : changes) {
        const QStringList parts = change.split('=');
        EXPECT_TRUE(state.count(parts[0])) << parts[0].toStdString();
        state[parts[0]] = parts[1];
    }
    return state;
}

} // namespace

TEST(ApllyRights, AppliesEntriesToTheWindowsObjects) {
    struct Case {
        const char* rights;
        const char* formName;
        QStringList changes;
    };
    // Traced cases: "all(button1.0),startform(button1.6)" changes nothing because the window's
    // section runs after the common one whatever their order; "startform(Button1.0)" changes
    // nothing, so names match only in lower case; "xstartform(button1.0)" still hides Button1, the
    // window's name being found inside the longer section name; .2 with .4 on DBGridEh1 leave only
    // U of IUD.
    const Case cases[] = {
        {"", "", {}},
        // A hidden action is also disabled; showing it enables it again.
        {"startform(directory.6)", "", {"directory.visible=1", "directory.enabled=1"}},
        {"startform(button3.0)", "", {"button3.visible=0"}},
        {"startform(mybutton3.0)", "", {"mybutton3.visible=0"}},
        {"startform(button311.1)", "", {"button311.enabled=0"}},
        {"all(button1.0)", "", {"button1.visible=0"}},
        {"all(edit1.5)", "", {"edit1.readOnly=1"}},
        // The window's entries come after the common ones, wherever the sections stand.
        {"all(button1.0),startform(button1.6)", "", {}},
        {"startform(button1.6),all(button1.0)", "", {}},
        {"startform(button1.0),all(button1.6)", "", {"button1.visible=0"}},
        // Two entries for one object are applied in order.
        {"startform(button1.0,button1.6)", "", {}},
        {"startform(button1.6,button1.0)", "", {"button1.visible=0"}},
        {"startform(button1.0 ,button3.0)", "", {"button3.visible=0"}},
        {"startform(button1.8,button1.9,button1.x,button1.00)", "", {}},
        {"startform(button3.2,button3.3,button3.4)", "", {}},
        {"startform(dbgrideh1.0)", "", {"dbgrideh1.visible=0"}},
        {"startform(dbgrideh1.2,dbgrideh1.4)", "", {"dbgrideh1.ops=U"}},
        {"startform(dbgrideh1.3,dbgrideh1.1)", "", {"dbgrideh1.ops=ID", "dbgrideh1.enabled=0"}},
        {"startform(dbgrideh2.2,dbgrideh2.3,dbgrideh2.4)", "", {}},
        {"startform(edit1.5)", "", {"edit1.readOnly=1"}},
        {"startform(button2.7,mnproprietor.1,n1.0)",
         "",
         {"button2.enabled=1", "mnproprietor.enabled=0", "n1.visible=0", "n1.enabled=0"}},
        {"startform(n1.1)", "", {"n1.enabled=0"}},
        {"startform(groupbox1.1)", "", {"groupbox1.enabled=0"}},
        {"xstartform(button1.0)", "", {"button1.visible=0"}},
        {"startform(button1.0", "", {}},
        // A missing ")": the common list runs into the next section, whose name is found inside it.
        {"all(button1.0,startform(button3.0)", "", {"button1.visible=0", "button3.visible=0"}},
        {"all(button1.0,scanaktform(button3.0)", "", {"button1.visible=0"}},
        {"scanaktform(button1.0)", "", {}},
        {"scanaktform(button1.0)", "ScanAktForm", {"button1.visible=0"}},
        {"startform(Button1.0)", "", {}},
    };
    // Each case gets a fresh window, so no case sees another's changes.
    for (const Case& c : cases) {
        TestWindow w;
        const std::map<QString, QString> expected = expectedState(w.state(), c.changes);
        MessageInterceptor messages;
        EXPECT_TRUE(ApllyRights(&w.window, c.rights, c.formName)) << c.rights;
        EXPECT_EQ(w.state(), expected) << c.rights;
        EXPECT_TRUE(messages.requests().isEmpty()) << c.rights;
    }
}

TEST(ApllyRights, AnObjectWithoutThePropertyStopsWithAMessage) {
    struct Case {
        const char* rights;
        const char* component;
        QStringList changes; // made before the error
    };
    // The walk goes from the last object to the first: DBGridEh1 comes before ComboBox1, Button1 after it.
    const Case cases[] = {
        {"startform(button1.0,combobox1.5,dbgrideh1.0)", "ComboBox1", {"dbgrideh1.visible=0"}},
        {"startform(combobox1.0,combobox1.5,combobox1.1)", "ComboBox1", {"combobox1.visible=0"}},
        {"startform(proprietor.1,button1.0)", "Proprietor", {}},
        {"all(proprietor.0)", "Proprietor", {}},
    };
    // What was applied before the failing entry stays; e.g. combobox1.0 hides ComboBox1, then .5
    // fails for lack of readOnly and .1 is never applied; proprietor stops the walk before Button1
    // is reached.
    for (const Case& c : cases) {
        TestWindow w;
        const std::map<QString, QString> expected = expectedState(w.state(), c.changes);
        MessageInterceptor messages;
        EXPECT_FALSE(ApllyRights(&w.window, c.rights, ""));
        EXPECT_EQ(w.state(), expected) << c.rights;
        ASSERT_EQ(messages.requests().size(), 1) << c.rights;
        const auto& message = messages.requests().front();
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("Ошибка при инициализации прав "))) << c.rights;
        EXPECT_TRUE(message.text.contains(c.component)) << message.text.toStdString();
        EXPECT_EQ(message.buttons, QMessageBox::Ok);
    }
}

// Twenty-five probes with one hiding entry each; the pending hook reposts itself, so each run of
// pending events adds one "events" to the log.
TEST(ApllyRights, WalksLastToFirstAndRunsPendingEventsEveryTenthObject) {
    QStringList log;
    QObject window;
    window.setObjectName("w");
    QString rights = "w(";
    for (int i = 0; i < 25; ++i) {
        new Probe(QString("p%1").arg(i), log, &window);
        rights += QString("p%1.0,").arg(i);
    }
    rights.back() = ')';
    // Always one event pending: each delivery logs and posts the next one.
    EventHook pending([&] {
        log.append("events");
        QCoreApplication::postEvent(&pending, new QEvent(QEvent::User));
    });
    QCoreApplication::postEvent(&pending, new QEvent(QEvent::User));

    EXPECT_TRUE(ApllyRights(&window, rights, ""));

    // Expected: p24 down to p0, with "events" after p20, p10 and p0, the probes whose index is a
    // multiple of ten.
    QStringList expected;
    for (int i = 24; i >= 0; --i) {
        expected.append(QString("p%1").arg(i));
        if (i % 10 == 0) expected.append("events");
    }
    EXPECT_EQ(log, expected);
}

// The deletion happens when pending events run at p10, after p14 and before p3 in the
// last-to-first walk; p3 must then be skipped and the walk go on to p2.
TEST(ApllyRights, ObjectsDeletedByPendingEventsAreSkipped) {
    QStringList log;
    QObject window;
    window.setObjectName("w");
    for (int i = 0; i < 15; ++i)
        new Probe(QString("p%1").arg(i), log, &window);
    QPointer<QObject> victim = window.findChild<QObject*>("p3");
    EventHook deleter([&] { delete victim.data(); });
    QCoreApplication::postEvent(&deleter, new QEvent(QEvent::User));

    EXPECT_TRUE(ApllyRights(&window, "w(p14.0,p3.0,p2.0)", ""));
    EXPECT_TRUE(victim.isNull());
    EXPECT_EQ(log, QStringList({"p14", "p2"}));
}

// Here the pending event deletes the window itself at that point: ApllyRights still returns true,
// p2 is never reached, and the unique_ptr is left empty.
TEST(ApllyRights, StopsWhenAPendingEventDeletesTheWindow) {
    QStringList log;
    auto window = std::make_unique<QObject>();
    window->setObjectName("w");
    for (int i = 0; i < 15; ++i)
        new Probe(QString("p%1").arg(i), log, window.get());
    EventHook closer([&] { window.reset(); });
    QCoreApplication::postEvent(&closer, new QEvent(QEvent::User));

    EXPECT_TRUE(ApllyRights(window.get(), "w(p14.0,p2.0)", ""));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(log, QStringList({"p14"}));
}

#include "ApplyRightsTest.moc"
