/*
 * Offers the patient list in a drawer and turns the way it was left into a result. Each button
 * ends in finish, which records a road and closes the drawer; open waits for that and then acts on
 * the road, returning the checked patients, starting a quick registration or opening the full
 * registration tab. Viewing or editing a patient runs over the open drawer and closes it only
 * after a save.
 */
#include "ui/patient/patient_list_drawer.h"

#include <memory>

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/registry/patient_list_controller.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/frame/title_drawer.h"
#include "ui/patient/patient_flag_cell.h"
#include "ui/patient/patient_profile.h"
#include "ui/patient/patient_search.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFlagHeight = 25;
// A host 900 high leaves 700 for the table.
constexpr int kTableMargin = 200;  // the table is as high as the window less this

// Carries the same setting as the query in the tab's path, here as a real boolean.
Json registrationExtra() {
    Json extra = Json::object();
    extra["setToAppProvider"] = true;
    return extra;
}

void openFullRegistration() {
    Ports::tabs().addTab(translate("Register_patient").toStdString(), "/register-patient?setToAppProvider=true",
                         registrationExtra());
}

std::vector<Patient> onePatient(const Patient& patient) { return std::vector<Patient>(1, patient); }

} // namespace HIS_LOCAL
} // namespace

PatientListDrawer::PatientListDrawer(QWidget* parent, bool)
    : DrawerSurface(parent, new QWidget, fraction(kWidthFactor), true) {
    setObjectName(QStringLiteral("patientListDrawer"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(drawer()->child());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(drawer()->child());
    scroll->setObjectName(QStringLiteral("patientListDrawerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(theme::margins(t.space.lg));
    column->setSpacing(t.space.md);
    column->addWidget(new TitleDrawer(translate("Patient_list"), [this] { finish(Road::none); }, body));
    column->addWidget(buildButtons(body));

    auto meta = patientDrawerTable(patientFlagCells(HIS_LOCAL::kFlagHeight));
    meta->onChangeChecked = [this](const TableRows& rows) {
        // The list is rebuilt from the rows of each report and not amended, so unchecked patients
        // drop out. Patients are copied, which keeps the result independent of the table's rows.
        checked_.clear();
        for (const TableRow& row : rows)
            if (const Patient* patient = row.as<Patient>()) checked_.push_back(*patient);
    };
    // A double tap opens the profile for reading, the row's "Update" action opens the same dialog
    // already in editing. The task is not awaited, as the table's callback cannot wait for it.
    meta->onDoubleTap = onRow<Patient>([this](const Patient& patient) { (void)viewPatient(patient, false); });
    meta->rowActions = [this](const TableRow&) {
        AppTableCellActionMeta update;
        update.label = "Update";
        update.onTap = onRow<Patient>([this](const Patient& patient) { (void)viewPatient(patient, true); });
        return std::vector<AppTableCellActionMeta>{update};
    };
    table_ = new AppTable(std::move(meta), {}, body);
    table_->setObjectName(QStringLiteral("patientDrawerGrid"));
    column->addWidget(table_);
    column->addWidget(new AppDivider(1, body));
    column->addWidget(buildFooter(body));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

QWidget* PatientListDrawer::buildButtons(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("patientListDrawerRoads"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    quick_ = quickRegistrationButton(row);
    // The button handlers are coroutines, so they hold a guarded pointer and do nothing once the
    // drawer is gone.
    QPointer<PatientListDrawer> self(this);
    quick_->setOnPressed([self]() -> QCoro::Task<void> {
        if (self) self->finish(Road::quick);
        co_return;
    });
    full_ = fullRegistrationButton(row);
    full_->setOnPressed([self]() -> QCoro::Task<void> {
        if (self) self->finish(Road::full);
        co_return;
    });
    layout->addWidget(quick_);
    layout->addWidget(full_);
    layout->addStretch(1);
    return row;
}

QWidget* PatientListDrawer::buildFooter(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("patientListDrawerFooter"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    layout->addStretch(1);
    close_ = new AppOutlinedButton(translate("Close"), [this] { finish(Road::none); }, row);
    close_->setObjectName(QStringLiteral("patientListDrawerClose"));
    apply_ = new AppSolidButton(translate("Apply"), {}, row);
    apply_->setObjectName(QStringLiteral("patientListDrawerApply"));
    QPointer<PatientListDrawer> self(this);
    apply_->setOnPressed([self]() -> QCoro::Task<void> {
        if (self) self->finish(Road::apply);
        co_return;
    });
    layout->addWidget(close_);
    layout->addWidget(apply_);
    return row;
}

void PatientListDrawer::hostResized(const QSize& size) {
    DrawerSurface::hostResized(size);
    // The floor of 1 keeps the height positive in a low host: 150 less the margin would be -50. A
    // resize that comes before the table exists is passed to the base class only.
    if (table_) table_->setFixedHeight(qMax(1, size.height() - HIS_LOCAL::kTableMargin));
}

void PatientListDrawer::finish(Road road) {
    // The road is stored before leave, because the handler of settled in open() reads it from the
    // drawer. Closing without a road passes no value; the other roads pass their number.
    road_ = road;
    leave(road == Road::none ? std::nullopt : std::optional<QVariant>(QVariant(int(road))));
}

// The patient is taken by value so that the coroutine's frame has its own copy, whatever becomes
// of the table row it came from.
QCoro::Task<void> PatientListDrawer::viewPatient(Patient patient, bool startEditing) {
    QPointer<PatientListDrawer> self(this);
    PatientProfile::Options options;
    options.id = QString::fromStdString(patient.id.value_or(std::string()));
    options.startEditing = startEditing;
    const std::optional<Patient> saved = co_await PatientProfileDialog::open(this, std::move(options));
    // Without a save the drawer stays as it was, list and checks included. The pointer is tested
    // first, since the drawer may have been destroyed while the dialog was open.
    if (!self || !saved) co_return;
    // The drawer closes before the message is awaited, and nothing after the wait touches it.
    finish(Road::none);
    co_await Ports::popup().success(QStringLiteral("Updated"));
}

// Answers the patients to hand on, or nothing when the drawer was just closed or the road leaves
// no patient for the caller. hasCallback says whether the caller wants patients back: it decides
// if a quickly registered one is returned and if the surface beneath is closed for the full
// registration.
QCoro::Task<std::optional<std::vector<Patient>>> PatientListDrawer::open(QWidget* parent, bool hasCallback) {
    QPointer<QWidget> beneath(parent);
    auto* drawer = new PatientListDrawer(parent, hasCallback);
    // Shared between the handler and this coroutine, so the road and the checked patients can be
    // read after the wait without touching the drawer. It starts as Road::none, which yields
    // nothing if settled never comes.
    auto outcome = std::make_shared<std::pair<Road, std::vector<Patient>>>(Road::none, std::vector<Patient>());
    connect(drawer, &ModalSurface::settled, drawer, [drawer, outcome](const QVariant&, bool) {
        *outcome = {drawer->road(), drawer->checked()};
    });
    co_await showModal(drawer);
    switch (outcome->first) {
    // Applying with nothing checked returns an empty list, which differs from the nullopt of a
    // closed drawer.
    case Road::apply: co_return outcome->second;
    case Road::quick: {
        // The quick registration needs the widget beneath as its parent; if that went away while
        // the drawer was open, the road ends here.
        if (!beneath) co_return std::nullopt;
        const std::optional<Patient> created = co_await PopupFactory::quickRegisterPatient(beneath, false);
        if (!created || !hasCallback) co_return std::nullopt;
        co_return HIS_LOCAL::onePatient(*created);
    }
    case Road::full:
        // The full registration opens as a tab, so a modal surface beneath is closed first and
        // would otherwise stay in front of it. The cast gives null for a plain widget or one
        // already destroyed, and nothing is closed then.
        if (hasCallback)
            if (auto* surface = qobject_cast<ModalSurface*>(beneath.data())) surface->leave();
        HIS_LOCAL::openFullRegistration();
        co_return std::nullopt;
    case Road::none: break;
    }
    co_return std::nullopt;
}

} // namespace his

#include "moc_patient_list_drawer.cpp"
