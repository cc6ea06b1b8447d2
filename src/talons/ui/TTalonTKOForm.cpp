/*
 * Builds the talon card and fills it from a talon decoded from its code. setTalon resolves the
 * counterparty and landfill names from the data module's caches and turns the talon's day count
 * into a month heading through TalonMonthText. Every field is read only and the only action is
 * "Закрыть". The dialog deletes itself when closed, so a caller must not use its pointer after
 * that.
 */
#include "talons/ui/TTalonTKOForm.h"

#include "refdata/Spravochnik.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "widgets/SharedImages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlan::talons {

namespace {

QLineEdit* readOnlyField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// An invalid date gives an empty string. The standalone form gives the nominative month name, and
// its first letter is raised: 2024-03-15 becomes "Март 2024".
QString TalonMonthText(const QDate& date) {
    if (!date.isValid()) return {};
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QString month = russian.standaloneMonthName(date.month(), QLocale::LongFormat);
    if (!month.isEmpty()) month[0] = month[0].toUpper();
    return month + u' ' + QString::number(date.year());
}

TTalonTKOForm::TTalonTKOForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TalonTKOForm"));
    setWindowTitle(QStringLiteral("Талон"));
    // The card frees itself on close, so it can be shown without blocking and without an owner
    // keeping it.
    setAttribute(Qt::WA_DeleteOnClose);
    TalonEdit = readOnlyField(this, "TalonEdit");
    // setText cuts text longer than six characters, so a longer talon number shows only its first
    // six.
    TalonEdit->setMaxLength(6);
    MonthLabel = new QLabel(this);
    MonthLabel->setObjectName(QStringLiteral("MonthLabel"));
    QFont big = MonthLabel->font();
    // The month line is six points larger than the label font and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    MonthLabel->setFont(big);
    PoligonEdit = readOnlyField(this, "PoligonEdit");
    KontragentEdit = readOnlyField(this, "KontragentEdit");
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(widgets::CardPicture(widgets::CardPictureKind::Talon));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Талон"), TalonEdit);
    fields->addRow(MonthLabel);
    fields->addRow(QStringLiteral("Полигон"), PoligonEdit);
    fields->addRow(QStringLiteral("Контрагент"), KontragentEdit);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The width is fixed at 520, and the height is whatever the layout asks for.
    resize(520, sizeHint().height());
}

void TTalonTKOForm::setTalon(const session::TFDB& fdb, const talons::TNewTalonData& talon) {
    TalonEdit->setText(talon.Talon);
    MonthLabel->setText(TalonMonthText(talons::DayCountToDateTime(talon.TalonDT).date()));
    KontragentEdit->setText(refdata::CarrierNameByID(fdb.CarrierCach, talon.KontragentID, true));
    PoligonEdit->setText(refdata::PoligonNameByID(fdb.PoligonCach, talon.PoligonID));
}

} // namespace vorlan::talons
