#pragma once
// The waste-type catalogue, "Справочник Виды Отходов" (menu "Справочники" → "Виды отходов"), and its
// dialog for one type.

#include "frame/ListWindow.h"
#include "refdata/WasteTypes.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vorlan::refdata {

class TNewFKKO : public QDialog {
    Q_OBJECT
public:
    explicit TNewFKKO(const QString& caption, QWidget* parent = nullptr);
    void showType(const WasteType& type);
    WasteType type() const;
    void accept() override; // refused, with a message, while the type cannot be stored

private:
    QPlainTextEdit* m_name;
    QLineEdit* m_code;
    QComboBox* m_class;
};

class TFKKOList : public frame::ListWindow {
    Q_OBJECT
public:
    explicit TFKKOList(const frame::WindowContext& context, QWidget* parent = nullptr);

protected:
    db::TableStatements statements() const override { return wasteTypeStatements(); }
    void openEditor(bool inserting) override;
};

} // namespace vorlan::refdata
