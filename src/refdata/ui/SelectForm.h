#pragma once
// The list dialog: names read by a statement the caller gives (it returns a text column NAME), ticked
// by the user and handed back as a plain list and as a list of SQL string literals for report
// templates.

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::refdata {

// An SQL string literal: the text in apostrophes, apostrophes inside doubled.
QString QuotedSqlString(const QString& text);

class TFormSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelect(session::TFDB& fdb, QWidget* parent = nullptr);
    ~TFormSelect() override;

    // The caller sets its select statement before showing the dialog.
    db::DataSet& SelectTable() const { return *m_table; }
    widgets::DataGrid* grid() const { return m_grid; }
    QPushButton* selectButton() const { return m_select; }

    // The ticked names joined by ","; the same names as SQL string literals joined by ",".
    QString SelectedStrings;
    QString SelectedStringsSql;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Enter on a row chooses it

private:
    void SelectButtonClick();
    void DBGridEh1DblClick();

    std::unique_ptr<db::DataSet> m_table;
    widgets::DataGrid* m_grid = nullptr;
    QPushButton* m_select = nullptr;
};

} // namespace vorlan::refdata
