/*
 * The act card dialog. The constructor builds every control, lays them out and wires their
 * signals, then sets the date, the tariffs and the landfill interface. `AktCardValues` is the
 * card's exchange format: `values()` reads it from the widgets and `setValues` writes it back.
 * `showAct`, `restoreEntries` and `showKey` add the landfill, the operator and the kept key around
 * it, and `printedAct` turns the card back into an `ActRecord`. On first show the rights are
 * applied and `FormShow` leaves only tagged controls enabled for users without the super-edit
 * right. The main button either rejects or validates and closes with Ok, the copy button closes
 * with Copy, and the print button emits `printRequested` after validation.
 */
#include "acts/ui/TAkt_Form.h"

#include "access/RightsString.h"
#include "acts/ActCodes.h"
#include "acts/ActRecord.h"
#include "acts/Tarif.h"
#include "db/Query.h"
#include "frame/FormControls.h"
#include "frame/WindowFrame.h"
#include "refdata/GosNomer.h"
#include "refdata/RefDataStatements.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "session/TFDB.h"
#include "talons/DayCount.h"
#include "talons/TextHelpers.h"
#include "widgets/BalloonHint.h"
#include "widgets/ComboItems.h"
#include "widgets/DateBox.h"
#include "widgets/MessageBox.h"
#include "widgets/SharedImages.h"
#include "widgets/TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlan::acts {

namespace {

// Name of the dynamic property that `RestrictToTagged` reads; a control with it set to true stays
// enabled. Captions get it through `caption(text, true)`.
constexpr char kTagged[] = "tagged";
// How long, in milliseconds, the hint about an invalid plate stays up.
constexpr int kBalloonMs = 1000;

// Returns the same pointer, so a widget can be created and named in one expression. The name goes
// through `QLatin1String`, so it must be plain ASCII.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A field of the card that writes `column` of the act: it takes no more than the column holds, or
// `ownLimit` characters where the card allows fewer (a six-digit talon or act number, a driver written
// as "Иванов И.И.").
QLineEdit* textField(QWidget* parent, const char* name, const char* column, int ownLimit = 0) {
    auto* edit = named(new QLineEdit(parent), name);
    const int length = actTextColumns().lengthOf(QLatin1String(column));
    widgets::limitTextLength(edit, ownLimit > 0 ? std::min(ownLimit, length) : length);
    // Every text field starts read-only; `setWeighingEditable(true)` unlocks the weighing fields.
    edit->setReadOnly(true);
    return edit;
}

QSpinBox* massField(QWidget* parent, const char* name) {
    auto* spin = named(new QSpinBox(parent), name);
    // Six-digit masses in kilograms; the "кг." unit is a separate caption beside the box.
    spin->setRange(0, 999999);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setReadOnly(true);
    // No suffix, so `spin->text()` as checked in `eventFilter` is the bare number.
    spin->setSuffix(QString());
    return spin;
}

void markTagged(QWidget* widget) {
    widget->setProperty(kTagged, true);
}

} // namespace

TAkt_Form::TAkt_Form(const frame::WindowContext& context, QWidget* parent)
    : QDialog(parent), m_fdb(context.fdb) {
    setObjectName(QStringLiteral("Akt_Form"));
    // The card is not freed on close, so the caller can still read `values()`, `printedAct()` and
    // `dataKey()` after the dialog ends, and the caller owns it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"),
                      QStringLiteral("DejaVu Sans")}); // the card's design font, else the system's
    font.setPixelSize(16);
    setFont(font);
    // Must run before any line below, because they all use widgets that `build` creates.
    build();
    DT->setDateTime(QDateTime::currentDateTime());
    // Only tariffs that the user's rights allow are listed; the first one is chosen when there is
    // any.
    AddTarif(widgets::itemsOf(TARIF), TarifTypeAll, m_fdb.CurrentUser.RIGHTS);
    if (TARIF->count() > 0) TARIF->setCurrentIndex(0);
    refdata::SetPoligonInterface(*this, context.selection);
    // After the rights for "takt_form" are applied on first show, `FormShow` narrows the enabled
    // controls.
    frame::ApplyRightsOnFirstShow(*this, m_fdb, QStringLiteral("takt_form"), [this] { FormShow(); });
}

