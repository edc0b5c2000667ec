/*
 * Lays out a fixed-width list column, a drag handle and a stack of detail pages, all fed by one
 * provider, holder_. User actions are passed to holder_, and its changed signal brings control
 * back to render(), which copies the provider's state into the widgets. Group rows are rebuilt on
 * every render, while the appointment button and the detail page are rebuilt when a remembered key
 * string no longer matches. The list, handle and detail stack must exist before the first
 * render(), which uses them without null checks.
 */
#include "ui/fhir/emr_fhir_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/emr/emr_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/pane_drag_handle.h"
#include "ui/emr/record_explorer.h"
#include "ui/fhir/fhir_tab_parts.h"
#include "ui/fhir/fhir_value_widgets.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Used as indexes into detail_, so the values must match the order in which the constructor adds
// its pages.
enum DetailPage { notFound = 0, cards = 1, table = 2, nothing = 3 };

// A missing hospital and a hospital without a link both give an empty link, which the appointment
// button treats as nothing to book with.
FhirTabContext contextOf(const std::optional<FhirHospital>& hospital) {
    return {hospital, hospital ? hospital->fhirLink.value_or("") : std::string()};
}

// setWidget makes the scroll area the owner of content, which is why callers may create content
// without a parent.
QScrollArea* scrolled(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// takeAt hands over the layout item, so it is deleted here. The widget itself goes through
// deleteLater, so a row whose own click led to this call stays alive until its handler has
// returned. Stretches have no widget and are simply deleted.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// The separator keeps pairs apart that would join to the same text: title "a" with id "bc" differs
// from title "ab" with id "c".
std::string itemKey(const FhirHistoryItem& item) { return item.title + '\x1f' + item.id.value_or(""); }

} // namespace HIS_LOCAL
} // namespace

