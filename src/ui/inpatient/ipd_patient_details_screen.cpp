/*
 * Draws one inpatient stay from the state its provider holds. A changed signal runs render(),
 * which shows the loader page until an admission is there, rebuilds the content when the
 * provider's load count has moved, and otherwise refreshes values in place. The clinical record
 * comes later than the content, through a call posted to the event loop, once the visits are read
 * and whenever the chosen visit differs from the one shown. The action buttons run runAction(),
 * which opens a dialog and, depending on the action and the answer, has the provider save
 * something or read the stay again.
 */
#include "ui/inpatient/ipd_patient_details_screen.h"

#include <algorithm>
#include <functional>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialog_key.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/theatre_dialogs.h"
#include "core/app/refresh_watch.h"
#include "core/emr/emr_screen_inputs.h"
#include "core/emr/emr_type.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/flow_layout.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/emr/emr_emd_list_create_btn.h"
#include "ui/emr/emr_screen.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/insurance_dialogs.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kActionHeight = 24;
// Floor for the record box, so a low window makes the page scroll instead of squeezing the record.
constexpr int kLeastRecordHeight = 320;

// The box must have a layout from the start: buildActions() and fillVisits() add their widgets
// through layout() without a null check.
QWidget* namedBox(const char* name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

// Two visits go in: visitId is the chosen one, parentVisitId the stay's own. A missing visit or
// patient id is passed as an empty string.
EmrScreenInputs recordInputs(const Admission& a, const std::optional<std::string>& visitId) {
    EmrScreenInputs inputs;
    inputs.visitId = visitId.value_or(std::string());
    inputs.patientId = a.patientId.value_or(std::string());
    // A base type that is missing or not recognised falls back to ipd.
    inputs.emrType = emrTypeFromString(a.baseType.value_or(std::string())).value_or(EMRType::ipd);
    inputs.parentVisitId = a.visitId;
    inputs.admissionId = a.id;
    if (a.ward && a.ward->name) inputs.speciality = a.ward->name;
    inputs.navigationPath = IPDPatientDetailsProvider::kPath;
    inputs.hideProfileCard = true;
    inputs.showOrderTable = true;
    return inputs;
}

} // namespace HIS_LOCAL
} // namespace

