/*
 * Builds the header of a record screen and refills it whenever the record or the header's own
 * state reports a change. render() derives facts from the record, asks two lists which controls
 * fit them, has control() make each one and lays them out in a wrapping flow, with the status chip
 * and visit controls as one group inside it. Widgets made for a single pass are remembered in
 * built_ and deleted by the next, while the profile card, nurse block, sick leave button and
 * counter are members that outlive a pass. Presses either open a dialog with JSON arguments or go
 * through the shared header state, which runs the visit's operations.
 */
#include "ui/emr/emr_header.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/dialogs/radiology_dialogs.h"
#include "core/app/programs/companion_programs.h"
#include "core/app/ui_ports.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_contexts.h"
#include "core/inpatient/inpatient_records.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/flow_layout.h"
#include "ui/lab/test_results_dialog.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/emr/emr_emd_list_create_btn.h"
#include "ui/emr/emr_nurse_info.h"
#include "ui/emr/episode_dialogs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kControlHeight = 24;
// Width of the strip that paintEvent() draws at the band's left edge. The constructor adds the
// same amount to the row's left margin, so the controls keep clear of the strip and do not shift
// when it appears.
constexpr int kInsuranceBar = 6;

// A record without a patient sends null as the patient but still sends the ids; a missing study id
// goes out as an empty string. A caller that wants a dismissible dialog has to overwrite the last
// entry.
Json patientArguments(const EmrProvider& record) {
    return Json{{"patient", record.patient() ? record.patient()->toJson() : Json()},
                {"patientId", record.patientId()},
                {"visitId", record.visitId()},
                {"studyId", record.studyId().value_or(std::string())},
                {"dismissible", false}};
}

// Takes a reference, so the caller checks first that the record has its study.
Json studyArguments(const RadiologyStudy& study) {
    Json arguments = Json::object();
    arguments["study"] = study.toJson();
    arguments["dismissible"] = false;
    return arguments;
}

// The admission request form's arguments: the record's patient, visit and location, the base
// type asked for, the emergency case and the requesting doctor.
Json admissionRequest(const EmrProvider& record, const std::string& baseType,
                      const std::optional<std::string>& emergencyCaseId, const std::optional<Practitioner>& practitioner) {
    Json arguments = Json::object();
    arguments["patient"] = record.patient() ? record.patient()->toJson() : Json();
    arguments["practitioner"] = practitioner ? practitioner->toJson() : Json();
    arguments["visitId"] = record.visitId();
    arguments["baseType"] = baseType;
    // Two kinds of nothing: a record without a visit sends null, a visit without a location sends
    // an empty string.
    arguments["locationId"] = record.visit() ? Json(record.visit()->locationId.value_or(std::string())) : Json();
    arguments["emergencyCaseId"] = emergencyCaseId ? Json(*emergencyCaseId) : Json();
    return arguments;
}

} // namespace HIS_LOCAL
} // namespace

EmrCounter::EmrCounter(EmrProvider& record, bool shown, QWidget* parent)
    : QLabel(parent), state_(record, this), shown_(shown) {
    setObjectName(objectNameOf(EmrHeaderControl::counter));
    setFixedHeight(HIS_LOCAL::kControlHeight);
    connect(&state_, &EmrCounterState::changed, this, &EmrCounter::render);
    theme::follow(this, [this] { render(); });
}

void EmrCounter::render() {
    // A counter that is not shown stays in the row as an empty label of the usual height. The
    // check is made on each pass because the state's signal and the theme both lead here.
    if (!shown_) {
        setText(QString());
        return;
    }
    const auto& t = theme::current();
    setFont(theme::fontFor(t, t.bodyMedium));
    // palette() gives read-only access to the widget's colours, so the text colour is changed on a
    // copy and set back.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, state_.isAlert() ? t.danger : t.primaryTone);
    setPalette(p);
    setText(state_.text());
}

EmrEndVisitBtn::EmrEndVisitBtn(EmrHeaderState& header, QWidget* screen, QWidget* parent)
    : AppSolidButton(translate("End_visit"), {}, parent) {
    setColorRole(&theme::Tokens::danger);
    // The press may come after the header or the screen is gone, so both are held weakly and the
    // state is checked before use.
    const QPointer<EmrHeaderState> state(&header);
    const QPointer<QWidget> shown(screen);
    // Not awaited here: the header's state outlives this button's rebuilds.
    setOnPressed([state, shown]() -> QCoro::Task<void> {
        if (state) (void)state->endVisit(shown.data());
        co_return;
    });
}

