/*
 * Starts the desktop program. It reads the command line and creates the application, then loads
 * the settings file and reports its problems both on stderr and in a box. Next it connects, runs
 * the login and the schema version check, loads the lookup caches and opens the main window until
 * the event loop ends. An application-wide event filter makes Ctrl+Shift+S show the SELECT behind
 * the focused data grid. Texts meant for boxes and the terminal pass through printable(), so
 * control characters are shown rather than cutting the text short.
 */
#include "app/Startup.h"

#include "access/LoginConfig.h"
#include "access/RightsString.h"
#include "access/ui/TLoginForm.h"
#include "app/CommandLine.h"
#include "app/SchemaVersionCheck.h"
#include "app/TStartForm.h"
#include "app/Translations.h"
#include "refdata/Domain.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "reports/TemplateStore.h"
#include "reports/engine/ui/PreparationWindow.h"
#include "session/Caches.h"
#include "session/TFDB.h"
#include "widgets/DataGrid.h"
#include "widgets/GridSource.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <memory>

namespace vorlan::app {

// The walk climbs parents from the focus to the first DataGrid and stops there, even when an outer
// grid has a data set. The result is empty if that grid's source is not a DataSetSource.
QString SelectSqlOf(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* grid = qobject_cast<widgets::DataGrid*>(w)) {
            auto* source = qobject_cast<widgets::DataSetSource*>(grid->source());
            return source ? source->dataSet().selectSql() : QString();
        }
    return {};
}

namespace {

// Ctrl+Shift+S on a data grid shows the SELECT statement of the data set behind it.
class ShortCutHandler : public QObject {
public:
    using QObject::QObject;
    // An application filter sees each delivery of an event, including the propagations to parents.
    // The watched == focus check makes one key press show at most one box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier) &&
                (key->modifiers() & Qt::ShiftModifier) && watched == QApplication::focusWidget()) {
                const QString sql = SelectSqlOf(QApplication::focusWidget());
                if (!sql.isEmpty()) widgets::ShowMessage(sql);
            }
        }
        // The event goes on, so a grid's own handling of Ctrl+Shift+S still runs.
        return QObject::eventFilter(watched, event); // the key is not marked as handled
    }
};

// A text for a box or a terminal: control characters (a NUL in a path) shown as \xNN, not cut off.
QString printable(const QString& text) {
    // For example, a NUL becomes "\x00", ESC becomes "\x1b" and DEL becomes "\x7f". Newline, tab
    // and characters from 0x80 up are kept as they are.
    QString out;
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

void printToTerminal(const QString& text) {
    // The text is encoded in the local 8-bit encoding for the terminal.
    std::fprintf(stderr, "%s\n", printable(text).toLocal8Bit().constData());
}

} // namespace

QString SettingsProblemsText(const QString& configPath, const QStringList& problems) {
    // An empty list gives an empty text.
    if (problems.isEmpty()) return {};
    return printable(
        QStringLiteral("В файле настроек %1 есть неверные значения; вместо них взяты значения по "
                       "умолчанию:\n\n%2")
            .arg(configPath, problems.join(u'\n')));
}

QString ConnectionFailureText(const db::ConnectionParams& params, const QString& reason) {
    QString what;
    if (params.isLocal()) {
        what =
            QStringLiteral("Не удалось открыть базу данных на этом компьютере.\nФайл: %1").arg(params.path);
    } else {
        // A port of 0 or less is left out. A port of 5000 adds ", порт 5000" after the host.
        const QString port = params.port > 0 ? QStringLiteral(", порт %1").arg(params.port) : QString();
        what = QStringLiteral("Не удалось подключиться к серверу баз данных.\nСервер: %1%2\nБаза данных: %3\n"
                              "Пользователь: %4")
                   .arg(params.host, port, params.path, params.user);
    }
    // The reason passes through printable() along with the rest of the text.
    return printable(what + QStringLiteral("\n\nПричина: %1\n\nПрограмма будет закрыта.").arg(reason));
}

int RunProgram(int argc, char** argv) {
    QStringList arguments;
    // argv[0], the program path, is skipped.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = readCommandLine(arguments);

    // Local date-times of the data decode without looking up the zone file each time.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlan"));
    SetUpUserInterfaceTexts(app);
    // The folder passed on is the executable's folder with a trailing slash, where the settings
    // file is looked for.
    return StartProgram(commandLine, QApplication::applicationDirPath() + u'/');
}

int StartProgram(const CommandLine& commandLine, const QString& mainDir) {
    const QString configPath = access::ConfigFilePath(mainDir);
    const db::ConnectionSettings settings = db::ConnectionSettings::load(configPath);
    // The login section of the same file is read by the login box; its problems are shown here, once.
    const QStringList problems = settings.problems + access::LoadLoginConfig(configPath).problems;
    // Problems go both to stderr and to a warning box. The defaults are used, and startup
    // continues.
    if (!problems.isEmpty()) {
        const QString text = SettingsProblemsText(configPath, problems);
        printToTerminal(text);
        widgets::ShowWarning(QStringLiteral("Vorlan"), text);
    }

    const db::ConnectionParams params = settings.toParams(mainDir);
    session::TFDB fdb(params);
    fdb.MainDir = mainDir;
    fdb.database().setReconnectWaitMs(settings.reconnectWaitMs);
    if (!fdb.ConnectDatabase()) {
        const QString text = ConnectionFailureText(params, fdb.lastError());
        printToTerminal(text);
        widgets::ShowError(QStringLiteral("Vorlan"), text);
        return 1;
    }
    fdb.CurrentUser.IND = -1;
    // Because of short-circuit evaluation, the schema check runs only after a successful login. A
    // refused login or a check that demands exit disconnects and returns status 1.
    if (!access::ShowLoginDialog(fdb, configPath, commandLine.AutoLoginHash, settings.host) ||
        !checkSchemaVersion(fdb)) {
        fdb.Disconnect();
        return 1;
    }
    // It is declared before the main window, so the window, the selection service and the filter
    // are destroyed before the catalogue and the session.
    reports::TemplateStore templates(fdb); // the report template catalogue for the whole run
    // The factory gives each report preparation a new PreparationWindow.
    templates.setPreparationObservers([] { return std::make_shared<reports::PreparationWindow>(); });
    try {
        session::LoadLookupCaches(fdb);
        templates.LoadDocumentCache();
        session::LoadFKKOCach(fdb);
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e);
        return 1;
    }
    fdb.SubContractorVisible = access::SubContractorVisible(fdb.CurrentUser.RIGHTS);
    // The choices and lookups of the selection boxes, handed to every window in its context.
    refdata::FDBPoligonInterface selection(fdb);
    ShortCutHandler shortcuts;
    // The filter watches every object in the application. It lives on the stack until StartProgram
    // returns.
    qApp->installEventFilter(&shortcuts);

    // An interface id at or beyond InterfaceTypeCount ends the program with status 0 before any
    // window opens.
    if (fdb.CurrentUser.INTERFASEID >= refdata::InterfaceTypeCount) return 0;
    TStartForm main(fdb, &templates, &selection);
    main.show();
    // The exit code is the one the event loop returns.
    return QApplication::exec();
}

} // namespace vorlan::app
