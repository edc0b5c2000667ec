/*
 * Shows the donor register and takes in patients that another screen leaves in the shared
 * AppProvider. A change there, a change of route or the building of this screen starts the intake,
 * which empties the shared list and has the provider compare the patients with the register. The
 * outcome leads either to the result dialog or to a popup that can register a new patient. After a
 * wait on a dialog or the provider, the coroutines test a weak pointer before using the screen
 * again.
 */
#include "ui/blood_bank/blood_donor_list_screen.h"

#include <exception>
#include <functional>
#include <utility>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/context_extensions.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/router.h"
#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/donor_details_dialog.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/donor_examination_dialog.h"
#include "ui/blood_bank/patient_search_result_dialog.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/pop_ups.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace blood_donor_list_screen_detail {

// Left, top, right and bottom, in the order QMargins takes them.
const QMargins kCardPadding(16, 8, 16, 8);

} // namespace blood_donor_list_screen_detail
using namespace blood_donor_list_screen_detail;

BloodDonorListScreen::BloodDonorListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodDonorListScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Donor_list"), nullptr, kCardPadding, this);
    card_->setObjectName(QStringLiteral("bloodDonorListCard"));
    // The table is built from this description, so it has to exist, row actions included, before
    // the AppTable below.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("bloodDonorListTable"));
    card_->setChild(table_);
    // The card takes the screen's height; the table scrolls its own rows.
    outer->addWidget(card_, 1);

    const QPointer<BloodDonorListScreen> self(this);
    // The destructor sets table_ to null before the provider member is destroyed, so a signal
    // arriving in between does nothing.
    connect(&provider_, &BloodDonorListProvider::reloadRequested, this, [self] {
        if (self && self->table_) (void)self->table_->holder().fetchData();
    });
    // Without application providers the screen still lists donors; it just receives no patients
    // from elsewhere.
    if (AppProviders* providers = AppProviders::current()) {
        connect(&providers->app(), &AppProvider::changed, this, &BloodDonorListScreen::takePendingPatients);
        // A patient handed over while another tab was current is taken once this tab is current again.
        connect(&providers->app().router(), &Router::changed, this, &BloodDonorListScreen::takePendingPatients);
    }
    // Patients left before this screen existed raised their signal before the connections above
    // were made, so the list is looked at once here. The work itself is queued and starts after
    // the constructor has returned.
    takePendingPatients();
}

BloodDonorListScreen::~BloodDonorListScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodDonorListScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodDonorListScreen> self(this);
    meta->rowActions = [self](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            bloodBankRowAction<BloodDonor>("Examine", Glyph::consultation, [self](const BloodDonor& d) {
                if (self) (void)self->examine(d);
            }),
            bloodBankRowAction<BloodDonor>("Details", Glyph::visibility, [self](const BloodDonor& d) {
                if (self) (void)self->showDetails(d);
            }),
            bloodBankRowAction<BloodDonor>("Delete", Glyph::bin, [self](const BloodDonor& d) {
                if (self) (void)self->remove(d);
            }),
        };
    };
    return meta;
}

// Posts the intake to the event loop instead of running it inside the signal that called it.
// patientsPosted_ joins repeated signals into one intake: if two arrive before the loop runs, the
// first posts and sets the flag, and the second returns at once. While another tab is current
// nothing is taken and the shared list stays as it is.
void BloodDonorListScreen::takePendingPatients() {
    AppProviders* providers = AppProviders::current();
    if (patientsPosted_ || !providers || providers->app().patients().empty() || !isCurrentTab(kPath)) return;
    patientsPosted_ = true;
    const QPointer<BloodDonorListScreen> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        // Reset before the early returns below, or an intake that found nothing to do would block
        // later ones for good.
        self->patientsPosted_ = false;
        AppProviders* current = AppProviders::current();
        if (!current || current->app().patients().empty()) return;
        // Copied out before the shared list is emptied. Emptying it is what keeps the next signal
        // from checking the same patients again.
        std::vector<Patient> patients = current->app().patients();
        current->app().setPatients({});
        (void)self->checkPatients(std::move(patients));
    }, Qt::QueuedConnection);
}

