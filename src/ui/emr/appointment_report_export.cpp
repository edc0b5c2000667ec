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
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPaneHeight = 400;
constexpr int kGap = 12;

bool isChosen(const std::vector<DropdownItem>& chosen, const DropdownItem& item) {
    for (const auto& c : chosen)
        if (c.value == item.value) return true;
    return false;
}

QLabel* caption(const QString& text, QWidget* parent, bool strong) {
    auto* label = new QLabel(text, parent);
    const theme::Tokens& t = theme::current();
    label->setFont(theme::fontFor(t, strong ? t.titleSmall : t.bodySmall));
    return label;
}

// A caption over a bordered, scrolling box padded by 12; gives the box's column.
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
    *content = new QWidget;
    *column = new QVBoxLayout(*content);
    (*column)->setContentsMargins(kGap, kGap, kGap, kGap);
    (*column)->setSpacing(theme::current().space.xs);
    scroll->setWidget(*content);
    layout->addWidget(scroll, 1);
    return holder;
}

void clear(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

} // namespace HIS_LOCAL
} // namespace

AppointmentReportExportDialog::AppointmentReportExportDialog(QWidget* parent) : DivavEduvAlertDialog(parent), state_(this) {
    setObjectName(QStringLiteral("appointmentReportExportDialog"));
    setTitle(translate("Export_data"));
    addChild(buildFields());
    addChild(buildPanes());

    spinner_ = new AppLoadingAnimation(20, 20);
    spinner_->setObjectName(QStringLiteral("reportExportSpinner"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("reportExportCancel"));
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
    for (const QString& category : AppointmentReportExportState::categories())
        categories.emplace_back(translate(capitalizeCode(category)), category);
    AppDropdown::Options grouping;
    grouping.label = translate("Export_by");
    grouping.selectedValue = state_.category();
    grouping_ = new AppDropdown(std::move(categories), [this](const std::optional<QString>& value) { state_.onCategoryChanged(value); },
                                grouping);
    grouping_->setObjectName(QStringLiteral("reportExportGrouping"));
    for (QWidget* field : {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(grouping_)})
        layout->addWidget(field, 1);
    return row;
}

QWidget* AppointmentReportExportDialog::heading(const char* titleKey, bool all,
                                                const std::function<void(std::optional<bool>)>& onToggle, AppCheckbox** box) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HIS_LOCAL::caption(translate(titleKey), row, true), 1);
    layout->addWidget(HIS_LOCAL::caption(translate("Check_all"), row, false));
    *box = new AppCheckbox(all, [onToggle](bool value) { onToggle(value); }, {}, row);
    layout->addWidget(*box);
    return row;
}

void AppointmentReportExportDialog::addLines(QVBoxLayout* column, const std::vector<DropdownItem>& items, bool ages) {
    const std::vector<DropdownItem>& chosen = ages ? state_.chosenAges() : state_.chosenEncounterTypes();
    for (const DropdownItem& item : items) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("reportExportLine:") + item.value.value_or(QString()));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(item.label, line);
        const theme::Tokens& t = theme::current();
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        QPalette dimmed = label->palette();
        dimmed.setColor(QPalette::WindowText, t.mutedText);
        label->setPalette(dimmed);
        layout->addWidget(label, 1);
        const bool isChosen = HIS_LOCAL::isChosen(chosen, item);
        AppIconButton::Options options;
        options.iconSize = 16;
        options.width = 24;
        options.height = 24;
        options.colorRole = &theme::Tokens::primaryTone;
        // Queued: the press rebuilds the lines, this button among them.
        auto* toggle = new AppIconButton(isChosen ? Glyph::minus : Glyph::plus, [this, item, ages, isChosen] {
            QMetaObject::invokeMethod(this, [this, item, ages, isChosen] {
                if (ages) isChosen ? state_.removeAge(item) : state_.addAge(item);
                else isChosen ? state_.removeEncounterType(item) : state_.addEncounterType(item);
            }, Qt::QueuedConnection);
        }, options, line);
        toggle->setObjectName(QStringLiteral("reportExportToggle"));
        layout->addWidget(toggle);
        column->addWidget(line);
    }
}

QWidget* AppointmentReportExportDialog::buildPanes() {
    auto* area = new QWidget;
    area->setFixedHeight(HIS_LOCAL::kPaneHeight);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    layout->addWidget(HIS_LOCAL::pane(translate("Available_fields"), "reportExportAvailable", &availableColumn_, &available_, area), 1);
    layout->addWidget(HIS_LOCAL::pane(translate("Fields_to_export"), "reportExportChosen", &chosenColumn_, &chosen_, area), 1);
    return area;
}

void AppointmentReportExportDialog::renderChosen() {
    HIS_LOCAL::clear(availableColumn_);
    availableColumn_->addWidget(heading("Encounter_type", state_.chosenEncounterTypes().size() == reportEncounterTypes().size(),
                                        [this](std::optional<bool> v) { state_.toggleAllEncounterTypes(v); }, &allTypes_));
    addLines(availableColumn_, reportEncounterTypes(), false);
    availableColumn_->addSpacing(HIS_LOCAL::kGap);
    availableColumn_->addWidget(heading("Age", state_.chosenAges().size() == constAges().size(),
                                        [this](std::optional<bool> v) { state_.toggleAllAges(v); }, &allAges_));
    addLines(availableColumn_, constAges(), true);
    availableColumn_->addStretch(1);

    HIS_LOCAL::clear(chosenColumn_);
    if (!state_.chosenEncounterTypes().empty()) {
        chosenColumn_->addWidget(HIS_LOCAL::caption(translate("Chosen"), chosen_, true));
        addLines(chosenColumn_, state_.chosenEncounterTypes(), false);
    }
    chosenColumn_->addSpacing(HIS_LOCAL::kGap);
    if (!state_.chosenAges().empty()) {
        chosenColumn_->addWidget(HIS_LOCAL::caption(translate("Chosen"), chosen_, true));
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
    export_->setButtonEnabled(!state_.loading());
}

QCoro::Task<void> AppointmentReportExportDialog::exportSheet() {
    QPointer<AppointmentReportExportDialog> self(this);
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, QStringLiteral("appointments.xlsx"));
    if (!self || !picked || picked->isEmpty()) co_return;
    const QString path = xlsxPath(*picked);
    const std::optional<QString> error = co_await state_.exportTo(path);
    if (!self) co_return;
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
    button_ = new AppIconButton(Glyph::fileOutline, [this] {
        (void)showModal(new AppointmentReportExportDialog(this));
    }, options, this);
    button_->setObjectName(QStringLiteral("appointmentReportExportButton"));
    layout->addWidget(button_);
}

} // namespace his

#include "moc_appointment_report_export.cpp"
