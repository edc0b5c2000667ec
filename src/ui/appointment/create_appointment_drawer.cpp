/*
 * Builds the booking form for a searched doctor, the logged-in practitioner, a slot picked
 * beforehand or a device, and turns the choices into a booking body for the buttons. The build
 * methods run once and create the fixed widgets and empty boxes; the render methods fill those
 * boxes. User input goes through callbacks into state_, whose changed signal runs render() again.
 * Most render steps compare a stored key or the shown value with the state and replace their
 * widget only on a difference, and a null box means that the layout lacks that part. The derived
 * drawers only choose options, and registerBookingDrawers() opens them as modal drawers from JSON
 * arguments.
 */
#include "ui/appointment/create_appointment_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/booking_buttons.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/form_scope.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/frame/title_drawer.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Missing, null and wrongly typed values all give the fallback. With "allowSlot": "yes" and a bool
// fallback of true, get<bool>() throws and the caller gets true, so a bad optional argument does
// not stop the dialog from opening.
template <class T> T argumentOr(const Json& arguments, const char* key, T fallback) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}

// The drawer's answer for the registry: true after a booking, nothing otherwise.
QCoro::Task<std::optional<bool>> openInDrawer(QWidget* parent, AppointmentBookingView* view,
                                              DrawerSurface::WidthRule width = DrawerSurface::wideOnLargeWindows(),
                                              bool dismissible = true) {
    return showBookingDrawer(parent, view, std::move(width), dismissible);
}

// Decides between the two render paths: these two bookers get the device, specialty dropdown and
// patient steps, the others get the doctor search and the practitioner's picker. It also decides
// whether the pay-later button receives a booking type.
bool fixedOwner(BookingBooker booker) { return booker == BookingBooker::givenSlot || booker == BookingBooker::device; }

// Null when there are no current providers. The result goes to the state as it is, and the view
// then asks canBook() whether to show a form at all.
std::shared_ptr<const Practitioner> loggedPractitioner() {
    AppProviders* providers = AppProviders::current();
    return providers ? providers->app().loggedPractitioner() : nullptr;
}

} // namespace HIS_LOCAL
} // namespace

// The order matters: the body is built first, then the signal is connected, then the state starts,
// and last comes a first render.
AppointmentBookingView::AppointmentBookingView(AppointmentBookingState::Options options, Layout layout, QWidget* parent)
    : QWidget(parent), state_(std::move(options)), layout_(std::move(layout)), form_(new FormScope(this)) {
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::margins(t.space.lg));
    column->setSpacing(t.space.md);
    if (layout_.showTitle) {
        title_ = new TitleDrawer(translate(state_.titleKey()), {}, this);
        column->addWidget(title_);
    }
    // Without a possible booking the view ends here with a label. No body exists, the signal stays
    // unconnected and the state is not started, so render() never meets the missing widgets
    // through this path.
    if (!state_.canBook()) {
        notFound_ = new QLabel(translate("No_practitioner_found"), this);
        notFound_->setObjectName(QStringLiteral("bookingNoPractitioner"));
        notFound_->setAlignment(Qt::AlignCenter);
        column->addWidget(notFound_, 1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bookingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody(scroll->viewport()));
    column->addWidget(scroll, 1);
    // Connected after buildBody() because render() uses payLater_ without a null check in the
    // device layout, and a signal during building would reach it too early.
    connect(&state_, &AppointmentBookingState::changed, this, &AppointmentBookingView::render);
    state_.start();
    // Called by hand so that the first filling of the boxes does not depend on start() emitting
    // changed.
    render();
}

// Creates the widgets in the order in which they appear from top to bottom. The two layouts with a
// fixed owner have their own builders and return early; the rest of the method serves the searched
// doctor and the logged-in practitioner.
QWidget* AppointmentBookingView::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = bookingParts::flatColumn(body);
    if (state_.options().booker == BookingBooker::givenSlot) {
        buildGivenSlotBody(column, body);
        return body;
    }
    if (state_.options().booker == BookingBooker::device) {
        buildDeviceBody(column, body);
        return body;
    }
    buildSearchRow(column, body);
    column->addWidget(new AppDivider(1, body));
    // Stays empty until renderPractitioner() puts the doctor card and the time picker into it.
    practitionerBox_ = new QWidget(body);
    bookingParts::flatColumn(practitionerBox_);
    column->addWidget(practitionerBox_);
    // For a searched doctor the service choice stands below the picker. For the logged-in
    // practitioner buildSearchRow() has already made serviceBox_ beside the specialty, and a
    // second one here would take over the pointer.
    if (state_.options().booker == BookingBooker::searchedDoctor) {
        serviceBox_ = new QWidget(body);
        bookingParts::flatColumn(serviceBox_);
        column->addWidget(serviceBox_);
    }
    column->addWidget(new AppDivider(1, body));
    // In this layout insuranceBox_ stays null, so renderServiceCards() puts the insurance and EMD
    // cards into this box too, under the service card.
    serviceCardBox_ = new QWidget(body);
    bookingParts::flatColumn(serviceCardBox_);
    column->addWidget(serviceCardBox_);
    if (layout_.showPatient) {
        patientTile_ = new BookAppointmentPatientListTile(state_.options().patient, {}, body);
        column->addWidget(patientTile_);
    }
    if (layout_.showDuplicate) {
        // Starts without a slot; render() passes the chosen one on through setInput().
        duplicate_ = new DuplicatedAppointmentInfo(state_.options().patient.id, std::nullopt, body);
        column->addWidget(duplicate_);
    }
    buildButtons(column, body);
    column->addStretch(1);
    return body;
}

