/*
 * Shows the quick registration form in a drawer and ties it to a controller that holds the values.
 * Input travels from the widgets to the controller's setters; when the controller signals a
 * change, render() writes its values back into the widgets. In the other direction the controller
 * uses the drawer as its view, to validate, show popups, open a tab and close. open() wraps all
 * this in one awaitable call that ends with the created patient or with nothing.
 */
#include "ui/patient/quick_registration_drawer.h"

#include <memory>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"
#include "ui/common/popup_factory.h"
#include "ui/common/text_controller.h"
#include "ui/frame/title_drawer.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Three digits leave room for an age of 100 or more; a fourth digit is cut off.
constexpr int kAgeDigits = 3;

// One translation key gives both label and hint. The controller passed in belongs to the drawer,
// which lets render() change the text without reaching into the field.
AppFormField::Options textOptions(const char* key, TextController* controller, bool required,
                                  InputFormatters formatters) {
    AppFormField::Options o;
    o.label = translate(key);
    o.hintText = translate(key);
    o.controller = controller;
    o.required = required;
    o.inputFormatters = std::move(formatters);
    o.maxLines = 1;
    return o;
}

// The digit filter is listed ahead of the length limit, so that separators in a pasted number need
// not use up the allowed length.
InputFormatters phoneFormatters(int digits) { return {digitsOnlyFormatter(), lengthLimitFormatter(digits)}; }

// The shares are stretch factors: with 1 and 2 the second cell gets about twice the width of the
// first. Aligning to the top keeps the inputs level when one cell grows taller than its
// neighbours.
void placeCells(QHBoxLayout* line, std::initializer_list<std::pair<QWidget*, int>> cells) {
    line->setSpacing(theme::current().space.lg);
    for (const auto& [cell, share] : cells) line->addWidget(cell, share, Qt::AlignTop);
}

} // namespace HIS_LOCAL
} // namespace