// Every caption is collected in `m_captions`, so `controls()` includes it and `RestrictToTagged`
// disables it unless it is tagged.
QLabel* TAkt_Form::caption(const QString& text, bool tagged) {
    auto* label = new QLabel(text, this);
    if (tagged) markTagged(label);
    m_captions << label;
    return label;
}

// Controls come first, because the layout places them and the connections refer to them.
void TAkt_Form::build() {
    buildControls();
    buildLayout();
    connectControls();
}

void TAkt_Form::buildControls() {
    // A warning that stays hidden until `SetSmallError`, which `showKey` calls when the scanned
    // key reports a small error.
    Label6 =
        named(new QLabel(QStringLiteral(
                             "Внимание \r\nво время сканирования произошли ошибки \r\nбудьте внимательны"),
                         this),
              "Label6");
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label6->hide();
    Image1 = named(new QLabel(this), "Image1");
    Image1->setFixedSize(96, 96);
    Image1->setAlignment(Qt::AlignCenter);
    // At most six characters, digits only; on finishing the edit, `connectControls` pads the text
    // to six with leading zeros.
    TalonEdit = textField(this, "TalonEdit", "TALON", 6);
    TalonEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TalonEdit));
    // Made through `caption` so it sits in `m_captions`; `setMonthVisible` shows or hides it
    // together with `Label21`.
    Label19 = named(caption(QStringLiteral("Месяц/Год")), "Label19");
    Label21 = named(new QLabel(this), "Label21");
    PoligonBox = named(new refdata::TPoligonSelectBox(this), "PoligonBox");
    // Landfill, region and carrier start disabled. `setWeighingEditable` enables the landfill and
    // carrier boxes but does not touch the region box, whose value comes from `startEntry` or
    // `showAct`.
    PoligonBox->setEnabled(false);
    RegionBox = named(new refdata::TSpravochikSelectBox(this), "RegionBox");
    RegionBox->setShowKod(false);
    RegionBox->setDeleteEnabled(false);
    RegionBox->setEnabled(false);
    AKT_NUM = textField(this, "AKT_NUM", "AKT_NUM", 6);
    AKT_NUM->setAlignment(Qt::AlignCenter);
    DT = named(new widgets::DateBox(widgets::DateBox::Kind::DateTime, QDateTime::currentDateTime(), this),
               "DT");
    GARBAGE_SOURCE = named(new refdata::TGarbageSourceSelectBox(this), "GARBAGE_SOURCE");
    markTagged(GARBAGE_SOURCE);
    KontragentBox = named(new refdata::TCARRIERSSelectBox(this), "KontragentBox");
    // The carrier box shows the "all chosen" text and starts with nothing selected.
    KontragentBox->setDefaultText(frame::controls::kAllChosen);
    KontragentBox->clear_all();
    KontragentBox->setEnabled(false);
    // A driver name is capped at 20 characters, or fewer if the column is shorter.
    FIO = textField(this, "FIO", "FIO", 20);
    cb_Operator = named(new QComboBox(this), "cb_Operator");
    cb_Operator->setMaxVisibleItems(12);
    GOS_NOMER = textField(this, "GOS_NOMER", "GOS_NOMER");
    TARIF = named(new QComboBox(this), "TARIF");
    TARIF->setMaxVisibleItems(12);
    Brutto = massField(this, "Brutto");
    Tara = massField(this, "Tara");
    SortBox1 = named(new QCheckBox(QStringLiteral("Сортировка"), this), "SortBox1");
    chk_NoCarrier =
        named(new QCheckBox(QStringLiteral("Не учитывать для перевозчика"), this), "chk_NoCarrier");
    chk_NoPoligon = named(new QCheckBox(QStringLiteral("Не учитывать для полигона"), this), "chk_NoPoligon");
    Txt_Info = named(new QPlainTextEdit(this), "Txt_Info");
    Txt_Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Txt_Info->setTabChangesFocus(true);
    Txt_Info->setFixedHeight(70);
    widgets::limitTextLength(Txt_Info, actTextColumns().lengthOf(QStringLiteral("INFO")));
    markTagged(Txt_Info);
    PrintAkt = named(new QToolButton(this), "PrintAkt");
    PrintAkt->setText(QStringLiteral("Печать Акта"));
    PrintAkt->setPopupMode(QToolButton::MenuButtonPopup);
    // Each menu entry prints with a fixed form number (3, 2 or 1). A click on the button part
    // passes 0, and the button starts hidden.
    auto* forms = new QMenu(PrintAkt);
    const struct {
        const char* caption;
        int form;
    } items[] = {{"Форма от 01.01.2020", 3}, {"Форма от 01.11.2019", 2}, {"Форма от 01.01.2018", 1}};
    for (const auto& item : items)
        connect(forms->addAction(QString::fromUtf8(item.caption)), &QAction::triggered, this,
                [this, form = item.form] { printClicked(form); });
    PrintAkt->setMenu(forms);
    PrintAkt->hide();
    connect(PrintAkt, &QToolButton::clicked, this, [this] { printClicked(0); });
    CopyButton = named(new QPushButton(QStringLiteral("Копировать"), this), "CopyButton");
    // Starts disabled and is not auto-default, so Enter cannot trigger the copy.
    CopyButton->setEnabled(false);
    CopyButton->setAutoDefault(false);
    Button1 = named(new QPushButton(QStringLiteral("Закрыть"), this), "Button1");
    // As the default button, it takes Enter in the card. It is tagged, so it stays enabled under
    // `RestrictToTagged`.
    Button1->setDefault(true);
    markTagged(Button1);
}

