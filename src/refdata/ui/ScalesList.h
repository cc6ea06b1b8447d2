#pragma once
// The landfills' scales, "Справочник весов" (menu "Администрирование", shown modally), and the dialog
// of a new scale, "Данные по весам".

#include "frame/ListWindow.h"
#include "refdata/Scales.h"

#include <QDialog>

class QLineEdit;

namespace vorlan::widgets {
class DateBox;
}

namespace vorlan::refdata {

class IPoligonInterface;
class TPoligonSelectBox;

class TEditVesy : public QDialog {
    Q_OBJECT
public:
    explicit TEditVesy(IPoligonInterface* selection, QWidget* parent = nullptr);
    Scale scale() const;
    void accept() override; // refused, with a message, while the scale cannot be stored

private:
    TPoligonSelectBox* m_poligon;
    QLineEdit* m_name;
    widgets::DateBox* m_verified;
};

class TSprVesyForm : public frame::ListWindow {
    Q_OBJECT
public:
    explicit TSprVesyForm(const frame::WindowContext& context, QWidget* parent = nullptr);

protected:
    db::TableStatements statements() const override { return scaleStatements(); }
    void openEditor(bool inserting) override;
};

} // namespace vorlan::refdata