// The controller receives a reference to the drawer while the drawer is still being constructed,
// before any field widget exists. The form scope and text controllers are children of the drawer
// and are made ahead of the body, because buildForm() hands them to the fields.
QuickRegistrationDrawer::QuickRegistrationDrawer(QWidget* parent, bool dismissible)
    : DrawerSurface(parent, new QWidget, fixed(kWidth), dismissible), controller_(*this),
      form_(new FormScope(this)), lastName_(new TextController({}, this)), firstName_(new TextController({}, this)),
      nationalId_(new TextController({}, this)), age_(new TextController({}, this)),
      phone_(new TextController({}, this)), email_(new TextController({}, this)) {
    setObjectName(QStringLiteral("quickRegistrationDrawer"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(drawer()->child());
    column->setContentsMargins(theme::margins(t.space.lg));
    column->setSpacing(t.space.md);
    // The close button goes through the controller instead of leaving directly. The returned task
    // is dropped on purpose: a QCoro task starts at once and runs on without being awaited.
    column->addWidget(new TitleDrawer(
        translate("Quick_registration"), [this] { (void)controller_.onCloseDrawer(); }, drawer()->child()));
    auto* scroll = new QScrollArea(drawer()->child());
    scroll->setObjectName(QStringLiteral("quickRegistrationScroll"));
    // The form takes the viewport's width and scrolls when it is too tall; the stretch below gives
    // it all the height the title leaves.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildForm(scroll->viewport()));
    column->addWidget(scroll, 1);
    // This has to come after buildForm(), since render() uses the dropdowns, date picker and phone
    // field without null checks. The direct call that follows fills the widgets with the
    // controller's starting values, without waiting for a first change.
    connect(&controller_, &QuickRegistrationController::changed, this, &QuickRegistrationDrawer::render);
    render();
}

// Covers a drawer destroyed without closeDrawer(). After a normal close, leave() is called a
// second time here, so it has to tolerate repetition.
QuickRegistrationDrawer::~QuickRegistrationDrawer() { controller_.leave(); }

QCoro::Task<std::optional<Patient>> QuickRegistrationDrawer::open(QWidget* parent, bool dismissible) {
    // The callback and this coroutine share the result, so it stays valid whichever of them ends
    // first. The drawer itself is not touched after the wait; if it closes without a patient, the
    // result is still empty.
    auto created = std::make_shared<std::optional<Patient>>();
    auto* drawer = new QuickRegistrationDrawer(parent, dismissible);
    drawer->setOnCreated([created](const Patient& patient) { *created = patient; });
    co_await showModal(drawer);
    co_return *created;
}

// Builds the rows from top to bottom and connects the text fields last, once they all exist. Only
// the widgets render() needs directly are kept as members; the other fields are reached through
// their text controllers.
QWidget* QuickRegistrationDrawer::buildForm(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("quickRegistrationForm"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    AppFormDropdown::Options foreign;
    foreign.label = translate("Foreign");
    foreign.hintText = translate("Choose_an_option");
    foreign.items = QuickRegistrationController::foreignOptions();
    foreign.value = controller_.foreign();
    foreign.onChanged = [this](const std::optional<QString>& v) { controller_.chooseForeign(v); };
    QHBoxLayout* line = renderFormItem(body);
    foreign_ = new AppFormDropdown(std::move(foreign), form_, line->parentWidget());
    foreign_->setObjectName(QStringLiteral("quickForeign"));
    auto* lastName = new AppFormField(HIS_LOCAL::textOptions("Last_name", lastName_, true, {nameFormatter()}), form_,
                                      line->parentWidget());
    lastName->setObjectName(QStringLiteral("quickLastName"));
    auto* firstName = new AppFormField(HIS_LOCAL::textOptions("First_name", firstName_, true, {nameFormatter()}), form_,
                                       line->parentWidget());
    firstName->setObjectName(QStringLiteral("quickFirstName"));
    HIS_LOCAL::placeCells(line, {{foreign_, 1}, {lastName, 1}, {firstName, 1}});

    line = renderFormItem(body);
    auto* nationalId = new AppFormField(
        HIS_LOCAL::textOptions("National_ID", nationalId_, false, {registerNumberFormatter()}), form_, line->parentWidget());
    nationalId->setObjectName(QStringLiteral("quickNationalId"));
    HIS_LOCAL::placeCells(line, {{nationalId, 1}});

    AppFormDropdown::Options gender;
    gender.label = translate("Gender");
    gender.hintText = translate("Choose_an_option");
    gender.items = QuickRegistrationController::genderOptions();
    gender.onChanged = [this](const std::optional<QString>& v) { controller_.chooseGender(v); };
    line = renderFormItem(body);
    gender_ = new AppFormDropdown(std::move(gender), form_, line->parentWidget());
    gender_->setObjectName(QStringLiteral("quickGender"));
    auto* age = new AppFormField(
        HIS_LOCAL::textOptions("Age", age_, false, {digitsOnlyFormatter(), lengthLimitFormatter(HIS_LOCAL::kAgeDigits)}),
        form_, line->parentWidget());
    age->setObjectName(QStringLiteral("quickAge"));
    AppDatePicker::Options birth;
    birth.label = translate("Birthdate");
    birth.hintText = translate("Birthdate");
    birth.onChange = [this](std::optional<DateTime> date) { controller_.chooseBirthDate(date); };
    birthDate_ = new AppDatePicker(std::move(birth), form_, line->parentWidget());
    birthDate_->setObjectName(QStringLiteral("quickBirthDate"));
    HIS_LOCAL::placeCells(line, {{gender_, 1}, {age, 1}, {birthDate_, 1}});

    line = renderFormItem(body);
    // The digit limit is the controller's at build time; render() replaces the filters whenever
    // the controller changes.
    phoneField_ = new AppFormField(
        HIS_LOCAL::textOptions("Phone_number", phone_, true, HIS_LOCAL::phoneFormatters(controller_.phoneDigits())),
        form_, line->parentWidget());
    phoneField_->setObjectName(QStringLiteral("quickPhone"));
    auto* email = new AppFormField(HIS_LOCAL::textOptions("Email", email_, false, {}), form_, line->parentWidget());
    email->setObjectName(QStringLiteral("quickEmail"));
    HIS_LOCAL::placeCells(line, {{phoneField_, 1}, {email, 2}});

    buildButtonRow(body);
    // Takes up the spare height, so the rows stay together at the top of a tall drawer.
    rows->addStretch(1);

    // Each edit as the filters kept it.
    const std::pair<AppFormField*, void (QuickRegistrationController::*)(const QString&)> inputs[] = {
        {lastName, &QuickRegistrationController::setLastName}, {firstName, &QuickRegistrationController::setFirstName},
        {nationalId, &QuickRegistrationController::setNationalId}, {age, &QuickRegistrationController::setAge},
        {phoneField_, &QuickRegistrationController::setPhone},      {email, &QuickRegistrationController::setEmail}};
    // The setter is copied into the closure because the array it comes from is gone when this
    // function returns, while the connection lives on.
    for (const auto& [field, set] : inputs)
        connect(field->editor(), &FieldEditor::userEdited, this,
                [this, set = set](const QString& v) { (controller_.*set)(v); });
    return body;
}

void QuickRegistrationDrawer::buildButtonRow(QWidget* body) {
    QHBoxLayout* line = renderFormItem(body);
    // The controller's task is returned to the button, not dropped as in the title's close action,
    // so the button receives the whole submission.
    auto* submit = new AppSolidButton(translate("Quick_registration"), [this]() -> QCoro::Task<void> {
        return controller_.onSubmit();
    }, line->parentWidget());
    submit->setObjectName(QStringLiteral("quickSubmit"));
    line->addStretch(1);
    line->addWidget(submit);
}

// The body must already have its layout, as the new row is appended to it. Cells need
// line->parentWidget() as their parent, which is the inner row widget, not the body.
QHBoxLayout* QuickRegistrationDrawer::renderFormItem(QWidget* body) {
    const auto& t = theme::current();
    auto* item = new QWidget(body);
    auto* box = new QVBoxLayout(item);
    box->setContentsMargins(t.space.sm, 0, t.space.sm, t.space.lg);
    auto* row = new QWidget(item);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    box->addWidget(row);
    body->layout()->addWidget(item);
    return line;
}

// The controller's values win: whatever the widgets hold is overwritten. A new controller field
// that is shown in the form needs a line here as well as a setter connection in buildForm().
void QuickRegistrationDrawer::render() {
    lastName_->setText(controller_.lastName());
    firstName_->setText(controller_.firstName());
    nationalId_->setText(controller_.nationalId());
    age_->setText(controller_.age());
    phone_->setText(controller_.phone());
    email_->setText(controller_.email());
    foreign_->setValue(controller_.foreign());
    gender_->setValue(controller_.gender());
    // The date is set only when it differs. If just one side has a date, the first test settles
    // it; the second reads the picker's date only when both sides have one, so neither is
    // dereferenced while empty.
    if (birthDate_->selectedDate().has_value() != controller_.birthDate().has_value() ||
        (controller_.birthDate() && !birthDate_->selectedDate()->sameFields(*controller_.birthDate())))
        birthDate_->setSelectedDate(controller_.birthDate());
    phoneField_->editor()->setFormatters(HIS_LOCAL::phoneFormatters(controller_.phoneDigits()));
}

// validate() answers the problems found, so an empty result means the form may be submitted.
bool QuickRegistrationDrawer::validateForm() { return form_->validate().isEmpty(); }

// The order matters: the callback stores the patient before leave() ends the modal, so open()
// finds the result when it resumes. The modal's own answer is just true or nothing; the patient
// travels only through the callback.
void QuickRegistrationDrawer::closeDrawer(const std::optional<Patient>& created) {
    controller_.leave();
    if (created && onCreated_) onCreated_(*created);
    leave(created ? std::optional<QVariant>(true) : std::nullopt);
}

QCoro::Task<void> QuickRegistrationDrawer::showSuccess(const QString& text) {
    return PopupFactory::showSuccess(this, text);
}

QCoro::Task<void> QuickRegistrationDrawer::showError(const QString& text) { return PopupFactory::showError(this, text); }

QCoro::Task<std::optional<bool>> QuickRegistrationDrawer::confirm(const QString& title, const QString& message) {
    return PopupFactory::showConfirmation(this, title, message);
}

void QuickRegistrationDrawer::openTab(const std::string& title, const std::string& path, const Json& extra) {
    Ports::tabs().addTab(title, path, extra);
}

} // namespace his

#include "moc_quick_registration_drawer.cpp"