void TAkt_Form::buildLayout() {
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts the label in column 0. The field spans columns 1–2, unless an extra widget such as the
    // "кг." caption takes column 2. Each call uses one grid row.
    const auto add = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    // The talon number, the month/year caption and its value share one grid cell; `Label21` takes
    // the spare width.
    auto* talonRow = new QWidget(this);
    auto* talonLayout = new QHBoxLayout(talonRow);
    talonLayout->setContentsMargins(0, 0, 0, 0);
    talonLayout->addWidget(TalonEdit);
    talonLayout->addWidget(Label19);
    talonLayout->addWidget(Label21, 1);
    add(caption(QStringLiteral("Талон")), talonRow);
    add(caption(QStringLiteral("Полигон")), PoligonBox);
    add(caption(QStringLiteral("Регион")), RegionBox);
    auto* numberRow = new QWidget(this);
    auto* numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->addWidget(AKT_NUM);
    numberLayout->addWidget(caption(QStringLiteral("от")));
    numberLayout->addWidget(DT, 1);
    add(caption(QStringLiteral("Номер Акта")), numberRow);
    add(caption(QStringLiteral("Источник отходов"), true), GARBAGE_SOURCE);
    add(caption(QStringLiteral("Контрагент")), KontragentBox);
    add(caption(QStringLiteral("ФИО Водителя")), FIO);
    add(caption(QStringLiteral("ФИО Оператора")), cb_Operator);
    add(caption(QStringLiteral("ГОС Номер машины")), GOS_NOMER);
    add(caption(QStringLiteral("Тариф")), TARIF);
    add(caption(QStringLiteral("Брутто")), Brutto, caption(QStringLiteral("кг.")));
    add(caption(QStringLiteral("Тара")), Tara, caption(QStringLiteral("кг.")));
    // The check boxes have no caption and span both field columns.
    grid->addWidget(SortBox1, row++, 1, 1, 2);
    grid->addWidget(chk_NoCarrier, row++, 1, 1, 2);
    grid->addWidget(chk_NoPoligon, row++, 1, 1, 2);
    add(caption(QStringLiteral("Комментарий"), true), Txt_Info);
    grid->setColumnMinimumWidth(1, 360);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrintAkt);
    buttons->addStretch();
    buttons->addWidget(CopyButton);
    buttons->addWidget(Button1);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Label6, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog is kept at its layout's size hint and cannot be resized; showing `Label6` makes
    // it grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAkt_Form::connectControls() {
    connect(FIO, &QLineEdit::editingFinished, this,
            [this] { FIO->setText(talons::NormalizeDriverName(FIO->text())); });
    connect(TalonEdit, &QLineEdit::editingFinished, this,
            [this] { TalonEdit->setText(talons::PadZeroLeft(TalonEdit->text(), 6)); });
    // An empty plate is not checked here, so leaving the field blank raises no hint.
    connect(GOS_NOMER, &QLineEdit::editingFinished, this, [this] {
        if (!GOS_NOMER->text().isEmpty()) CheckGosNomer();
    });
    // `textEdited` fires only on user edits, not on `setText`, so uppercasing here does not loop.
    // The cursor is restored because `setText` moves it to the end.
    connect(GOS_NOMER, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = GOS_NOMER->cursorPosition();
        GOS_NOMER->setText(text.toUpper());
        GOS_NOMER->setCursorPosition(cursor);
    });
    // Remembers the chosen landfill's name and reloads its operators. With no landfill chosen, the
    // operators are read for id 0.
    connect(PoligonBox, &refdata::TSelectBox::OnSelectChange, this, [this] {
        m_oldPoligonName = PoligonBox->text();
        GetUsersList(PoligonBox->Poligon()._ID.value_or(0));
    });
    connect(CopyButton, &QPushButton::clicked, this, &TAkt_Form::CopyButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TAkt_Form::Button1Click);
    // `eventFilter` clears the masses on focus and turns Enter in the comment into the main
    // button.
    for (QWidget* w :
         {static_cast<QWidget*>(Brutto), static_cast<QWidget*>(Tara), static_cast<QWidget*>(Txt_Info)})
        w->installEventFilter(this);
}

