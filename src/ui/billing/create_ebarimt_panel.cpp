/*
 * Shows the e-receipt part of the payment form and keeps it in step with CreateEbarimtState. User
 * input goes one way, from the switch, the radio buttons and the number field into state_; the
 * state's changed signal then brings render(), which writes the state back into the widgets and
 * decides which rows show. Since render() also sets the inputs, each handler has to tell a user's
 * action from its own echo. The state gets a print function that leads back to printEbarimt(),
 * which gathers the desk's data and hands it to the print code.
 */
#include "ui/billing/create_ebarimt_panel.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "ui/billing/ebarimt_print.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The label and the field share the row's free width 1 to 2: of 300 px, the label gets about 100
// and the field 200, as far as their minimum sizes allow.
constexpr int kLabelStretch = 1;
constexpr int kFieldStretch = 2;

// Starts the print of a receipt just issued; a panel that has gone prints nothing.
std::function<void(EBarimt)> printerOf(CreateEbarimtPanel* panel) {
    // The state keeps this function and may call it after waiting for a reply, so it holds a
    // QPointer, which turns null when the panel is deleted, and not a bare pointer.
    QPointer<CreateEbarimtPanel> guarded(panel);
    return [guarded](EBarimt receipt) {
        if (guarded) (void)guarded->printEbarimt(std::move(receipt));
    };
}

} // namespace HIS_LOCAL
} // namespace

BuildFormItem::BuildFormItem(const QString& label, QWidget* field, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("buildFormItem"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, t.space.s, 0, 0);
    row->setSpacing(t.space.sm);
    label_ = new QLabel(label + QStringLiteral(": "), this);
    label_->setObjectName(QStringLiteral("formItemLabel"));
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label_, HIS_LOCAL::kLabelStretch);
    // The field may arrive with another parent, as the number and name fields do with the panel.
    // From here on the row owns it, so hiding or deleting the row takes the field along.
    field->setParent(this);
    row->addWidget(field, HIS_LOCAL::kFieldStretch);
}

