// The booking update dialog: the current booking read-only beside the new patient, service and notes.
#include "ui/appointment/booking_change_dialogs.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/popup_factory.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Describes one disabled text field. The left side numbers its fields 1 to 5 by itself, apart from
// the BookingUpdateField ids that the right side uses.
FormDescriptionPtr readOnlyText(int id, const char* labelKey, const QString& value) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("isEnabled"), false},
                                  {QStringLiteral("value"), value}});
}

// A given controller wins and the text argument is then ignored; without one, a new controller
// holding the text is made and owned by the parent. The editable notes pass notesText_, which is
// how typing reaches the state.
AppInputField* textField(const char* labelKey, const QString& text, bool enabled, int lines, TextController* controller,
                         QWidget* parent) {
    AppInputField::Options o;
    o.label = translate(labelKey);
    o.enabled = enabled;
    o.maxLines = lines;
    o.controller = controller ? controller : new TextController(text, parent);
    return new AppInputField(std::move(o), nullptr, parent);
}

AppCard* card(const char* titleKey, QWidget* child, QWidget* parent) {
    auto* c = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent);
    // The child was made under another widget, so it is moved beneath the card before the card
    // takes it as content.
    child->setParent(c);
    c->setChild(child);
    return c;
}

int screenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a width of 1600 is assumed, so the sizes derived from it stay usable.
    return screen ? screen->availableGeometry().width() : 1600;
}

} // namespace HIS_LOCAL
} // namespace

// form_ and notesText_ are made in the initialiser list because buildNewSide() hands them to its
// fields. The two sides are built first, then the signals are connected, and the services are
// requested last.
DialogBookingUpdate::DialogBookingUpdate(Appointment appointment, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), state_(std::move(appointment)), onDone_(std::move(onDone)), form_(new FormScope(this)),
      notesText_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("dialogBookingUpdate"));
    auto* row = bookingParts::flatRow(this, theme::current().space.lg);
    row->addWidget(buildCurrentSide(this), 1, Qt::AlignTop);
    row->addWidget(bookingParts::verticalDivider(this));
    row->addWidget(buildNewSide(this), 1, Qt::AlignTop);
    // Connected before the services are requested, so that an answer is not missed however soon it
    // comes, and after both sides are built, because render() uses newFields_ and newForm_.
    connect(&state_, &BookingUpdateState::changed, this, &DialogBookingUpdate::render);
    connect(notesText_, &TextController::changed, this, [this](const QString& text) { state_.setNotes(text); });
    (void)state_.loadServices();
}

// Fills the left side once from the state; nothing here is refreshed later, as render() touches
// the new form alone.
QWidget* DialogBookingUpdate::buildCurrentSide(QWidget* parent) {
    auto* side = new QWidget(parent);
    auto* column = bookingParts::flatColumn(side);
    auto* patientBox = new QWidget(side);
    auto* patientColumn = bookingParts::flatColumn(patientBox);
    const Appointment& booking = state_.appointment();
    patientColumn->addWidget(HIS_LOCAL::textField("Patient", state_.currentPatient(), false, 1, nullptr, patientBox));
    patientColumn->addWidget(HIS_LOCAL::textField(
        "Notes", QString::fromStdString(booking.comments.value_or(std::string())), false, 3, nullptr, patientBox));
    column->addWidget(HIS_LOCAL::card("Current_patient", patientBox, side));
    // The booking's own specialty, service and price, where the fields would stay empty.
    FormDescriptions current{
        HIS_LOCAL::readOnlyText(1, "Department", state_.currentSpecialty()),
        HIS_LOCAL::readOnlyText(2, "Doctor", state_.currentDoctor()),
        HIS_LOCAL::readOnlyText(3, "Date_time", state_.currentDateTime()),
        HIS_LOCAL::readOnlyText(4, "Service", state_.currentService()),
        HIS_LOCAL::readOnlyText(5, "Price", state_.currentPrice()),
    };
    // Given neither a change handler nor a form key, so these fields report nothing to the state
    // and take no part in form_.
    currentForm_ = new AppFormGenerator(std::move(current), {.columnCount = 2}, side);
    currentForm_->setObjectName(QStringLiteral("updateCurrentForm"));
    column->addWidget(HIS_LOCAL::card("Existing_appointment", currentForm_, side));
    column->addStretch(1);
    return side;
}