// Label6 is not in the list, so `RestrictToTagged` leaves the warning as it is.
QList<QWidget*> TAkt_Form::controls() const {
    QList<QWidget*> list{Image1,   TalonEdit,      Label21,       PoligonBox, RegionBox,     AKT_NUM,
                         DT,       GARBAGE_SOURCE, KontragentBox, FIO,        cb_Operator,   GOS_NOMER,
                         TARIF,    Brutto,         Tara,          SortBox1,   chk_NoCarrier, chk_NoPoligon,
                         Txt_Info, PrintAkt,       CopyButton,    Button1};
    for (QLabel* label : m_captions)
        list << label;
    return list;
}

// With `validates` false, the main button just rejects the card without checks.
void TAkt_Form::setMainButton(const QString& caption, bool validates) {
    Button1->setText(caption);
    m_validates = validates;
}

void TAkt_Form::setPicture(Picture picture) {
    Image1->setPixmap(widgets::CardPicture(picture == Picture::Act ? widgets::CardPictureKind::Act
                                                                   : widgets::CardPictureKind::Talon));
}

// With `on` false, the same fields become read-only and the date, carrier and landfill boxes are
// disabled.
void TAkt_Form::setWeighingEditable(bool on) {
    for (QLineEdit* edit : {TalonEdit, AKT_NUM, FIO, GOS_NOMER})
        edit->setReadOnly(!on);
    Brutto->setReadOnly(!on);
    Tara->setReadOnly(!on);
    for (QWidget* w :
         {static_cast<QWidget*>(DT), static_cast<QWidget*>(KontragentBox), static_cast<QWidget*>(PoligonBox)})
        w->setEnabled(on);
}

void TAkt_Form::setMonthVisible(bool on) {
    Label19->setVisible(on);
    Label21->setVisible(on);
}

