#pragma once
// vorlan-cli run as a program by the tests: its status and what it printed.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace vorlan::testing {

struct CliRun {
    int status = -1;
    QString out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

inline CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VORLAN_CLI), args);
    p.waitForFinished(60000);
    CliRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline std::string shown(const QStringList& args) {
    return ("vorlan-cli " + args.join(' ')).toStdString();
}

} // namespace vorlan::testing