// printerOf(this) runs while the panel is still being built. That works because the QWidget base
// already exists and the function just stores a guarded pointer, without touching members that
// come after state_.
CreateEbarimtPanel::CreateEbarimtPanel(PaymentOrderProvider& desk, QWidget* parent)
    : QWidget(parent), desk_(desk), state_(desk, HIS_LOCAL::printerOf(this), this),
      regNoText_(new TextController(QString(), this)), nameText_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("createEbarimtPanel"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, t.space.sm, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(translate("Ebarimt_information"), this);
    title->setObjectName(QStringLiteral("ebarimtTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(title, 0, Qt::AlignLeft);

    // The switch and its word.
    auto* switchBox = new QWidget(this);
    auto* switchRow = new QHBoxLayout(switchBox);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(t.space.sm);
    switch_ = new AppSwitch(switchBox);
    switch_->setObjectName(QStringLiteral("ebarimtSwitch"));
    switchRow->addWidget(switch_);
    switchText_ = new QLabel(switchBox);
    switchText_->setObjectName(QStringLiteral("ebarimtSwitchText"));
    switchRow->addWidget(switchText_);
    switchRow->addStretch(1);
    column->addWidget(new BuildFormItem(translate("eBarimt"), switchBox, this));
    // clicked comes from a user's click and not from setChecked(), so render() can set the switch
    // without calling the state again. With toggled, each render would report a change back.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) { state_.onChangedIsEBarimt(checked); });

    // Person or organisation.
    auto* typeBox = new QWidget(this);
    auto* typeLine = new QHBoxLayout(typeBox);
    typeLine->setContentsMargins(0, 0, 0, 0);
    typeLine->setSpacing(t.space.lg);
    person_ = new QRadioButton(translate("Individual"), typeBox);
    person_->setObjectName(QStringLiteral("ebarimtPerson"));
    company_ = new QRadioButton(translate("Company"), typeBox);
    company_->setObjectName(QStringLiteral("ebarimtCompany"));
    // A button group is exclusive by default, so turning one choice on turns the other off.
    auto* group = new QButtonGroup(typeBox);
    group->addButton(person_);
    group->addButton(company_);
    typeLine->addWidget(person_);
    typeLine->addWidget(company_);
    typeLine->addStretch(1);
    typeRow_ = new BuildFormItem(translate("Type"), typeBox, this);
    typeRow_->setObjectName(QStringLiteral("ebarimtTypeRow"));
    column->addWidget(typeRow_);
    // toggled also fires when render() sets the buttons. The test of on drops the signal from the
    // button going off, and the comparison with vatType() ends the echo when the state already
    // holds this type.
    connect(person_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && state_.vatType() != CreateEbarimtState::kPerson) state_.onChangedVatType(CreateEbarimtState::kPerson);
    });
    connect(company_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && state_.vatType() != CreateEbarimtState::kCompany) state_.onChangedVatType(CreateEbarimtState::kCompany);
    });

    // The organisation's register number and the name found for it.
    AppFormField::Options number;
    number.hintText = QStringLiteral("0");
    number.controller = regNoText_;
    number.maxLines = 1;
    // regNoCheck() gives a translation key for a bad number and nothing for an acceptable one. No
    // text at all is checked as an empty string.
    number.validators.push_back([](const std::optional<QString>& text) -> std::optional<QString> {
        const auto key = CreateEbarimtState::regNoCheck(text.value_or(QString()));
        if (!key) return std::nullopt;
        return translate(*key);
    });
    number.onChanged = [this](const QString& text) { state_.setRegNo(text); };
    // Return shows the validation message first and then starts the lookup without waiting for it;
    // render() later puts the name found into the name field.
    number.onFieldSubmitted = [this](const QString&) {
        regNo_->validate();
        (void)state_.getMerchantInfo();
    };
    regNo_ = new AppFormField(std::move(number), nullptr, this);
    regNo_->setObjectName(QStringLiteral("ebarimtRegNo"));
    regNoRow_ = new BuildFormItem(QStringLiteral("ТТ-н дугаар"), regNo_, this);
    regNoRow_->setObjectName(QStringLiteral("ebarimtRegNoRow"));
    column->addWidget(regNoRow_);

    AppFormField::Options name;
    name.controller = nameText_;
    name.enabled = false;
    name.maxLines = 1;
    name_ = new AppFormField(std::move(name), nullptr, this);
    name_->setObjectName(QStringLiteral("ebarimtMerchantName"));
    nameRow_ = new BuildFormItem(QStringLiteral("ТТ-н нэр"), name_, this);
    nameRow_->setObjectName(QStringLiteral("ebarimtNameRow"));
    column->addWidget(nameRow_);

    // The connections and the first render() come last, because render() uses every widget made
    // above without a null check.
    connect(&state_, &CreateEbarimtState::changed, this, &CreateEbarimtPanel::render);
    connect(&state_, &CreateEbarimtState::switched, this, &CreateEbarimtPanel::switched);
    render();
}

QCoro::Task<bool> CreateEbarimtPanel::createEbarimt() { return state_.createEbarimt(); }

QCoro::Task<void> CreateEbarimtPanel::printEbarimt(EBarimt receipt) {
    // What the print reads of the desk is taken now: the desk may close while it prints.
    print::EBarimtPrintInputs inputs = print::deskPrintInputs(desk_, std::move(receipt));
    // Without a visit the id is empty, and the print then leaves out the diagnosis and the
    // appointment.
    std::string visitId = desk_.visitId().value_or(std::string());
    (void)co_await print::printEbarimt(std::move(inputs), std::move(visitId));
}

void CreateEbarimtPanel::render() {
    setVisible(state_.visible());
    const bool on = state_.isEBarimt();
    switch_->setChecked(on);
    switch_->setEnabled(!state_.switchLocked());
    switchText_->setText(translate(on ? "Yes" : "No"));
    typeRow_->setVisible(on);
    const bool company = state_.isCompany();
    // Qt ignores an attempt to uncheck the checked button of an exclusive group. Going to company,
    // the first call therefore does nothing and the second one moves the mark; going to person,
    // the first call does it all.
    person_->setChecked(!company);
    company_->setChecked(company);
    regNoRow_->setVisible(on && company);
    nameRow_->setVisible(on && company);
    // Typed text has already reached the state through onChanged. Writing back only on a
    // difference leaves the field alone while the user types, yet still shows a number the state
    // itself changed.
    if (regNoText_->text() != state_.regNo()) regNoText_->setText(state_.regNo());
    nameText_->setText(QString::fromStdString(state_.merchantName().value_or(std::string())));
}

} // namespace his

#include "moc_create_ebarimt_panel.cpp"
