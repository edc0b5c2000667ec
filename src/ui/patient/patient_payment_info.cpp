/*
 * Lays out a patient's payment page in a scroll area: two table cards side by side, two balance
 * cards below them and a row of buttons at the end. Both table cards share a base class that
 * builds the title line and the table; each subclass supplies the table description, rows and
 * pop-up fields, then adds its own buttons to the title line. A rebuild host makes the table, so
 * raising its revision replaces the table and leaves the title line alone. The translated texts
 * are taken while the widgets are built.
 */
#include "ui/patient/patient_payment_info.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/billing/patient_payment_prototype.h"
#include "core/store/translator.h"
#include "ui/billing/billing_prototype_cards.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/modal_surface.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Shared by the insurance, coverage and discount type dropdowns. The value, not the text, is what
// a preselection refers to.
std::vector<DropdownItem> kindOptions() {
    return {DropdownItem(QStringLiteral("Private"), QStringLiteral("1")),
            DropdownItem(QStringLiteral("State"), QStringLiteral("2")),
            DropdownItem(QStringLiteral("Other"), QStringLiteral("3"))};
}

std::vector<DropdownItem> statusOptions() {
    return {DropdownItem(QStringLiteral("Active"), QStringLiteral("1")),
            DropdownItem(QStringLiteral("Inactive"), QStringLiteral("2")),
            DropdownItem(QStringLiteral("Expired"), QStringLiteral("3"))};
}

// Preselects the option whose value is "1", so a list passed here needs one: kindOptions gives
// Private and statusOptions gives Active.
FormDescriptionPtr dropdown(const char* labelKey, std::vector<DropdownItem> options) {
    return FormDescription::make({{"type", QStringLiteral("dropdown")},
                                  {"label", translate(labelKey)},
                                  {"options", std::move(options)},
                                  {"selected", QStringLiteral("1")}});
}

FormDescriptionPtr text(const char* labelKey) {
    return FormDescription::make({{"type", QStringLiteral("text")},
                                  {"label", translate(labelKey)},
                                  {"hint", translate(labelKey)},
                                  {"id", 1},
                                  {"content", QString()}});
}

FormDescriptions insuranceFields() {
    return {dropdown("Insurance_type", kindOptions()), text("Insurance_company"), dropdown("Coverage_type", kindOptions()),
            text("Coverage_plan"), text("Expiration_date"), dropdown("Status", statusOptions())};
}

FormDescriptions discountFields() {
    return {dropdown("Discount_type", kindOptions()), text("Discount(%)"), text("Discount_amount"),
            text("Discount_name"), text("Expiration_date"), dropdown("Status", statusOptions())};
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("prototypeCardTitle"));
    label->setProperty("role", QStringLiteral("popupHeading"));
    // A long title takes more lines before it widens its card past half the page.
    label->setWordWrap(true);
    // The font is looked up inside the callback rather than captured from outside, so each run
    // uses the theme that is current at that moment.
    theme::follow(label, [label] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.titleMedium));
    });
    return label;
}

QFrame* verticalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("paymentInfoDivider"));
    line->setFrameShape(QFrame::VLine);
    return line;
}

} // namespace HIS_LOCAL
} // namespace

// ---- PrototypeTableCard

PrototypeTableCard::PrototypeTableCard(const QString& titleKey, QString popupTitleKey,
                                       std::shared_ptr<AppTableMeta> meta, TableRows rows,
                                       FormDescriptions descriptions, QWidget* parent)
    : QWidget(parent), popupTitleKey_(std::move(popupTitleKey)), meta_(std::move(meta)), rows_(std::move(rows)),
      descriptions_(std::move(descriptions)), titleLine_(new QHBoxLayout) {
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    outer->addWidget(card);
    auto* column = new QWidget(card);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.md);
    titleLine_->setSpacing(t.space.sm);
    // The stretch of 1 hands the spare width to the title, so buttons appended later sit at the
    // far end of the line.
    titleLine_->addWidget(HIS_LOCAL::heading(translate(titleKey), column), 1);
    // Only from here on does the title line have a parent widget. addButton and the insurance card
    // use that widget as the parent of what they add, so they must not run before this step.
    layout->addLayout(titleLine_);
    tableHost_ = new RebuildHost(
        [this](QWidget* parent) {
            // Runs for the first table and again for each rebuild, which is why it reads meta_ and
            // rows_ from the card: they must stay valid as long as the host can rebuild.
            auto* table = new AppTable(meta_, {.rows = rows_, .showDivider = true}, parent);
            table->setObjectName(QStringLiteral("prototypeTable"));
            return table;
        },
        0, column);
    layout->addWidget(tableHost_, 1);
    card->setChild(column);
}

EMRPopUp* PrototypeTableCard::popup() const { return popup_.data(); }

// Asks the host for its present child on each call, because a rebuild replaces the table. Do not
// keep the returned pointer across a clearing of the add pop-up. A child of another type gives
// null.
AppTable* PrototypeTableCard::table() const { return qobject_cast<AppTable*>(tableHost_->child()); }

// Appends to the end of the title line, so the order of the calls is the order on screen. The
// object name set here is a default that both subclasses overwrite through the returned pointer.
AppSolidButton* PrototypeTableCard::addButton(const QString& textKey) {
    auto* button = new AppSolidButton(translate(textKey), [this]() -> QCoro::Task<void> { co_await openAddPopup(); },
                                      titleLine_->parentWidget());
    button->setObjectName(QStringLiteral("prototypeAdd"));
    titleLine_->addWidget(button);
    return button;
}

