#pragma once

// The administrator's window "Шаблоны документов": the stored template
// versions, filtered by a date and by text inside the template bytes; versions
// are added, dated and deleted, template files loaded into them and saved from
// them, and the template bytes held in memory for printing are forgotten.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLayout;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QToolButton;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::reports {

class TemplateStore;
struct TemplateVersionFields;

// The list statement of the window: the select text, its bound values, and the
// refresh statement of one row. The date and the search text are bound, never
// pasted into the text.
struct TemplateListStatement {
    QString select;
    QString refresh;
    QList<QPair<QString, QVariant>> params;
};
TemplateListStatement BuildTemplateListStatement(const std::optional<QDate>& date, const QString& search);

// The file dialogs of the window; tests replace them. Each returns the chosen
// path (empty when cancelled) and sets `selectedFilter` to the filter entry used.
struct TemplateFileDialogs {
    using Dialog = std::function<QString(QWidget* parent, const QString& dir, const QString& filter,
                                         QString* selectedFilter)>;
    Dialog open;
    Dialog save;
};
TemplateFileDialogs NativeTemplateFileDialogs();

class TTemplate_form : public QWidget {
    Q_OBJECT
public:
    TTemplate_form(session::TFDB& fdb, TemplateStore& store, QWidget* parent = nullptr);
    ~TTemplate_form() override;

    // Opens the window maximised in the frame; it frees itself when closed.
    static TTemplate_form* OpenAsChild(session::TFDB& fdb, TemplateStore& store, QMdiArea& area);

    db::DataSet& reports() const { return *m_reports; }
    widgets::DataGrid* grid() const { return DBGridEh1; }
    TemplateFileDialogs fileDialogs = NativeTemplateFileDialogs();
    QString DefSaveDir; // where "Сохранить и открыть" starts; the program's folder when empty

    QCheckBox* DT1Check = nullptr; // the tick box of DT1: the date filter is on while ticked
    QDateEdit* DT1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* InsertButton = nullptr;
    QToolButton* UpdateButton = nullptr;
    QToolButton* DeleteButton = nullptr;
    QToolButton* LoadButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* RefreshButton = nullptr;
    QPushButton* ClearCacheButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // Rebuilds the list statement from the filters and reopens the list.
    void RefreshList();
    // Shift held at the click pre-fills the new version from the current row.
    void InsertButtonClick(Qt::KeyboardModifiers modifiers);
    void UpdateButtonClick();
    void DeleteButtonClick();
    void LoadButtonClick();
    void SaveButtonClick();
    void ClearCacheButtonClick();
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* event) override; // the list is rebuilt, rights applied
    void closeEvent(QCloseEvent* event) override;

private:
    QLayout* buildToolbar();
    void buildGrid();
    bool hasCurrentRow() const;
    // Posts a cell edit in progress; false when it could not be posted.
    bool postPending();
    bool isEditing() const;
    // A cell editor of the grid is open (its text is not in the row yet).
    bool editorOpen() const;
    TemplateVersionFields currentFields() const;
    void putFields(const TemplateVersionFields& fields);

    session::TFDB& m_fdb;
    TemplateStore& m_store;
    std::unique_ptr<db::DataSet> m_reports;
    widgets::DataGrid* DBGridEh1 = nullptr;
};

} // namespace vorlan::reports