// Fills the row in one of two ways: a specialty search with an empty doctor box beside it, or a
// specialty dropdown with an empty service box beside it. The boxes are filled by
// renderDoctorSearch() and renderServiceDropdown().
void AppointmentBookingView::buildSearchRow(QVBoxLayout* column, QWidget* body) {
    auto* row = new QWidget(body);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.lg);
    if (state_.options().booker == BookingBooker::searchedDoctor) {
        AppAutoCompleteAsync::Options o;
        o.label = translate("Search_specialty");
        o.hintText = o.label;
        o.search = &AutoCompleteFunctions::searchSpeciality;
        o.onSelected = [this](const AutocompleteItem& item) { state_.onChangeSpecialty(item.value); };
        specialtySearch_ = new AppAutoCompleteAsync(std::move(o), form_, row);
        specialtySearch_->setObjectName(QStringLiteral("bookingSpecialtySearch"));
        line->addWidget(specialtySearch_, 1, Qt::AlignTop);
        // No doctor can be searched before a specialty with an id is chosen, so the place is
        // reserved now and filled later.
        doctorBox_ = new QWidget(row);
        bookingParts::flatColumn(doctorBox_);
        line->addWidget(doctorBox_, 1, Qt::AlignTop);
    } else {
        AppDropdown::Options o;
        o.label = translate("Search_specialty");
        o.required = true;
        o.selectedValue = state_.specialtyValue();
        // This dropdown is created once. renderSpecialtyDropdown() does not replace it, because
        // specialtyBox_ is not made in this layout.
        specialtyDropdown_ = new AppDropdown(state_.specialtyItems(),
                                             [this](const std::optional<QString>& v) { state_.onChangeSpecialty(v); }, o,
                                             form_, row);
        specialtyDropdown_->setObjectName(QStringLiteral("bookingSpecialtyDropdown"));
        line->addWidget(specialtyDropdown_, 1, Qt::AlignTop);
        serviceBox_ = new QWidget(row);
        bookingParts::flatColumn(serviceBox_);
        line->addWidget(serviceBox_, 1, Qt::AlignTop);
    }
    column->addWidget(row);
}

// Creates the pay-later button and, if the layout asks for it, the pay-now button. Both get their
// body from the same callback, so validation and the rules of the state apply to both alike.
void AppointmentBookingView::buildButtons(QVBoxLayout* column, QWidget* body) {
    auto* row = new QWidget(body);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    BookingButtonOptions o;
    // Evaluated when the button calls it, not here, so the body reflects the choices of that
    // moment.
    o.getBody = [this] { return getCreateBodyAppointment(); };
    o.onChangeLoading = [this](bool busy) { state_.onChangeLoading(busy); };
    o.onSuccess = layout_.onSuccess;
    o.interval = layout_.interval;
    // The drawers of a slot picked beforehand or a device book without a type ("Book_an_appointment").
    const bool fixed = HIS_LOCAL::fixedOwner(state_.options().booker);
    payLater_ = new AppointmentBookPayLaterBtn(o, fixed ? std::nullopt : std::optional<std::string>(state_.options().type),
                                               row);
    line->addWidget(payLater_, 1);
    // Kept so that renderPayNow() can put a new button into the same row after a change of
    // patient.
    buttonRow_ = row;
    if (layout_.payNow) {
        // Records the patient this button was made for; renderPayNow() compares it with the
        // current one to see whether the button is out of date.
        payNowFor_ = state_.choices().patientId;
        payNow_ = new AppointmentBookPayNowBtn(o, *state_.choices().patient, row);
        line->addWidget(payNow_);
    }
    column->addWidget(row);
}

// Makes the row with the owner's card and the time of the slot. It also sets deviceCardBox_, so
// code that fills that box must run after it. The device layout calls it only with a slot; without
// one the box stays null and renderDevice() makes no owner card.
QWidget* AppointmentBookingView::slotTimeRow(QWidget* body) {
    auto* row = new QWidget(body);
    auto* line = bookingParts::flatRow(row, theme::current().space.lg);
    deviceCardBox_ = new QWidget(row);
    bookingParts::flatColumn(deviceCardBox_);
    line->addWidget(deviceCardBox_, 0, Qt::AlignTop);
    if (state_.choices().slot) line->addWidget(new AppointmentSlotTimeCard(*state_.choices().slot, row), 0, Qt::AlignTop);
    line->addStretch(1);
    return row;
}

