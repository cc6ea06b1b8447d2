#pragma once
// The window "История изменения Акта № ...": the recorded changes of one act, oldest first, with the
// old and new values as the operator reads them. It does not block the register and frees itself when
// closed; the history is only read here.

#include "frame/WindowContext.h"

#include <QDialog>

#include <memory>

class QAbstractButton;

namespace vorlan::db {
class DataSet;
}
namespace vorlan::session {
class TFDB;
}
namespace vorlan::widgets {
class DataGrid;
}

namespace vorlan::acts {

class TDocHistoryform : public QDialog {
    Q_OBJECT
public:
    explicit TDocHistoryform(const frame::WindowContext& context, QWidget* parent = nullptr);
    ~TDocHistoryform() override;

    // The act shown: its IND and, in the caption, its number.
    void setAct(qint64 ind, const QString& aktNum);
    qint64 AKTind = 0;

    widgets::DataGrid* grid() const { return DBGridEh1; }
    const db::DataSet& history() const { return *m_history; }

    // Opens the history of AKTind (on showing).
    void RefreshHistory();

private:
    void buildGrid();

    session::TFDB& m_fdb;
    std::unique_ptr<db::DataSet> m_history;
    widgets::DataGrid* DBGridEh1 = nullptr;
    QAbstractButton* ExportButton = nullptr;
    QAbstractButton* CloseButton = nullptr;
};

// Opens the history window of an act, not modal, centred on the screen.
TDocHistoryform* ShowDocHistory(const frame::WindowContext& context, qint64 ind, const QString& aktNum,
                                QWidget* parent);

} // namespace vorlan::acts
