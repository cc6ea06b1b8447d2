#pragma once
// The record information window "Информация о записи": when a record was last stored, by whom, and
// its identifier to copy. A small tool window over the window that opened it, not modal; it frees
// itself when closed.

#include "session/RecordInfo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::acts {

class TRecInfo : public QDialog {
    Q_OBJECT
public:
    explicit TRecInfo(QWidget* parent = nullptr);

    void showInfo(const session::RecordInfo& info);
    // Shows or hides the identifier ("Код в Vorlan") and its field; shown when the window is made.
    void setIdVisible(bool visible);

protected:
    void showEvent(QShowEvent* event) override; // the identifier takes the focus, else "Закрыть"
    bool eventFilter(QObject* watched, QEvent* event) override; // Enter in the identifier closes

private:
    QLabel* DateLabel = nullptr;
    QLabel* UserLabel = nullptr;
    QLabel* IdCaption = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* CloseButton = nullptr;
};

// The information window of the record `ID` of `TableName`, centred on `parent`. Nothing happens for an
// empty identifier; a record not found (or one that no user stored) gives the message "Информация по
// записи не найдена", and a database error its error box. The window shown, or null.
TRecInfo* OpenRecordInfoWindow(session::TFDB& fdb, const QString& TableName, const QString& ID,
                               QWidget* parent = nullptr);

} // namespace vorlan::acts
