/*
 * Builds the head of an activity row once, in the constructor, around a state object that takes
 * over the activity and decides whether the picker appears and which status buttons there are. The
 * helpers before the class look up the service's name, choose button colours and lay out the
 * chips. Presses and picks go straight back into the state through the callbacks given to the
 * child widgets. The texts and chip colours are set while the row is built, and no method here
 * renders them again.
 */
#include "ui/nursing/careplan_activity_list_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/nursing/care_plan_status.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/table/status_card.h"
#include "ui/nursing/task_assign_practitioner.h"
#include "ui/theme/care_plan_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An unknown id, a record that is not a JSON object and a name that is absent or not a string all
// give an empty text, so the row still builds, with a blank title.
QString serviceName(const IdsMapResponse::Records& services, const std::optional<std::string>& serviceId) {
    const auto it = services.find(serviceId.value_or(""));
    if (it == services.end() || !it->second.is_object()) return {};
    const auto name = it->second.find("name");
    return name != it->second.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

// The default case covers each change not named above it, so a new enumerator compiles without a
// warning here and shows in the error colour until it gets its own case.
theme::ThemedArgb buttonColour(CarePlanActivityChange change) {
    switch (change) {
    case CarePlanActivityChange::Active: return theme::carePlan::activeButton;
    case CarePlanActivityChange::Complete: return theme::carePlan::finishButton;
    case CarePlanActivityChange::OnHold: return theme::carePlan::onHoldButton;
    default: return theme::carePlan::errorButton;
    }
}

// "<label>: " then the chip, in one row.
QWidget* chipRow(QWidget* parent, const char* key, StatusCard*& chip, const QString& text, QColor colour) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    layout->addWidget(new QLabel(translate(key) + QStringLiteral(": "), row));
    // Written through the reference parameter, so the caller's member points at the chip once the
    // call returns, while the return value is the row to put in the layout.
    chip = new StatusCard(text, colour, {}, row);
    layout->addWidget(chip);
    // Takes up the spare width, which keeps the chip next to its label.
    layout->addStretch(1);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

CareplanActivityListItem::CareplanActivityListItem(CarePlanActivity activity, const IdsMapResponse::Records& services,
                                                   CareplanActivityState::Reload reload, const CarePlan& plan,
                                                   QWidget* parent)
    : QWidget(parent), state_(std::move(activity), plan.status, std::move(reload)) {
    setObjectName(QStringLiteral("careplanActivityListItem"));
    // Read back from the state because the constructor's parameter has been moved from.
    const CarePlanActivity& a = state_.activity();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);

    title_ = new QLabel(HIS_LOCAL::serviceName(services, a.serviceId), this);
    title_->setObjectName(QStringLiteral("careplanActivityTitle"));
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);

    // A status without a colour of its own gets the neutral fallback, the colour the type chip has
    // in each case.
    const auto statusColour = carePlanStatusColorOf(a.status);
    layout->addWidget(HIS_LOCAL::chipRow(this, "Status", statusChip_, statusLabel(a.status),
                                         QColor::fromRgba(statusColour ? *statusColour
                                                                       : std::uint32_t(theme::carePlan::statusFallback))));
    statusChip_->setObjectName(QStringLiteral("careplanActivityStatus"));
    layout->addWidget(HIS_LOCAL::chipRow(this, "Type", typeChip_, statusLabel(a.serviceBaseType),
                                         QColor::fromRgba(theme::carePlan::statusFallback)));
    typeChip_->setObjectName(QStringLiteral("careplanActivityType"));

    // Without a picker the member stays null, so users of picker() have to test it.
    if (state_.showsPicker()) {
        picker_ = new TaskAssignPractitioner(
            [this](std::optional<std::string> practitionerId) { return state_.assign(std::move(practitionerId)); },
            a.serviceId, this);
        layout->addWidget(picker_);
    }
    addStatusButtons();
}

// Appends to both the layout and buttons_ without clearing either, so a second call would show the
// buttons twice.
void CareplanActivityListItem::addStatusButtons() {
    for (const ActivityStatusAction& action : state_.statusActions()) {
        const CarePlanActivityChange change = action.change;
        // Awaited under the button's own lock: a second press while the call runs sends nothing.
        auto* button = new AppSolidButton(translate(std::string(action.key)), [this, change] { return state_.changeStatus(change); }, this);
        button->setObjectName(QStringLiteral("careplanActivityStatusButton"));
        const std::string_view word = toWire(change);
        // The view carries its length and need not end in a null character, hence the explicit
        // size. The property tells the buttons apart, as they share one object name.
        button->setProperty("statusWord", QString::fromUtf8(word.data(), qsizetype(word.size())));
        button->setBox(std::nullopt, 24);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const theme::ThemedArgb fill = HIS_LOCAL::buttonColour(change);
        // Button and fill are captured by value, since both are locals of this loop pass.
        theme::follow(button, [button, fill] {
            button->setColor(QColor::fromRgba(fill));
            ButtonTextStyle style{button->font(), QColor::fromRgba(theme::carePlan::onStatusButton)};
            button->setTextStyle(style);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
}

} // namespace his

#include "moc_careplan_activity_list_item.cpp"
