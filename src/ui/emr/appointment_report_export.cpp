/*
 * Lets the user choose a range, a grouping, encounter types and age bands, and exports the result
 * to a spreadsheet file. The choices live in the state object: the controls call into it, it emits
 * changed, and render rebuilds both panes and refreshes the other controls from it. The export
 * runs as a coroutine that first asks for a path and then hands it to the state. A small toolbar
 * widget at the end opens the dialog.
 */
#include "ui/emr/appointment_report_export.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/notifier.h"
#include "core/store/option_lists.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/store/xlsx.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/popup_factory.h"
#include "ui/common/report_choice_panes.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Fixed height of the two panes, in pixels.
constexpr int kPaneHeight = 400;
// Space between the encounter types and the age bands in a pane, in pixels.
constexpr int kGap = 12;

// Compares by value and ignores the label, so a differently worded entry with the same value
// counts as chosen.
bool isChosen(const std::vector<DropdownItem>& chosen, const DropdownItem& item) {
    for (const auto& c : chosen)
        if (c.value == item.value) return true;
    return false;
}

} // namespace HIS_LOCAL
} // namespace

// The fields, panes and buttons are created before the signal is connected, because render uses
// them without null checks. The closing call to render fills the panes, which are empty until
// then.
AppointmentReportExportDialog::AppointmentReportExportDialog(QWidget* parent) : DivavEduvAlertDialog(parent), state_(this) {
    setObjectName(QStringLiteral("appointmentReportExportDialog"));
    setTitle(translate("Export_data"));
    addChild(buildFields());
    addChild(buildPanes());

    spinner_ = new AppLoadingAnimation(20, 20);
    spinner_->setObjectName(QStringLiteral("reportExportSpinner"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("reportExportCancel"));
    // The button receives the export's task itself, not just a call that starts it.
    export_ = new AppSolidButton(translate("Export"), [this]() -> QCoro::Task<void> { return exportSheet(); });
    export_->setObjectName(QStringLiteral("reportExportExport"));
    setActions({spinner_, cancel, export_});
    connect(&state_, &AppointmentReportExportState::changed, this, &AppointmentReportExportDialog::render);
    render();
}

QWidget* AppointmentReportExportDialog::buildFields() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    AppDatePicker::Options start;
    start.label = translate("Start_date");
    start.selectedDate = state_.startDate();
    // The picker is not corrected here: whatever date the state settles on comes back through
    // render.
    start.onChange = [this](std::optional<DateTime> date) { state_.onStartDateChanged(date); };
    start_ = new AppDatePicker(std::move(start));
    start_->setObjectName(QStringLiteral("reportExportStart"));
    AppDatePicker::Options end;
    end.label = translate("End_date");
    end.selectedDate = state_.endDate();
    end.onChange = [this](std::optional<DateTime> date) { state_.onEndDateChanged(date); };
    end_ = new AppDatePicker(std::move(end));
    end_->setObjectName(QStringLiteral("reportExportEnd"));
    std::vector<DropdownItem> categories;
    // The translated name is what the user reads; the untranslated category is the value handed to
    // the state.
    for (const QString& category : AppointmentReportExportState::categories())
        categories.emplace_back(translate(capitalizeCode(category)), category);
    AppDropdown::Options grouping;
    grouping.label = translate("Export_by");
    grouping.selectedValue = state_.category();
    grouping_ = new AppDropdown(std::move(categories), [this](const std::optional<QString>& value) { state_.onCategoryChanged(value); },
                                grouping);
    grouping_->setObjectName(QStringLiteral("reportExportGrouping"));
    // The three fields have different classes, so the casts give the list one element type. Equal
    // stretch factors share the width evenly.
    for (QWidget* field : {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(grouping_)})
        layout->addWidget(field, 1);
    return row;
}

QWidget* AppointmentReportExportDialog::heading(const char* titleKey, bool all,
                                                const std::function<void(std::optional<bool>)>& onToggle, AppCheckbox** box) {
    // Adapts the checkbox's plain bool to the optional the state's toggles take. The box argument
    // is the address of the member that keeps the checkbox, and it is written anew at each
    // rebuild.
    return report_panes::checkAllHeading(translate(titleKey), all, [onToggle](bool value) { onToggle(value); }, box, nullptr);
}

// Serves both panes: the available pane passes the full list, the chosen pane the chosen entries.
// The ages flag selects which of the state's two lists is read and changed.
void AppointmentReportExportDialog::addLines(QVBoxLayout* column, const std::vector<DropdownItem>& items, bool ages) {
    const std::vector<DropdownItem>& chosen = ages ? state_.chosenAges() : state_.chosenEncounterTypes();
    for (const DropdownItem& item : items) {
        // Fixed when the line is built. It stays correct because a change of the state rebuilds
        // the lines through render. The local hides the helper of the same name, hence the
        // qualified call.
        const bool isChosen = HIS_LOCAL::isChosen(chosen, item);
        column->addWidget(report_panes::choiceLine(item, isChosen, QStringLiteral("reportExportLine:"), QStringLiteral("reportExportToggle"),
                                                   [this, item, ages, isChosen] {
                                                       // A click turns the entry over: a chosen one is
                                                       // removed, another is added. The item is captured by
                                                       // value because it may come from the very list that
                                                       // the removal changes.
                                                       if (ages) isChosen ? state_.removeAge(item) : state_.addAge(item);
                                                       else isChosen ? state_.removeEncounterType(item) : state_.addEncounterType(item);
                                                   },
                                                   column->parentWidget()));
    }
}

