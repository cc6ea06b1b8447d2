/*
 * Edit dialog for one registry vehicle: plate, tariff, counterparty, four landfills, validity
 * period, RFID and the KESTRA lists. The caller fills it with showVehicle, runs it, and on
 * acceptance reads the entered values through result. OK accepts only when CheckReestrEdit finds
 * no failure; a failing plate is shown in red. An event filter on the dialog and its children
 * feeds every key press to a CardScanCapture. Text that a card reader types between marks is thus
 * kept out of the fields and turned into the RFID number.
 */
#include "vehicles/ui/ReestrEdit.h"

#include "acts/Tarif.h"

#include "refdata/Domain.h"
#include "refdata/Spravochnik.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehicleRules.h"
#include "widgets/CheckedComboBox.h"
#include "widgets/ComboItems.h"
#include "widgets/DateBox.h"
#include "widgets/MessageBox.h"
#include "widgets/TextLimit.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vorlan::vehicles {

using namespace refdata;

namespace {

// Upper bound of the end-date picker.
const QDate kLatestEnd(2099, 12, 31);

widgets::DateBox* dateEdit(QWidget* parent, const char* name, const QDate& date) {
    auto* edit = new widgets::DateBox(date, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TFReestrEdit::TFReestrEdit(IPoligonInterface* selection, const QString& rights, int userRegion,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FReestrEdit"));
    setWindowTitle(QStringLiteral("Редактирование"));
    // Strong focus lets the dialog itself take focus when a scan starts, away from any field.
    setFocusPolicy(Qt::StrongFocus);

    // The region is only shown; it changes through setRegion, not by the user.
    Region = new QLineEdit(RegionName(userRegion), this);
    Region->setObjectName(QStringLiteral("Region"));
    Region->setEnabled(false);

    GOSNOMER = new QLineEdit(this);
    GOSNOMER->setObjectName(QStringLiteral("GOSNOMER"));
    // The plate field accepts at most the stored column's length.
    widgets::limitTextLength(GOSNOMER, reestrTextColumns().lengthOf(QStringLiteral("GOS_NOMER")));

    TarifBox = new QComboBox(this);
    TarifBox->setObjectName(QStringLiteral("TarifBox"));
    // Tariffs are filtered by the user's rights and the first one left is preselected; an empty
    // box leaves no selection.
    acts::AddTarif(widgets::itemsOf(TarifBox), acts::TarifTypeAll, rights);
    if (TarifBox->count() > 0) TarifBox->setCurrentIndex(0);

    KontragentBox = new TCARRIERSSelectBox(this);
    KontragentBox->setObjectName(QStringLiteral("KontragentBox"));
    // All five select boxes share the one selection interface given by the caller.
    KontragentBox->setPoligonInterface(selection);
    KontragentBox->setExtendetSelect(false);
    for (size_t i = 0; i < PoligonBox.size(); ++i) {
        auto* box = new TPoligonSelectBox(this);
        box->setObjectName(QStringLiteral("PoligonBox%1").arg(i + 1));
        box->setPoligonInterface(selection);
        box->setExtendetSelect(false);
        PoligonBox[i] = box;
    }

    const QDate today = QDate::currentDate();
    // DT2 is the start and DT1 the end of validity: a new vehicle runs from today to 365 months
    // ahead.
    DT2 = dateEdit(this, "DT2", today);
    DT1 = dateEdit(this, "DT1", today.addMonths(365));
    DT1->setDateRange(widgets::DateBox::earliestDate(), kLatestEnd); // a vehicle is admitted for decades

    RFID = new QLineEdit(this);
    RFID->setObjectName(QStringLiteral("RFID"));
    RFID->setMaxLength(50);
    // Only up to 50 digits can be typed, matching the maximum length.
    RFID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,50}")), RFID));
    RFIDPicture = new QLabel(this);
    RFIDPicture->setObjectName(QStringLiteral("RFIDPicture"));
    // A 56-pixel-wide picture of a card's back shows where the code is found.
    RFIDPicture->setPixmap(QPixmap::fromImage(CardBackImage(56)));
    RFIDPicture->setToolTip(QStringLiteral("Код c обратной стороны карты"));
    RFID->setToolTip(QStringLiteral("Код c обратной стороны карты"));

    KestraLabel = new QLabel(QStringLiteral("KESTRA"), this);
    KestraLabel->setObjectName(QStringLiteral("KestraLabel"));
    chkKestra = new widgets::TCheckedComboBox(this);
    chkKestra->setObjectName(QStringLiteral("chkKestra"));
    for (const KestraList& list : KestraLists())
        chkKestra->AddInteger(QString::fromUtf8(list.caption), list.bit);
    // When the region has no KESTRA dispatch the row is hidden, but kestraMask still reads the
    // ticks that setKestraMask left.
    KestraLabel->setVisible(hasKestraDispatch(userRegion));
    chkKestra->setVisible(hasKestraDispatch(userRegion));

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Регион"), Region);
    form->addRow(QStringLiteral("ГОС. номер"), GOSNOMER);
    form->addRow(QStringLiteral("Тариф"), TarifBox);
    form->addRow(QStringLiteral("Перевозчик"), KontragentBox);
    for (size_t i = 0; i < PoligonBox.size(); ++i)
        form->addRow(QStringLiteral("Полигон %1").arg(i + 1), PoligonBox[i]);
    auto* period = new QHBoxLayout;
    period->addWidget(DT2);
    period->addWidget(new QLabel(QStringLiteral("ПО"), this));
    period->addWidget(DT1);
    period->addStretch(1);
    form->addRow(QStringLiteral("Действует С"), period);
    auto* rfid = new QHBoxLayout;
    rfid->addWidget(RFID, 1, Qt::AlignVCenter);
    rfid->addWidget(RFIDPicture);
    form->addRow(QStringLiteral("RFID"), rfid);
    form->addRow(KestraLabel, chkKestra);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // Plates are written in capitals, as in the act card, whatever the keyboard gives.
    connect(GOSNOMER, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = GOSNOMER->cursorPosition();
        GOSNOMER->setText(text.toUpper());
        GOSNOMER->setCursorPosition(cursor);
    });
    connect(OkButton, &QPushButton::clicked, this, &TFReestrEdit::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, because only widgets that already exist get the filter.
    watchKeyboard();
}

TFReestrEdit::~TFReestrEdit() = default;

void TFReestrEdit::watchKeyboard() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TFReestrEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are examined; every other event goes the usual way.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool wasCapturing = m_scanner.capturing();
    // Every key press goes to the scanner, whichever child has focus.
    const CardScanCapture::Step step = m_scanner.key(key->text(), enter);
    if (!wasCapturing && m_scanner.capturing()) setFocus(); // the scan must not land in a field
    // A finished capture is applied at once; the key that ended it is swallowed.
    if (step.captured) ScannedText(*step.captured);
    // Keys outside a capture are not swallowed and reach their widget.
    return step.swallow;
}

void TFReestrEdit::ScannedText(const QString& captured) {
    // Text beginning "u" changes nothing; any other text sets the field, to "0" when no number was
    // found.
    if (const std::optional<QString> number = RfidFromScan(captured)) RFID->setText(*number);
}

void TFReestrEdit::setTarif(int code) {
    const int index = TarifBox->findData(code);
    // A code not in the list keeps the current tariff.
    if (index >= 0) TarifBox->setCurrentIndex(index);
}

void TFReestrEdit::setRegion(int region) {
    Region->setText(RegionName(region));
}

void TFReestrEdit::showVehicle(const ReestrRow& row) {
    KontragentBox->Select(row.CARRIER, row.SUBCARRIERNAME);
    for (size_t i = 0; i < 4; ++i) {
        // An unset landfill clears its box, so nothing from an earlier selection stays there.
        if (row.POLIGON[i])
            PoligonBox[i]->Select(*row.POLIGON[i], row.PNAME[i]);
        else
            PoligonBox[i]->clear_all();
    }
    // Null dates keep the defaults of today and 365 months on.
    if (!row.BEGINFROM.isNull()) DT2->setDate(row.BEGINFROM.toDate());
    if (!row.ENDTO.isNull()) DT1->setDate(row.ENDTO.toDate());
    GOSNOMER->setText(row.GOS_NOMER);
    setRegion(row.REGION);
    // A null RFID_ID shows as an empty field.
    RFID->setText(row.RFID_ID.isNull() ? QString() : QString::number(row.RFID_ID.toLongLong()));
    setTarif(row.TARIF);
    setKestraMask(row.SEND_TO_KESTRA);
}

void TFReestrEdit::setKestraMask(int mask) {
    for (int i = 0; i < chkKestra->Count(); ++i)
        chkKestra->SetChecked(i, (mask & chkKestra->ItemValue(i)) != 0);
}

int TFReestrEdit::kestraMask() const {
    int mask = 0;
    for (int i = 0; i < chkKestra->Count(); ++i)
        if (chkKestra->GetChecked(i)) mask += chkKestra->ItemValue(i);
    return mask;
}

// Reads the widgets as they stand, with no checks; OkButtonClick is where CheckReestrEdit runs.
ReestrEditResult TFReestrEdit::result() const {
    ReestrEditResult r;
    r.carrier = KontragentBox->CARRIERS()._id;
    for (size_t i = 0; i < PoligonBox.size(); ++i)
        r.poligons[i] = PoligonBox[i]->Poligon()._ID;
    // With no tariff selected the tariff is 0.
    r.tarif = TarifBox->currentIndex() >= 0 ? TarifBox->currentData().toInt() : 0;
    r.gosNomer = GOSNOMER->text();
    // An empty RFID becomes nullopt, that is, a null RFID_ID.
    r.rfid = RfidNumber(RFID->text());
    // begin comes from DT2 and end from DT1.
    r.begin = DT2->date();
    r.end = DT1->date();
    r.kestraMask = kestraMask();
    return r;
}

void TFReestrEdit::showPlateValid(bool valid) {
    QPalette palette = GOSNOMER->palette();
    palette.setColor(QPalette::Text, valid ? QColor(Qt::black) : QColor(Qt::red));
    GOSNOMER->setPalette(palette);
}

void TFReestrEdit::OkButtonClick() {
    // Only landfill 1 is required; the other three may stay empty.
    const ReestrEditCheck check = CheckReestrEdit(
        {KontragentBox->CARRIERS()._id, PoligonBox[0]->Poligon()._ID, RFID->text(), GOSNOMER->text()});
    // Only a plate failure paints the plate red; other failures leave its colour as it was.
    if (check.field == ReestrEditField::GosNomer) showPlateValid(false);
    if (!check.ok()) {
        widgets::ShowMessage(check.message, this);
        return;
    }
    // The plate turns black again once everything passes, before the dialog closes.
    showPlateValid(true);
    accept();
}

} // namespace vorlan::vehicles
