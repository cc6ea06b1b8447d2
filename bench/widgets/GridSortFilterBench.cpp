// Local sort and filter of 100,000 acts in the data grid's model, against std::stable_sort and a plain
// loop over the same values already in memory, in the same run; then scrolling a 100,000-row grid,
// counting the values read and the heap allocations per painted screen at the top and at the bottom.
// "first" is the first sort or filter on a column after the grid dropped what it keeps of the rows
// (as after opening or refreshing the window); "repeated" is the next one on the same column. Each is
// set against a baseline with the same operand (the same sort, the same filter text). Goal: at most 3x.
//   bench_grid_sort_filter [--acts N] [--rounds R] [--db PATH]
#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "demo/DemoData.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFormat.h"
#include "widgets/GridSource.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

// Every heap allocation of the process is counted, to show what one painted screen costs.
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace vorlan;
using namespace vorlan::widgets;

namespace {

QString listStatement() {
    return QStringLiteral(
        "select D.IND,D.FDATETIME,D.FIO,D.GOS_NOMER,D.BRUTTO,D.TARA,D.VOLUME,D.AKT_NUM,D.TALON,D.CARRIER,"
        "D.OPTIONS,D.INFO,D.POLIGON,P.FNAME as POLIGONName,C.FNAME as CARRIERName,D.BRUTTO-D.TARA as VES,"
        "D.GARBAGE_SOURCE,D.TARIF,D.IS_SORT from SCAN_DATA D left join POLIGONS P on P.ind=D.POLIGON "
        "left join CARRIERS C on C.ind=D.CARRIER where (D.DEL=0)");
}

// A source that counts the values the grid reads.
class CountingSource : public DataSetSource {
public:
    using DataSetSource::DataSetSource;
    QVariant value(int row, int field) const override {
        ++reads;
        return DataSetSource::value(row, field);
    }
    mutable long reads = 0;
};

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

template <typename F> qint64 timed(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

qint64 median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Baseline values of one column, in plain C++ types.
struct Plain {
    std::vector<double> numbers;
    std::vector<QString> texts;
};

Plain extract(db::DataSet& ds, int field, bool text) {
    Plain p;
    const int n = ds.recordCount();
    if (text)
        p.texts.resize(size_t(n));
    else
        p.numbers.resize(size_t(n));
    for (int r = 0; r < n; ++r) {
        const QVariant v = ds.value(r, field);
        if (text) {
            p.texts[size_t(r)] = v.toString();
        } else if (v.metaType().id() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            p.numbers[size_t(r)] =
                double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
        } else {
            p.numbers[size_t(r)] = v.isNull() ? -1e300 : v.toDouble();
        }
    }
    return p;
}

qint64 baselineSort(const Plain& p) {
    const size_t n = std::max(p.texts.size(), p.numbers.size());
    std::vector<int> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = int(i);
    return timed([&] {
        if (!p.texts.empty())
            std::stable_sort(idx.begin(), idx.end(),
                             [&](int a, int b) { return p.texts[size_t(a)] < p.texts[size_t(b)]; });
        else
            std::stable_sort(idx.begin(), idx.end(),
                             [&](int a, int b) { return p.numbers[size_t(a)] < p.numbers[size_t(b)]; });
    });
}

constexpr double kGoal = 3.0;

double ratio(qint64 grid, qint64 base) {
    return double(grid) / double(std::max<qint64>(base, 1));
}

// One measured operation: its first and repeated time, each against its baseline.
struct Row {
    QString what;
    qint64 first, firstBase, again, againBase; // again < 0: not measured
};

class Table {
public:
    void add(Row r) { m_rows.push_back(std::move(r)); }
    void print(const char* title) const {
        std::printf("\n%s\n%-44s %21s %9s   %21s %9s\n", title, "operation", "first ms (ratio)", "base ms",
                    "repeated ms (ratio)", "base ms");
        double worstFirst = 0, worstAgain = 0;
        for (const Row& r : m_rows) {
            std::printf("%s %11.2f (%5.2fx) %9.2f", qPrintable(r.what.leftJustified(44)), ms(r.first),
                        ratio(r.first, r.firstBase), ms(r.firstBase));
            worstFirst = std::max(worstFirst, ratio(r.first, r.firstBase));
            if (r.again >= 0) {
                std::printf("   %11.2f (%5.2fx) %9.2f", ms(r.again), ratio(r.again, r.againBase),
                            ms(r.againBase));
                worstAgain = std::max(worstAgain, ratio(r.again, r.againBase));
            }
            std::printf("\n");
        }
        std::printf("worst ratio: first %.2fx, repeated %.2fx; goal %.1fx: %s\n", worstFirst, worstAgain,
                    kGoal, worstFirst <= kGoal && worstAgain <= kGoal ? "met" : "MISSED");
    }

private:
    std::vector<Row> m_rows;
};

// Sorts, filter-row conditions and searches on one target (the model, or the grid over it).
void runCases(const char* title, db::DataSet& ds, DataGridModel& model,
              const std::function<void(const QList<GridSortKey>&)>& sortBy,
              const std::function<void(int, const QString&)>& filterBy,
              const std::function<void(const QString&)>& search, const std::function<void()>& clear,
              int rounds) {
    Table table;
    // The grid drops what it decoded of the rows, as on a reopen (the data set keeps its rows).
    const auto dropDecoded = [&ds] { emit ds.reset(); };
    // ---- sort: first sort of a column (decoding its values) and a second sort on it (turning round)
    struct SortCase {
        const char* field;
        bool text;
    };
    const SortCase sorts[] = {
        {"FIO", true}, {"GOS_NOMER", true}, {"VES", false}, {"FDATETIME", false}, {"TARA", false}};
    for (const SortCase& c : sorts) {
        const int column = model.columnOf(c.field), field = ds.fieldIndex(c.field);
        const Plain plain = extract(ds, field, c.text);
        std::vector<qint64> first, again, base;
        for (int r = 0; r < rounds; ++r) {
            sortBy({});
            dropDecoded();
            first.push_back(timed([&] { sortBy({{column, true}}); }));
            again.push_back(timed([&] { sortBy({{column, false}}); }));
            base.push_back(baselineSort(plain));
        }
        // The repeated sort turns the order round: the baseline sorts the same values once either way.
        table.add({QStringLiteral("sort %1").arg(c.field), median(first), median(base), median(again),
                   median(base)});
    }
    {
        const int column = model.columnOf("GARBAGE_SOURCE");
        std::vector<qint64> first, base;
        const Plain plain = extract(ds, ds.fieldIndex("GARBAGE_SOURCE"), false);
        for (int r = 0; r < rounds; ++r) {
            sortBy({});
            dropDecoded();
            first.push_back(timed([&] { sortBy({{column, true}}); }));
            base.push_back(baselineSort(plain));
        }
        table.add({QStringLiteral("sort GARBAGE_SOURCE by caption"), median(first), median(base), -1, 0});
    }
    sortBy({});

    // ---- filter row and search panel against a plain loop over the shown texts
    const auto plainContains = [&](const std::vector<std::vector<QString>>& columns, const QString& needle) {
        return timed([&] {
            std::vector<int> rows;
            rows.reserve(columns[0].size());
            for (size_t r = 0; r < columns[0].size(); ++r)
                for (const auto& col : columns)
                    if (col[r].contains(needle)) {
                        rows.push_back(int(r));
                        break;
                    }
        });
    };
    const auto foldedColumn = [&](const QString& field) {
        std::vector<QString> out(size_t(ds.recordCount()));
        const int f = ds.fieldIndex(field);
        for (int r = 0; r < ds.recordCount(); ++r)
            out[size_t(r)] = formatCellValue(ds.value(r, f)).toCaseFolded();
        return out;
    };
    {
        const int column = model.columnOf("FIO");
        const std::vector<std::vector<QString>> fio = {foldedColumn("FIO")};
        std::vector<qint64> first, again, firstBase, base;
        for (int r = 0; r < rounds; ++r) {
            clear();
            dropDecoded();
            first.push_back(timed([&] { filterBy(column, QStringLiteral("ко")); }));
            again.push_back(timed([&] { filterBy(column, QStringLiteral("коз")); }));
            firstBase.push_back(plainContains(fio, QStringLiteral("ко")));
            base.push_back(plainContains(fio, QStringLiteral("коз")));
        }
        table.add({QStringLiteral("filter FIO \"ко\", then \"коз\" (%1 rows)").arg(model.rowCount()),
                   median(first), median(firstBase), median(again), median(base)});
    }
    {
        const int column = model.columnOf("VES");
        const Plain plain = extract(ds, ds.fieldIndex("VES"), false);
        const auto plainGreater = [&](double bound) {
            return timed([&] {
                std::vector<int> rows;
                rows.reserve(plain.numbers.size());
                for (size_t i = 0; i < plain.numbers.size(); ++i)
                    if (plain.numbers[i] > bound) rows.push_back(int(i));
            });
        };
        std::vector<qint64> first, again, firstBase, base;
        for (int r = 0; r < rounds; ++r) {
            clear();
            dropDecoded();
            first.push_back(timed([&] { filterBy(column, QStringLiteral(">5000")); }));
            again.push_back(timed([&] { filterBy(column, QStringLiteral(">8000")); }));
            firstBase.push_back(plainGreater(5000));
            base.push_back(plainGreater(8000));
        }
        table.add({QStringLiteral("filter VES >5000, then >8000 (%1)").arg(model.rowCount()), median(first),
                   median(firstBase), median(again), median(base)});
    }
    {
        std::vector<std::vector<QString>> all;
        for (const QString& f : ds.fieldNames())
            if (f != "GARBAGE_SOURCE") all.push_back(foldedColumn(f));
        std::vector<qint64> first, again, firstBase, base;
        for (int r = 0; r < rounds; ++r) {
            clear();
            dropDecoded();
            first.push_back(timed([&] { search(QStringLiteral("н1")); }));
            again.push_back(timed([&] { search(QStringLiteral("н13")); }));
            firstBase.push_back(plainContains(all, QStringLiteral("н1")));
            base.push_back(plainContains(all, QStringLiteral("н13")));
        }
        table.add({QStringLiteral("search \"н1\", then \"н13\" (%1 rows)").arg(model.rowCount()),
                   median(first), median(firstBase), median(again), median(base)});
        clear();
    }
    table.print(title);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ the C library looks at /etc/localtime again for every local date-time the data set
    // decodes (about 2.5 us each); the program sets it at start-up the same way.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    int acts = 100000, rounds = 3;
    QString path = QStringLiteral("/tmp/vorlan-bench-grid.fdb");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--acts")
            acts = args[++i].toInt();
        else if (args[i] == "--rounds")
            rounds = args[++i].toInt();
        else if (args[i] == "--db")
            path = args[++i];
    }
    db::ConnectionParams params;
    params.path = path;
    params.forcedWrites = false;
    db::Database database(params);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "creating %d acts in %s ...\n", acts, qPrintable(path));
        database.create();
        db::installSchema(database);
        demo::DemoOptions o;
        o.acts = acts;
        o.months = 1;
        o.photoEvery = 0;
        demo::createDemoData(database, o);
    } else {
        database.open();
    }
    db::Transaction read(database, db::TransactionMode::ReadCommittedRead);
    db::Transaction write(database, db::TransactionMode::ReadCommittedWriteNoWait);
    db::DataSet ds(database, read, write);
    ds.setSelect({listStatement(), {}});
    const qint64 openNs = timed([&] { ds.open(); });
    CountingSource source(ds);
    DataGrid grid;
    grid.resize(1200, 700);
    for (const QString& f : ds.fieldNames())
        grid.addColumn(f, f, 90);
    GridColumn& sources = grid.column(grid.columnIndex("GARBAGE_SOURCE"));
    for (int id = 1; id <= 60; ++id) {
        sources.keyList << QString::number(id);
        sources.pickList << QStringLiteral("Источник %1").arg(id);
    }
    grid.setSource(&source);
    std::printf("rows: %d, columns: %d, rounds: %d (medians); data set opened in %.0f ms\n", grid.rowCount(),
                grid.columnCount(), rounds, ms(openNs));

    // The grid's model alone, then the whole grid (its view is reset after each change).
    DataGridModel& model = *grid.model();
    runCases(
        "The grid's model:", ds, model, [&](const QList<GridSortKey>& k) { model.setSortKeys(k); },
        [&](int c, const QString& t) { model.setColumnFilter(c, t); },
        [&](const QString& t) { model.setSearchText(t); }, [&] { model.clearFilters(); }, rounds);
    runCases(
        "The grid (model and view):", ds, model, [&](const QList<GridSortKey>& k) { grid.setSort(k); },
        [&](int c, const QString& t) { grid.setColumnFilter(c, t); },
        [&](const QString& t) { grid.setSearchText(t); }, [&] { grid.clearFilters(); }, rounds);

    // ---- scrolling: what one painted screen costs at the top and at the bottom
    grid.setSort({{grid.columnIndex("FIO"), true}});
    grid.show();
    QApplication::processEvents();
    QTableView* view = grid.view();
    const auto paintAt = [&](int row) {
        view->scrollTo(grid.model()->index(row, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        source.reads = 0;
        const long before = g_allocations.load();
        const qint64 ns = timed([&] { view->viewport()->repaint(); });
        std::printf("screen at row %6d: %5ld values read, %6ld allocations, %6.2f ms\n", row, source.reads,
                    g_allocations.load() - before, ms(ns));
    };
    std::printf("\n");
    paintAt(0);
    paintAt(grid.rowCount() / 2);
    paintAt(grid.rowCount() - 40);
    return 0;
}
