#include "ui/appointment/create_appointment_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/booking/appointment_time.h"
#include "ui/common/booking/appointment_time_slots.h"
#include "ui/common/booking/booking_buttons.h"
#include "ui/common/booking/booking_patient_tile.h"
#include "ui/common/booking/selected_info.h"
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

// Takes a widget out of its box (and its form) now; it goes once the event that may be running
// in it has ended.
void discard(QWidget* widget, FormScope* form) {
    if (!widget) return;
    if (auto* input = dynamic_cast<IFormInput*>(widget)) form->remove(input);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QVBoxLayout* flatColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    return column;
}

std::optional<Patient> patientOf(const Json& arguments) {
    const auto it = arguments.find("patient");
    if (it == arguments.end() || !it->is_object()) return std::nullopt;
    try {
        return Patient::fromJson(*it);
    } catch (const std::exception& e) {
        diag::print(std::string("booking drawer patient: ") + e.what());
        return std::nullopt;
    }
}

template <class T> T argumentOr(const Json& arguments, const char* key, T fallback) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}

// The drawer's answer: true after a booking, nothing otherwise.
QCoro::Task<std::optional<Json>> openInDrawer(QWidget* parent, AppointmentBookingView* view) {
    const auto answer = co_await showModal(new DrawerSurface(parent, view, DrawerSurface::wideOnLargeWindows(), true));
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return Json(answer->toBool());
}

std::shared_ptr<const Practitioner> loggedPractitioner() {
    AppProviders* providers = AppProviders::current();
    return providers ? providers->app().loggedPractitioner() : nullptr;
}

} // namespace HIS_LOCAL
} // namespace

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
    connect(&state_, &AppointmentBookingState::changed, this, &AppointmentBookingView::render);
    state_.start();
    render();
}

QWidget* AppointmentBookingView::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = HIS_LOCAL::flatColumn(body);
    buildSearchRow(column, body);
    column->addWidget(new AppDivider(1, body));
    practitionerBox_ = new QWidget(body);
    HIS_LOCAL::flatColumn(practitionerBox_);
    column->addWidget(practitionerBox_);
    if (state_.options().booker == BookingBooker::searchedDoctor) {
        serviceBox_ = new QWidget(body);
        HIS_LOCAL::flatColumn(serviceBox_);
        column->addWidget(serviceBox_);
    }
    column->addWidget(new AppDivider(1, body));
    serviceCardBox_ = new QWidget(body);
    HIS_LOCAL::flatColumn(serviceCardBox_);
    column->addWidget(serviceCardBox_);
    if (layout_.showPatient) {
        patientTile_ = new BookAppointmentPatientListTile(state_.options().patient, {}, body);
        column->addWidget(patientTile_);
    }
    if (layout_.showDuplicate) {
        duplicate_ = new DuplicatedAppointmentInfo(state_.options().patient.id, std::nullopt, body);
        column->addWidget(duplicate_);
    }
    buildButtons(column, body);
    column->addStretch(1);
    return body;
}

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
        doctorBox_ = new QWidget(row);
        HIS_LOCAL::flatColumn(doctorBox_);
        line->addWidget(doctorBox_, 1, Qt::AlignTop);
    } else {
        AppDropdown::Options o;
        o.label = translate("Search_specialty");
        o.required = true;
        o.selectedValue = state_.specialtyValue();
        specialtyDropdown_ = new AppDropdown(state_.specialtyItems(),
                                             [this](const std::optional<QString>& v) { state_.onChangeSpecialty(v); }, o,
                                             form_, row);
        specialtyDropdown_->setObjectName(QStringLiteral("bookingSpecialtyDropdown"));
        line->addWidget(specialtyDropdown_, 1, Qt::AlignTop);
        serviceBox_ = new QWidget(row);
        HIS_LOCAL::flatColumn(serviceBox_);
        line->addWidget(serviceBox_, 1, Qt::AlignTop);
    }
    column->addWidget(row);
}

void AppointmentBookingView::buildButtons(QVBoxLayout* column, QWidget* body) {
    auto* row = new QWidget(body);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    BookingButtonOptions o;
    o.getBody = [this] { return getCreateBodyAppointment(); };
    o.onChangeLoading = [this](bool busy) { state_.onChangeLoading(busy); };
    o.onSuccess = layout_.onSuccess;
    o.interval = layout_.interval;
    payLater_ = new AppointmentBookPayLaterBtn(o, state_.options().type, row);
    line->addWidget(payLater_, 1);
    if (layout_.payNow) {
        payNow_ = new AppointmentBookPayNowBtn(o, state_.options().patient, row);
        line->addWidget(payNow_);
    }
    column->addWidget(row);
}