QWidget* AppointmentReportExportDialog::buildPanes() {
    auto* area = new QWidget;
    area->setFixedHeight(HIS_LOCAL::kPaneHeight);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    // Each pane call fills in the pane and its column layout through the pointers passed, and
    // renderChosen relies on both.
    layout->addWidget(report_panes::pane(translate("Available_fields"), "reportExportAvailable", &availableColumn_, &available_, area), 1);
    layout->addWidget(report_panes::pane(translate("Fields_to_export"), "reportExportChosen", &chosenColumn_, &chosen_, area), 1);
    return area;
}

// Empties both columns and builds them again from the state, so no line has to be updated in
// place.
void AppointmentReportExportDialog::renderChosen() {
    report_panes::clear(availableColumn_);
    // The heading counts as checked when the sizes match. That is enough as long as the chosen
    // list holds no duplicates and no entry from outside the full list; the age heading below
    // works the same way.
    availableColumn_->addWidget(heading("Encounter_type", state_.chosenEncounterTypes().size() == reportEncounterTypes().size(),
                                        [this](std::optional<bool> v) { state_.toggleAllEncounterTypes(v); }, &allTypes_));
    // Chosen entries stay listed here too, marked as chosen, so they can be removed from either
    // pane.
    addLines(availableColumn_, reportEncounterTypes(), false);
    availableColumn_->addSpacing(HIS_LOCAL::kGap);
    availableColumn_->addWidget(heading("Age", state_.chosenAges().size() == constAges().size(),
                                        [this](std::optional<bool> v) { state_.toggleAllAges(v); }, &allAges_));
    addLines(availableColumn_, constAges(), true);
    // Takes up the spare height, which keeps the lines at the top.
    availableColumn_->addStretch(1);

    report_panes::clear(chosenColumn_);
    // The caption appears just when there is something beneath it. Both groups use the same
    // caption, and the gap between them is added even if one is empty.
    if (!state_.chosenEncounterTypes().empty()) {
        chosenColumn_->addWidget(report_panes::caption(translate("Chosen"), chosen_, true));
        addLines(chosenColumn_, state_.chosenEncounterTypes(), false);
    }
    chosenColumn_->addSpacing(HIS_LOCAL::kGap);
    if (!state_.chosenAges().empty()) {
        chosenColumn_->addWidget(report_panes::caption(translate("Chosen"), chosen_, true));
        addLines(chosenColumn_, state_.chosenAges(), true);
    }
    chosenColumn_->addStretch(1);
}

void AppointmentReportExportDialog::render() {
    start_->setSelectedDate(state_.startDate());
    end_->setSelectedDate(state_.endDate());
    grouping_->setSelectedValue(state_.category());
    renderChosen();
    spinner_->setVisible(state_.loading());
    // Disabled while the state is busy, so a second export cannot be started from the button
    // during the first.
    export_->setButtonEnabled(!state_.loading());
}

QCoro::Task<void> AppointmentReportExportDialog::exportSheet() {
    // The dialog may be destroyed while the coroutine is suspended. This pointer then turns null
    // and has to be checked after each wait before a member is touched.
    QPointer<AppointmentReportExportDialog> self(this);
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, QStringLiteral("appointments.xlsx"));
    // No path or an empty one means the user backed out, so it ends without a message.
    if (!self || !picked || picked->isEmpty()) co_return;
    // The adjusted path is used for writing and for the final notice, so the user is told the name
    // that was really written.
    const QString path = xlsxPath(*picked);
    const std::optional<QString> error = co_await state_.exportTo(path);
    if (!self) co_return;
    // A value is the error text; an empty optional means success.
    if (error) {
        co_await PopupFactory::showError(this, *error);
        co_return;
    }
    Notifier::success(translate("Exported_to") + QLatin1Char(' ') + path);
}

AppointmentReportExport::AppointmentReportExport(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appointmentReportExport"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.tooltip = translate("Export");
    // Each click creates a new dialog with its own state. The task is not awaited, so the click
    // handler returns at once.
    button_ = new AppIconButton(Glyph::fileOutline, [this] {
        (void)showModal(new AppointmentReportExportDialog(this));
    }, options, this);
    button_->setObjectName(QStringLiteral("appointmentReportExportButton"));
    layout->addWidget(button_);
}

} // namespace his

#include "moc_appointment_report_export.cpp"