// Here the slot has settled the owner and perhaps the specialty and service too. What is settled
// is shown as fixed; what is open gets an empty box that render() fills with a dropdown.
void AppointmentBookingView::buildGivenSlotBody(QVBoxLayout* column, QWidget* body) {
    const auto& t = theme::current();
    const bool practitioner = state_.practitionerSlot();
    column->addWidget(bookingParts::caption(practitioner ? "Selected_Doctor_&_Time" : "Selected_Location_&_Time", body));
    // Must come before the owner card, which is placed in the deviceCardBox_ created by this call.
    column->addWidget(slotTimeRow(body));
    // This card is built once and stays, since the owner of a given slot does not change;
    // renderDevice() returns at once for this booker.
    if (practitioner) {
        ownerCard_ = new SelectedDoctorInfo(state_.options().slotPractitioner, std::nullopt, Qt::AlignLeft, {}, deviceCardBox_);
    } else {
        ownerCard_ = new SelectedLocationInfo(state_.options().location, deviceCardBox_);
    }
    ownerCard_->setObjectName(QStringLiteral("bookingOwnerCard"));
    deviceCardBox_->layout()->addWidget(ownerCard_);

    auto* choices = new QWidget(body);
    auto* line = bookingParts::flatRow(choices, t.space.lg);
    auto* specialtyColumn = new QWidget(choices);
    auto* specialtyLines = bookingParts::flatColumn(specialtyColumn);
    specialtyLines->addWidget(
        bookingParts::caption(state_.slotSpecialty() ? "Selected_speciality" : "Select_speciality", specialtyColumn));
    // With a specialty from the slot the field is disabled and render() writes the name into it.
    // Since specialtyBox_ then stays null, renderSpecialtyDropdown() does nothing.
    if (state_.slotSpecialty()) {
        AppInputField::Options o;
        o.enabled = false;
        o.maxLines = 1;
        specialtyName_ = new AppInputField(std::move(o), nullptr, specialtyColumn);
        specialtyName_->setObjectName(QStringLiteral("bookingSpecialtyName"));
        specialtyLines->addWidget(specialtyName_);
    } else {
        specialtyBox_ = new QWidget(specialtyColumn);
        bookingParts::flatColumn(specialtyBox_);
        specialtyLines->addWidget(specialtyBox_);
    }
    line->addWidget(specialtyColumn, 1, Qt::AlignTop);
    auto* serviceColumn = new QWidget(choices);
    auto* serviceLines = bookingParts::flatColumn(serviceColumn);
    serviceLines->addWidget(bookingParts::caption(state_.slotService() ? "Selected_service" : "Select_service", serviceColumn));
    // With a service from the slot there is only the caption, and the null serviceBox_ makes
    // renderServiceDropdown() return. The service itself appears in the card below once the state
    // holds it.
    if (!state_.slotService()) {
        serviceBox_ = new QWidget(serviceColumn);
        bookingParts::flatColumn(serviceBox_);
        serviceLines->addWidget(serviceBox_);
    }
    line->addWidget(serviceColumn, 1, Qt::AlignTop);
    column->addWidget(choices);

    serviceCardBox_ = new QWidget(body);
    bookingParts::flatColumn(serviceCardBox_);
    column->addWidget(serviceCardBox_);
    column->addWidget(bookingParts::caption("Patient", body));
    // The patient field appears only if the caller gave no patient with an id; otherwise the row
    // holds just the box for the cards.
    buildPatientRow(column, body, !state_.options().patient.id, false);
    if (layout_.showDuplicate) {
        duplicate_ = new DuplicatedAppointmentInfo(state_.choices().patientId, state_.choices().slot, body);
        column->addWidget(duplicate_);
    }
    column->addWidget(new AppDivider(1, body));
    // Empty until a patient with an id is known; renderPatient() then creates the tile in it.
    tileBox_ = new QWidget(body);
    bookingParts::flatColumn(tileBox_);
    column->addWidget(tileBox_);
    buildNotes(column, body);
    buildButtons(column, body);
    column->addStretch(1);
}

// Covers two ways in: with a device known from the slot, the user chooses service, specialty and
// patient; otherwise a device search is added here and a picker for its free times further down.
void AppointmentBookingView::buildDeviceBody(QVBoxLayout* column, QWidget* body) {
    column->addWidget(bookingParts::caption("Selected_Device_&_Time", body));
    column->addWidget(new AppDivider(1, body));
    // Without a slot there is neither a device card nor a time card at the top, as both live in
    // the row made by slotTimeRow().
    if (state_.choices().slot) {
        column->addWidget(slotTimeRow(body));
        column->addWidget(new AppDivider(1, body));
    }
    auto* choices = new QWidget(body);
    auto* line = bookingParts::flatRow(choices, 16);
    if (!state_.slotDevice()) {
        AppAutoCompleteAsync::Options o;
        o.label = translate("Search_equipment");
        o.hintText = translate("Type_equipment_name");
        // A search starts only after typing has paused for 400 ms, which spares a request for each
        // letter.
        o.debounce = std::chrono::milliseconds(400);
        o.search = [](QString text) { return AutoCompleteFunctions::searchEquipment(std::move(text)); };
        o.onSelected = [this](const AutocompleteItem& item) { state_.onChangeDevice(item.value); };
        deviceSearch_ = new AppAutoCompleteAsync(std::move(o), form_, choices);
        deviceSearch_->setObjectName(QStringLiteral("bookingDeviceSearch"));
        line->addWidget(deviceSearch_, 1, Qt::AlignTop);
    }
    serviceBox_ = new QWidget(choices);
    bookingParts::flatColumn(serviceBox_);
    line->addWidget(serviceBox_, 1, Qt::AlignTop);
    specialtyBox_ = new QWidget(choices);
    bookingParts::flatColumn(specialtyBox_);
    line->addWidget(specialtyBox_, 1, Qt::AlignTop);
    column->addWidget(choices);
    serviceCardBox_ = new QWidget(body);
    bookingParts::flatColumn(serviceCardBox_);
    column->addWidget(serviceCardBox_);
    // The patient can be changed here even if the caller gave one, unlike in the layout for a
    // given slot.
    buildPatientRow(column, body, true, true);
    buildNotes(column, body);
    // The picker books slots only; it comes with the searched device.
    if (!state_.slotDevice()) {
        pickerBox_ = new QWidget(body);
        bookingParts::flatColumn(pickerBox_);
        column->addWidget(pickerBox_);
    }
    column->addWidget(new AppDivider(1, body));
    tileBox_ = new QWidget(body);
    bookingParts::flatColumn(tileBox_);
    column->addWidget(tileBox_);
    buildButtons(column, body);
    column->addStretch(1);
}

