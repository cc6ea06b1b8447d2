/*
 * Observer that a Report drives through a preparation: started records the report and name and
 * starts the clock, step runs during the preparation, and finished tears down. The dialog is
 * created lazily by step once m_delayMs has elapsed. From then on, each step pumps the event loop
 * so the Stop button and closing the window can reach the report. Both call Report::requestStop
 * through the stored pointer, which finished clears.
 */
#include "reports/engine/ui/PreparationWindow.h"

#include "reports/engine/Report.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::reports {

PreparationWindow::PreparationWindow(int delayMs) : m_delayMs(delayMs) {}

PreparationWindow::~PreparationWindow() = default;

void PreparationWindow::started(Report& report, const QString& name) {
    m_report = &report;
    m_name = name;
    m_clock.start();
}

void PreparationWindow::show() {
    // Parented to whichever window is active when the delay runs out, or to none.
    m_dialog = std::make_unique<QDialog>(QApplication::activeWindow());
    QDialog& dialog = *m_dialog;
    dialog.setObjectName(QStringLiteral("PreparationWindow"));
    dialog.setWindowTitle(QStringLiteral("Подготовка документа"));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* text =
        new QLabel(m_name.isEmpty() ? QStringLiteral("Идет подготовка документа...")
                                    : QStringLiteral("Идет подготовка документа «%1»...").arg(m_name),
                   &dialog);
    text->setObjectName(QStringLiteral("preparationText"));
    auto* busy = new QProgressBar(&dialog);
    // A 0..0 range makes the bar a busy indicator with no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* stop = new QPushButton(QStringLiteral("Стоп"), &dialog);
    stop->setObjectName(QStringLiteral("stopButton"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(busy);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    Report* report = m_report;
    // Captures raw pointers; text and stop are children of the dialog, which is also the
    // connection's context, so the slot cannot outlive them.
    QObject::connect(stop, &QPushButton::clicked, &dialog, [report, text, stop] {
        stop->setEnabled(false);
        text->setText(QStringLiteral("Подготовка документа останавливается..."));
        report->requestStop();
    });
    // Closing the window or pressing Escape rejects the dialog, which also requests a stop.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [report] { report->requestStop(); });
    dialog.show();
}

void PreparationWindow::step() {
    // Without a report, or in an application that is not a QApplication, step does nothing.
    if (!m_report || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!m_dialog && m_clock.elapsed() >= m_delayMs) show();
    // Events are processed only once the dialog exists, so quick preparations never re-enter the
    // event loop.
    if (m_dialog) QCoreApplication::processEvents();
}

void PreparationWindow::finished() {
    // The connections are cut before the dialog is destroyed, so no slot can reach the report
    // after finished.
    if (m_dialog) QObject::disconnect(m_dialog.get(), nullptr, nullptr, nullptr);
    m_dialog.reset();
    m_report = nullptr;
}

} // namespace vorlan::reports