QWidget* DialogBookingUpdate::buildNewSide(QWidget* parent) {
    auto* side = new QWidget(parent);
    auto* column = bookingParts::flatColumn(side);
    auto* patientBox = new QWidget(side);
    auto* patientColumn = bookingParts::flatColumn(patientBox);
    AppPatientField::Options o;
    // The width follows the screen and not the dialog: 1920 pixels give 337, and the fallback of
    // 1600 gives 281, the fraction being dropped.
    o.width = int(HIS_LOCAL::screenWidth() * 0.176);
    o.onChanged = [this](const Patient& patient) { state_.setNewPatient(patient); };
    patientField_ = new AppPatientField(std::move(o), patientBox);
    patientField_->setObjectName(QStringLiteral("updatePatientField"));
    patientColumn->addWidget(patientField_);
    notes_ = HIS_LOCAL::textField("Notes", QString(), true, 3, notesText_, patientBox);
    notes_->setObjectName(QStringLiteral("updateNotes"));
    patientColumn->addWidget(notes_);
    column->addWidget(HIS_LOCAL::card("New_patient", patientBox, side));

    using namespace BookingUpdateField;
    // The order of this list matters. formChanged() and render() reach the service as entry 2 and
    // the price as entry 3, so a field put in before them must shift those indexes too. The
    // service starts without options and is filled by render() once the services are loaded.
    newFields_ = {
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                               {QStringLiteral("label"), translate("Department")},
                               {QStringLiteral("id"), department},
                               {QStringLiteral("isEnabled"), false},
                               {QStringLiteral("value"), QString()}}),
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("autoCompleteSync")},
                               {QStringLiteral("label"), translate("Date_time")},
                               {QStringLiteral("id"), dateTime},
                               {QStringLiteral("isEnabled"), false},
                               {QStringLiteral("value"), QString()},
                               {QStringLiteral("fetchSuggestions"),
                                AutocompleteSearch(&AutoCompleteFunctions::searchAppointmentSlot)}}),
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("dropdown")},
                               {QStringLiteral("label"), translate("Service")},
                               {QStringLiteral("id"), service},
                               {QStringLiteral("isEnabled"), true},
                               {QStringLiteral("value"), QString()},
                               {QStringLiteral("options"), QStringList()}}),
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                               {QStringLiteral("label"), translate("Price")},
                               {QStringLiteral("id"), price},
                               {QStringLiteral("isEnabled"), false},
                               {QStringLiteral("value"), QString()}}),
    };
    // The generator gets the same description pointers that newFields_ keeps, so render() can
    // alter a description and then ask for a rebuild.
    newForm_ = new AppFormGenerator(newFields_,
                                    {.columnCount = 2,
                                     .onChanged = [this](const FormValueMap& values) { formChanged(values); },
                                     .formKey = form_},
                                    side);
    newForm_->setObjectName(QStringLiteral("updateNewForm"));
    column->addWidget(HIS_LOCAL::card("New_appointment", newForm_, side));
    column->addStretch(1);
    return side;
}

// Replaces the service's label by its id before the values go to the state; the other values pass
// through as they are. With loaded ids "a", "b" and "c", a selected index of 1 sends "b", while an
// index of 7 sends an empty id.
void DialogBookingUpdate::formChanged(const std::map<int, QString>& values) {
    // The service dropdown reports its label; its choice is the index of a loaded service.
    std::map<int, QString> byId = values;
    const auto chosen = values.find(BookingUpdateField::service);
    if (chosen != values.end()) {
        const auto index = newFields_[2]->get<QString>(QStringLiteral("selected"));
        const auto& services = state_.services();
        // No recorded choice becomes -1, which fails the range check below and so also sends an
        // empty id.
        const int i = index ? index->toInt() : -1;
        byId[BookingUpdateField::service] =
            i >= 0 && i < int(services.size()) ? QString::fromStdString(services[std::size_t(i)].id.value_or(""))
                                               : QString();
    }
    state_.onValues(byId);
}

