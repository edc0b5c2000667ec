#include "ui/inpatient/admission_report_button.h"

#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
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
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPaneHeight = 400;
constexpr int kGap = 12;

QLabel* caption(const QString& text, QWidget* parent, bool strong) {
    auto* label = new QLabel(text, parent);
    const theme::Tokens& t = theme::current();
    label->setFont(theme::fontFor(t, strong ? t.titleSmall : t.bodySmall));
    return label;
}

// A caption over a bordered, scrolling box; gives the box's column.
QWidget* pane(const QString& title, const char* name, QVBoxLayout** column, QWidget** content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    layout->addWidget(caption(title, holder, true));
    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::Box);
    *content = new QWidget(scroll->viewport());
    *column = new QVBoxLayout(*content);
    (*column)->setContentsMargins(kGap, kGap, kGap, kGap);
    (*column)->setSpacing(theme::current().space.xs);
    scroll->setWidget(*content);
    layout->addWidget(scroll, 1);
    return holder;
}

void clearColumn(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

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
    for (const QString& category : AdmissionReportDialogState::categories())
        categories.emplace_back(translate(capitalizeCode(category)), category);
    AppDropdown::Options grouping;
    grouping.label = translate("Export_by");
    grouping.selectedValue = state_.category();
    grouping.canClear = false;
    grouping_ = new AppDropdown(std::move(categories), [this](const std::optional<QString>& value) { state_.onCategoryChanged(value); },
                                grouping, nullptr, row);
    grouping_->setObjectName(QStringLiteral("admissionReportGrouping"));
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
    layout->addWidget(HIS_LOCAL::pane(translate("Available_fields"), "admissionReportAvailable", &availableColumn_, &available_, area), 1);
    layout->addWidget(HIS_LOCAL::pane(translate("Fields_to_export"), "admissionReportChosen", &chosenColumn_, &chosen_, area), 1);
    return area;
}

void AdmissionReportDialog::addLines(QVBoxLayout* column, const std::vector<DropdownItem>& ages) {
    QWidget* owner = column->parentWidget();
    for (const DropdownItem& age : ages) {
        auto* line = new QWidget(owner);
        line->setObjectName(QStringLiteral("admissionReportLine:") + age.value.value_or(QString()));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(HIS_LOCAL::caption(age.label, line, false), 1);
        const bool chosen = state_.isChosen(age);
        AppIconButton::Options options;
        options.iconSize = 16;
        options.width = 24;
        options.height = 24;
        options.colorRole = &theme::Tokens::primaryTone;
        // Queued: the press rebuilds the lines, this button among them.
        auto* toggle = new AppIconButton(chosen ? Glyph::minus : Glyph::plus, [this, age, chosen] {
            QMetaObject::invokeMethod(this, [this, age, chosen] { chosen ? state_.removeAge(age) : state_.addAge(age); },
                                      Qt::QueuedConnection);
        }, options, line);
        toggle->setObjectName(QStringLiteral("admissionReportToggle"));
        layout->addWidget(toggle);
        column->addWidget(line);
    }
}

void AdmissionReportDialog::render() {
    start_->setSelectedDate(state_.startDate());
    end_->setSelectedDate(state_.endDate());
    grouping_->setSelectedValue(state_.category());

    HIS_LOCAL::clearColumn(availableColumn_);
    auto* heading = new QWidget(available_);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->addWidget(HIS_LOCAL::caption(translate("Age"), heading, true), 1);
    headingRow->addWidget(HIS_LOCAL::caption(translate("Check_all"), heading, false));
    allAges_ = new AppCheckbox(state_.allAgesChosen(), [this](bool all) {
        QMetaObject::invokeMethod(this, [this, all] { state_.toggleAllAges(all); }, Qt::QueuedConnection);
    }, {}, heading);
    allAges_->setObjectName(QStringLiteral("admissionReportCheckAll"));
    headingRow->addWidget(allAges_);
    availableColumn_->addWidget(heading);
    addLines(availableColumn_, constAges());
    availableColumn_->addStretch(1);

    HIS_LOCAL::clearColumn(chosenColumn_);
    if (!state_.chosenAges().empty()) {
        chosenColumn_->addWidget(HIS_LOCAL::caption(translate("Chosen"), chosen_, true));
        addLines(chosenColumn_, state_.chosenAges());
    }
    chosenColumn_->addStretch(1);

    spinner_->setVisible(report_.busy());
    export_->setButtonEnabled(!report_.busy());
}

QCoro::Task<void> AdmissionReportDialog::exportSheet() {
    if (report_.busy()) co_return;
    QPointer<AdmissionReportDialog> self(this);
    const QString suggested =
        QStringLiteral("admission_report_") + QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::now(), "yyyyMMdd")) +
        QStringLiteral(".xlsx");
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, suggested);
    if (!self || !picked || picked->isEmpty()) co_return;
    const QString path = xlsxPath(*picked);
    // The export tells a failure and an empty period itself.
    const AdmissionReportOutcome outcome = co_await report_.exportTo(state_.choice(), path);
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
        if (dialog_) return;
        dialog_ = new AdmissionReportDialog(this);
        (void)showModal(dialog_);
    }, options, this);
    button_->setObjectName(QStringLiteral("ipdAdmissionReportExportButton"));
    layout->addWidget(button_);
}

} // namespace his

#include "moc_admission_report_button.cpp"
