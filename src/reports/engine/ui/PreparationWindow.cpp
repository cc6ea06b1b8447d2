#include "reports/engine/ui/PreparationWindow.h"

#include "reports/engine/Report.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::reports {

PreparationWindow::PreparationWindow(int delayMs) : delayMs_(delayMs) {}

PreparationWindow::~PreparationWindow() = default;

void PreparationWindow::started(Report& report, const QString& name) {
    report_ = &report;
    name_ = name;
    clock_.start();
}

void PreparationWindow::show() {
    dialog_ = std::make_unique<QDialog>(QApplication::activeWindow());
    QDialog& dialog = *dialog_;
    dialog.setObjectName(QStringLiteral("PreparationWindow"));
    dialog.setWindowTitle(QStringLiteral("Подготовка документа"));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* text = new QLabel(name_.isEmpty() ? QStringLiteral("Идет подготовка документа...")
                                            : QStringLiteral("Идет подготовка документа «%1»...").arg(name_),
                            &dialog);
    text->setObjectName(QStringLiteral("preparationText"));
    auto* busy = new QProgressBar(&dialog);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* stop = new QPushButton(QStringLiteral("Стоп"), &dialog);
    stop->setObjectName(QStringLiteral("stopButton"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(busy);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    Report* report = report_;
    QObject::connect(stop, &QPushButton::clicked, &dialog, [report, text, stop] {
        stop->setEnabled(false);
        text->setText(QStringLiteral("Подготовка документа останавливается..."));
        report->requestStop();
    });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [report] { report->requestStop(); });
    dialog.show();
}

void PreparationWindow::step() {
    if (!report_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!dialog_ && clock_.elapsed() >= delayMs_) show();
    if (dialog_) QCoreApplication::processEvents();
}

void PreparationWindow::finished() {
    if (dialog_) QObject::disconnect(dialog_.get(), nullptr, nullptr, nullptr);
    dialog_.reset();
    report_ = nullptr;
}

} // namespace vorlan::reports
