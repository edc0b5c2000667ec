/*
 * Builds the optional patient card and a wrapping panel of buttons from the nursingHeaderButtons()
 * table, and turns presses into dialogs. The constructor binds each button to run with the action
 * of its table entry; run reads what the dialog needs from the provider and opens it. The
 * provider's changed signal leads to render, which sets the buttons that depend on a visit and
 * refreshes the card. buttons_ is filled in table order, so one index serves both. The provider
 * may be null or go away first, so it is held in a QPointer and tested before use.
 */
#include "ui/nursing/nursing_header.h"

#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/emr/encounter_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/flow_layout.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/nursing/bedside_dialogs.h"
#include "ui/nursing/ward_drug_dialogs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 4;
constexpr int kProfileGap = 10;

// A clinical form of a template in the stay's visit, closed by a press outside.
Json headerFormArguments(const NursingProvider& p, const char* templateId) {
    // A patient or visit that is not known goes in as an empty string, so the form's arguments
    // keep the same shape.
    Json arguments = templates_dialogs::createFormArguments(p.patientId().value_or(""), p.recordVisitId().value_or(""),
                                                            templateId);
    arguments["barrierDismissible"] = true;
    return arguments;
}

// {"visitId": the stay's own visit, "admission": the held admission, when there is one}.
Json headerStayArguments(const NursingProvider& p) {
    Json arguments = Json::object();
    // The visit key is present even without a visit, then with an empty Json value, whereas the
    // admission key is left out altogether.
    arguments["visitId"] = p.recordVisitId() ? Json(*p.recordVisitId()) : Json();
    if (p.admission()) arguments["admission"] = p.admission()->toJson();
    return arguments;
}

bool headerActs(const NursingHeaderButton& b) {
    return b.tap != NursingHeaderAction::none || b.longPress != NursingHeaderAction::none;
}

} // namespace HIS_LOCAL
} // namespace

NursingHeader::NursingHeader(NursingProvider* provider, bool hideProfile, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    setObjectName(QStringLiteral("nursingHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!hideProfile) {
        // Remembers whom the card is built with, so the render call at the end of the constructor
        // does not set the same patient a second time.
        shownPatientId_ = provider_ && provider_->patient() ? provider_->patient()->id : std::nullopt;
        profile_ = new SimpleProfileCard(provider_ ? provider_->patient() : std::nullopt, {}, this);
        profile_->setObjectName(QStringLiteral("nursingHeaderProfile"));
        column->addWidget(profile_);
        column->addSpacing(HIS_LOCAL::kProfileGap);
    }
    panel_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    panel_->setObjectName(QStringLiteral("nursingHeaderPanel"));
    auto* flowBox = new QWidget(panel_);
    auto* flow = new FlowLayout(flowBox, HIS_LOCAL::kButtonGap, HIS_LOCAL::kButtonGap);
    flow->setContentsMargins(0, 0, 0, 0);
    // One button is pushed for each entry, including those without any action; skipping one would
    // shift the indexes that render relies on.
    for (const NursingHeaderButton& b : nursingHeaderButtons()) {
        auto* button = new AppOutlinedButton(translate(b.labelKey), {}, flowBox);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedHeight(HIS_LOCAL::kButtonHeight);
        button->setPadding(QMargins(10, 0, 10, 0));
        if (b.tap != NursingHeaderAction::none)
            button->setOnPressed([this, action = b.tap] { (void)run(action); });
        if (b.longPress != NursingHeaderAction::none)
            button->setOnLongPress([this, action = b.longPress] { (void)run(action); });
        // An entry with neither gesture is shown disabled with a reason. One with only a long
        // press stays enabled and says so in its tooltip, since a plain tap on it does nothing.
        // One with a tap gets no tooltip.
        if (!HIS_LOCAL::headerActs(b)) {
            button->setEnabled(false);  // the button paints itself disabled
            button->setToolTip(translate("Not_available"));
        } else if (b.tap == NursingHeaderAction::none) {
            button->setToolTip(translate("Long_press_to_open"));
        }
        flow->addWidget(button);
        buttons_.push_back(button);
    }
    panel_->setChild(flowBox);
    column->addWidget(panel_);
    if (provider_) connect(provider_, &NursingProvider::changed, this, &NursingHeader::render);
    // Must come after the loop, because render indexes buttons_ by table position.
    render();
}

void NursingHeader::render() {
    const bool visitKnown = provider_ && provider_->hasRecord();
    const auto& table = nursingHeaderButtons();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Buttons skipped here keep the state the constructor gave them. Without a provider
        // visitKnown is false, so those that need the visit are disabled.
        if (!nursingActionNeedsRecordVisit(table[i].tap)) continue;
        buttons_[i]->setEnabled(visitKnown);
    }
    if (!profile_ || !provider_) return;
    const std::optional<std::string> id = provider_->patient() ? provider_->patient()->id : std::nullopt;
    // Compares ids only, so the frequent signals that leave the patient the same do not touch the
    // card.
    if (id == shownPatientId_) return;
    shownPatientId_ = id;
    profile_->setPatient(provider_->patient());
}

QCoro::Task<void> NursingHeader::run(NursingHeaderAction action) {
    if (!provider_) co_return;
    // Only for use before a co_await: the provider may be gone by the time a dialog closes. Each
    // case therefore finishes building its arguments first and does nothing but leave the switch
    // afterwards.
    const NursingProvider& p = *provider_;
    using A = NursingHeaderAction;
    switch (action) {
    case A::none:
        break;
    case A::reviewOfSystems:
    case A::nursingNote:
        // Only once the stay's own visit is known: the forms save into it.
        if (!p.hasRecord()) break;
        (void)co_await openDialogFrom(this, action == A::nursingNote ? templates_dialogs::kNursingNote : templates_dialogs::kReviewSystems,
            HIS_LOCAL::headerStayArguments(p));
        break;
    // The template id's text is only borrowed through c_str(), which holds because the arguments
    // are built within the same expression.
    case A::vitalSignForm:
        (void)co_await openDialogFrom(this, templates_dialogs::kFormTemplate,
                                                 HIS_LOCAL::headerFormArguments(p, vitalSignTemplateId().c_str()));
        break;
    case A::intakeOutput:
        (void)co_await openDialogFrom(this, templates_dialogs::kFormTemplate,
                                                 HIS_LOCAL::headerFormArguments(p, kIntakeOutputTemplateId));
        break;
    case A::bodyMeasurement: {
        Json arguments = Json::object();
        // Without a visit the dialog still opens, with the key left out rather than set to an
        // empty value.
        if (p.hasRecord()) arguments["visitId"] = *p.recordVisitId();
        (void)co_await openDialogFrom(this, templates_dialogs::kBodyMeasurement, arguments);
        break;
    }
    case A::pharmacyOrder:
        (void)co_await openDialogFrom(this, pharmacy_dialogs::kCreateOrderCollection, OrderCollectionPeriodArgs{});
        break;
    // This dialog receives the provider itself instead of ids copied from it.
    case A::productDispense:
        co_await showRegisterProductDispense(this, provider_);
        break;
    // This and the three assessments below are given only their parent, so no patient or visit id
    // is passed from here.
    case A::vitalSignDialog:
        co_await showVitalSignCreateDialog(this);
        break;
    case A::neurologicalStatus:
        co_await showNeurologicalStatusCreateDialog(this);
        break;
    case A::respiratorySystem:
        co_await showRespiratorySystemCreateDialog(this);
        break;
    case A::glucosuria:
        co_await showGlucosuriaCreateDialog(this);
        break;
    }
}

} // namespace his

#include "moc_nursing_header.cpp"
