/*
 * Shows the medication of an inpatient stay as a calendar grid with a column for each prescription
 * line and days as rows. getPrescriptions() loads the product usages, builds the model from them
 * and calls render(), which replaces the whole content with one of three views: loading, not found
 * or the calendar. A tap on a cell travels through MedicationCellTap to onTap(), which opens the
 * details dialog for that day. The model is the only data kept between renders; the widgets are
 * thrown away each time.
 */
#include "ui/emr/emr_medication_tab.h"

#include <utility>

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/inpatient/inpatient_details_context.h"
#include "core/inpatient/ipd_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/context_scope.h"
#include "ui/orders/emr_medication_details_dialog.h"
#include "ui/orders/medication_calendar_slot.h"
#include "ui/theme/medication_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Serves as the height of the loading box and as both sides of the animation.
constexpr int kLoadingSize = 200;

// "Key: value " as the header writes its labelled values.
QString labelled(const QString& label, const QString& value) {
    return label + QStringLiteral(": ") + value + QLatin1Char(' ');
}

} // namespace HIS_LOCAL
} // namespace

MedicationCalendarHeader::MedicationCalendarHeader(const PrescriptionDetails& line, int given, int times, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("medicationCalendarHeader"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
    column->setSpacing(t.space.xxs);
    // Each line gets the same object name, by which texts() finds the labels again; a label under
    // another name would be missing there.
    const auto add = [&](const QString& text, const theme::TextStyle& style) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("medicationHeaderLine"));
        label->setFont(theme::fontFor(t, style));
        label->setWordWrap(true);
        column->addWidget(label);
    };
    // A line without a drug still adds an empty label, so the header keeps its number of lines.
    add(line.drug ? QString::fromStdString(line.drug->name.value_or("")) : QString(), t.titleSmall);
    add(medicationDoseText(line) + QStringLiteral(" | ") +
            HIS_LOCAL::labelled(translate("QTY"), medicationQuantityText(line.quantity)), t.bodySmall);
    add(HIS_LOCAL::labelled(translate("Given"), QString::number(given)), t.bodySmall);
    add(HIS_LOCAL::labelled(translate("Route"), medicationRouteText(line.routeOfAdministration)), t.bodySmall);
    add(HIS_LOCAL::labelled(translate("Times"), QString::number(times)), t.bodySmall);
}

QStringList MedicationCalendarHeader::texts() const {
    QStringList out;
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("medicationHeaderLine"))) out << label->text();
    return out;
}