std::optional<BookingBody> AppointmentBookingView::getCreateBodyAppointment() {
    const bool valid = form_->validate().isEmpty();
    BookingBodyOutcome outcome = state_.bookingBody(valid);
    if (outcome.messageKey) (void)PopupFactory::showError(this, translate(outcome.messageKey->c_str()));
    return std::move(outcome.body);
}

void AppointmentBookingView::render() {
    renderDoctorSearch();
    renderPractitioner();
    renderServiceDropdown();
    renderServiceCards();
    if (duplicate_) duplicate_->setInput(state_.options().patient.id, state_.choices().slot);
    if (payNow_) payNow_->setVisible(state_.payNowShown());
    if (state_.busy() && !overlay_) {
        overlay_ = new AppFullScreenLoader(this);
        overlay_->setObjectName(QStringLiteral("bookingBusyOverlay"));
        overlay_->show();
    } else if (!state_.busy() && overlay_) {
        HIS_LOCAL::discard(overlay_, form_);
    }
}

void AppointmentBookingView::renderDoctorSearch() {
    if (!doctorBox_) return;
    const auto& specialty = state_.choices().specialty;
    const std::optional<std::string> key = specialty ? specialty->id : std::nullopt;
    if (key == doctorSearchFor_ && (doctorSearch_ || !key)) return;
    // Another specialty starts a fresh doctor search.
    doctorSearchFor_ = key;
    HIS_LOCAL::discard(doctorSearch_, form_);
    if (!key) return;
    AppAutoCompleteAsync::Options o;
    o.label = translate("search_doctor");
    o.hintText = o.label;
    AutoCompleteFunctions::PractitionerScope scope;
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

void AppointmentBookingView::renderPractitioner() {
    const auto& practitioner = state_.choices().practitioner;
    const std::optional<std::string> key = practitioner ? practitioner->id : std::nullopt;
    if (key == pickerFor_ && (picker_ || !practitioner)) return;
    pickerFor_ = key;
    HIS_LOCAL::discard(doctorCard_, form_);
    HIS_LOCAL::discard(picker_, form_);
    if (!practitioner) return;
    doctorCard_ = new SelectedDoctorInfo(practitioner, std::nullopt, Qt::AlignLeft, {}, practitionerBox_);
    doctorCard_->setObjectName(QStringLiteral("bookingDoctorCard"));
    practitionerBox_->layout()->addWidget(doctorCard_);
    AppointmentTimeState::Options o;
    o.owner.practitioner = *practitioner;
    o.showSlot = state_.options().allowSlot;
    o.showQueue = true;
    o.queueBaseType = state_.options().type;
    o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.onSelectedSlot(slot); };
    o.onSelectedQueue = [this](const DateTime& date, const QueueRoom& room) { state_.onSelectedQueue(date, room); };
    o.onCleared = [this](AppointmentTimeState::Choice choice) { state_.onPickerCleared(choice); };
    picker_ = new AppointmentTime(std::move(o), false, practitionerBox_);
    picker_->setObjectName(QStringLiteral("bookingPicker"));
    practitionerBox_->layout()->addWidget(picker_);
}

AppDropdown* AppointmentBookingView::makeServiceDropdown(QWidget* parent) {
    AppDropdown::Options o;
    o.label = translate("Select_service");
    o.required = true;
    o.selectedValue = state_.serviceValue();
    auto* dropdown = new AppDropdown(state_.getServices(),
                                     [this](const std::optional<QString>& v) { state_.onChangeService(v); }, o, form_,
                                     parent);
    dropdown->setObjectName(QStringLiteral("bookingServiceDropdown"));
    return dropdown;
}

void AppointmentBookingView::renderServiceDropdown() {
    const std::vector<DropdownItem> items = state_.getServices();
    const DropdownItem* shown = serviceDropdown_ ? serviceDropdown_->shownOption() : nullptr;
    const std::optional<QString> shownValue = shown ? shown->value : std::nullopt;
    // What the dropdown shows is the service the booking sends.
    if (serviceDropdown_ && serviceDropdown_->items() == items && shownValue == state_.serviceValue()) return;
    HIS_LOCAL::discard(serviceDropdown_, form_);
    serviceDropdown_ = makeServiceDropdown(serviceBox_);
    serviceBox_->layout()->addWidget(serviceDropdown_);
}