EmrHeader::EmrHeader(EmrProvider& record, std::function<void(int)> onSelectExplorerTab,
                     std::vector<QPointer<QWidget>> headerActions, QWidget* parent)
    : QWidget(parent), record_(&record), onSelectExplorerTab_(std::move(onSelectExplorerTab)),
      headerActions_(std::move(headerActions)), state_(record, this) {
    setObjectName(QStringLiteral("emrHeader"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    band_ = new QWidget(this);
    band_->setObjectName(QStringLiteral("emrHeaderBand"));
    auto* row = new QHBoxLayout(band_);
    // The left margin is the theme's sm space plus the strip's 6 px.
    row->setContentsMargins(t.space.sm + HIS_LOCAL::kInsuranceBar, t.space.xs, t.space.sm, t.space.xs);
    row->setSpacing(t.space.xs);
    // One flow of 24 px controls: the actions, then the status chip with the visit controls as
    // one group, each wrapping onto the next line where the band's width ends.
    actionArea_ = new QWidget(band_);
    actionArea_->setObjectName(QStringLiteral("emrHeaderActions"));
    actions_ = new FlowLayout(actionArea_, t.space.xs, t.space.xs);
    row->addWidget(actionArea_, 1);
    // A child of the action area because the whole group is one item of the flow: it wraps to the
    // next line as a unit, its chip and controls staying side by side.
    visitGroup_ = new QWidget(actionArea_);
    visitGroup_->setObjectName(QStringLiteral("emrHeaderVisitControls"));
    visitRow_ = new QHBoxLayout(visitGroup_);
    visitRow_->setContentsMargins(0, 0, 0, 0);
    visitRow_->setSpacing(t.space.xs);
    column->addWidget(band_);
    // Two sources lead to the same full rebuild: the header state, which also carries the counter
    // version, and the record itself.
    connect(&state_, &EmrHeaderState::changed, this, &EmrHeader::render);
    connect(&record, &EmrProvider::changed, this, &EmrHeader::render);
    // The first pass comes last, since render() empties and fills both layouts and needs them to
    // exist.
    render();
}

// The kind given by the surrounding context wins over the record's own type; with neither, the
// record counts as outpatient.
EMRType EmrHeader::kind() const {
    if (const RecordContext* context = findContext<RecordContext>(this)) return context->emrType;
    return record_ ? record_->type().value_or(EMRType::outpatient) : EMRType::outpatient;
}

// Reads the flow first and the visit row second. The group is itself an item of the flow but only
// a container, so it is left out and its contents are listed instead: a flow of A, B and the
// group, whose row holds the status chip and C, gives A, B, emrHeaderStatus, C.
QStringList EmrHeader::shownControls() const {
    QStringList names;
    for (int i = 0; i < actions_->count(); ++i)
        if (QWidget* w = actions_->itemAt(i)->widget(); w && w != visitGroup_) names << w->objectName();
    for (int i = 0; i < visitRow_->count(); ++i)
        if (QWidget* w = visitRow_->itemAt(i)->widget()) names << w->objectName();
    return names;
}

// The card is painted here, beneath the band widget. The band is a direct child, so its geometry
// is already in this widget's coordinates.
void EmrHeader::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(QRectF(band_->geometry()), t.radius.lg, t.radius.lg);
    painter.fillPath(band, t.card);
    if (record_ && record_->emd()) {
        // Clipping to the rounded path cuts the square strip to the band's corners.
        painter.setClipPath(band);
        QRectF bar(band_->geometry());
        bar.setWidth(HIS_LOCAL::kInsuranceBar);
        painter.fillRect(bar, t.primaryTone);
    }
}

// Makes a text button of the common height, named after its control. The outlined kind takes the
// plain callback; the solid kind expects a coroutine and gets the callback wrapped in one. Callers
// that cast the result to AppSolidButton depend on passing false for `outlined`.
QWidget* EmrHeader::button(EmrHeaderControl c, const char* label, std::function<void()> onPressed, bool outlined) {
    QWidget* widget = nullptr;
    if (outlined) {
        auto* b = new AppOutlinedButton(translate(label), std::move(onPressed), this);
        b->setTextRole(&theme::Tokens::primaryTone);
        widget = b;
    } else {
        auto* b = new AppSolidButton(translate(label), {}, this);
        b->setOnPressed([onPressed]() -> QCoro::Task<void> {
            if (onPressed) onPressed();
            co_return;
        });
        widget = b;
    }
    widget->setObjectName(objectNameOf(c));
    widget->setFixedHeight(HIS_LOCAL::kControlHeight);
    return widget;
}

// One control of the header; the visit's operations go through the header's state.
QWidget* EmrHeader::control(EmrHeaderControl c) {
    // render() is the caller and has already checked record_, so it is dereferenced here. The
    // handlers run later and test `self` again. Ids are captured by value, which holds because
    // these buttons are made anew each time the record changes.
    const QPointer<EmrHeader> self(this);
    EmrProvider& record = *record_;
    switch (c) {
    case EmrHeaderControl::openEndoscope:
        return button(c, "Open_endoscope", [self, visitId = record.visitId()] {
            // The header and the id are passed as parameters, which live in the coroutine's frame.
            // Captures would belong to the temporary lambda and be gone once the coroutine
            // resumes. After the wait the header is tested again, and the explorer tab changes
            // only if the call returned true.
            [](QPointer<EmrHeader> header, std::string id) -> QCoro::Task<void> {
                const bool ok = co_await Helper::openEndoScopyExe(std::move(id));
                if (ok && header && header->onSelectExplorerTab_) header->onSelectExplorerTab_(2);
            }(self, visitId);
        });
    case EmrHeaderControl::admitToIpd:
    case EmrHeaderControl::admitToIcu: {
        // One branch serves both admissions: admitToIcu gives the base type "ICU" and the label
        // "Admit_to_icu".
        const std::string baseType = c == EmrHeaderControl::admitToIpd ? "IPD" : "ICU";
        return button(c, c == EmrHeaderControl::admitToIpd ? "Admit_to_ipd" : "Admit_to_icu", [self, baseType] {
            if (!self || !self->record_) return;
            // The context and the logged practitioner are looked up at the press, not at the
            // build. Either may be absent, and its argument is then null.
            const RecordContext* context = findContext<RecordContext>(self.data());
            std::optional<Practitioner> practitioner;
            if (AppProviders* providers = AppProviders::current())
                if (const auto& logged = providers->app().loggedPractitioner()) practitioner = *logged;
            (void)openDialog(inpatient_dialogs::kAdmissionRequest,
                             HIS_LOCAL::admissionRequest(*self->record_, baseType,
                                                         context ? context->emergencyCaseId : std::nullopt, practitioner));
        });
    }
    case EmrHeaderControl::sealHistory:
        return button(c, "Битүүмжийн түүх", [self, visitId = record.visitId()] {
            (void)PopupFactory::showAuditHistoryDialog(self, sealAuditPath(visitId));
        });
    case EmrHeaderControl::results:
        return button(c, "Results", [self, patientId = record.patientId()] { (void)showTestResults(self, patientId); });
    case EmrHeaderControl::writeReport:
        return button(c, "Дүгнэлт бичих", [self] {
            // The study the record loaded by its address; nothing opens before it is there.
            if (self && self->record_ && self->record_->study())
                (void)openDialog(radiology_dialogs::kWriteReport, HIS_LOCAL::studyArguments(*self->record_->study()));
        });
    case EmrHeaderControl::insuranceInfo:
        return button(c, "Emd_patient_info", [self] {
            if (!self || !self->record_) return;
            Json arguments = HIS_LOCAL::patientArguments(*self->record_);
            // Replaces the false that patientArguments() sets.
            arguments["dismissible"] = true;
            (void)openDialog(orders_dialogs::kEmdPatientInfo, arguments);
        });
    case EmrHeaderControl::healthSummary:
        return button(c, "Health_summary", [self] {
            // Does nothing until the record has its patient.
            if (self && self->record_ && self->record_->patient())
                (void)PopupFactory::showHealthSummary(self, self->record_->patientId());
        });
    case EmrHeaderControl::healthSummaryForm:
        return button(c, "Health summary", [self] {
            if (self) (void)self->state_.showTemplateHealthSummary();
        });
    case EmrHeaderControl::start:
        return button(c, "Үзлэг эхлүүлэх", [self] {
            if (self) (void)self->state_.startExamination();
        }, false);
    case EmrHeaderControl::cancelSeal: {
        // The cast holds because the last argument, false, makes button() build the solid kind;
        // the same goes for closeSeal below.
        auto* b = static_cast<AppSolidButton*>(button(c, "Битүүмж цуцлах", [self] {
            if (self) (void)self->state_.cancelSeal(self.data());
        }, false));
        b->setColorRole(&theme::Tokens::consentMissing);
        b->setLabelRole(&theme::Tokens::onConsentMissing);
        return b;
    }
    case EmrHeaderControl::closeSeal: {
        auto* b = static_cast<AppSolidButton*>(button(c, "Битүүмж хаах", [self] {
            if (self) (void)self->state_.closeSeal(self.data());
        }, false));
        b->setColorRole(&theme::Tokens::success);
        const auto& t = theme::current();
        // Font and colour are values read from the theme at this build, whereas the colour role
        // above names a token.
        b->setTextStyle(ButtonTextStyle{theme::fontFor(t, t.bodySmall), t.onPrimary});
        return b;
    }
    case EmrHeaderControl::hold:
    case EmrHeaderControl::resume:
        // Both controls call the same holdVisit(); only the label and the object name differ here.
        return button(c, c == EmrHeaderControl::hold ? "Hold_visit" : "Resume", [self] {
            if (self) (void)self->state_.holdVisit();
        });
    case EmrHeaderControl::episode: {
        auto* card = new EmrEpisodeCard(record, this);
        card->setObjectName(objectNameOf(c));
        card->setFixedHeight(HIS_LOCAL::kControlHeight);
        return card;
    }
    case EmrHeaderControl::endVisit: {
        auto* b = new EmrEndVisitBtn(state_, this, this);
        b->setObjectName(objectNameOf(c));
        b->setFixedHeight(HIS_LOCAL::kControlHeight);
        return b;
    }
    case EmrHeaderControl::nurse:
    case EmrHeaderControl::sickLeave:
    case EmrHeaderControl::counter: break;  // kept across rebuilds
    }
    // For the kept controls render() uses its members and does not call here. A null result would
    // be skipped by its place() step.
    return nullptr;
}

// Without a context, or with one that hides the card, nothing is made or updated. The first pass
// that gets through creates the card; later ones only hand it the new patient and extra lines, so
// the visit id it was created with stays.
void EmrHeader::renderCard(EMRType) {
    const RecordContext* context = findContext<RecordContext>(this);
    if (!context || context->hideProfileCard || !record_) return;
    SimpleProfileCard::ExtraInfo extra;
    if (const auto& line = record_->emdDiagnosis()) {
        for (const auto& [label, value] : line->getServiceNumberWithStatus()) extra.emplace_back(label, value);
    }
    // With an episode the card also tells which examination this is: a visit sequence of 3 gives
    // "3" followed by the translated suffix.
    if (record_->episode())
        extra.emplace_back(QStringLiteral("Үзлэгийн дараалал"),
                           QString::number(record_->visitSequence()) + translate("-дэх үзлэг"));
    if (!card_) {
        SimpleProfileCardOptions options;
        options.extraInfo = extra;
        options.visitId = record_->visitId();
        card_ = new SimpleProfileCard(record_->patient(), options, this);
        card_->setObjectName(QStringLiteral("emrHeaderProfileCard"));
        // Index 0 puts the card above the band, which the constructor has already added. The cast
        // relies on the QVBoxLayout set there.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, card_);
        return;
    }
    card_->setPatient(record_->patient());
    card_->setExtraInfo(extra);
}

void EmrHeader::render() {
    if (!record_) return;
    const EMRType recordKind = kind();
    renderCard(recordKind);
    const EmrHeaderFacts facts = EmrHeaderFacts::of(*record_, recordKind);

    while (actions_->count() > 0) delete actions_->takeAt(0);
    while (visitRow_->count() > 0) delete visitRow_->takeAt(0);
    // Taking items out of a layout frees only the items, so the widgets of the last pass are
    // deleted separately. Weak pointers make an entry that has already been destroyed a delete of
    // null, which does nothing.
    for (const QPointer<QWidget>& w : built_) delete w.data();
    built_.clear();

    // Works for both layout types. show() is needed because Qt does not show a child that is added
    // to an already visible parent, and because the nurse block is hidden at the start of each
    // pass.
    const auto place = [this](QWidget* w, auto* layout) {
        if (!w) return;
        layout->addWidget(w);
        w->show();
    };
    // The nurse block keeps its search while the record changes; it shows only where placed.
    if (nurse_) nurse_->hide();
    for (EmrHeaderControl c : actionControls(facts)) {
        if (c == EmrHeaderControl::nurse) {
            // Created at the first pass that asks for it and left out of built_, so the next pass
            // does not delete it.
            if (!nurse_) {
                nurse_ = new EmrNurseInfo(*record_, this);
                nurse_->setObjectName(objectNameOf(c));
            }
            place(nurse_.data(), actions_);
            continue;
        }
        if (c == EmrHeaderControl::sickLeave) {
            if (!sickLeave_) {
                // The button outlives rebuilds, so it gets a function that reads the current
                // patient from a weak pointer to the record. The visit id, by contrast, is fixed
                // when the button is made.
                const QPointer<EmrProvider> record = record_;
                sickLeave_ = new EmrEmdListCreateBtn(
                    record_->visitId(), [record] { return record ? record->patient() : std::optional<Patient>(); },
                    std::nullopt, this);
                sickLeave_->setObjectName(objectNameOf(c));
                sickLeave_->setFixedHeight(HIS_LOCAL::kControlHeight);
            }
            place(sickLeave_.data(), actions_);
            continue;
        }
        QWidget* w = control(c);
        // Listed in built_ so that the next pass deletes it.
        built_.emplace_back(w);
        place(w, actions_);
    }
    // These widgets come from the creator of the header and are only placed again, so they stay
    // out of built_. One that has been destroyed reads as null and is skipped.
    for (const QPointer<QWidget>& extra : headerActions_) {
        if (extra) extra->setFixedHeight(HIS_LOCAL::kControlHeight);
        place(extra.data(), actions_);
    }
    // Added after everything else, so the group is the last item to wrap.
    place(visitGroup_, actions_);

    const QString status = QString::fromStdString(facts.statusText);
    // A status with no colour in the table takes the primary tone.
    const auto colour = colorOfLowered(encounterStatusColor(), status);
    // A status the label table does not know shows as it came.
    auto* chip = new ColorCard(translate(statusMap().label(facts.statusText).value_or(status)),
                               QColor::fromRgba(colour.value_or(theme::current().primaryTone.rgba())), {}, {}, this);
    chip->setObjectName(QStringLiteral("emrHeaderStatus"));
    chip->setFixedHeight(HIS_LOCAL::kControlHeight);
    built_.emplace_back(chip);
    place(chip, visitRow_);

    bool counterPlaced = false;
    for (EmrHeaderControl c : visitControls(facts)) {
        if (c == EmrHeaderControl::counter) {
            counterPlaced = true;
            // A new counter is made when there is none or when the state's version has moved on.
            // With version 4 stored, a pass at 4 keeps the widget and restarts it, while a pass at
            // 5 replaces it and stores 5.
            if (!counter_ || counterVersion_ != state_.counterVersion()) {
                delete counter_.data();  // stores what it counted
                const RecordContext* context = findContext<RecordContext>(this);
                // The time is shown when there is no context or the context is outpatient; the
                // record's own type is not consulted here.
                counter_ = new EmrCounter(*record_, !context || context->emrType == EMRType::outpatient, this);
                counterVersion_ = state_.counterVersion();
            } else {
                counter_->state().restart();
            }
            place(counter_.data(), visitRow_);
            continue;
        }
        QWidget* w = control(c);
        built_.emplace_back(w);
        place(w, visitRow_);
    }
    // A finished visit has no counter: the one there goes, storing what it counted.
    if (!counterPlaced && counter_) delete counter_.data();
    // The strip depends on the record's insurance data and is painted by this widget itself, so
    // the child changes above would not be enough to redraw it.
    update();
}

// Defined here because the header only forward-declares EmrNurseInfo, and QPointer needs the full
// type to cast down from QObject.
EmrNurseInfo* EmrHeader::nurseInfo() const { return nurse_; }

} // namespace his

#include "moc_emr_header.cpp"
