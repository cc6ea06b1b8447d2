#pragma once

// The administrator's window "Шаблоны документов": the stored template
// versions, filtered by a date and by text inside the template bytes; versions
// are added, dated and deleted, template files loaded into them and saved from
// them, and the template bytes held in memory for printing are forgotten.

#include "frame/WindowContext.h"
#include "reports/TemplateStatements.h"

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
class QLineEdit;
class QAbstractButton;

namespace vorlan::db {
class DataSet;
} // namespace vorlan::db
namespace vorlan::session {
class TFDB;
}

namespace vorlan::widgets {
class DataGrid;
class DateBox;
} // namespace vorlan::widgets

namespace vorlan::reports {

class TemplateStore;
struct TemplateVersionFields;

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
    // Works on the context's templates, which must be loaded.
    explicit TTemplate_form(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TTemplate_form() override;

    db::DataSet& reports() const { return *m_reports; }
    widgets::DataGrid* grid() const { return DBGridEh1; }
    TemplateFileDialogs fileDialogs = NativeTemplateFileDialogs();
    QString DefSaveDir; // where "Сохранить и открыть" starts; the program's folder when empty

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
    void showEvent(QShowEvent* event) override; // the list is rebuilt
    void closeEvent(QCloseEvent* event) override;

private:
    QCheckBox* DT1Check = nullptr; // the tick box of DT1: the date filter is on while ticked
    widgets::DateBox* DT1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QAbstractButton* InsertButton = nullptr;
    QAbstractButton* UpdateButton = nullptr;
    QAbstractButton* DeleteButton = nullptr;
    QAbstractButton* LoadButton = nullptr;
    QAbstractButton* SaveButton = nullptr;
    QAbstractButton* RefreshButton = nullptr;
    QAbstractButton* ClearCacheButton = nullptr;
    QAbstractButton* CloseButton = nullptr;

    QWidget* buildToolbar();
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
    QWidget* m_closing = nullptr; // "Очистить кеш" and "Закрыть"
    widgets::DataGrid* DBGridEh1 = nullptr;
};

} // namespace vorlan::reports