// Lays out the optional patient field on the left and insuranceBox_ on the right. Creating that
// box is what moves the insurance and EMD cards from the service card's box to this row.
void AppointmentBookingView::buildPatientRow(QVBoxLayout* column, QWidget* body, bool fieldShown, bool fieldLabel) {
    auto* row = new QWidget(body);
    auto* line = bookingParts::flatRow(row, theme::current().space.lg);
    if (fieldShown) {
        AppPatientField::Options o;
        o.showLabel = fieldLabel;
        const QWidget* window = this->window();
        // Computed once, so later resizing of the window does not change it. The cast drops the
        // fraction: a window 1400 wide gives 282, and the fallback of 1000 gives 202.
        o.width = int((window ? window->width() : 1000) * 0.202);
        o.onChanged = [this](const Patient& patient) { state_.onChangePatient(patient); };
        patientField_ = new AppPatientField(std::move(o), row);
        patientField_->setObjectName(QStringLiteral("bookingPatientField"));
        line->addWidget(patientField_, 0, Qt::AlignTop);
    }
    insuranceBox_ = new QWidget(row);
    bookingParts::flatColumn(insuranceBox_);
    line->addWidget(insuranceBox_, 1, Qt::AlignTop);
    column->addWidget(row);
}

// The text flows one way, from the field into the state. render() does not touch the field, so a
// redraw caused by another choice does not disturb typing.
void AppointmentBookingView::buildNotes(QVBoxLayout* column, QWidget* body) {
    AppInputField::Options o;
    o.onChanged = [this](const QString& text) { state_.setNotes(text); };
    o.label = translate("Notes");
    o.maxLines = 4;
    notes_ = new AppInputField(std::move(o), nullptr, body);
    notes_->setObjectName(QStringLiteral("bookingNotes"));
    column->addWidget(notes_);
}

// Gives the card its real type for setPatient(). The result is null when no card exists, as
// qobject_cast passes a null pointer through.
EmdInfoCard* AppointmentBookingView::emdCard() const { return qobject_cast<EmdInfoCard*>(emdCard_.data()); }

// Collects the body for both buttons. The form is validated first, because bookingBody() takes the
// result as input; an empty list from validate() means that all fields are fine. The returned
// optional is empty when the state gives no body.
std::optional<BookingBody> AppointmentBookingView::getCreateBodyAppointment() {
    const bool valid = form_->validate().isEmpty();
    BookingBodyOutcome outcome = state_.bookingBody(valid);
    // The result of the popup is dropped: whether there is a booking depends on the body alone.
    if (outcome.messageKey) (void)PopupFactory::showError(this, translate(outcome.messageKey->c_str()));
    return std::move(outcome.body);
}

// Brings the widgets in line with the state and may run after any change. The steps that make new
// widgets come first, and those that set enabling, visibility and the busy overlay follow, so that
// they act on the new widgets.
void AppointmentBookingView::render() {
    const bool fixed = HIS_LOCAL::fixedOwner(state_.options().booker);
    if (fixed) {
        renderDevice();
        renderSpecialtyDropdown();
        renderPatient();
        // The field exists only when the slot brought a specialty, hence the null check.
        if (specialtyName_) specialtyName_->editor()->setText(state_.specialityName());
    } else {
        renderDoctorSearch();
        renderPractitioner();
    }
    renderServiceDropdown();
    renderServiceCards();
    if (duplicate_) {
        // The state marks a missing patient with an empty id, which is passed on as nullopt so
        // that it is not taken for a real id.
        const std::string& id = state_.choices().patientId;
        duplicate_->setInput(id.empty() ? std::nullopt : std::optional<std::string>(id), state_.choices().slot);
    }
    // Only the device layout disables its buttons by state. This comes after renderPatient(),
    // since that step may have just replaced the pay-now button, and a new one would otherwise
    // miss the setting.
    if (state_.options().booker == BookingBooker::device) {
        payLater_->setBookingDisabled(!state_.buttonsEnabled());
        if (payNow_) payNow_->setBookingDisabled(!state_.buttonsEnabled());
    }
    // Set on every pass for the same reason: a replaced button knows nothing of the visibility of
    // its predecessor.
    if (payNow_) payNow_->setVisible(state_.payNowShown());
    // Both conditions together make the overlay follow changes of busy: it is created once when
    // work starts, left alone while work goes on, and removed at the end.
    if (state_.busy() && !overlay_) {
        overlay_ = new AppFullScreenLoader(this);
        overlay_->setObjectName(QStringLiteral("bookingBusyOverlay"));
        overlay_->show();
    } else if (!state_.busy() && overlay_) {
        bookingParts::discard(overlay_, form_);
    }
}

