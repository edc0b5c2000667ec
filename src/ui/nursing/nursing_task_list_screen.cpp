/*
 * Shows one day's care-plan tasks as a paged table and lets a nurse change a task's status from
 * its row. The screen owns the provider, and the toolbar, pager, filter and chips only call into
 * it. The provider answers with its changed signal, on which render() copies day, page counts,
 * tasks and loading state back into the widgets. Each chip holds its own copy of the task and a
 * guarded pointer to the provider, so it depends on neither the row nor the screen staying alive.
 */
#include "ui/nursing/nursing_task_list_screen.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/base/json.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using T = CarePlanTask;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

constexpr int kRowHeight = 34;
constexpr const char* kCheckMark = "\u2713 ";

StatusCard::Options chipLook() {
    StatusCard::Options look;
    look.padding = QMargins(8, 2, 8, 2);
    return look;
}

} // namespace HIS_LOCAL
} // namespace

// The label and colour are read from the parameter before the task is moved into task_: the base
// class is initialised ahead of the members, so the status is still there when StatusCard needs
// it.
TaskStatusChip::TaskStatusChip(CarePlanTask task, QPointer<NurseTaskListProvider> list, QWidget* parent)
    : StatusCard(taskStatusLabel(task.status), QColor::fromRgba(taskStatusColor(task.status)), HIS_LOCAL::chipLook(), parent),
      task_(std::move(task)), list_(std::move(list)) {
    setObjectName(QStringLiteral("taskStatusChip"));
    setCursor(Qt::PointingHandCursor);
}

// Goes through the provider's status choices in their order and puts the translated label next to
// the raw word, which is what the menu hands back. For a task whose status equals the second
// choice, only the second entry gets the check mark. A status that matches no choice leaves all
// entries unmarked.
std::vector<DropdownItem> TaskStatusChip::menuItems() const {
    std::vector<DropdownItem> items;
    for (const std::string& word : NurseTaskListProvider::statusChoices()) {
        const QString label = taskStatusLabel(word);
        const bool current = task_.status == word;
        // The mark is stored as UTF-8 bytes, hence fromUtf8 before the label is appended.
        items.emplace_back(current ? QString::fromUtf8(HIS_LOCAL::kCheckMark) + label : label, QString::fromStdString(word));
    }
    return items;
}

// Opens the menu at the chip's lower left corner. The callback captures the id and the guarded
// list rather than the chip, because a render while the menu is open may replace the rows and the
// chip with them.
void TaskStatusChip::openMenu() {
    const std::string taskId = task_.id.value_or("");
    // A task without an id, or with an empty one, cannot be addressed in a status change, so no
    // menu is offered.
    if (taskId.empty()) return;
    QPointer<NurseTaskListProvider> list = list_;
    ContextMenuPort::current().open(this, menuItems(), mapToGlobal(rect().bottomLeft()), [list, taskId](const QString& value) {
        // The result of the change is dropped here; the chip does not alter its own label, and a
        // new status shows once the provider signals and the rows are set again.
        if (list) (void)list->changeActivityStatus(taskId, value.toStdString());
    });
}

// Acts on release, and only if the left button is let go inside the chip, so dragging off it
// cancels the press. The event is accepted before the menu opens, which keeps it from travelling
// on to the parent widgets.
void TaskStatusChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        openMenu();
        return;
    }
    StatusCard::mouseReleaseEvent(event);
}

// The order matters: buildToolbar() creates day_, then meta_ and table_ are made, and render()
// uses all three without a null check. The closing render() fills the widgets from the provider's
// present state without waiting for a first changed signal.
NursingTaskListScreen::NursingTaskListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingTaskListScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    column->addWidget(buildToolbar(this));
    meta_ = tableMeta();
    AppTable::Options options;
    options.title = translate("Task_list");
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("nurseTaskTableCard"));
    table_ = new AppTable(meta_, std::move(options), card);
    table_->setObjectName(QStringLiteral("nurseTaskTable"));
    card->setChild(table_);
    column->addWidget(card, 1);
    connect(&provider_, &NurseTaskListProvider::changed, this, &NursingTaskListScreen::render);
    render();
}