void AppointmentBookingView::renderServiceCards() {
    const BookingChoices& c = state_.choices();
    const bool emdBox = state_.showEmdCheckBox();
    const std::string key = c.service ? c.service->toJson().dump() + (c.online ? "1" : "0") + (c.emd ? "1" : "0") +
                                            (emdBox ? "1" : "0")
                                      : std::string();
    if (key != serviceCardKey_) {
        serviceCardKey_ = key;
        HIS_LOCAL::discard(serviceInfo_, form_);
        if (c.service) {
            SelectedServiceInfo::Options o;
            o.service = c.service;
            o.isOnline = c.online;
            o.onChangeOnline = [this](bool online) { state_.setOnline(online); };
            o.emd = c.emd;
            if (emdBox) o.onChangeEmd = [this](bool emd) { state_.setEmd(emd); };
            serviceInfo_ = new SelectedServiceInfo(std::move(o), serviceCardBox_);
            serviceInfo_->setObjectName(QStringLiteral("bookingServiceInfo"));
            static_cast<QVBoxLayout*>(serviceCardBox_->layout())->insertWidget(0, serviceInfo_);
        }
    }
    const bool insurance = state_.insuranceCardShown();
    if (insurance != bool(insurance_)) {
        HIS_LOCAL::discard(insurance_, form_);
        HIS_LOCAL::discard(emdCard_, form_);
        if (insurance) {
            insurance_ = new InsuranceInfoCard(state_.options().patient.nationalityId,
                                               [this](bool insured) { state_.setInsured(insured); }, serviceCardBox_);
            serviceCardBox_->layout()->addWidget(insurance_);
        }
    }
    const bool emdCard = c.service && c.service->emd == std::optional<bool>(true);
    if (emdCard != bool(emdCard_)) {
        HIS_LOCAL::discard(emdCard_, form_);
        if (emdCard) {
            emdCard_ = new EmdInfoCard(state_.options().patient, serviceCardBox_);
            serviceCardBox_->layout()->addWidget(emdCard_);
        }
    }
}

CreateAppointmentDrawer::CreateAppointmentDrawer(Options options, QWidget* parent)
    : AppointmentBookingView({std::move(options.patient), options.type, options.allowSlot, BookingBooker::searchedDoctor, {}},
                             {options.showTitle, options.showPatient, true, true, std::move(options.onSuccess),
                              options.interval},
                             parent) {
    setObjectName(QStringLiteral("createAppointmentDrawer"));
}

CreateAppointmentByPractitioner::CreateAppointmentByPractitioner(Patient patient,
                                                                 std::shared_ptr<const Practitioner> practitioner,
                                                                 QWidget* parent, std::chrono::milliseconds interval)
    : AppointmentBookingView({std::move(patient), "OUTPATIENT", true, BookingBooker::loggedPractitioner,
                              std::move(practitioner)},
                             {true, true, false, false, {}, interval}, parent) {
    setObjectName(QStringLiteral("createAppointmentByPractitioner"));
}

void registerAppointmentDialogs(DialogRegistry& dialogs) {
    dialogs.add("CreateAppointmentDrawer", [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        const auto patient = HIS_LOCAL::patientOf(arguments);
        if (!patient) co_return std::nullopt;
        CreateAppointmentDrawer::Options o;
        o.patient = *patient;
        o.allowSlot = HIS_LOCAL::argumentOr(arguments, "allowSlot", true);
        o.type = HIS_LOCAL::argumentOr(arguments, "type", std::string("OUTPATIENT"));
        o.showTitle = HIS_LOCAL::argumentOr(arguments, "showTitle", true);
        o.showPatient = HIS_LOCAL::argumentOr(arguments, "showPatient", true);
        co_return co_await HIS_LOCAL::openInDrawer(parent, new CreateAppointmentDrawer(std::move(o)));
    });
    dialogs.add("CreateAppointmentByPractitioner",
                [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                    const auto patient = HIS_LOCAL::patientOf(arguments);
                    if (!patient) co_return std::nullopt;
                    co_return co_await HIS_LOCAL::openInDrawer(
                        parent, new CreateAppointmentByPractitioner(*patient, HIS_LOCAL::loggedPractitioner()));
                });
}

} // namespace his

#include "moc_create_appointment_drawer.cpp"