// Keeps the doctor search tied to the chosen specialty. While the id stays the same the search and
// its typed text are left alone; a change from "a" to "b" replaces it, and a specialty without an
// id or none at all removes it.
void AppointmentBookingView::renderDoctorSearch() {
    if (!doctorBox_) return;
    const auto& specialty = state_.choices().specialty;
    const std::optional<std::string> key = specialty ? specialty->id : std::nullopt;
    if (key == doctorSearchFor_ && (doctorSearch_ || !key)) return;
    // Another specialty starts a fresh doctor search.
    doctorSearchFor_ = key;
    // The old search goes before the check for a key, so it also disappears when no specialty is
    // left.
    bookingParts::discard(doctorSearch_, form_);
    if (!key) return;
    AppAutoCompleteAsync::Options o;
    o.label = translate("search_doctor");
    o.hintText = o.label;
    AutoCompleteFunctions::PractitionerScope scope;
    // The scope is copied into the callback below, so this search stays limited to its specialty
    // whatever the state holds later. That is why another specialty needs another widget.
    scope.specialityId = *key;
    o.search = [scope](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text), scope); };
    o.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    o.onSelected = [this](const AutocompleteItem& item) { state_.onChangeDoctor(item.value); };
    doctorSearch_ = new AppAutoCompleteAsync(std::move(o), form_, doctorBox_);
    doctorSearch_->setObjectName(QStringLiteral("bookingDoctorSearch"));
    doctorBox_->layout()->addWidget(doctorSearch_);
}

// Rebuilds the doctor card and the time picker together when the practitioner's id changes. The
// second half of the check lets a practitioner without an id get a picker the first time, although
// the key is still empty.
void AppointmentBookingView::renderPractitioner() {
    if (!practitionerBox_) return;
    const auto& practitioner = state_.choices().practitioner;
    const std::optional<std::string> key = practitioner ? practitioner->id : std::nullopt;
    if (key == pickerFor_ && (picker_ || !practitioner)) return;
    pickerFor_ = key;
    // Both are removed before the null check, so clearing the doctor also takes away the picker
    // for the former one.
    bookingParts::discard(doctorCard_, form_);
    bookingParts::discard(picker_, form_);
    if (!practitioner) return;
    doctorCard_ = new SelectedDoctorInfo(practitioner, std::nullopt, Qt::AlignLeft, {}, practitionerBox_);
    doctorCard_->setObjectName(QStringLiteral("bookingDoctorCard"));
    practitionerBox_->layout()->addWidget(doctorCard_);
    AppointmentTimeState::Options o;
    o.owner.practitioner = *practitioner;
    // Free slots depend on the caller's option, while the queue is always offered here; the device
    // picker in renderDevice() does the reverse and has no queue.
    o.showSlot = state_.options().allowSlot;
    o.showQueue = true;
    o.queueBaseType = state_.options().type;
    o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.onSelectedSlot(slot); };
    o.onSelectedQueue = [this](const DateTime& date, const QueueRoom& room) { state_.onSelectedQueue(date, room); };
    // Tells the state which kind of choice was cleared in the picker, so it can react to that one.
    o.onCleared = [this](AppointmentTimeState::Choice choice) { state_.onPickerCleared(choice); };
    picker_ = new AppointmentTime(std::move(o), false, practitionerBox_);
    picker_->setObjectName(QStringLiteral("bookingPicker"));
    practitionerBox_->layout()->addWidget(picker_);
}

// Builds a dropdown from the present services and the present selection. It holds a snapshot, so
// renderServiceDropdown() makes a new one when either differs from the state.
AppDropdown* AppointmentBookingView::makeServiceDropdown(QWidget* parent) {
    const BookingBooker booker = state_.options().booker;
    std::vector<DropdownItem> items = state_.getServices();
    AppDropdown::Options o;
    o.label = translate(booker == BookingBooker::device ? "Service" : "Select_service");
    // The layout for a given slot has its own caption above the dropdown, so a label would say the
    // same twice.
    o.hideLabel = booker == BookingBooker::givenSlot;
    o.required = true;
    o.selectedValue = state_.serviceValue();
    // A slot picked beforehand: nothing to choose without services; a device's slot shows its own.
    if (booker == BookingBooker::givenSlot) o.enabled = !items.empty();
    if (booker == BookingBooker::device) o.enabled = !state_.slotService();
    auto* dropdown = new AppDropdown(std::move(items),
                                     [this](const std::optional<QString>& v) { state_.onChangeService(v); }, o, form_,
                                     parent);
    dropdown->setObjectName(QStringLiteral("bookingServiceDropdown"));
    return dropdown;
}

// Replaces the dropdown if its list or its shown value no longer matches the state. When the user
// picks B, the dropdown shows B and the state holds B, so it stays; if the state then drops the
// service, B no longer matches and a new dropdown appears without it.
void AppointmentBookingView::renderServiceDropdown() {
    if (!serviceBox_) return;
    const std::vector<DropdownItem> items = state_.getServices();
    // Null without a dropdown or without a shown option; both become nullopt in the next line, so
    // they compare equal to a state without a service.
    const DropdownItem* shown = serviceDropdown_ ? serviceDropdown_->shownOption() : nullptr;
    const std::optional<QString> shownValue = shown ? shown->value : std::nullopt;
    // What the dropdown shows is the service the booking sends.
    if (serviceDropdown_ && serviceDropdown_->items() == items && shownValue == state_.serviceValue()) return;
    bookingParts::discard(serviceDropdown_, form_);
    serviceDropdown_ = makeServiceDropdown(serviceBox_);
    serviceBox_->layout()->addWidget(serviceDropdown_);
}

