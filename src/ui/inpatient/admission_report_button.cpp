/*
 * Lets the user choose a period, a grouping and age bands, and writes the admission report to a
 * spreadsheet at a picked path. The dialog's widgets hand each change to state_, and the changed
 * signals of state_ and report_ both run render(), which writes the current state back into the
 * widgets. exportSheet() asks for a path, then passes the choice to report_. The fields, panes,
 * spinner and export button must exist before the first render(), because it uses them without a
 * null check.
 */
#include "ui/inpatient/admission_report_button.h"

#include <optional>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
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
#include "ui/common/modal_surface.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/report_choice_panes.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPaneHeight = 400;

} // namespace HIS_LOCAL
} // namespace

AdmissionReportDialog::AdmissionReportDialog(QWidget* parent) : DivavEduvAlertDialog(parent), state_(this), report_(this) {
    setObjectName(QStringLiteral("admissionReportDialog"));
    setTitle(translate("Export_data"));
    addChild(buildFields());
    addChild(buildPanes());
    spinner_ = new AppLoadingAnimation(20, 20);
    spinner_->setObjectName(QStringLiteral("admissionReportSpinner"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("admissionReportCancel"));
    export_ = new AppSolidButton(translate("Export"), [this]() -> QCoro::Task<void> { return exportSheet(); });
    export_->setObjectName(QStringLiteral("admissionReportExport"));
    setActions({spinner_, cancel, export_});
    connect(&state_, &AdmissionReportDialogState::changed, this, &AdmissionReportDialog::render);
    connect(&report_, &AdmissionReportExport::changed, this, &AdmissionReportDialog::render);
    // No signal has fired yet, so this call fills the panes and sets the spinner and the export
    // button for the first time.
    render();
}

QWidget* AdmissionReportDialog::buildFields() {
    auto* row = new QWidget(body());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    AppDatePicker::Options start;
    start.label = translate("Start_date");
    start.selectedDate = state_.startDate();
    start.onChange = [this](std::optional<DateTime> date) { state_.onStartDateChanged(date); };
    start_ = new AppDatePicker(std::move(start), nullptr, row);
    start_->setObjectName(QStringLiteral("admissionReportStart"));
    AppDatePicker::Options end;
    end.label = translate("End_date");
    end.selectedDate = state_.endDate();
    end.onChange = [this](std::optional<DateTime> date) { state_.onEndDateChanged(date); };
    end_ = new AppDatePicker(std::move(end), nullptr, row);
    end_->setObjectName(QStringLiteral("admissionReportEnd"));
    std::vector<DropdownItem> categories;
    // The capitalized code serves as the translation key for the label, while the raw code stays
    // the value that onCategoryChanged receives.
    for (const QString& category : AdmissionReportDialogState::categories())
        categories.emplace_back(translate(capitalizeCode(category)), category);
    AppDropdown::Options grouping;
    grouping.label = translate("Export_by");
    grouping.selectedValue = state_.category();
    // The user cannot clear the grouping, although the callback's type allows an empty value.
    grouping.canClear = false;
    grouping_ = new AppDropdown(std::move(categories), [this](const std::optional<QString>& value) { state_.onCategoryChanged(value); },
                                grouping, nullptr, row);
    grouping_->setObjectName(QStringLiteral("admissionReportGrouping"));
    // The casts give the braced list one element type, without which it would not compile. The
    // equal stretch of 1 shares the width evenly.
    for (QWidget* field : {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(grouping_)})
        layout->addWidget(field, 1);
    return row;
}

QWidget* AdmissionReportDialog::buildPanes() {
    auto* area = new QWidget(body());
    area->setFixedHeight(HIS_LOCAL::kPaneHeight);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    // pane() hands back the column and its parent widget through the two pointers, and render()
    // fills them later.
    layout->addWidget(report_panes::pane(translate("Available_fields"), "admissionReportAvailable", &availableColumn_, &available_, area), 1);
    layout->addWidget(report_panes::pane(translate("Fields_to_export"), "admissionReportChosen", &chosenColumn_, &chosen_, area), 1);
    return area;
}

// Serves both panes, so a chosen band appears in each and can be removed from either. The action
// keeps the chosen flag from the time the line was drawn: a line drawn as not chosen adds its
// band, one drawn as chosen removes it. That stays right only because a change of state_ renders
// the lines again.
void AdmissionReportDialog::addLines(QVBoxLayout* column, const std::vector<DropdownItem>& ages) {
    for (const DropdownItem& age : ages) {
        const bool chosen = state_.isChosen(age);
        column->addWidget(report_panes::choiceLine(age, chosen, QStringLiteral("admissionReportLine:"), QStringLiteral("admissionReportToggle"),
                                                   [this, age, chosen] { chosen ? state_.removeAge(age) : state_.addAge(age); },
                                                   column->parentWidget()));
    }
}

// Copies state into the widgets and reads nothing back from them, so state_ remains the one source
// of the dates, the grouping and the chosen bands.
void AdmissionReportDialog::render() {
    start_->setSelectedDate(state_.startDate());
    end_->setSelectedDate(state_.endDate());
    grouping_->setSelectedValue(state_.category());

    // The column is emptied before it is refilled, otherwise each change would add a second set of
    // lines. The heading sets allAges_ again on each pass, so a pointer taken from allAges()
    // should not be kept across renders.
    report_panes::clear(availableColumn_);
    availableColumn_->addWidget(report_panes::checkAllHeading(translate("Age"), state_.allAgesChosen(),
                                                              [this](bool all) { state_.toggleAllAges(all); }, &allAges_, available_));
    allAges_->setObjectName(QStringLiteral("admissionReportCheckAll"));
    addLines(availableColumn_, constAges());
    availableColumn_->addStretch(1);

    report_panes::clear(chosenColumn_);
    // With no band chosen the caption is left out too, and the column holds just its stretch.
    if (!state_.chosenAges().empty()) {
        chosenColumn_->addWidget(report_panes::caption(translate("Chosen"), chosen_, true));
        addLines(chosenColumn_, state_.chosenAges());
    }
    chosenColumn_->addStretch(1);

    spinner_->setVisible(report_.busy());
    export_->setButtonEnabled(!report_.busy());
}

QCoro::Task<void> AdmissionReportDialog::exportSheet() {
    // The method is public, so this covers a call that does not come through the disabled button.
    if (report_.busy()) co_return;
    // The dialog can be destroyed while the coroutine waits for the file picker or the export. The
    // guarded pointer is taken before the first wait and tested after each one, before members are
    // used again.
    QPointer<AdmissionReportDialog> self(this);
    // On 5 March 2024 the suggested name is admission_report_20240305.xlsx.
    const QString suggested =
        QStringLiteral("admission_report_") + QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::now(), "yyyyMMdd")) +
        QStringLiteral(".xlsx");
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, suggested);
    // self is tested before the pick, and a cancelled or empty pick ends without a message.
    if (!self || !picked || picked->isEmpty()) co_return;
    // The export and the success message both use the path returned by xlsxPath, not the raw pick.
    const QString path = xlsxPath(*picked);
    // The export tells a failure and an empty period itself.
    const AdmissionReportOutcome outcome = co_await report_.exportTo(state_.choice(), path);
    // Outcomes other than Written get no message here, which avoids a second one beside the
    // export's own.
    if (self && outcome.kind == AdmissionReportOutcome::Kind::Written)
        Notifier::success(translate("Exported_to") + QLatin1Char(' ') + path);
}

IpdAdmissionReportExport::IpdAdmissionReportExport(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipdAdmissionReportExport"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.tooltip = translate("Export");
    button_ = new AppIconButton(Glyph::fileOutline, [this] {
        // A click while the dialog exists does nothing. dialog_ is a QPointer and turns null when
        // the dialog is destroyed, so the next click opens a new one with fresh state.
        if (dialog_) return;
        dialog_ = new AdmissionReportDialog(this);
        (void)showModal(dialog_);
    }, options, this);
    button_->setObjectName(QStringLiteral("ipdAdmissionReportExportButton"));
    layout->addWidget(button_);
}

} // namespace his

#include "moc_admission_report_button.cpp"
