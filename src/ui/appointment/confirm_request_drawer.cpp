/*
 * Shows an appointment request as a form where specialty, doctor, service, time slot, notes and
 * insurance can be settled before it is confirmed. The choices live in one
 * RequestConfirmationState: the widgets' callbacks write to it, and its changed signal runs
 * render, which brings the widgets back in line. buildBody makes the fixed parts and empty boxes
 * once, and has to run before the first render, which fills those boxes. Each render step compares
 * what it shows with the state and rebuilds only on a difference. confirmChanges puts a list of
 * changes to the user, and confirmed closes the surrounding modal surface.
 */
#include "ui/appointment/confirm_request_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/appointment/choice_values.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/form_scope.h"
#include "ui/common/pop_ups.h"
#include "ui/common/text_controller.h"
#include "ui/frame/title_drawer.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Flattens two kinds of absence into one: no record and a record without an id both give nullopt,
// so callers comparing ids treat them alike.
template <class R> std::optional<std::string> idOf(const std::optional<R>& record) {
    return record ? record->id : std::nullopt;
}

// The question, then one line per change.
QWidget* changesContent(const QStringList& lines) {
    // Made without a parent, since the popup that will show it does not exist yet; confirmChanges
    // passes it on as the popup's content.
    auto* box = new QWidget;
    auto* column = bookingParts::flatColumn(box);
    column->setSpacing(theme::current().space.sm);
    auto* question = new QLabel(QStringLiteral("Та дараах зүйлсийг өөрчилсөн байна\nбаталгаажуулах уу?"), box);
    question->setAlignment(Qt::AlignCenter);
    column->addWidget(question);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, box);
        label->setObjectName(QStringLiteral("changeLine"));
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// The notes controller starts from state_.notes(), so state_ has to be constructed before
// notesText_. Members are built in the order the class declares them, not in the order of this
// list.
ConfirmAppointmentRequestDrawer::ConfirmAppointmentRequestDrawer(Appointment appointment, QWidget* parent)
    : QWidget(parent), state_(std::move(appointment), *this), form_(new FormScope(this)),
      notesText_(new TextController(state_.notes(), this)) {
    setObjectName(QStringLiteral("confirmAppointmentRequestDrawer"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::margins(t.space.lg));
    column->setSpacing(t.space.sm);
    column->addWidget(new TitleDrawer(translate("Create_appointment"), {}, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody(scroll->viewport()));
    column->addWidget(scroll, 1);
    connect(&state_, &RequestConfirmationState::changed, this, &ConfirmAppointmentRequestDrawer::render);
    // Notes flow one way, from the field into the state. render never writes them back, so a
    // render during typing leaves the text and the cursor alone.
    connect(notesText_, &TextController::changed, this, [this](const QString& text) { state_.setNotes(text); });
    // Nothing has filled the boxes yet, so the first pass is made by hand; later ones follow the
    // changed signal.
    render();
}

QWidget* ConfirmAppointmentRequestDrawer::buildBody(QWidget* parent) {
    const auto& t = theme::current();
    auto* body = new QWidget(parent);
    auto* column = bookingParts::flatColumn(body);
    column->setSpacing(t.space.sm);
    const Appointment& request = state_.request();

    auto* searches = new QWidget(body);
    auto* row = bookingParts::flatRow(searches, t.space.sm);
    AppAutoCompleteAsync::Options o;
    o.label = translate("Specialty");
    o.hintText = translate("Search_specialty");
    // Starts with the name of the specialty already held, or empty when there is none or it has no
    // name. This search is built once and not touched by render.
    o.controller = new TextController(
        QString::fromStdString(state_.specialty() ? state_.specialty()->name.value_or("") : std::string()), searches);
    o.search = &AutoCompleteFunctions::searchSpeciality;
    o.onSelected = [this](const AutocompleteItem& item) { state_.onChangeSpecialty(item.value); };
    specialtySearch_ = new AppAutoCompleteAsync(std::move(o), form_, searches);
    specialtySearch_->setObjectName(QStringLiteral("confirmSpecialtySearch"));
    row->addWidget(specialtySearch_, 1, Qt::AlignTop);
    // The doctor, service, picker, card and insurance boxes stay in place for the drawer's whole
    // life. Only their contents are swapped, which keeps each part at its position in the column.
    doctorBox_ = new QWidget(searches);
    bookingParts::flatColumn(doctorBox_);
    row->addWidget(doctorBox_, 1, Qt::AlignTop);
    serviceBox_ = new QWidget(searches);
    bookingParts::flatColumn(serviceBox_);
    row->addWidget(serviceBox_, 1, Qt::AlignTop);
    column->addWidget(searches);

    pickerBox_ = new QWidget(body);
    bookingParts::flatColumn(pickerBox_);
    column->addWidget(pickerBox_);
    column->addWidget(bookingParts::caption("Selected_Doctor_&_Time", body));
    cardsBox_ = new QWidget(body);
    bookingParts::flatRow(cardsBox_, t.space.lg);
    column->addWidget(cardsBox_);
    serviceCardBox_ = new QWidget(body);
    bookingParts::flatColumn(serviceCardBox_);
    column->addWidget(serviceCardBox_);
    column->addWidget(bookingParts::caption("Patient", body));
    if (request.patient) column->addWidget(new BookAppointmentPatientListTile(*request.patient, {}, body));
    insuranceBox_ = new QWidget(body);
    bookingParts::flatColumn(insuranceBox_);
    column->addWidget(insuranceBox_);
    duplicate_ = new DuplicatedAppointmentInfo(request.patient ? request.patient->id : std::nullopt, state_.slot(), body);
    column->addWidget(duplicate_);
    column->addWidget(new AppDivider(1, body));

    AppInputField::Options notes;
    notes.label = translate("Notes");
    notes.maxLines = 4;
    notes.controller = notesText_;
    notes_ = new AppInputField(std::move(notes), form_, body);
    notes_->setObjectName(QStringLiteral("confirmNotes"));
    column->addWidget(notes_);
    // Decided once, while the body is built: a request that is not confirmable then gets no
    // button, and render has to check the pointer before using it.
    if (state_.confirmable()) {
        confirm_ = new AppSolidButton(translate("Confirm"), [this] { return state_.confirm(); }, body);
        confirm_->setObjectName(QStringLiteral("confirmRequestButton"));
        column->addWidget(confirm_);
    }
    column->addStretch(1);
    return body;
}

// Runs in full on each change of the state, so every step must be cheap when its part is
// unaffected. The duplicate check gets the current patient and slot each time, and the button is
// off while the state is busy.
void ConfirmAppointmentRequestDrawer::render() {
    renderDoctorSearch();
    renderService();
    renderPractitioner();
    renderCards();
    duplicate_->setInput(state_.request().patient ? state_.request().patient->id : std::nullopt, state_.slot());
    if (confirm_) confirm_->setButtonEnabled(!state_.busy());
}

void ConfirmAppointmentRequestDrawer::renderDoctorSearch() {
    // A new search for each specialty, shown while one is held.
    if (doctorFor_ && *doctorFor_ == state_.specialityId()) return;
    // Remembered before the early return below, so losing the specialty is recorded too. Going
    // from specialty "7" to "9" discards the old search and opens one that starts with the name of
    // the practitioner held now, if any.
    doctorFor_ = state_.specialityId();
    bookingParts::discard(doctorSearch_, form_);
    if (!state_.specialityId()) return;
    AppAutoCompleteAsync::Options o;
    o.label = translate("Doctor");
    o.hintText = translate("Search_doctor");
    o.controller = new TextController(
        QString::fromStdString(state_.practitioner() ? state_.practitioner()->fullName() : std::string()), doctorBox_);
    // Copied into the search callback, which runs later: this search stays bound to the specialty
    // it was built for, and another specialty gets a search of its own.
    const std::optional<std::string> specialityId = state_.specialityId();
    o.search = [specialityId](QString text) {
        AutoCompleteFunctions::PractitionerScope scope;
        scope.specialityId = specialityId;
        return AutoCompleteFunctions::searchPractitioner(std::move(text), scope);
    };
    o.onSelected = [this](const AutocompleteItem& item) { state_.onChangePractitioner(item.value); };
    doctorSearch_ = new AppAutoCompleteAsync(std::move(o), form_, doctorBox_);
    doctorSearch_->setObjectName(QStringLiteral("confirmDoctorSearch"));
    doctorBox_->layout()->addWidget(doctorSearch_);
}

// Rebuilds the dropdown only when its list of services differs. If the list is the same, even
// under another practitioner, the existing dropdown stays and just takes the current selection.
// Without a practitioner the list is empty and no new dropdown is made.
void ConfirmAppointmentRequestDrawer::renderService() {
    const auto& practitioner = state_.practitioner();
    std::vector<DropdownItem> items;
    // The label is the service's name and the value its id; the id comes back through
    // onChangeService. A missing name or id becomes an empty string.
    if (practitioner)
        for (const Service& s : practitioner->services)
            items.emplace_back(QString::fromStdString(s.name.value_or("")), QString::fromStdString(s.id.value_or("")));
    const std::optional<std::string> service = HIS_LOCAL::idOf(state_.service());
    const std::optional<QString> shown = service ? std::optional<QString>(QString::fromStdString(*service)) : std::nullopt;
    if (serviceDropdown_ && serviceDropdown_->items() == items) {
        serviceDropdown_->setSelectedValue(shown);
        return;
    }
    bookingParts::discard(serviceDropdown_, form_);
    if (!practitioner) return;
    AppDropdown::Options o;
    o.label = translate("Select_service");
    o.required = true;
    o.selectedValue = shown;
    serviceDropdown_ = new AppDropdown(std::move(items),
                                       [this](const std::optional<QString>& value) { state_.onChangeService(value); }, o,
                                       form_, serviceBox_);
    serviceDropdown_->setObjectName(QStringLiteral("confirmServiceDropdown"));
    serviceBox_->layout()->addWidget(serviceDropdown_);
}

// Keyed on the practitioner's id alone. Choosing a slot leaves the key unchanged, so the picker
// that reported the slot is not torn down by the render that follows.
void ConfirmAppointmentRequestDrawer::renderPractitioner() {
    const std::optional<std::string> key = HIS_LOCAL::idOf(state_.practitioner());
    if (pickerFor_ && *pickerFor_ == key) return;
    pickerFor_ = key;
    bookingParts::discard(picker_, form_);
    if (!state_.practitioner()) return;
    AppointmentTimeState::Options o;
    o.owner.practitioner = state_.practitioner();
    o.showSlot = true;
    o.showQueue = false;
    // Only the starting selection: later slots travel from the picker to the state, not back.
    o.slot = state_.slot();
    o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.onSelectedSlot(slot); };
    picker_ = new AppointmentTime(std::move(o), true, pickerBox_);
    picker_->setObjectName(QStringLiteral("confirmPicker"));
    pickerBox_->layout()->addWidget(picker_);
}

// Keeps two keys, one for the doctor and slot cards and one for the service card, so a change to
// one group does not rebuild the other. Practitioner "12" without a slot gives "12|-", and
// choosing slot "5" turns that into "12|5".
void ConfirmAppointmentRequestDrawer::renderCards() {
    const std::string cards = HIS_LOCAL::idOf(state_.practitioner()).value_or("-") + "|" +
                              HIS_LOCAL::idOf(state_.slot()).value_or("-");
    if (cards != cardsKey_) {
        cardsKey_ = cards;
        // takeAt hands the layout item over to the caller, so the item is deleted here apart from
        // its widget. It returns null once the layout is empty, which ends the loop.
        while (QLayoutItem* item = cardsBox_->layout()->takeAt(0)) {
            bookingParts::discard(item->widget(), form_);
            delete item;
        }
        // The doctor card is added even without a practitioner, while the slot card needs a slot.
        cardsBox_->layout()->addWidget(new SelectedDoctorInfo(state_.practitioner(), std::nullopt, Qt::AlignLeft, {}, cardsBox_));
        if (state_.slot()) cardsBox_->layout()->addWidget(new AppointmentSlotTimeCard(*state_.slot(), cardsBox_));
    }
    const auto& service = state_.service();
    const bool emdBox = state_.showEmdCheckBox();
    // Uses the whole serialised service rather than its id, so a change in any serialised field
    // redraws the card. The two flags follow: emd off with the check box shown ends in "01". No
    // service gives an empty key, which serialised JSON never equals.
    const std::string key = service ? service->toJson().dump() + (state_.emd() ? "1" : "0") + (emdBox ? "1" : "0")
                                    : std::string();
    if (key != serviceKey_) {
        serviceKey_ = key;
        bookingParts::discard(serviceInfo_, form_);
        if (service) {
            SelectedServiceInfo::Options o;
            o.service = service;
            o.emd = state_.emd();
            // Set only when the check box is to be shown. Ticking it changes the flag in the key,
            // so the next render builds the card again with the new value.
            if (emdBox) o.onChangeEmd = [this](bool emd) { state_.setEmd(emd); };
            serviceInfo_ = new SelectedServiceInfo(std::move(o), serviceCardBox_);
            serviceInfo_->setObjectName(QStringLiteral("confirmServiceInfo"));
            serviceCardBox_->layout()->addWidget(serviceInfo_);
        }
    }
    // An unset emd counts like false: only a service explicitly marked true brings the insurance
    // card.
    const bool insurance = service && service->emd == std::optional<bool>(true);
    // The pointer itself tells whether the card is there, so it has to read null after a discard.
    // Switching between two services that both have emd keeps the same card and what it shows.
    if (insurance != bool(insurance_)) {
        bookingParts::discard(insurance_, form_);
        if (insurance) {
            const auto& patient = state_.request().patient;
            insurance_ = new InsuranceInfoCard(patient ? patient->nationalityId : std::nullopt,
                                               [this](bool insured) { state_.setInsured(insured); }, insuranceBox_);
            insuranceBox_->layout()->addWidget(insurance_);
        }
    }
}

// Suspends until the popup is answered: Yes gives true, No gives false, and a popup closed without
// an answer also counts as false, so changes need an explicit Yes.
QCoro::Task<bool> ConfirmAppointmentRequestDrawer::confirmChanges(QStringList lines) {
    // Built like the confirmation popup, with the list of changes under its question.
    CustomSmallPopUp::Options o;
    o.title = translate("Confirm");
    o.content = HIS_LOCAL::changesContent(lines);
    o.iconKind = 2;
    o.buttonLayout = 2;
    o.firstText = translate("No");
    o.secondText = translate("Yes");
    o.onCancel = [](ModalSurface& p) { p.leave(false); };
    o.onConfirm = [](ModalSurface& p) { p.leave(true); };
    const std::optional<bool> answer = co_await showModalBool(new CustomSmallPopUp(this, std::move(o)));
    co_return answer.value_or(false);
}

// Climbs the parent chain to the nearest ModalSurface and leaves it with true, so with nested
// surfaces only the innermost closes. It returns straight after, as the surface may take this
// drawer down with it. Outside a modal surface the call does nothing.
void ConfirmAppointmentRequestDrawer::confirmed() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* surface = qobject_cast<ModalSurface*>(w)) {
            surface->leave(QVariant(true));
            return;
        }
}

} // namespace his

#include "moc_confirm_request_drawer.cpp"