// Handles three cards in turn: service, insurance and EMD. The service card is rebuilt on a change
// of its key, while the other two are created or removed when their condition flips and otherwise
// just get the current patient.
void AppointmentBookingView::renderServiceCards() {
    const BookingChoices& c = state_.choices();
    const bool device = state_.options().booker == BookingBooker::device;
    const bool emdBox = state_.showEmdCheckBox();
    // The device drawer shows its card also before a service is chosen.
    const std::string key = c.service || device ? (c.service ? c.service->toJson().dump() : std::string("-")) +
                                                      (c.online ? "1" : "0") + (c.emd ? "1" : "0") + (emdBox ? "1" : "0")
                                                : std::string();
    if (key != serviceCardKey_) {
        serviceCardKey_ = key;
        bookingParts::discard(serviceInfo_, form_);
        if (!key.empty()) {
            SelectedServiceInfo::Options o;
            o.service = c.service;
            // The device drawer has no online choice, so neither the value nor its callback is
            // set.
            if (!device) {
                o.isOnline = c.online;
                o.onChangeOnline = [this](bool online) { state_.setOnline(online); };
            }
            o.emd = c.emd;
            // The callback is set only when the check box should appear; a change of emdBox alone
            // also alters the key and so rebuilds the card.
            if (emdBox) o.onChangeEmd = [this](bool emd) { state_.setEmd(emd); };
            serviceInfo_ = new SelectedServiceInfo(std::move(o), serviceCardBox_);
            serviceInfo_->setObjectName(QStringLiteral("bookingServiceInfo"));
            // Inserted at the top, since the box may already hold the insurance and EMD cards and
            // a rebuilt card would otherwise end up below them. The cast relies on flatColumn()
            // having given the box a QVBoxLayout.
            static_cast<QVBoxLayout*>(serviceCardBox_->layout())->insertWidget(0, serviceInfo_);
        }
    }
    // The layouts with a patient row show these cards beside the patient, the others under the
    // service card.
    QWidget* box = insuranceBox_ ? insuranceBox_ : serviceCardBox_;
    const Patient& patient = *c.patient;
    const bool insurance = state_.insuranceCardShown();
    // Compares the wish with what exists, so a card that is still wanted survives the render.
    if (insurance != bool(insurance_)) {
        bookingParts::discard(insurance_, form_);
        // The EMD card is dropped as well, so that the block below can add it again after the
        // insurance card. Otherwise an insurance card that arrives later would stand under it.
        bookingParts::discard(emdCard_, form_);
        if (insurance) {
            insurance_ = new InsuranceInfoCard(patient.nationalityId,
                                               [this](bool insured) { state_.setInsured(insured); }, box);
            insurance_->setObjectName(QStringLiteral("bookingInsuranceCard"));
            box->layout()->addWidget(insurance_);
        }
    } else if (insurance_) {
        // Another patient: the card asks about him.
        insurance_->setNationalityId(patient.nationalityId);
    }
    // Depends on what the service says, not on the user's EMD choice in c.emd. A service without
    // this value counts as one without EMD.
    const bool emdCard = c.service && c.service->emd == std::optional<bool>(true);
    if (emdCard != bool(emdCard_)) {
        bookingParts::discard(emdCard_, form_);
        if (emdCard) {
            emdCard_ = new EmdInfoCard(patient, box);
            emdCard_->setObjectName(QStringLiteral("bookingEmdCard"));
            box->layout()->addWidget(emdCard_);
        }
    } else if (auto* card = this->emdCard()) {
        // The card stays and is merely given the current patient, who may have changed since it
        // was built.
        card->setPatient(patient);
    }
}

// Follows the same rule as renderServiceDropdown(): the dropdown stays while its list and shown
// value match the state. It does nothing if the specialty came with the slot.
void AppointmentBookingView::renderSpecialtyDropdown() {
    if (!specialtyBox_) return;
    const std::vector<DropdownItem> items = state_.specialtyItems();
    const DropdownItem* shown = specialtyDropdown_ ? specialtyDropdown_->shownOption() : nullptr;
    const std::optional<QString> shownValue = shown ? shown->value : std::nullopt;
    if (specialtyDropdown_ && specialtyDropdown_->items() == items && shownValue == state_.specialtyValue()) return;
    bookingParts::discard(specialtyDropdown_, form_);
    AppDropdown::Options o;
    o.label = translate("Specialty");
    // The caption above the box already names the field in the layout for a given slot.
    o.hideLabel = state_.options().booker == BookingBooker::givenSlot;
    o.required = true;
    o.selectedValue = state_.specialtyValue();
    specialtyDropdown_ = new AppDropdown(items, [this](const std::optional<QString>& v) { state_.onChangeSpecialty(v); },
                                         o, form_, specialtyBox_);
    specialtyDropdown_->setObjectName(QStringLiteral("bookingSpecialtyDropdown"));
    specialtyBox_->layout()->addWidget(specialtyDropdown_);
}