// Makes a new pop-up for each opening. The clearing action acts on the card and not on the pop-up
// it receives: the host starts at revision 0, so the first clearing sets 1 and the second sets 2.
EMRPopUp* PrototypeTableCard::makeAddPopup() {
    // The prototype keeps nothing, so its "Save" is not offered; clearing builds the table again.
    EMRPopUp::Action rebuildTable = [this](EMRPopUp&) { tableHost_->setRevision(tableHost_->revision() + 1); };
    auto* popup = new EMRPopUp(this, translate(popupTitleKey_), descriptions_, EMRPopUp::Action(), std::move(rebuildTable));
    popup->saveButton()->setButtonEnabled(false);
    popup->saveButton()->setToolTip(translate("Not_available"));
    return popup;
}

QCoro::Task<void> PrototypeTableCard::openAddPopup() {
    // While a pop-up is on screen, a second call ends here at once; it does not wait for the first
    // one to close.
    if (popup_) co_return;
    EMRPopUp* popup = makeAddPopup();
    popup_ = popup;
    // The card can be destroyed while the pop-up is open, for instance when its page is rebuilt.
    // After the wait, members are therefore reached only through this guarded pointer.
    QPointer<PrototypeTableCard> self(this);
    co_await showModal(popup);
    // Reset by hand, so the card can open a new pop-up even if the closed one has not been deleted
    // yet.
    if (self) self->popup_ = nullptr;
}

// ---- PatientInsuranceTable

PatientInsuranceTable::PatientInsuranceTable(QWidget* parent)
    : PrototypeTableCard("Insurance_details", "Insurance", patientInsuranceTable(), patientInsuranceRows(),
                         HIS_LOCAL::insuranceFields(), parent),
      checkButton_(new AppSolidButton(translate("EMD_check"), {}, titleLine()->parentWidget())),
      checkedDate_(new QLabel(titleLine()->parentWidget())) {
    setObjectName(QStringLiteral("patientInsuranceTable"));
    checkedDate_->setObjectName(QStringLiteral("emdCheckedDate"));
    checkButton_->setObjectName(QStringLiteral("emdCheck"));
    // The handler has to return a task, so co_return makes the lambda a coroutine although check()
    // finishes without waiting.
    checkButton_->setOnPressed([this]() -> QCoro::Task<void> {
        check();
        co_return;
    });
    // The line reads title, date, check button, add button. The render() call at the end hides the
    // date until the card is checked.
    titleLine()->addWidget(checkedDate_);
    titleLine()->addWidget(checkButton_);
    addButton("Add_insurance")->setObjectName(QStringLiteral("addInsurance"));
    render();
}

// Takes effect once. The early return also keeps the date of the first press: checked on Monday
// and pressed again on Tuesday, the card still shows Monday.
void PatientInsuranceTable::check() {
    if (checked_) return;
    checked_ = true;
    render();
}

// Derives the date and the button colour from checked_ alone, so the constructor and check() can
// share it. The colour goes in as a pointer to a token member, which leaves looking up the actual
// colour to the button.
void PatientInsuranceTable::render() {
    checkedDate_->setVisible(checked_);
    checkedDate_->setText(checked_ ? QString::fromStdString(Clock::now().toDateString()) : QString());
    checkButton_->setColorRole(checked_ ? &theme::Tokens::primaryTone : &theme::Tokens::rowHighlight);
}

// ---- PatientDiscountTable

PatientDiscountTable::PatientDiscountTable(QWidget* parent)
    : PrototypeTableCard("Discount_details", "Discount", patientDiscountTable(), patientDiscountRows(),
                         HIS_LOCAL::discountFields(), parent) {
    setObjectName(QStringLiteral("patientDiscountTable"));
    addButton("Add_discount")->setObjectName(QStringLiteral("addDiscount"));
}

// ---- PatientPaymentInfo

PatientPaymentInfo::PatientPaymentInfo(QString patientId, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)) {
    setObjectName(QStringLiteral("patientPaymentInfo"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("paymentInfoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the viewport; without it the column would stay at its
    // size hint.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* column = new QWidget(scroll->viewport());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    layout->setSpacing(t.space.lg);

    auto* tables = new QHBoxLayout;
    tables->setSpacing(t.space.lg);
    layout->addLayout(tables);
    insurances_ = new PatientInsuranceTable(column);
    // Both cards have stretch 1 and the divider has none, so the cards share the remaining width
    // in equal parts.
    tables->addWidget(insurances_, 1);
    tables->addWidget(HIS_LOCAL::verticalDivider(column));
    discounts_ = new PatientDiscountTable(column);
    tables->addWidget(discounts_, 1);

    auto* balances = new QHBoxLayout;
    balances->setSpacing(t.space.lg);
    layout->addLayout(balances);
    balances->addWidget(new AppDeposit(column), 1);
    balances->addWidget(new OutstandingBalance(column), 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(t.space.sm);
    layout->addLayout(actions);
    actions->addStretch(1);
    auto* back = new AppOutlinedButton(translate("Go back"), [] { Ports::tabs().removeTab(); }, column);
    back->setObjectName(QStringLiteral("paymentInfoBack"));
    actions->addWidget(back);
    auto* pay = new AppSolidButton(translate("Pay"), {}, column);
    pay->setObjectName(QStringLiteral("paymentInfoPay"));
    actions->addWidget(pay);
    // Takes up spare height at the bottom, so on a tall page the rows stay together at the top.
    layout->addStretch(1);
    // Done last, because a scroll area expects the widget's layout to be in place when it is
    // handed over. From here the scroll area owns the column.
    scroll->setWidget(column);
}

} // namespace his

#include "moc_patient_payment_info.cpp"
