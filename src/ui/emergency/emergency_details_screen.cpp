/*
 * Shows one emergency case as a stack of pages that follows a tab bar owned elsewhere. The
 * constructor fills the stack with empty holders, and show() then follows the bar's current index:
 * on a page's first visit it has make() build the view, puts it in its holder and brings that
 * holder forward. The tab index is cast straight to Page, so the order of the tabs must match that
 * enum.
 */
#include "ui/emergency/emergency_details_screen.h"

#include <utility>

#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/route_args.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emr/emr_provider.h"
#include "core/emr/emr_screen_inputs.h"
#include "core/emr/record_contexts.h"
#include "ui/common/context_scope.h"
#include "ui/emergency/emergency_triage_history_tab.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/emr_table.h"
#include "ui/nursing/nursing_screen.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Absent ids become empty strings and an absent emd becomes false. The constructor calls this on
// its members, after the parameters have been moved into them, so case_ and queueEntry_ must stay
// declared before record_.
EmrRecordArgs recordArgsOf(const EmergencyCase& c, const QueueEntry& ticket) {
    EmrRecordArgs args;
    args.emd = ticket.emd.value_or(false);
    args.patientId = c.patientId.value_or("");
    args.visitId = c.visitId.value_or("");
    args.type = EMRType::emergency;
    return args;
}

} // namespace HIS_LOCAL
} // namespace

EmergencyDetailsScreen::EmergencyDetailsScreen(EmergencyCase emergencyCase, QueueEntry queueEntry, QTabBar* tabs,
                                               EmergencyPatientListProvider* queue, QWidget* parent)
    : QWidget(parent),
      case_(std::move(emergencyCase)),
      queueEntry_(std::move(queueEntry)),
      queue_(queue),
      record_(new EmrProvider(HIS_LOCAL::recordArgsOf(case_, queueEntry_), this)),
      pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("emergencyDetailsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pages_);
    // A holder for each page fixes the stack's indexes from the start: if page 3 is made before
    // page 1, it still sits at index 3.
    for (std::size_t i = 0; i < holders_.size(); ++i) {
        auto* holder = new QWidget(pages_);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        holders_[i] = holder;
        pages_->addWidget(holder);
    }
    // Switched by the tab bar only.
    connect(tabs, &QTabBar::currentChanged, this, &EmergencyDetailsScreen::show);
    // The signal reports changes only, so the tab that is already chosen has to be shown by hand.
    show(tabs->currentIndex());
}

EmergencyTriageHistoryTab* EmergencyDetailsScreen::historyTab() const {
    // Null until the details page has been made, as the cast passes a null pointer through.
    return qobject_cast<EmergencyTriageHistoryTab*>(made_[details]);
}

void EmergencyDetailsScreen::show(int index) {
    // A tab bar without tabs reports -1, and kPages is a count, not a page.
    if (index < 0 || index >= kPages) return;
    if (!made_[std::size_t(index)]) {
        made_[std::size_t(index)] = make(Page(index));
        holders_[std::size_t(index)]->layout()->addWidget(made_[std::size_t(index)]);
    }
    pages_->setCurrentIndex(index);
}

QWidget* EmergencyDetailsScreen::make(Page page) {
    QWidget* holder = holders_[std::size_t(page)];
    switch (page) {
    case details:
        return new EmergencyTriageHistoryTab(case_, queue_, holder);
    case orders: {
        auto* scroll = new QScrollArea(holder);
        scroll->setObjectName(QStringLiteral("emergencyOrdersScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* slot = new QWidget(scroll->viewport());
        auto* layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        OrderTableContext context;
        context.visitId = case_.visitId.value_or("");
        context.patientId = case_.patientId.value_or("");
        context.specialityId = case_.specialityId;
        context.patient = case_.patient;
        context.type = "EMERGENCY";
        context.emd = queueEntry_.emd.value_or(false);
        // The context goes on slot before the table is made under it, so that it is in place when
        // the table's constructor runs.
        new ContextScope<OrderTableContext>(slot, std::move(context));
        layout->addWidget(new EmrTable(slot));
        layout->addStretch(1);
        scroll->setWidget(slot);
        return scroll;
    }
    case emr: {
        EmrScreenInputs inputs;
        inputs.visitId = case_.visitId.value_or("");
        inputs.patientId = case_.patientId.value_or("");
        inputs.emrType = EMRType::emergency;
        if (queueEntry_.speciality) inputs.speciality = queueEntry_.speciality->name;
        inputs.specialityId = queueEntry_.specialityId;
        inputs.emd = queueEntry_.emd.value_or(false);
        inputs.emergencyCaseId = case_.id;
        return new EmrScreen(std::move(inputs), record_, {}, holder);
    }
    case nursing: {
        NursingRouteArgs args;
        args.type = QStringLiteral("emergency");
        args.header = true;
        return new NursingScreen(args, holder);
    }
    // Named so that the switch covers the whole enum without a default; show() turns this value
    // away.
    case kPages:
        break;
    }
    return nullptr;
}

} // namespace his

#include "moc_emergency_details_screen.cpp"