// Updates the card of the chosen device and, if there is a picker box, the times offered for it.
// The two parts have separate keys because a layout can have one without the other.
void AppointmentBookingView::renderDevice() {
    if (state_.options().booker != BookingBooker::device) return;
    const auto& device = state_.device();
    const std::optional<std::string> key = device ? device->id : std::nullopt;
    // deviceCardShown_ covers the first pass: without a device the key is empty, just like the
    // initial deviceCardFor_, and the comparison alone would never create the card.
    if (deviceCardBox_ && (key != deviceCardFor_ || !deviceCardShown_)) {
        deviceCardFor_ = key;
        deviceCardShown_ = true;
        bookingParts::discard(ownerCard_, form_);
        ownerCard_ = new SelectedDeviceInfo(device, Qt::AlignLeft, {}, deviceCardBox_);
        ownerCard_->setObjectName(QStringLiteral("bookingOwnerCard"));
        deviceCardBox_->layout()->addWidget(ownerCard_);
    }
    // The searched device's slots; the picker offers slots only.
    if (!pickerBox_ || (key == pickerFor_ && (picker_ || !key))) return;
    // Stored before the old picker goes. A change from device "d1" to "d2" replaces the picker,
    // and losing the device leaves the box empty.
    pickerFor_ = key;
    bookingParts::discard(picker_, form_);
    if (!device) return;
    AppointmentTimeState::Options o;
    // The equipment is set as owner instead of a practitioner, so the picker works on the device's
    // times.
    o.owner.equipment = *device;
    o.showSlot = true;
    o.showQueue = false;
    o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.onSelectedSlot(slot); };
    o.onCleared = [this](AppointmentTimeState::Choice choice) { state_.onPickerCleared(choice); };
    picker_ = new AppointmentTime(std::move(o), false, pickerBox_);
    picker_->setObjectName(QStringLiteral("bookingPicker"));
    pickerBox_->layout()->addWidget(picker_);
}

// Creates the patient tile when a patient with an id first appears and afterwards only hands it
// the current one. If the id becomes empty again, the tile stays with its last patient.
void AppointmentBookingView::renderPatient() {
    const BookingChoices& c = state_.choices();
    if (tileBox_ && !c.patientId.empty()) {
        if (!patientTile_) {
            // The tile can itself report a changed patient; that takes the same way through the
            // state as a choice in the patient field.
            patientTile_ = new BookAppointmentPatientListTile(
                *c.patient, [this](const Patient& patient) { state_.onChangePatient(patient); }, tileBox_);
            tileBox_->layout()->addWidget(patientTile_);
        } else {
            patientTile_->setPatient(*c.patient);
        }
    }
    // Runs whether or not a tile exists, because the pay-now button depends on the patient alone.
    renderPayNow();
}

// Replaces the pay-now button when the patient id differs from the one it was made for, as the
// button takes the patient in its constructor. From "p1" to "p7" a new button is made; any other
// state change leaves it alone.
void AppointmentBookingView::renderPayNow() {
    if (!layout_.payNow || !buttonRow_ || payNowFor_ == state_.choices().patientId) return;
    // Pay now takes the chosen patient.
    payNowFor_ = state_.choices().patientId;
    bookingParts::discard(payNow_, form_);
    // onSuccess is not set: only the layouts with a fixed owner come here, and the two drawers
    // below that use them are constructed without one.
    BookingButtonOptions o;
    o.getBody = [this] { return getCreateBodyAppointment(); };
    o.onChangeLoading = [this](bool busy) { state_.onChangeLoading(busy); };
    o.interval = layout_.interval;
    payNow_ = new AppointmentBookPayNowBtn(o, *state_.choices().patient, buttonRow_);
    // Appended at the end of the row, so the new button takes the old place to the right of pay
    // later.
    buttonRow_->layout()->addWidget(payNow_);
}

// No practitioner is passed, as the user searches for one in the form. The members moved out of
// options are each read once, so the order in which the arguments are evaluated does not matter.
CreateAppointmentDrawer::CreateAppointmentDrawer(Options options, QWidget* parent)
    : AppointmentBookingView({std::move(options.patient), options.type, options.allowSlot, BookingBooker::searchedDoctor, {}},
                             {options.showTitle, options.showPatient, true, true, std::move(options.onSuccess),
                              options.interval},
                             parent) {
    setObjectName(QStringLiteral("createAppointmentDrawer"));
}

// Books as "OUTPATIENT" with slots allowed. The practitioner may be null; whether the form or the
// label for a missing practitioner appears is then up to canBook().
CreateAppointmentByPractitioner::CreateAppointmentByPractitioner(Patient patient,
                                                                 std::shared_ptr<const Practitioner> practitioner,
                                                                 QWidget* parent, std::chrono::milliseconds interval)
    : AppointmentBookingView({std::move(patient), "OUTPATIENT", true, BookingBooker::loggedPractitioner,
                              std::move(practitioner)},
                             {true, true, false, false, {}, interval}, parent) {
    setObjectName(QStringLiteral("createAppointmentByPractitioner"));
}

namespace {
namespace HIS_LOCAL {

// Moves the practitioner, slot and location out of the caller's options, which are empty shells
// afterwards. A missing patient becomes a default one; if that has no id, the drawer shows its
// patient field.
AppointmentBookingState::Options givenSlotOptions(CreateAppointmentPatientDrawer::Options& options) {
    AppointmentBookingState::Options o;
    o.patient = options.patient.value_or(Patient());
    o.booker = BookingBooker::givenSlot;
    o.slotPractitioner = std::move(options.practitioner);
    o.slot = std::move(options.slot);
    o.location = std::move(options.location);
    return o;
}

// Without a slot the state gets none, so the drawer omits the row with the device card and the
// time.
AppointmentBookingState::Options deviceOptions(std::optional<Patient> patient, std::optional<AppointmentSlot> slot) {
    AppointmentBookingState::Options o;
    o.patient = patient.value_or(Patient());
    o.booker = BookingBooker::device;
    o.slot = std::move(slot);
    return o;
}

} // namespace HIS_LOCAL
} // namespace

