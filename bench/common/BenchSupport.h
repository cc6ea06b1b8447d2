#pragma once
// Pieces every benchmark uses: the median of rounds, a timed piece of work, and the demo database of
// a month of acts that the act benchmarks share.
#include "db/Database.h"
#include "db/Schema.h"
#include "demo/DemoData.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vorlan::bench {

inline qint64 median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline qint64 timed(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed();
}

// The options every act benchmark takes: --acts N, --rounds R, --db PATH.
struct Options {
    int acts = 100000;
    int rounds = 5;
    QString path = QStringLiteral("/tmp/vorlan-bench-acts.fdb"); // shared by the act benchmarks
};

inline Options readOptions(const QStringList& args, int rounds) {
    Options o;
    o.rounds = rounds;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--acts")
            o.acts = args[++i].toInt();
        else if (args[i] == "--rounds")
            o.rounds = args[++i].toInt();
        else if (args[i] == "--db")
            o.path = args[++i];
    }
    return o;
}

// Creates the database with `acts` acts, every one in the current month, unless it exists; with the
// report templates of `templatesDir` when given.
inline void ensureActsMonth(const QString& path, int acts, const QString& templatesDir = QString()) {
    if (QFileInfo::exists(path)) return;
    std::fprintf(stderr, "creating %d acts in %s ...\n", acts, qPrintable(path));
    db::ConnectionParams p;
    p.path = path;
    p.forcedWrites = false;
    db::Database database(p);
    database.create();
    db::installSchema(database);
    demo::DemoOptions o;
    o.acts = acts;
    o.months = 1;
    o.templatesDir = templatesDir;
    demo::createDemoData(database, o);
}

// Peak resident memory since the last reset, in MB (Linux: VmHWM, reset through clear_refs).
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline long peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

} // namespace vorlan::bench
