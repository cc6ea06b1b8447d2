#pragma once

// The dialog in which a template version's key, validity dates and extra
// parameter are entered ("Добавить" and "Изменить" of the template window).

#include <QDate>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace vorlan::widgets {
class DateBox;
}

namespace vorlan::reports {

// The six columns of a version that the dialog edits.
struct TemplateVersionFields {
    QDate BEGINFROM{2010, 1, 1};
    QDate ENDTO{2030, 12, 31};
    QString KNAME;
    QString EXTPARAM;
    QString EXTPARAM_INFO;
    QString VERIFI_IDS;
};

class TTemplateEdit : public QDialog {
    Q_OBJECT
public:
    explicit TTemplateEdit(QWidget* parent = nullptr);

    void setFields(const TemplateVersionFields& fields);
    // A new version of an existing template: its key only.
    void setKey(const QString& key);
    // What the controls hold; nothing is checked (an empty key or reversed dates pass).
    TemplateVersionFields fields() const;

private:
    widgets::DateBox* DT1 = nullptr;
    widgets::DateBox* DT2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* edt_EXTPARAM = nullptr;
    QLineEdit* edt_EXTPARAM_INFO = nullptr;
    QLineEdit* Ids = nullptr;
    QPushButton* SaveButton = nullptr;
};

} // namespace vorlan::reports