// Runs on each change of the state but rebuilds the form only if the service count or the price
// differs from what is shown. Other changes leave the fields, and whatever the user is doing in
// them, alone.
void DialogBookingUpdate::render() {
    bool rebuild = false;
    // The count shown starts at 0, so an empty list causes no work; a first load of 4 services
    // fills the dropdown and remembers 4.
    if (state_.services().size() != shownServices_) {
        shownServices_ = state_.services().size();
        QStringList names;
        // The labels must stand in the same order as state_.services(), because formChanged() uses
        // the position of the chosen label as an index into that list.
        for (const DropdownItem& item : state_.serviceOptions()) names << item.label;
        newFields_[2]->set(QStringLiteral("options"), names);
        rebuild = true;
    }
    const auto price = state_.values().find(BookingUpdateField::price);
    // A price missing from the values is shown as empty text, which clears a price shown earlier.
    const QString shownPrice = price != state_.values().end() ? price->second : QString();
    if (newFields_[3]->get<QString>(QStringLiteral("value")) != shownPrice) {
        newFields_[3]->set(QStringLiteral("value"), shownPrice);
        rebuild = true;
    }
    // One rebuild serves both changes, for instance when the services and a price arrive together.
    if (rebuild) newForm_->rebuild();
}

QCoro::Task<void> DialogBookingUpdate::apply(QPointer<ModalSurface> dialog) {
    // The dialog can be closed during the request. The weak pointers are checked after the wait,
    // and the parent is remembered beforehand because the later popups are placed over it.
    QPointer<DialogBookingUpdate> self(this);
    QPointer<QWidget> host = dialog ? dialog->parentWidget() : nullptr;
    const std::optional<ResponseMeta> reply = co_await state_.apply();
    // Without a reply nothing is shown from here and the dialog stays as it is.
    if (!self || !dialog || !reply) co_return;
    if (!answeredOk(*reply)) {
        const QString message = PopupFactory::failureText(*reply, "Error");
        PopupFactory::showError(host, message);
        co_return;
    }
    // Copied to a local because leaving the dialog may destroy this content together with onDone_.
    // After leave() no member is used: the success popup and the callback work on locals only.
    const std::function<void()> done = onDone_;
    dialog->leave(QVariant(true));
    PopupFactory::showSuccess(host, translate("Updated"));
    if (done) done();
}

QCoro::Task<std::optional<bool>> showDialogBookingUpdate(QWidget* parent, Appointment appointment,
                                                         std::function<void()> onDone) {
    auto* content = new DialogBookingUpdate(std::move(appointment), std::move(onDone));
    const QWidget* window = parent ? parent->window() : nullptr;
    const QSize area = window ? window->size() : QSize(1600, 900);
    AppAlertDialog::Options o;
    o.title = translate("Update_booking");
    o.content = content;
    // The dialog leaves 800 pixels of the window's width and 180 of its height free, but never
    // goes below 700 by 420. A window of 1920 by 1080 gives 1120 by 900; one of 1200 by 560 gives
    // 700 by 420.
    o.width = std::max(area.width() - 800, 700);
    o.height = std::max(area.height() - 180, 420);
    o.submitText = translate("Apply");
    const QPointer<DialogBookingUpdate> shown = content;
    // Hands back the task instead of dropping it, so the dialog is able to wait until the sending
    // has ended.
    o.submitAction = [shown](ModalSurface& dialog) -> QCoro::Task<void> {
        if (shown) co_await shown->apply(QPointer<ModalSurface>(&dialog));
    };
    o.cancelAction = [] {};
    auto* dialog = new AppAlertDialog(parent, std::move(o));
    // A stray press beside the dialog would otherwise throw away what has been entered.
    dialog->setBarrierDismissible(false);
    co_return co_await showModalBool(dialog);
}

} // namespace his