// Each row gives the operator's display text (column 1) and its id as item data (column 0). On a
// database error the message is shown and any rows read so far stay in the list. The box is
// enabled only when at least one operator was read.
void TAkt_Form::GetUsersList(int poligonId) {
    cb_Operator->clear();
    try {
        m_fdb.read(refdata::LandfillOperatorsStatement(poligonId),
                   [this](const db::Query& q) { cb_Operator->addItem(q.value(1).toString(), q.value(0)); });
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
    cb_Operator->setEnabled(cb_Operator->count() > 0);
}

void TAkt_Form::SetSmallError() {
    Label6->show();
}

// Trims the plate before verifying it. An invalid plate is painted red and gets the focus and a
// hint. The main button is enabled again whatever the result.
bool TAkt_Form::CheckGosNomer() {
    GOS_NOMER->setText(GOS_NOMER->text().trimmed());
    const bool valid = refdata::VerifiGOSNomer(GOS_NOMER->text());
    QPalette palette = GOS_NOMER->palette();
    palette.setColor(QPalette::Text, valid ? Qt::black : Qt::red);
    GOS_NOMER->setPalette(palette);
    if (!valid) {
        GOS_NOMER->setFocus();
        widgets::ShowBalloonHint(GOS_NOMER, QStringLiteral("Внимание !"),
                                 QStringLiteral("Гос номер машины указан не верно"), kBalloonMs);
    }
    Button1->setEnabled(true);
    return valid;
}

bool TAkt_Form::ValidateAkt() {
    // The validation gets the card's values and a callback for the plate check; an empty message
    // means the act passes.
    const QString message = AktValidationMessage(values(), [this] { return CheckGosNomer(); });
    if (message.isEmpty()) return true;
    widgets::ShowMessage(message, this);
    return false;
}

// Untagged controls are disabled and tagged ones enabled, so this also re-enables tagged controls
// disabled elsewhere.
void TAkt_Form::RestrictToTagged() {
    for (QWidget* w : controls())
        w->setEnabled(w->property(kTagged).toBool());
}

AktCardValues TAkt_Form::values() const {
    AktCardValues v;
    v.talon = TalonEdit->text();
    v.aktNum = AKT_NUM->text();
    v.gosNomer = GOS_NOMER->text();
    v.fio = FIO->text();
    v.dt = DT->dateTime();
    // Landfill and carrier stay empty optionals when nothing is selected.
    v.poligon = PoligonBox->Poligon()._ID;
    v.carrier = KontragentBox->CARRIERS()._id;
    // With no tariff chosen, `currentData()` is invalid and this gives 0.
    v.tarif = TARIF->currentData().toInt();
    const auto source = GARBAGE_SOURCE->GarbageSource()._id;
    // A missing waste source becomes a null `QVariant`, which `setValues` skips.
    v.garbageSource = source ? QVariant(*source) : QVariant();
    // Index -1 (no operator chosen) gives a null id, which `selectOperator` turns back into no
    // selection.
    v.operatorId = cb_Operator->currentIndex() >= 0 ? cb_Operator->currentData() : QVariant();
    v.brutto = Brutto->value();
    v.tara = Tara->value();
    v.noPoligon = chk_NoPoligon->isChecked();
    v.noCarrier = chk_NoCarrier->isChecked();
    v.sorting = SortBox1->isChecked();
    v.info = oneLineComment(Txt_Info->toPlainText()); // a pasted text may bring tabs and line breaks
    return v;
}

// Landfill and operator are not set here. Callers select the landfill first and then the operator,
// because choosing a landfill reloads and clears the operator list.
void TAkt_Form::setValues(const AktCardValues& v) {
    TalonEdit->setText(v.talon);
    AKT_NUM->setText(v.aktNum);
    GOS_NOMER->setText(v.gosNomer);
    FIO->setText(v.fio);
    DT->setDateTime(v.dt);
    // An empty carrier, a tariff not in the list, or a null source leaves that box as it was.
    if (v.carrier) KontragentBox->Select(*v.carrier, QString());
    const int tarif = TARIF->findData(v.tarif);
    if (tarif >= 0) TARIF->setCurrentIndex(tarif);
    if (!v.garbageSource.isNull()) GARBAGE_SOURCE->Select(v.garbageSource.toInt(), QString());
    Brutto->setValue(v.brutto);
    Tara->setValue(v.tara);
    chk_NoPoligon->setChecked(v.noPoligon);
    chk_NoCarrier->setChecked(v.noCarrier);
    SortBox1->setChecked(v.sorting);
    Txt_Info->setPlainText(v.info);
}

void TAkt_Form::selectOperator(const QVariant& id) {
    // An id not in the list also gives -1 from `findData`, so nothing is chosen.
    cb_Operator->setCurrentIndex(id.isNull() ? -1 : cb_Operator->findData(id));
}

void TAkt_Form::startEntry(const QDateTime& now, int region) {
    DT->setDateTime(now);
    RegionBox->SelectFromID(region, m_fdb.RegionCach);
}

void TAkt_Form::showAct(const ActRecord& act) {
    // Values first, then the landfill, whose selection reloads the operators, and only then the
    // operator.
    setValues(CardValuesOf(act));
    if (act.POLIGON) PoligonBox->Select(*act.POLIGON, act.POLIGONName); // and its operators
    // The driver's text turns red when the act's options carry the new-driver flag.
    if (HasOption(act.OPTIONS, OPT_NEW_DRIVER)) {
        QPalette palette = FIO->palette();
        palette.setColor(QPalette::Text, Qt::red);
        FIO->setPalette(palette);
    }
    selectOperator(act.P_USERID);
    // Key and scales are not shown on the card but are kept for `printedAct` and `dataKey`.
    m_dataKey = act.DATAKEY;
    m_vesyId = act.VESY_ID;
    // Set after the landfill is selected, because that selection's handler overwrites this with
    // the box's text.
    m_oldPoligonName = act.POLIGONName;
    RegionBox->SelectFromID(act.REGION, m_fdb.RegionCach);
}

void TAkt_Form::restoreEntries(const AktCardValues& entries) {
    setValues(entries);
    if (entries.poligon) PoligonBox->Select(*entries.poligon, QString()); // and its operators
    selectOperator(entries.operatorId);
}

void TAkt_Form::showKey(const talons::TKeyData& key) {
    TalonEdit->setText(key.Talon.Talon);
    // Zero carrier or landfill ids leave those boxes unchanged.
    if (key.KontragentID) KontragentBox->Select(key.KontragentID, QString());
    if (key.Poligon) PoligonBox->Select(key.Poligon, QString());
    GOS_NOMER->setText(key.GosNomer);
    FIO->setText(key.Voditel);
    Brutto->setValue(key.Brutto);
    Tara->setValue(key.Tara);
    AKT_NUM->setText(key.AKT_NUM);
    // The scan time arrives as a day count and is converted to a date and time for the date box.
    DT->setDateTime(talons::DayCountToDateTime(key.DTScan));
    if (key.SmallError) SetSmallError();
}

ActRecord TAkt_Form::printedAct() const {
    ActRecord act = ActRecordOfCard(values());
    act.DATAKEY = m_dataKey;
    act.VESY_ID = m_vesyId;
    act.USERNAME = cb_Operator->currentText();
    // The name stored with the act wins over the box text. It is empty only for a card whose
    // landfill was never selected or stored.
    act.POLIGONName = m_oldPoligonName.isEmpty() ? PoligonBox->text() : m_oldPoligonName;
    return act;
}

void TAkt_Form::FormShow() {
    // Without the super-edit right, only tagged controls stay enabled. The warning is raised so
    // overlapping widgets do not cover it.
    if (!access::HasRight(m_fdb.CurrentUser.RIGHTS, QLatin1String(access::KeySuperEdit))) RestrictToTagged();
    if (Label6->isVisible()) Label6->raise();
}

bool TAkt_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Brutto || watched == Tara)) {
        auto* spin = static_cast<QSpinBox*>(watched);
        // Clears the spin box's inner line edit when `ClearsOnEnter` says so, so typing starts
        // fresh. The focus event is still passed on.
        if (ClearsOnEnter(spin->text()))
            if (auto* edit = spin->findChild<QLineEdit*>()) edit->clear();
    }
    if (event->type() == QEvent::KeyPress && watched == Txt_Info) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The comment is one paragraph: Enter does what it does in the card's other fields.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is swallowed even when the main button is disabled, so no line break ever
            // enters the comment.
            if (Button1->isEnabled()) Button1->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAkt_Form::CopyButtonClick() {
    // Asks with No as the default; only a Yes closes the card with the Copy result.
    if (widgets::AskYesNo(QStringLiteral("Внимание "),
                          QStringLiteral("Вы уверены что надо сделать копию данных ?"), QMessageBox::No,
                          QMessageBox::Question, this))
        done(Copy);
}

void TAkt_Form::Button1Click() {
    if (!m_validates) {
        reject();
        return;
    }
    if (ValidateAkt()) done(Ok);
}

void TAkt_Form::printClicked(int form) {
    // An act that fails validation emits nothing; the message from `ValidateAkt` has already been
    // shown.
    if (ValidateAkt()) emit printRequested(form);
}

} // namespace vorlan::acts