// givenSlotOptions() empties part of options while options.interval is read for the same call.
// That works in either order of evaluation, because the helper leaves the interval alone.
CreateAppointmentPatientDrawer::CreateAppointmentPatientDrawer(Options options, QWidget* parent)
    : AppointmentBookingView(HIS_LOCAL::givenSlotOptions(options), {true, false, true, true, {}, options.interval}, parent) {
    setObjectName(QStringLiteral("CreateAppointmentPatientDrawer"));
}

// Both arguments are optional: the patient can be chosen in the form, and without a slot the time
// comes from the picker of a searched device.
CreateEquipmentAppointmentDrawer::CreateEquipmentAppointmentDrawer(std::optional<Patient> patient,
                                                                   std::optional<AppointmentSlot> slot, QWidget* parent,
                                                                   std::chrono::milliseconds interval)
    : AppointmentBookingView(HIS_LOCAL::deviceOptions(std::move(patient), std::move(slot)),
                             {true, false, false, true, {}, interval}, parent) {
    setObjectName(QStringLiteral("CreateEquipmentAppointmentDrawer"));
}

// Shows the view in a modal drawer and waits until it closes. The answer distinguishes a real bool
// from no answer at all.
QCoro::Task<std::optional<bool>> showBookingDrawer(QWidget* parent, AppointmentBookingView* view,
                                                   DrawerSurface::WidthRule width, bool dismissible) {
    const auto answer = co_await showModal(new DrawerSurface(parent, view, std::move(width), dismissible));
    // The type is checked strictly, because toBool() would also turn other values, such as the
    // number 1, into an answer. Closing without a result gives nullopt.
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
}

// Adds one opener for each booking dialog. An opener reads its JSON arguments, gives up with
// nullopt if a required record is missing, and otherwise builds the drawer and passes on its
// answer.
void registerBookingDrawers(DialogRegistry& dialogs) {
    dialogs.add(appointment_dialogs::kCreateAppointment, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        const auto patient = bookingParts::recordArgument<Patient>(arguments, "patient");
        // The patient is required here, so no drawer is created without one.
        if (!patient) co_return std::nullopt;
        CreateAppointmentDrawer::Options o;
        o.patient = *patient;
        // These four are optional and fall back to the full form for an "OUTPATIENT" booking.
        o.allowSlot = HIS_LOCAL::argumentOr(arguments, "allowSlot", true);
        o.type = HIS_LOCAL::argumentOr(arguments, "type", std::string("OUTPATIENT"));
        o.showTitle = HIS_LOCAL::argumentOr(arguments, "showTitle", true);
        o.showPatient = HIS_LOCAL::argumentOr(arguments, "showPatient", true);
        co_return co_await HIS_LOCAL::openInDrawer(parent, new CreateAppointmentDrawer(std::move(o)));
    });
    dialogs.add(appointment_dialogs::kBookByPractitioner,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    const auto patient = bookingParts::recordArgument<Patient>(arguments, "patient");
                    if (!patient) co_return std::nullopt;
                    // The practitioner is looked up when the dialog opens, not at registration, so
                    // a later login is taken into account.
                    co_return co_await HIS_LOCAL::openInDrawer(
                        parent, new CreateAppointmentByPractitioner(*patient, HIS_LOCAL::loggedPractitioner()));
                });
    dialogs.add(appointment_dialogs::kBookSlot,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    auto slot = bookingParts::recordArgument<AppointmentSlot>(arguments, "slot");
                    // Only the slot is required. Practitioner, patient and location may be
                    // missing, and the form adapts its captions and fields to what is there.
                    if (!slot) co_return std::nullopt;
                    CreateAppointmentPatientDrawer::Options o;
                    o.practitioner = bookingParts::recordArgument<Practitioner>(arguments, "practitioner");
                    o.slot = std::move(*slot);
                    o.patient = bookingParts::recordArgument<Patient>(arguments, "patient");
                    o.location = bookingParts::recordArgument<Location>(arguments, "location");
                    // Takes half the width and is not dismissible, unlike the other booking
                    // drawers.
                    co_return co_await HIS_LOCAL::openInDrawer(parent, new CreateAppointmentPatientDrawer(std::move(o)),
                                                               DrawerSurface::fraction(0.5), false);
                });
    dialogs.add(appointment_dialogs::kBookEquipment,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    // Nothing is required: with no arguments at all the drawer opens with the
                    // device search, the patient field and the picker.
                    co_return co_await HIS_LOCAL::openInDrawer(
                        parent,
                        new CreateEquipmentAppointmentDrawer(bookingParts::recordArgument<Patient>(arguments, "patient"),
                                                             bookingParts::recordArgument<AppointmentSlot>(arguments, "slot")),
                        [](int width) { return int(width * (width > 800 ? 0.6 : 0.9)); }, true);
                });
}

} // namespace his

#include "moc_create_appointment_drawer.cpp"