// The patients are taken by value because the coroutine's frame must own them across its waits. No
// outcome from the provider ends the check without a dialog; offered opens the search result, and
// another outcome leads to the new-patient popup.
QCoro::Task<void> BloodDonorListScreen::checkPatients(std::vector<Patient> patients) {
    const QPointer<BloodDonorListScreen> self(this);
    const std::optional<DonorCheckOutcome> outcome = co_await provider_.searchPatient(std::move(patients));
    if (!self || !outcome) co_return;
    if (*outcome == DonorCheckOutcome::offered) {
        co_await PatientSearchResultDialog::open(self, self->provider_);
        co_return;
    }
    co_await self->offerNewPatient();
}

QCoro::Task<void> BloodDonorListScreen::offerNewPatient() {
    const QPointer<BloodDonorListScreen> self(this);
    auto* text = new QLabel(translate("All_patients_are_donors") + QLatin1Char('\n') +
                            translate("Do you want to create new patient?"));
    text->setObjectName(QStringLiteral("noPatientFoundText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    CustomSmallPopUp::Options options;
    options.title = translate("No patient found");
    options.content = text;
    options.iconKind = 0;
    options.buttonLayout = 1;
    options.firstText = translate("Yes");
    options.onConfirm = [](ModalSurface& popup) { popup.leave(true); };
    auto* popup = new CustomSmallPopUp(this, std::move(options));
    popup->setObjectName(QStringLiteral("noPatientFoundPopup"));
    // Only an explicit yes goes on. Closing the popup without an answer gives no value and is
    // treated like a no.
    const std::optional<bool> yes = co_await showModalBool(popup);
    if (!self || !yes || !*yes) co_return;
    Json arguments = Json::object();
    arguments["body"] = Json::object();
    const std::optional<Json> created =
        co_await DialogRegistry::instance().openOver(self, patient_dialogs::kRegistration, std::move(arguments));
    // Leaving the registration dialog without a result ends here, as does a result that is not a
    // JSON object, so fromJson below is handed nothing else.
    if (!self || !created || !created->is_object()) co_return;
    Patient patient;
    // Only the reading of the patient is guarded. A failure is logged and nothing is registered,
    // while an exception from registerNewPatient below is not caught here.
    try {
        patient = Patient::fromJson(*created);
    } catch (const std::exception& e) {
        logBloodBankFailure("The registered patient did not read", e.what());
        co_return;
    }
    co_await self->provider_.registerNewPatient(std::move(patient));
}

QCoro::Task<void> BloodDonorListScreen::examine(BloodDonor donor) {
    // Watches the provider, not the screen, since that is what the callback calls. Once it has
    // gone, saving answers false.
    const QPointer<BloodDonorListProvider> holder(&provider_);
    // A cancelled examination is stored too; the holder leaves the donor's status as it was.
    SaveExamination save = [holder, donor](BloodDonorExamination examination) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->createExamination(std::move(examination), donor);
    };
    (void)co_await DonorExaminationDialog::open(this, donor, std::nullopt, save, save);
}

QCoro::Task<void> BloodDonorListScreen::showDetails(BloodDonor donor) { co_await DonorDetailsDialog::open(this, donor); }

QCoro::Task<void> BloodDonorListScreen::remove(BloodDonor donor) {
    const QPointer<BloodDonorListScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Delete_reason"));
    // Both the screen and a reason are needed; an unanswered prompt leaves the donor in place.
    if (!self || !reason) co_return;
    co_await self->provider_.deleteDonor(QString::fromStdString(donor.id.value_or("")), *reason);
}

} // namespace his

#include "moc_blood_donor_list_screen.cpp"