IPDPatientDetailsScreen::IPDPatientDetailsScreen(QString id, QWidget* parent)
    : QWidget(parent), provider_(id.toStdString(), this) {
    setObjectName(QStringLiteral("ipdPatientDetailsScreen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    loadingPage_ = new QWidget(pages_);
    loadingPage_->setObjectName(QStringLiteral("ipdDetailsLoading"));
    auto* loading = new QVBoxLayout(loadingPage_);
    loading->setSpacing(t.space.m);
    auto* spinner = new AppLoading(EnumLoading::svg, QString(), nullptr, loadingPage_);
    spinner->setFixedSize(200, 200);
    loading->addStretch(1);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    error_ = new QLabel(loadingPage_);
    error_->setObjectName(QStringLiteral("ipdDetailsError"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignHCenter);
    loading->addWidget(error_);
    auto* retry = new AppOutlinedButton(translate("Retry"), [this] { (void)provider_.getAdmission(); }, loadingPage_);
    retry->setObjectName(QStringLiteral("ipdDetailsRetry"));
    retry_ = retry;
    loading->addWidget(retry_, 0, Qt::AlignHCenter);
    loading->addStretch(2);
    pages_->addWidget(loadingPage_);

    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("ipdDetailsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_->addWidget(scroll_);

    // Connected before the first getAdmission() below, so a change signalled during that call is
    // not missed.
    connect(&provider_, &IPDPatientDetailsProvider::changed, this, &IPDPatientDetailsScreen::render);
    const QPointer<IPDPatientDetailsScreen> self(this);
    // The watch has the screen as its parent and reaches it through the guarded pointer. Without
    // current providers there is no watch, and a reload comes from "Retry" or an action.
    if (AppProviders* providers = AppProviders::current())
        new RefreshWatch(providers->app(), QString::fromLatin1(IPDPatientDetailsProvider::kPath), [self] {
            if (self) (void)self->provider_.getAdmission();
        }, this);
    // Run once before the first answer: the error line and "Retry" are created visible, and this
    // hides them while there is no error text.
    render();
    (void)provider_.getAdmission();
}

// Runs on provider changes and again at the end of buildRecord(). The steps go from outside in:
// page, content, header values, buttons, record, visit list, and it returns early where the data
// for the next step is not there yet.
void IPDPatientDetailsScreen::render() {
    const auto& admission = provider_.admission();
    if (!admission) {
        pages_->setCurrentWidget(loadingPage_);
        error_->setText(provider_.loadError());
        error_->setVisible(!provider_.loadError().isEmpty());
        retry_->setVisible(!provider_.loadError().isEmpty());
        return;
    }
    // builtLoad_ starts at -1, so the first admission builds the content for any load count from 0
    // up. A later call with the same count keeps the widgets.
    if (builtLoad_ != provider_.loadCount()) buildContent();
    pages_->setCurrentWidget(scroll_);
    // Values are matched to cards by position, so the facts must keep their order between two
    // loads. The loop stops at the shorter list.
    const auto facts = provider_.headerFacts();
    for (std::size_t i = 0; i < facts.size() && i < cards_.size(); ++i) cards_[i]->setValue(facts[i].second);
    for (const QPointer<QWidget>& action : actions_)
        if (action) action->setEnabled(!provider_.isSending());
    // Until the visits are read, the spinner that buildContent() put in the record box stays.
    if (!provider_.visitsRead()) return;
    // The flag is needed beside the comparison: with no visit selected both ids are empty and
    // equal, and the record would not be built at all.
    if (!recordShown_ || shownVisit_ != provider_.selectedVisitId()) {
        // After the current frame: the visit choice that asked for it is inside the old record.
        if (!recordPosted_) {
            // Folds several changes into one build: three signals before the event loop runs again
            // post a single call.
            recordPosted_ = true;
            // With this as context, Qt drops the call if the screen is destroyed first. The state
            // is checked again inside because it may have changed since posting.
            QMetaObject::invokeMethod(this, [this] {
                recordPosted_ = false;
                if (provider_.admission() && provider_.visitsRead()) buildRecord();
            }, Qt::QueuedConnection);
        }
        return;
    }
    fillVisits();
}

// Needs an admission in the provider; render() checks that first. It forgets what pointed into the
// old content before making the new one.
void IPDPatientDetailsScreen::buildContent() {
    const auto& t = theme::current();
    builtLoad_ = provider_.loadCount();
    // Makes render() post a new record even when the same visit is still selected, and keeps it
    // from reaching fillVisits() while visitSlot_ may still point into the old content.
    recordShown_ = false;
    shownVisit_.reset();
    cards_.clear();
    actions_.clear();
    record_ = nullptr;
    auto* content = new QWidget(scroll_->viewport());
    content->setObjectName(QStringLiteral("ipdDetailsContent"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column_->setSpacing(t.space.sm);
    const Admission& admission = *provider_.admission();
    profile_ = new SimpleProfileCard(admission.patient, {}, content);
    profile_->setObjectName(QStringLiteral("ipdDetailsProfile"));
    column_->addWidget(profile_);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("ipdDetailsHeaderCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* flow = new FlowLayout(card, t.space.sm, t.space.sm);
    flow->setContentsMargins(t.space.m, t.space.m, t.space.m, t.space.m);
    // cards_ is filled in the order of the facts, which the update by index in render() relies on.
    for (const auto& [key, value] : provider_.headerFacts()) {
        auto* fact = new NursingHeaderInfoCard(QString::fromUtf8(key), value, card);
        fact->setObjectName(QStringLiteral("ipdDetailsFact:") + QString::fromUtf8(key));
        flow->addWidget(fact);
        cards_.push_back(fact);
    }
    column_->addWidget(card);

    recordBox_ = new QWidget(content);
    recordBox_->setObjectName(QStringLiteral("ipdDetailsRecordBox"));
    auto* box = new QVBoxLayout(recordBox_);
    box->setContentsMargins(0, 0, 0, 0);
    // The scope belongs to this record box, so new content gets a new one; buildRecord() sets its
    // value again.
    stayScope_ = new ContextScope<InpatientDetailsContext>(recordBox_, InpatientDetailsContext{admission});
    box->addWidget(new AppLoading(EnumLoading::svg, QString(), nullptr, recordBox_));
    column_->addWidget(recordBox_);
    column_->addStretch(1);
    // The content before is let go after the current frame: a handler of it may still run.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // The old content has to be taken out first, because setWidget() deletes at once a widget that
    // is still set.
    scroll_->setWidget(content);
    content_ = content;
    // The new box has no fixed height yet, and no resize event need follow to give it one.
    fitRecordBox();
}

// Replaces whatever the record box holds, the first spinner or an earlier record. Needs an
// admission and a finished buildContent().
void IPDPatientDetailsScreen::buildRecord() {
    const Admission& admission = *provider_.admission();
    // Both are set before the render() at the end, which would otherwise find the record out of
    // date and post another build.
    recordShown_ = true;
    shownVisit_ = provider_.selectedVisitId();
    auto* layout = recordBox_->layout();
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    actions_.clear();
    // Set before the actions and the record are made, so they are built under the present stay.
    stayScope_->set(InpatientDetailsContext{admission});
    std::vector<QWidget*> actions = buildActions(recordBox_);
    record_ = new EmrScreen(HIS_LOCAL::recordInputs(admission, shownVisit_), nullptr, actions, recordBox_);
    record_->setObjectName(QStringLiteral("ipdDetailsRecord"));
    layout->addWidget(record_);
    // The previous dropdown may still be alive, awaiting deletion. Clearing the list makes a
    // non-empty set of visits count as new, so fillVisits() creates a dropdown in the new slot.
    listedVisits_.clear();
    fillVisits();
    render();
}

// Returns the row in display order: the buttons for the stay's status, the insurance slot, the
// sick-leave button, the visit slot. Just the status buttons enter actions_, so these are the ones
// render() disables during a send.
std::vector<QWidget*> IPDPatientDetailsScreen::buildActions(QWidget* parent) {
    std::vector<QWidget*> row;
    const Admission& admission = *provider_.admission();
    for (StayAction action : IPDPatientDetailsProvider::actionsFor(admission.status)) {
        const char* key = IPDPatientDetailsProvider::labelKey(action);
        const QPointer<IPDPatientDetailsScreen> self(this);
        auto* button = new AppOutlinedButton(translate(key), [self, action] {
            if (self) (void)self->runAction(action);
        }, parent);
        button->setObjectName(QStringLiteral("ipdDetailsAction:") + QString::fromUtf8(key));
        button->setFixedHeight(HIS_LOCAL::kActionHeight);
        button->setEnabled(!provider_.isSending());
        actions_.emplace_back(button);
        row.push_back(button);
    }
    auto* insurance = HIS_LOCAL::namedBox("ipdInsuranceCardSlot", parent);
    insurance->layout()->addWidget(new IpdInsuranceCard(provider_, insurance));
    insuranceSlot_ = insurance;
    row.push_back(insurance);
    // Copied for the closure below, since admission refers to provider state that a later load may
    // replace.
    const std::optional<Patient> patient = admission.patient;
    auto* sickLeave = new EmrEmdListCreateBtn(admission.visitId.value_or(std::string()),
                                              [patient] { return patient; }, admission, parent);
    sickLeave->setObjectName(QStringLiteral("ipdDetailsSickLeave"));
    row.push_back(sickLeave);
    auto* visits = HIS_LOCAL::namedBox("ipdDetailsVisitSlot", parent);
    visitSlot_ = visits;
    row.push_back(visits);
    return row;
}

// Keeps the dropdown while the visit ids are the same in the same order and just moves the
// selection. Going from a, b to a, b, c makes a new one.
void IPDPatientDetailsScreen::fillVisits() {
    if (!visitSlot_) return;
    std::vector<std::string> ids;
    for (const Visit& visit : provider_.visits()) ids.push_back(visit.id.value_or(std::string()));
    const std::optional<QString> selected =
        provider_.selectedVisitId() ? std::optional<QString>(QString::fromStdString(*provider_.selectedVisitId())) : std::nullopt;
    if (visits_ && ids == listedVisits_) {
        visits_->setSelectedValue(selected);
        return;
    }
    listedVisits_ = ids;
    if (visits_) visits_->deleteLater();
    std::vector<DropdownItem> items;
    for (const Visit& visit : provider_.visits())
        items.emplace_back(IPDPatientDetailsProvider::visitLabel(visit), QString::fromStdString(visit.id.value_or(std::string())));
    AppDropdown::Options options;
    options.selectedValue = selected;
    // The choice cannot be emptied, and the handler below ignores an empty value as well.
    options.canClear = false;
    options.width = 150;
    // The record header's row is 24 high: a small text without padding fits it.
    options.hideLabel = true;
    options.fontSize = 9;
    options.padding = QMargins(6, 0, 6, 0);
    const QPointer<IPDPatientDetailsScreen> self(this);
    visits_ = new AppDropdown(std::move(items), [self](const std::optional<QString>& value) {
        if (self && value) self->provider_.onChangeVisit(value->toStdString());
    }, std::move(options), nullptr, visitSlot_);
    visits_->setObjectName(QStringLiteral("ipdDetailsVisits"));
    visitSlot_->layout()->addWidget(visits_);
}

std::vector<QWidget*> IPDPatientDetailsScreen::actionButtons() const {
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& action : actions_)
        if (action) out.push_back(action);
    return out;
}

// Finds the button by the label key in its object name, so the translated text plays no part.
// Gives null when the stay's status does not offer the action.
QWidget* IPDPatientDetailsScreen::actionButton(StayAction action) const {
    const QString name = QStringLiteral("ipdDetailsAction:") + QString::fromUtf8(IPDPatientDetailsProvider::labelKey(action));
    for (QWidget* button : actionButtons())
        if (button->objectName() == name) return button;
    return nullptr;
}

// The screen may be closed while a dialog is open, so after an await it is reached through self
// alone. Does nothing without an admission.
QCoro::Task<void> IPDPatientDetailsScreen::runAction(StayAction action) {
    if (!provider_.admission()) co_return;
    const QPointer<IPDPatientDetailsScreen> self(this);
    // A copy, because a reload during the dialog may replace the provider's admission.
    const Admission admission = *provider_.admission();
    switch (action) {
    case StayAction::changeDoctor:
        // The stay is not read again whatever the dialog answers.
        co_await PopupFactory::showIpdChangeDoctorDialog(this, admission);
        co_return;
    case StayAction::transferWard: {
        Json arguments = Json::object();
        arguments["admission"] = admission.toJson();
        const std::optional<bool> sent = co_await openDialogFrom(this, inpatient_dialogs::kTransferWard, arguments);
        // A dialog closed without an answer, or answered with false, leaves the stay as it was
        // read.
        if (self && sent && *sent) (void)self->provider_.getAdmission();
        co_return;
    }
    case StayAction::transferBed: {
        Json arguments = Json::object();
        arguments["bed"] = admission.bed ? admission.bed->toJson() : Json();
        arguments["patient"] = admission.patient ? admission.patient->toJson() : Json();
        arguments["location"] = admission.location ? admission.location->toJson() : Json();
        const std::optional<std::string> bedId = co_await openDialogFrom(this, inpatient_dialogs::kBedTransfer, arguments);
        // An empty bed id counts as no choice, like a closed dialog.
        if (self && bedId && !bedId->empty()) (void)co_await self->provider_.saveBed(*bedId);
        co_return;
    }
    case StayAction::extendDischargeDate: {
        Json arguments = Json::object();
        arguments["date"] = provider_.extensionStart().toIsoString();
        const std::optional<std::string> chosen = co_await openDialogFrom(this, inpatient_dialogs::kExtendDate, arguments);
        if (!self || !chosen) co_return;
        // The date travels to the dialog and back as ISO text; an answer that does not parse ends
        // the action without saving.
        if (const std::optional<DateTime> date = DateTime::parseIsoToLocal(*chosen))
            (void)co_await self->provider_.extendDischargeDate(*date);
        co_return;
    }
    case StayAction::history:
        co_await PopupFactory::showAuditHistoryDialog(this, provider_.admissionAuditPath());
        co_return;
    case StayAction::sealHistory:
        co_await PopupFactory::showAuditHistoryDialog(this, provider_.sealAuditPath());
        co_return;
    case StayAction::surgery: {
        Json arguments = Json::object();
        arguments["mode"] = "create";
        arguments["patient"] = admission.patient ? admission.patient->toJson() : Json();
        arguments["formLocationId"] = admission.locationId ? Json(*admission.locationId) : Json();
        (void)co_await openDialogFrom(this, theatre_dialogs::kAddSurgery, arguments);
        co_return;
    }
    case StayAction::discharge: {
        // Made before the await: a closure kept across it would sit in the coroutine frame.
        std::function<void()> reload = [self] {
            if (self) (void)self->provider_.getAdmission();
        };
        (void)co_await PopupFactory::showIpdDischargeDialog(this, admission, std::move(reload));
        co_return;
    }
    case StayAction::cancelDischarge: {
        const std::optional<QString> notes = co_await PopupFactory::showCreateNotes(this, nullptr);
        // Tests that notes were given, not that they hold text: empty notes still go to the
        // provider, a closed dialog does not.
        if (self && notes) (void)co_await self->provider_.cancelDischargeDialog(*notes);
        co_return;
    }
    }
}

// The record box takes the window's height less kAboveRecord, but at least the floor: a window
// 1000 high gives 720, one 500 high gives 220 and so 320. Resize and show events can come before
// the first content, when there is no box.
void IPDPatientDetailsScreen::fitRecordBox() {
    if (!recordBox_) return;
    const int height = window() ? window()->height() - kAboveRecord : HIS_LOCAL::kLeastRecordHeight;
    recordBox_->setFixedHeight(std::max(HIS_LOCAL::kLeastRecordHeight, height));
}

void IPDPatientDetailsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRecordBox();
}

// The screen may have been put into its window after the last resize, so the height is worked out
// again from the window it is shown in.
void IPDPatientDetailsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitRecordBox();
}

// Null before the first record, and again from the moment new content is built until its own
// record follows.
EmrScreen* IPDPatientDetailsScreen::record() const { return record_; }

} // namespace his

#include "moc_ipd_patient_details_screen.cpp"
