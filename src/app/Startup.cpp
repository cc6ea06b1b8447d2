#include "app/Startup.h"

#include "access/LoginConfig.h"
#include "access/RightsString.h"
#include "access/TLoginForm.h"
#include "app/CommandLine.h"
#include "app/TStartForm.h"
#include "app/Translations.h"
#include "db/DataSetModel.h"
#include "db/TFDB.h"
#include "refdata/Caches.h"
#include "refdata/PoligonInterface.h"
#include "reports/TemplateStore.h"
#include "widgets/DataGrid.h"
#include "widgets/GridSource.h"
#include "widgets/MessageBox.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <cstdio>

namespace vorlan::app {

QString SelectSqlOf(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<widgets::DataGrid*>(w)) {
            auto* source = qobject_cast<widgets::DataSetSource*>(grid->source());
            return source ? source->dataSet().selectSql() : QString();
        }
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view) continue;
        const QAbstractItemModel* model = view->model();
        while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) model = proxy->sourceModel();
        if (auto* data = qobject_cast<const db::DataSetModel*>(model)) return data->dataSet().selectSql();
    }
    return {};
}

namespace {

// Ctrl+Shift+S on a data grid shows the SELECT statement of the data set behind it.
class ShortCutHandler : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier) &&
                (key->modifiers() & Qt::ShiftModifier) && watched == QApplication::focusWidget()) {
                const QString sql = SelectSqlOf(QApplication::focusWidget());
                if (!sql.isEmpty()) widgets::ShowMessage(sql);
            }
        }
        return QObject::eventFilter(watched, event); // the key is not marked as handled
    }
};

} // namespace

int RunProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);

    // Local date-times of the data decode without looking up the zone file each time.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlan"));
    SetUpUserInterfaceTexts(app);

    const QString mainDir = QApplication::applicationDirPath() + u'/';
    const QString configPath = access::ConfigFilePath(mainDir);
    const db::ConnectionSettings settings = db::ConnectionSettings::load(configPath);
    for (const QString& problem : settings.problems)
        std::fprintf(stderr, "config.ini: %s; the default is used\n", qPrintable(problem));

    db::TFDB fdb(settings.toParams(mainDir));
    fdb.MainDir = mainDir;
    fdb.database().setReconnectWaitMs(settings.reconnectWaitMs);
    if (!fdb.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(fdb.lastError())); // no window: the program ends
        return 1;
    }
    fdb.CurrentUser.IND = -1;
    if (!access::ShowLoginDialog(fdb, configPath, commandLine.AutoLoginHash, settings.host)) {
        fdb.Disconnect();
        return 1;
    }
    reports::TemplateStore templates(fdb); // the report template catalogue for the whole run
    try {
        refdata::LoadLookupCaches(fdb);
        templates.LoadDocumentCache();
        refdata::LoadFKKOCach(fdb);
    } catch (const std::exception& e) {
        widgets::ShowError(QStringLiteral("Vorlan"), QString::fromUtf8(e.what()));
        return 1;
    }
    fdb.SubContractorVisible = access::HasRight(fdb.CurrentUser.RIGHTS, QStringLiteral("sub_contractor.6"));
    // The selection boxes reach the data module through this object, found by its name.
    auto* selection = new refdata::FDBPoligonInterface(fdb, nullptr, &app);
    selection->setObjectName(QStringLiteral("FDB"));
    ShortCutHandler shortcuts;
    app.installEventFilter(&shortcuts);

    if (fdb.CurrentUser.INTERFASEID >= 4) return 0;
    TStartForm main(fdb);
    main.setTemplateStore(&templates);
    main.show();
    return app.exec();
}

} // namespace vorlan::app