EmrFhirTab::EmrFhirTab(std::optional<std::string> patientId, std::optional<FhirHospital> hospital, QWidget* parent,
                       std::chrono::milliseconds pollInterval)
    : QWidget(parent), holder_(std::move(patientId), std::move(hospital)) {
    setObjectName(QStringLiteral("emrFhirTab"));
    holder_.setPollInterval(pollInterval);
    holder_.setCardViewMaker(fhirTabParts().cardView);
    // No member keeps this scope; render() finds it again with findContextScope and replaces its
    // value.
    new ContextScope<FhirTabContext>(this, HIS_LOCAL::contextOf(holder_.hospital()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buildList();
    row->addWidget(list_);
    handle_ = new PaneDragHandle(&theme::Tokens::tabBarBorder, this);
    handle_->setObjectName(QStringLiteral("fhirTabDragHandle"));
    // The drag changes only the provider's width; the column itself is resized by render().
    connect(handle_, &PaneDragHandle::dragged, this, [this](double dx) { holder_.onUpdateListWidth(dx); });
    row->addWidget(handle_);
    detail_ = new QStackedWidget(this);
    detail_->setObjectName(QStringLiteral("fhirTabDetail"));
    auto* notFound = new QWidget(detail_);
    auto* centre = new QVBoxLayout(notFound);
    auto* picture = new AppNotfound({}, notFound);
    picture->setObjectName(QStringLiteral("fhirTabNotFound"));
    picture->setFixedSize(kNotFoundSize, kNotFoundSize);
    centre->addWidget(picture, 0, Qt::AlignCenter);
    detail_->addWidget(notFound);
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("fhirTabCards"));
    // Reached later as cards_->layout(), which renderDetail() casts back to QVBoxLayout. The same
    // holds for table_.
    new QVBoxLayout(cards_);
    detail_->addWidget(HIS_LOCAL::scrolled(cards_, detail_));
    table_ = new QWidget;
    table_->setObjectName(QStringLiteral("fhirTabTable"));
    new QVBoxLayout(table_);
    detail_->addWidget(HIS_LOCAL::scrolled(table_, detail_));
    // The blank page, for a selection that has neither cards nor a table.
    detail_->addWidget(new QWidget(detail_));
    row->addWidget(detail_, 1);
    // Connected once every widget that render() touches exists. The direct call below then shows
    // the starting state before the search begins.
    connect(&holder_, &EmrFhirTabProvider::changed, this, &EmrFhirTab::render);
    attachRecord();
    render();
    (void)holder_.search();
}

// Stops the provider while the other members still exist; holder_ itself is destroyed after this
// body ends.
EmrFhirTab::~EmrFhirTab() { holder_.stop(); }

// Keeps the first record found, so it can be called again at no cost. If no scope above offers one
// yet, nothing changes and a later call tries again.
void EmrFhirTab::attachRecord() {
    if (holder_.hasRecord()) return;
    if (EmrProvider* const* record = findContext<EmrProvider*>(this)) holder_.setRecord(*record);
}

void EmrFhirTab::showEvent(QShowEvent* event) {
    // The tab may have been placed under a record since the constructor looked for one.
    attachRecord();
    holder_.setScreenShown(true);
    QWidget::showEvent(event);
}

void EmrFhirTab::hideEvent(QHideEvent* event) {
    holder_.setScreenShown(false);
    QWidget::hideEvent(event);
}

void EmrFhirTab::buildList() {
    const auto& t = theme::current();
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("fhirTabList"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(theme::margins(t.space.sm));
    column->setSpacing(t.space.sm);
    chosen_ = new QLabel(list_);
    chosen_->setObjectName(QStringLiteral("fhirTabChosen"));
    chosen_->setToolTip(translate("Chosen_hospital"));
    chosen_->setWordWrap(true);
    column->addWidget(chosen_);
    // When the hospital was handed in there is nothing to choose, and both button pointers stay
    // null.
    if (!holder_.hospitalGiven()) {
        auto* buttons = new QHBoxLayout;
        chooseHospital_ = new AppOutlinedButton(translate("Choose_hospital"), [this] {
            attachRecord();
            (void)holder_.chooseHospital();
        }, list_);
        chooseHospital_->setObjectName(QStringLiteral("fhirTabChooseHospital"));
        chooseBatch_ = new AppOutlinedButton(translate("Choose_batch"), [this] { (void)holder_.showBatchList(); }, list_);
        chooseBatch_->setObjectName(QStringLiteral("fhirTabChooseBatch"));
        buttons->addWidget(chooseHospital_);
        buttons->addWidget(chooseBatch_);
        column->addLayout(buttons);
    }
    column->addWidget(new AppDivider(1, list_));
    auto* dates = new QHBoxLayout;
    AppDatePicker::Options start;
    start.selectedDate = holder_.startDate();
    // The picker only reports the date; render() writes the provider's value back, so the provider
    // has the last word on what is shown.
    start.onChange = [this](std::optional<DateTime> date) { holder_.onChangeStartDate(date); };
    start_ = new AppDatePicker(std::move(start), nullptr, list_);
    start_->setObjectName(QStringLiteral("fhirTabStartDate"));
    AppDatePicker::Options end;
    end.selectedDate = holder_.endDate();
    end.onChange = [this](std::optional<DateTime> date) { holder_.onChangeEndDate(date); };
    end_ = new AppDatePicker(std::move(end), nullptr, list_);
    end_->setObjectName(QStringLiteral("fhirTabEndDate"));
    dates->addWidget(start_);
    dates->addWidget(end_);
    column->addLayout(dates);
    column->addWidget(new AppDivider(1, list_));
    loading_ = new AppLoadingAnimation(20, 20, list_);
    loading_->setObjectName(QStringLiteral("fhirTabLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);
    // The busy sign takes index 0 and the stretch index 1. render() inserts the appointment button
    // at index 1, which puts it between the two.
    statusRow_ = new QHBoxLayout;
    batchBusy_ = new AppLoadingAnimation(15, 15, list_);
    batchBusy_->setObjectName(QStringLiteral("fhirTabBatchBusy"));
    batchBusy_->setToolTip(translate("Batch_job_in_progress"));
    statusRow_->addWidget(batchBusy_);
    statusRow_->addStretch(1);
    column->addLayout(statusRow_);
    pollStopped_ = new FhirPollStopped([this] { holder_.retryPoll(); }, list_);
    column->addWidget(pollStopped_);
    column->addWidget(new AppDivider(1, list_));
    groups_ = new QWidget;
    groups_->setObjectName(QStringLiteral("fhirTabGroups"));
    groupLines_ = new QVBoxLayout(groups_);
    groupLines_->setContentsMargins(0, 0, 0, 0);
    groupLines_->setSpacing(t.space.xs);
    groupLines_->setAlignment(Qt::AlignTop);
    column->addWidget(HIS_LOCAL::scrolled(groups_, list_), 1);
}

void EmrFhirTab::render() {
    // The cast drops any fraction, so a width of 240.8 becomes 240 pixels.
    list_->setFixedWidth(int(holder_.listWidth()));
    const auto& hospital = holder_.hospital();
    chosen_->setText(translate("Chosen") + QStringLiteral(": ") +
                     QString::fromStdString(hospital ? hospital->name.value_or("") : std::string()));
    // Set before the button and the rows are rebuilt, so that views created further down find the
    // current hospital and link.
    if (auto* scope = findContextScope<FhirTabContext>(this)) scope->set(HIS_LOCAL::contextOf(hospital));
    start_->setSelectedDate(holder_.startDate());
    end_->setSelectedDate(holder_.endDate());
    loading_->setVisible(holder_.loading());
    // Once polling has stopped the busy sign goes away even if the job is not done, and the
    // stopped notice takes over.
    batchBusy_->setVisible(!holder_.batchJobDone() && !holder_.pollStopped());
    pollStopped_->setStopped(holder_.pollStopped(), holder_.pollError());
    // The button follows the hospital and the patient found there.
    const std::string appointmentKey =
        hospital ? hospital->id.value_or("") + '\x1f' + (holder_.patient() ? holder_.patient()->id.value_or("") : "")
                 : std::string();
    // Hospital "h1" without a patient gives "h1" plus the separator; when patient "p7" is found
    // the key grows and the button is replaced. With a hospital the key has at least the
    // separator, so it differs from the empty starting value and the first button gets made.
    if (!hospital || appointmentKey != shownAppointment_) {
        if (appointment_) appointment_->deleteLater();
        appointment_ = nullptr;
        if (hospital) {
            appointment_ = fhirTabParts().appointmentButton(holder_.patient(), list_);
            statusRow_->insertWidget(1, appointment_);
        }
        shownAppointment_ = appointmentKey;
    }
    renderGroups();
    renderDetail();
}

void EmrFhirTab::renderGroups() {
    HIS_LOCAL::clearLayout(groupLines_);
    for (const RecordExplorerHistory& group : holder_.groups()) {
        if (group.showAsTable) {
            // The count shown is the number of table rows in the group's first item, and 0 for a
            // group without items.
            const std::size_t rows = group.items.empty() ? 0 : group.items.front().tableRows.size();
            auto* line = new QPushButton(translate(group.title) + QStringLiteral(" (%1)").arg(rows), groups_);
            line->setObjectName(QStringLiteral("fhirTabGroupLine"));
            line->setFlat(true);
            line->setCursor(Qt::PointingHandCursor);
            // The lambda holds its own copy of the group, because the click comes long after the
            // loop variable is gone.
            connect(line, &QPushButton::clicked, this, [this, group] { holder_.selectGroup(group); });
            groupLines_->addWidget(line);
            continue;
        }
        const std::string title = group.title;
        groupLines_->addWidget(fhirTabParts().listTile(
            group, holder_.selectedItem(), [this](const FhirHistoryItem& item) { holder_.selectItem(item); },
            [this, title](bool expanded) { holder_.setGroupExpanded(title, expanded); }, groups_));
    }
}

// Chooses the page, an item with cards going before a table group, and fills it only if the key
// changed. This spares the open views a rebuild on unrelated changes.
void EmrFhirTab::renderDetail() {
    const auto& item = holder_.selectedItem();
    const auto& group = holder_.selectedGroup();
    std::string key;
    int page = HIS_LOCAL::nothing;
    if (!item && !group) {
        page = HIS_LOCAL::notFound;
    } else if (item && item->type == HistoryItemType::widget) {
        page = HIS_LOCAL::cards;
        key = "item\x1f" + HIS_LOCAL::itemKey(*item);
    } else if (group && group->showAsTable) {
        page = HIS_LOCAL::table;
        key = "group\x1f" + group->title;
        // With the row count in the key, a table that grows from 10 to 12 rows is rebuilt although
        // its title is the same.
        if (!group->items.empty()) key += '\x1f' + std::to_string(group->items.front().tableRows.size());
    }
    // Set before the key test, because the picture page and the blank page share the empty key and
    // differ only by index.
    detail_->setCurrentIndex(page);
    if (key == shownDetail_) return;
    shownDetail_ = key;
    HIS_LOCAL::clearLayout(cards_->layout());
    HIS_LOCAL::clearLayout(table_->layout());
    if (page == HIS_LOCAL::cards) {
        // A maker whose result is not a widget adds nothing to the page.
        for (const auto& make : item->views)
            if (auto* view = qobject_cast<QWidget*>(make(cards_))) cards_->layout()->addWidget(view);
        // Keeps the cards at the top. The stretch is a layout item too, so clearLayout() removes
        // it before the next fill.
        static_cast<QVBoxLayout*>(cards_->layout())->addStretch(1);
    } else if (page == HIS_LOCAL::table) {
        QWidget* view = fhirTabParts().groupTable(*group, table_);
        view->setProperty("groupTitle", QString::fromStdString(group->title));
        table_->layout()->addWidget(view);
        static_cast<QVBoxLayout*>(table_->layout())->addStretch(1);
    }
}

} // namespace his

#include "moc_emr_fhir_tab.cpp"