QWidget* NursingTaskListScreen::buildToolbar(QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("nurseTaskToolbar"));
    auto* row = new QWidget(card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(t.space.md);
    // The buttons capture the provider by plain pointer; it is a member of this screen, and the
    // buttons are the screen's descendants.
    NurseTaskListProvider* list = &provider_;
    auto* today = new AppTextButton(translate("today"), [list] { list->todayDate(); }, row);
    today->setObjectName(QStringLiteral("nurseTaskToday"));
    line->addWidget(today);
    day_ = new DateChange([list] { list->subtractDate(); }, [list] { list->addDate(); }, row);
    day_->setObjectName(QStringLiteral("nurseTaskDay"));
    line->addWidget(day_);
    line->addStretch(1);
    // The coroutine takes a guarded pointer to the screen, so a press that runs after the screen
    // has gone does nothing.
    QPointer<NursingTaskListScreen> self(this);
    auto* setup = new AppSolidButton(translate("Setup_tasks"), [self]() -> QCoro::Task<void> {
        // The list is not searched again: a nursing task is not a care-plan task.
        if (self) (void)co_await PopupFactory::showCreateNursingTask(self);
    }, row);
    setup->setObjectName(QStringLiteral("nurseTaskSetup"));
    line->addWidget(setup);
    card->setChild(row);
    return card;
}

// Describes the table and routes page and filter changes to the provider. The same object is kept
// in meta_, where render() later writes the page figures.
std::shared_ptr<AppTableMeta> NursingTaskListScreen::tableMeta() {
    using namespace HIS_LOCAL;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_task_table";
    meta->rowHeight = kRowHeight;
    meta->itemCount = NurseTaskListProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->filter = std::make_shared<BaseFilter>();
    meta->auditPath = NurseTaskListProvider::kAuditPath;
    NurseTaskListProvider* list = &provider_;
    meta->onChangePage = [list](int page) { list->onChangePage(page); };
    meta->onFilterChanged = [list](const BaseFilter& filter) { list->onChangeFilter(filter); };

    AppTableColumnMeta practitioner = recordColumn<T>("practitioner/fullName", "Practitioner",
                                                      [](const T& t) { return nested(t.practitioner, &Practitioner::fullName); });
    // The column displays the nested full name, while its search is directed at the practitioner
    // object.
    practitioner.searchObj = "practitioner";
    AppTableColumnMeta status = C::unsearched(C::sized(recordColumn<T>("status", "Status", &T::status), 150));
    QPointer<NurseTaskListProvider> guarded(list);
    // Builds the status cell as a chip centred in a plain widget, so the chip keeps its own size
    // instead of filling the 150 px column. A row that holds no CarePlanTask gets no widget.
    status.cellBuilder = [guarded](const TableRow& row) -> QObject* {
        const T* task = row.as<T>();
        if (!task) return nullptr;
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("taskStatusCell"));
        auto* centred = new QHBoxLayout(cell);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(new TaskStatusChip(*task, guarded, cell), 0, Qt::AlignCenter);
        return cell;
    };
    meta->columns = C::numbered({
        {0, C::sized(C::rowNumber("№"), 50)},
        {1, C::sized(recordColumn<T>("scheduledDate", "Date", &T::scheduledDate, K::datetime), 160)},
        {2, std::move(practitioner)},
        {25, C::unsearched(C::sized(recordColumn<T>("patient/imagePath", "Profile", [list](const T& t) {
             // The patient is looked up through the provider, not read from the task's own fields.
             // If none is found, both this column and the name column give no value.
             const Patient* patient = list->patientOf(t);
             return patient ? patient->imagePath : std::nullopt;
         }, K::avatar), 30))},
        {12, C::unsearched(recordColumn<T>("patient/fullName", "Patient", [list](const T& t) {
             const Patient* patient = list->patientOf(t);
             return patient ? std::optional<std::string>(patient->fullName()) : std::nullopt;
         }))},
        {11, recordColumn<T>("service/name", "Service", [](const T& t) { return nested(t.service, &Service::name); })},
        {14, C::unsearched(recordColumn<T>("service/dose", "Dose", [](const T& t) { return t.service ? t.service->dose() : Json(); }))},
        {6, recordColumn<T>("note", "Description", &T::note)},
        {8, std::move(status)},
    });
    return meta;
}

// Copies the provider's state into the widgets. The page figures are written into the shared meta
// first, and the pager is refreshed last so that it reads the new ones; the pager is skipped if
// the table has none.
void NursingTaskListScreen::render() {
    day_->setDate(provider_.day());
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const CarePlanTask& task : provider_.tasks()) rows.push_back(TableRow::of(task));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_nursing_task_list_screen.cpp"