// Only a clickable frame with an empty layout; the creator adds the visible content through
// layout().
MedicationCellTap::MedicationCellTap(std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("medicationCellTap"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

// QWidget ignores a press by default, which would pass it to the parent along with the release
// that follows. Accepting it here brings the release to this cell.
void MedicationCellTap::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MedicationCellTap::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A tap counts when the left button is let go inside the cell, so dragging out before the
    // release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// The two ids have different uses: usages are searched by the parent visit, while the visit's own
// id is handed to the details dialog.
EmrMedicationTab::EmrMedicationTab(std::string visitId, std::string parentVisitId, QWidget* parent)
    : QWidget(parent), visitId_(std::move(visitId)), parentVisitId_(std::move(parentVisitId)) {
    setObjectName(QStringLiteral("emrMedicationTab"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    render();
    (void)getPrescriptions();
}

// Can be called again to reload: it goes back to the loading view, then replaces the model and the
// content.
QCoro::Task<void> EmrMedicationTab::getPrescriptions() {
    const QPointer<EmrMedicationTab> self(this);
    loading_ = true;
    render();
    std::vector<ProductUsage> usages;
    // Without a parent visit there is no search, and the empty list leads to the "Not_found" view.
    if (!parentVisitId_.empty()) {
        ListResponse<ProductUsage> page =
            co_await IpdRepoImpl::instance().searchProductUsage(MedicationCalendarModel::searchFilter(parentVisitId_));
        // The tab may be destroyed during the wait, so no member is touched before this test.
        if (!self) co_return;
        usages = std::move(page.data);
    }
    self->model_ = MedicationCalendarModel(std::move(usages), Clock::now());
    self->loading_ = false;
    self->render();
    // Sent after render(), so a listener already finds the new content in place.
    emit self->loaded();
}

void EmrMedicationTab::onTap(std::size_t day) {
    Json arguments = Json::object();
    Json usages = Json::array();
    // The dialog gets all usages the model has for the day, not only those of the tapped cell.
    for (const ProductUsage& usage : model_.usagesOfDay(day)) usages.push_back(usage.toJson());
    arguments["productUsages"] = std::move(usages);
    arguments["visitId"] = visitId_;
    const InpatientDetailsContext* details = findContext<InpatientDetailsContext>(this);
    const std::optional<Patient> patient = details ? details->patient() : std::nullopt;
    // The patient comes from the surrounding inpatient context; without one the argument is null.
    arguments["patient"] = patient ? patient->toJson() : Json();
    (void)openDialogFrom(this, orders_dialogs::kMedicationDetails, arguments);
}

// The view pointers are either null or refer to the same widget as content_, so one delete frees
// the view with its children and the others are cleared to keep them from dangling. Qt takes a
// deleted widget out of its layout by itself.
void EmrMedicationTab::clearContent() {
    delete content_;
    content_ = nullptr;
    calendar_ = nullptr;
    empty_ = nullptr;
    loadingView_ = nullptr;
}

void EmrMedicationTab::render() {
    clearContent();
    if (loading_) {
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("medicationLoading"));
        box->setFixedHeight(HIS_LOCAL::kLoadingSize);
        auto* center = new QVBoxLayout(box);
        center->setContentsMargins(0, 0, 0, 0);
        center->addWidget(new AppLoadingAnimation(HIS_LOCAL::kLoadingSize, HIS_LOCAL::kLoadingSize, box), 0, Qt::AlignCenter);
        content_ = loadingView_ = box;
    } else if (model_.isEmpty()) {
        empty_ = new AppNotfound(translate("Not_found"), this);
        empty_->setObjectName(QStringLiteral("medicationNotFound"));
        content_ = empty_;
    } else {
        CalendarLayoutData data;
        // The layout's hour axis is used for days: a cell's row goes where the hour would be, and
        // the model's day labels replace the hour texts.
        data.startHour = 0;
        data.endHour = 23;
        for (const MedicationColumn& column : model_.columns()) {
            const PrescriptionDetails line = model_.line(column);
            // The numbers are copied into the builder function, which must not refer to the loop's
            // variables after render() has returned.
            const int given = column.given;
            const int times = column.times;
            data.headers.push_back({std::nullopt, [line, given, times](QWidget* parent) -> QWidget* {
                                        return new MedicationCalendarHeader(line, given, times, parent);
                                    }});
        }
        const QPointer<EmrMedicationTab> self(this);
        for (const MedicationCell& cell : model_.cells()) {
            CalendarSlot slot;
            // A duration of 60 fills one whole row. A cell in column 1, row 3 gets the position
            // {1, 3, 0}.
            slot.duration = 60;
            slot.position = CalendarDateTimeModel{cell.column, cell.row, 0};
            const std::vector<ProductUsage> usages = model_.usagesOf(cell);
            const std::size_t day = cell.day;
            slot.child = [self, usages, day](QWidget* parent) -> QWidget* {
                // The tap carries only the day's index, which onTap() looks up in the model at
                // that moment, while the slot's content uses the copy of the usages made above.
                auto* tap = new MedicationCellTap([self, day] {
                    if (self) self->onTap(day);
                }, parent);
                tap->layout()->addWidget(new MedicationCalendarSlot(usages, false, tap));
                return tap;
            };
            data.items.push_back(std::move(slot));
        }
        data.style.cellHeight = kRowHeight;
        data.style.cellWidth = kColumnWidth;
        data.style.color = QColor::fromRgba(theme::medication::calendarCell);
        data.style.border = CalendarBorder{QColor::fromRgba(theme::medication::calendarBorder), 1};
        data.rowLabels = model_.dayLabels();
        data.cornerLabel = translate("Medication");
        calendar_ = new CalendarLayout(std::move(data), this);
        calendar_->setObjectName(QStringLiteral("medicationCalendar"));
        content_ = calendar_;
    }
    // Each of the three branches has set content_, so there is exactly one widget to add.
    column_->addWidget(content_);
}

} // namespace his

#include "moc_emr_medication_tab.cpp"
