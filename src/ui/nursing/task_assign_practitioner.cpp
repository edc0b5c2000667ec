/*
 * Swaps one widget between a button and a search row, and hands the practitioner picked in that
 * row to a callback. startPicking and stopPicking flip picking_, and render decides from that flag
 * alone which of the two is visible. A selected suggestion goes to choose, which keeps just its id
 * in chosenId_. assignChosen passes that id to the callback and then leaves picking, which drops
 * both the id and the search text.
 */
#include "ui/nursing/task_assign_practitioner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The "id" of the practitioner a suggestion carries as JSON text; none when it has none.
std::optional<std::string> practitionerIdOf(const QString& value) {
    // Text that does not parse, a value that is no object and an id that is not a string all end
    // as none. {"id": "7"} gives "7", while {"id": 7} gives none.
    const JsonParsed parsed = parseJsonLimited(value.toStdString());
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    const auto id = parsed.value.find("id");
    if (id == parsed.value.end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

TaskAssignPractitioner::TaskAssignPractitioner(Assign assign, std::optional<std::string> serviceId, QWidget* parent)
    : QWidget(parent), assign_(std::move(assign)), serviceId_(std::move(serviceId)) {
    setObjectName(QStringLiteral("taskAssignPractitioner"));
    // One of the two at a time; the hidden one takes no room.
    auto* pages = new QVBoxLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);

    open_ = new AppSolidButton(translate("Assign_practitioner"), {}, this);
    open_->setObjectName(QStringLiteral("taskAssignPractitionerOpen"));
    open_->setBox(std::nullopt, 24);
    open_->setOnPressed([this]() -> QCoro::Task<void> {
        startPicking();
        co_return;
    });
    pages->addWidget(open_);

    pickingRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(pickingRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    AppAutoCompleteAsync::Options o;
    o.hintText = translate("Practitioner");
    // The search holds its own copy of the service id and does not capture this, so a lookup never
    // reaches back into the widget.
    const std::optional<std::string> service = serviceId_;
    o.search = [service](QString text) {
        AutoCompleteFunctions::PractitionerScope scope;
        scope.serviceId = service;
        return AutoCompleteFunctions::searchPractitioner(std::move(text), std::move(scope));
    };
    o.onSelected = [this](const AutocompleteItem& item) { choose(item); };
    search_ = new AppAutoCompleteAsync(std::move(o), nullptr, pickingRow_);
    search_->setObjectName(QStringLiteral("taskAssignPractitionerSearch"));
    // The stretch gives the search field the spare width, while the two icons keep their 24
    // pixels.
    row->addWidget(search_, 1);
    close_ = new AppIconButton(Glyph::cross, [this] { stopPicking(); },
                               AppIconButton::Options{.iconSize = 18, .width = 24, .height = 24,
                                                      .tooltip = translate("Close")},
                               pickingRow_);
    close_->setObjectName(QStringLiteral("taskAssignPractitionerClose"));
    row->addWidget(close_);
    assignButton_ = new AppIconButton(Glyph::check, [this] { assignChosen(); },
                                      AppIconButton::Options{.iconSize = 18, .width = 24, .height = 24,
                                                             .tooltip = translate("Assign_practitioner"),
                                                             .colorRole = &theme::Tokens::primaryTone},
                                      pickingRow_);
    assignButton_->setObjectName(QStringLiteral("taskAssignPractitionerAssign"));
    row->addWidget(assignButton_);
    pages->addWidget(pickingRow_);
    // picking_ starts as false, so this first call hides the row and leaves the button showing.
    render();
}

void TaskAssignPractitioner::startPicking() {
    picking_ = true;
    render();
}

// A suggestion without a usable id overwrites an earlier choice with none, so the id of a previous
// pick cannot linger behind a newer one.
void TaskAssignPractitioner::choose(const AutocompleteItem& item) { chosenId_ = HIS_LOCAL::practitionerIdOf(item.value); }

// Runs for the close icon and after an assignment alike. Dropping the id together with the text
// makes the next picking start with no practitioner chosen.
void TaskAssignPractitioner::stopPicking() {
    picking_ = false;
    chosenId_.reset();
    search_->clear();
    render();
}

// The id is handed over before stopPicking() resets chosenId_; in the other order the callback
// would get none each time. Without a choice the callback still runs, with none, and an empty
// callback is skipped while the picker closes as usual.
void TaskAssignPractitioner::assignChosen() {
    // Started, not awaited: the picker closes while the assignment runs.
    if (assign_) (void)assign_(chosenId_);
    stopPicking();
}

void TaskAssignPractitioner::render() {
    open_->setVisible(!picking_);
    pickingRow_->setVisible(picking_);
}

} // namespace his

#include "moc_task_assign_practitioner.cpp"
