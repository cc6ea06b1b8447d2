// vorlan-cli: headless commands that run on the same library code as the program.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <map>

namespace {
struct Command {
    std::function<int(const QStringList&)> run;
    const char* usage;
    bool needsGui; // painting (photos, PDF) needs a QGuiApplication
};

const std::map<QString, Command>& commands() {
    using namespace vorlan::cli;
    static const std::map<QString, Command> table = {
        {"init-db",
         {runInitDb, "init-db PATH                 create an empty database with the schema", false}},
        {"demo-db",
         {runDemoDb, "demo-db PATH [--acts N]      create a database filled with demo data", true}},
        {"check-db",
         {runCheckDb, "check-db PATH                open a database and count its acts, users, templates",
          false}},
        {"decode",
         {runDecode, "decode [--poligon N] TEXT    read one scanned text and print its fields", false}},
        {"print", {runPrint, "print --db PATH --key KEY [--date D] [--var N=V ...] --pdf OUT", true}},
        {"print-act",
         {runPrintAct, "print-act --db PATH --ind N --out OUT.pdf [--form 0-3]  weighing act to PDF", true}},
    };
    return table;
}

int usage() {
    std::fprintf(stderr, "usage: vorlan-cli COMMAND ...\n");
    for (const auto& [name, cmd] : commands())
        std::fprintf(stderr, "  %s\n", cmd.usage);
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const QString name = QString::fromLocal8Bit(argv[1]);
    const auto it = commands().find(name);
    if (it == commands().end()) return usage();
    if (it->second.needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (it->second.needsGui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(2);
    return it->second.run(args);
}
