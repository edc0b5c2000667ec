/*
 * Lays out one scrolling column and fills it for the visit its provider holds. A change of the
 * application's patient list leads to takeChosenPatient, which moves the first patient into the
 * provider on a later turn of the event loop; chooseVisit then waits for the history dialog and
 * stores the chosen appointment. These two only write to the provider, and render brings the
 * widgets into line with it when it signals a change. The deferred steps hold the screen through a
 * QPointer, since it may be deleted while they wait.
 */
#include "ui/nursing/nursing_emr_screen.h"

#include <exception>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/context_extensions.h"
#include "core/app/dialog_key.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/context_scope.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/emr/record_explorer.h"
#include "ui/nursing/nursing_order_tables.h"
#include "ui/nursing/nursing_screen.h"
#include "ui/theme/theme.h"

namespace his {

NursingEmrScreen::NursingEmrScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingEmrScreen"));
    const auto& t = theme::current();
    recordScope_ = new ContextScope<RecordContext>(this, {});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("nursingEmrScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.m);
    profile_ = new SimpleProfileCard(std::nullopt, {}, content);
    profile_->setObjectName(QStringLiteral("nursingEmrProfile"));
    column->addWidget(profile_);
    hint_ = new QLabel(translate("Choose_patient_visit"), content);
    hint_->setObjectName(QStringLiteral("nursingEmrHint"));
    hint_->setWordWrap(true);
    hint_->setEnabled(false);
    column->addWidget(hint_);
    recordSlot_ = new QWidget(content);
    recordSlot_->setObjectName(QStringLiteral("nursingEmrRecordSlot"));
    auto* recordColumn = new QVBoxLayout(recordSlot_);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(recordSlot_);
    // The patient and pharmacy order tables of the visit fill this slot, side by side.
    orderTables_ = new QWidget(content);
    orderTables_->setObjectName(QStringLiteral("nursingEmrOrderTablesSlot"));
    auto* tablesRow = new QHBoxLayout(orderTables_);
    tablesRow->setContentsMargins(0, 0, 0, 0);
    tablesRow->setSpacing(16);
    // Hidden here because render cannot do it at the start: shownVisitId_ begins empty, so with no
    // visit chosen render returns before it reaches the slot's setVisible.
    orderTables_->hide();
    column->addWidget(orderTables_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&provider_, &NursingEmrProvider::changed, this, &NursingEmrScreen::render);
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &NursingEmrScreen::takeChosenPatient);
    render();
    // Called once by hand, as a patient may have been picked before this screen existed and no
    // signal would follow for them.
    takeChosenPatient();
}

void NursingEmrScreen::takeChosenPatient() {
    AppProviders* providers = AppProviders::current();
    if (patientPosted_ || !providers || providers->app().patients().empty() || !isCurrentTab(kPath)) return;
    // Folds a burst of signals into one queued call: three changes before the event loop turns
    // still open one history dialog.
    patientPosted_ = true;
    const QPointer<NursingEmrScreen> self(this);
    // After the current frame, with the conditions checked again.
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        // Cleared before the second check, so that a call which ends there does not keep later
        // signals from posting again.
        self->patientPosted_ = false;
        AppProviders* current = AppProviders::current();
        if (!current || current->app().patients().empty() || !isCurrentTab(kPath)) return;
        // A copy, because the list it comes from is emptied below while the patient's id is still
        // needed.
        const Patient patient = current->app().patients().front();
        // The patient first, so that a visit chosen at once belongs to them.
        self->provider_.setPatient(patient);
        current->app().setPatients({});
        (void)self->chooseVisit(patient.id.value_or(""));
    }, Qt::QueuedConnection);
}

// The id is taken by value: the coroutine outlives the caller's temporary string, and a reference
// would dangle after the first wait.
QCoro::Task<void> NursingEmrScreen::chooseVisit(std::string patientId) {
    const QPointer<NursingEmrScreen> self(this);
    Json arguments = Json::object();
    arguments["patientId"] = patientId;
    const std::optional<Json> chosen = co_await openDialogFrom(this, emr_dialogs::kOrderHistory, arguments);
    // The screen is tested before any member is read. A dialog closed without a choice leaves the
    // present visit as it was.
    if (!self || !chosen || !chosen->is_object()) co_return;
    // A visit of another patient chosen meanwhile is not this one's.
    if (!self->provider_.patient() || self->provider_.patient()->id.value_or("") != patientId) co_return;
    try {
        // The JSON is read before setAppointment is entered, so a text that fails to read leaves
        // the earlier appointment in place.
        self->provider_.setAppointment(Appointment::fromJson(*chosen));
    } catch (const std::exception& e) {
        diag::print(std::string("nursing record: the chosen appointment does not read: ") + e.what());
    }
}

void NursingEmrScreen::render() {
    profile_->setPatient(provider_.patient());
    const std::string& visitId = provider_.visitId();
    hint_->setVisible(visitId.empty());
    recordSlot_->setVisible(!visitId.empty());
    // The card and hint follow every change, the record parts only a new visit id. Going from "A"
    // to "A" stops here; from "A" to "B" deletes and rebuilds.
    if (visitId == shownVisitId_) return;
    shownVisitId_ = visitId;
    delete explorer_;
    explorer_ = nullptr;
    delete patientOrders_;
    patientOrders_ = nullptr;
    delete pharmacyOrders_;
    pharmacyOrders_ = nullptr;
    orderTables_->setVisible(!visitId.empty());
    // With the visit cleared the three pointers stay null, so their accessors return null until
    // another visit is chosen, and recordBuilds_ does not count this pass.
    if (visitId.empty()) return;
    RecordContext context;
    context.visitId = visitId;
    context.emrType = EMRType::ipd;
    explorer_ = placeNursingRecord(*recordScope_, recordSlot_, context, std::nullopt);
    explorer_->setObjectName(QStringLiteral("nursingEmrRecordExplorer"));
    patientOrders_ = new PatientOrderTable("", visitId, orderTables_);
    pharmacyOrders_ = new PharmacyOrderTable(visitId, orderTables_);
    orderTables_->layout()->addWidget(patientOrders_);
    orderTables_->layout()->addWidget(pharmacyOrders_);
    ++recordBuilds_;
}

} // namespace his

#include "moc_nursing_emr_screen.cpp"
