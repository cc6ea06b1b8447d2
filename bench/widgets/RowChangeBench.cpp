// One-row changes in a sorted and filtered grid of 100,000 rows against the same changes in the same
// grid unsorted, in the same run. A changed value never reorders the rows, so a change should cost
// the same either way. Goal: at most 1.5x.
//   bench_grid_row_change [--rows N] [--changes C] [--rounds R]
#include "widgets/DataGridModel.h"
#include "widgets/GridColumn.h"
#include "widgets/MemTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vorlan::widgets;

namespace {

int argument(const QStringList& args, const char* name, int fallback) {
    const int at = int(args.indexOf(QLatin1String(name)));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// A grid model over its own table of `rows` rows: IND, NAME, MASS.
struct Grid {
    MemTable table{{QStringLiteral("IND"), QStringLiteral("NAME"), QStringLiteral("MASS")}};
    DataGridModel model;

    Grid(int rows, bool sorted) {
        std::mt19937 rng(7);
        for (int i = 0; i < rows; ++i)
            table.appendRow({i, QStringLiteral("Водитель %1").arg(i % 977), int(rng() % 30000)});
        model.setSource(&table);
        for (const char* field : {"IND", "NAME", "MASS"}) {
            GridColumn column;
            column.field = QLatin1String(field);
            column.title = column.field;
            model.addColumn(column);
        }
        if (sorted) {
            model.setSortKeys({{2, false}});
            model.setColumnFilter(1, QStringLiteral("Водитель"));
        }
    }
};

// Milliseconds for `changes` one-row changes of MASS at rows spread over the table.
double run(Grid& grid, int changes, int round) {
    const int rows = grid.table.rowCount();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < changes; ++i) {
        const int row = int((qint64(i) * 7919 + round * 104729) % rows);
        grid.table.setValue(row, 2, (i * 31 + round) % 30000);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rows = argument(args, "--rows", 100000);
    // 20,000 changes take a few milliseconds: long enough for a steady figure.
    const int changes = argument(args, "--changes", 20000);
    const int rounds = argument(args, "--rounds", 5);

    Grid plain(rows, false);
    Grid sorted(rows, true);
    std::printf("rows %d, visible when sorted and filtered %d, %d changes a round\n", rows,
                sorted.model.rowCount(), changes);
    std::vector<double> plainTimes, sortedTimes;
    for (int r = 0; r < rounds; ++r) {
        plainTimes.push_back(run(plain, changes, r));
        sortedTimes.push_back(run(sorted, changes, r));
    }
    const double base = median(plainTimes);
    const double measured = median(sortedTimes);
    const double ratio = base > 0 ? measured / base : 0;
    std::printf("row changes, unsorted grid:            %8.2f ms (median of %d)\n", base, rounds);
    std::printf("row changes, sorted and filtered grid: %8.2f ms   ratio %.2f (goal <= 1.50): %s\n", measured,
                ratio, ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
