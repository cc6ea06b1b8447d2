// The row order of a sorted and filtered grid while its source changes: a changed value leaves the
// order and the visible rows as they were (until the grid is sorted or filtered again), while rows
// inserted or removed are placed and found again correctly.
#include "widgets/DataGridModel.h"
#include "widgets/GridColumn.h"
#include "widgets/MemTable.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlan::widgets;

namespace {

struct SortedGrid {
    MemTable table{{QStringLiteral("IND"), QStringLiteral("NAME"), QStringLiteral("MASS")}};
    DataGridModel model;

    SortedGrid() {
        const struct {
            const char* name;
            int mass;
        } rows[] = {{"Андреев", 500},  {"Борисов", 100}, {"Волков", 300},
                    {"Андронов", 200}, {"Глебов", 400},  {"Антонов", 600}};
        int ind = 0;
        for (const auto& r : rows)
            table.appendRow({++ind, QString::fromUtf8(r.name), r.mass});
        model.setSource(&table);
        for (const char* field : {"IND", "NAME", "MASS"}) {
            GridColumn column;
            column.field = QLatin1String(field);
            column.title = column.field;
            model.addColumn(column);
        }
        model.setSortKeys({{2, true}});                 // by mass
        model.setColumnFilter(1, QStringLiteral("Ан")); // Андреев, Андронов, Антонов
    }
    // The INDs of the visible rows, top to bottom.
    QList<int> visible() const {
        QList<int> inds;
        for (int row = 0; row < model.rowCount(); ++row)
            inds << model.value(row, 0).toInt();
        return inds;
    }
    // Every visible row is found again at its own position.
    void expectFoundAgain() const {
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.rowOfSource(model.sourceRow(row)), row) << "row " << row;
    }
};

TEST(GridRowOrder, ChangedValuesKeepTheOrderAndTheVisibleRows) {
    SortedGrid g;
    ASSERT_EQ(g.visible(), (QList<int>{4, 1, 6}));
    g.expectFoundAgain();
    QSignalSpy changed(&g.model, &QAbstractItemModel::dataChanged);

    for (int round = 0; round < 3; ++round) {
        g.table.setValue(3, 2, 50 + round);  // Андронов (IND 4) lightest: would sort first either way
        g.table.setValue(0, 2, 900 + round); // Андреев (IND 1) heaviest now: stays in the middle
        g.table.setValue(5, 1, QStringLiteral("Борисенко")); // Антонов no longer matches the filter: stays
        EXPECT_EQ(g.visible(), (QList<int>{4, 1, 6})) << "round " << round;
        g.expectFoundAgain();
    }
    ASSERT_EQ(changed.size(), 9);
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 1)
        << "the change is announced where the row is shown";
    EXPECT_EQ(g.model.value(1, 2).toInt(), 902);
    EXPECT_EQ(g.model.value(2, 1).toString(), QStringLiteral("Борисенко"));
    EXPECT_TRUE(changed.last()[0].value<QModelIndex>().row() == 2);

    g.model.setSortKeys({{2, true}}); // sorted again: the new values count
    EXPECT_EQ(g.visible(), (QList<int>{4, 1}));
}

TEST(GridRowOrder, InsertedAndRemovedRowsAreFoundAgain) {
    SortedGrid g;
    g.table.setValue(0, 2, 550); // builds nothing, changes nothing in the order
    g.table.deleteRow(3);        // Андронов (IND 4), shown first
    EXPECT_EQ(g.visible(), (QList<int>{1, 6}));
    g.expectFoundAgain();
    EXPECT_EQ(g.model.rowOfSource(0), 0) << "Андреев, source row 0";
    EXPECT_EQ(g.model.rowOfSource(4), 1) << "Антонов moved up from source row 5";
    g.table.insertRow(0, {7, QStringLiteral("Анисимов"), 10});
    EXPECT_EQ(g.visible(), (QList<int>{1, 6, 7})) << "a new row goes last until the grid is sorted again";
    g.expectFoundAgain();
    g.table.setValue(0, 2, 5);
    EXPECT_EQ(g.visible(), (QList<int>{1, 6, 7}));
    g.expectFoundAgain();
}

} // namespace
