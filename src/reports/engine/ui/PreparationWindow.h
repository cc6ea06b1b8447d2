#pragma once

// The window a long preparation shows: "Идет подготовка документа" with the
// button "Стоп", which stops the preparation (so does closing the window). It
// appears only once the preparation has run for a moment, so quick documents do
// not flash it, and is application-modal while shown: the program's other
// windows wait, as they do during any preparation. While it is shown the
// preparation lets the window answer between bands and while a query runs.

#include "reports/engine/PreparationObserver.h"

#include <QElapsedTimer>

#include <memory>

class QDialog;

namespace vorlan::reports {

class PreparationWindow final : public IPreparationObserver {
public:
    explicit PreparationWindow(int delayMs = 500);
    ~PreparationWindow() override;

    void started(Report& report, const QString& name) override;
    void step() override;
    void finished() override;

    // The window while it is shown; null before and after.
    QDialog* window() const { return m_dialog.get(); }

private:
    void show();

    int m_delayMs;
    Report* m_report = nullptr;
    QString m_name;
    QElapsedTimer m_clock;
    std::unique_ptr<QDialog> m_dialog;
};

} // namespace vorlan::reports
