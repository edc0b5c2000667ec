/*
 * Shows patient orders, pharmacy orders and care activities in three paged tables built on the
 * same pattern. Each constructor makes a card, fills meta_ through tableMeta, creates the table
 * over it and connects the provider's changed signal to render, which writes the page figures into
 * the shared meta_, sets the rows and refreshes the pager. User actions come back through
 * callbacks stored in meta_. The two order tables own their providers, while the activities table
 * works on a workspace handed in from outside. Dialogs and requests run as coroutines, which check
 * guarded pointers after a wait before they touch a widget again.
 */
#include "ui/nursing/nursing_order_tables.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/table/table_row.h"
#include "core/base/json.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/net/reply_message.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/common/toast.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/nursing/ward_drug_dialogs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using OrderRow = LcNursingPatientOrders;
namespace C = WorkListColumns;

constexpr int kRowHeight = 34;
// Room for the toolbar, the header and a handful of rows.
constexpr int kGridHeight = 300;
constexpr double kActionWidth = 40;
// menuItems reads this as UTF-8, so the literal has to be encoded that way in the program.
constexpr const char* kCheckMark = "\u2713 ";

// An action with an icon and no label; the colour is stored as its packed ARGB value.
AppTableCellActionMeta iconAction(uint glyph, const QColor& color, TableRowCallback onTap) {
    AppTableCellActionMeta action;
    action.width = 30;
    action.height = 30;
    action.iconSize = 15;
    action.icon = glyph;
    action.color = color.rgba();
    action.onTap = std::move(onTap);
    return action;
}

// The column has no key and no title because it shows no data, and for the same reason it is left
// out of the search.
AppTableColumnMeta actionColumn(AppTableCellActionMeta action) {
    AppTableColumnMeta column = readOnlyColumn("", "", K::action, kActionWidth);
    column.disableSearch = true;
    column.actions = std::vector<AppTableCellActionMeta>{std::move(action)};
    return column;
}

// The callback may be empty, as for the entries that are shown but disabled.
AppTableCellActionMeta rowAction(const char* label, uint glyph, TableRowCallback onTap) {
    AppTableCellActionMeta action;
    action.label = label;
    action.icon = glyph;
    action.onTap = std::move(onTap);
    return action;
}

// The note as plain text: tags dropped, the common entities spelled out.
QString plainNote(const std::optional<std::string>& note) {
    // No note gives an empty text, so the cell stays blank.
    if (!note) return {};
    QString text = QString::fromStdString(*note);
    // Tags that end a line become a space before the others are removed, otherwise words would run
    // together: "<p>one</p><p>two</p>" gives "one two" and not "onetwo". Both expressions are
    // static, so they are built once and not for each cell.
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/p|/div|/li)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.replace(breaks, QStringLiteral(" "));
    text.remove(tags);
    // Entities are decoded only after the tags are gone. Done earlier, "&lt;5 mg&gt;" would turn
    // into "<5 mg>" and be removed as a tag.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" ends as the text
    // "&lt;", while decoding it first would go on to make "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Trims the ends and folds runs of white space, including the spaces put in above, into one.
    return text.simplified();
}

// Gives owner its layout with the card as the only item, so it is to be called once per owner. The
// card starts without content; the caller sets the table as its child afterwards, because the
// table needs the card as its parent.
AppCard* tableCard(const char* title, QWidget* action, QWidget* owner) {
    auto* card = new AppCard(nullptr, translate(title), action, theme::cardPadding(), owner);
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    return card;
}

StatusCard::Options chipLook() {
    StatusCard::Options look;
    look.padding = QMargins(8, 2, 8, 2);
    return look;
}

// A missing status and one the table of labels does not know both give an empty text, not an
// error.
QString activityLabel(const std::optional<std::string>& status) {
    if (!status) return {};
    return nursingActivityStatus().label(*status).value_or(QString());
}

// The colour is looked up by the status in lower case, while the label above uses it as stored. A
// status without a colour of its own is blue.
QColor activityColor(const std::optional<std::string>& status) {
    const std::string lower = QString::fromStdString(status.value_or("")).toLower().toStdString();
    return QColor::fromRgba(nursingActivityStatusColor().find(lower).value_or(material::kBlue));
}

// The kind as the interface language names it; the row keeps its own word.
AppTableColumnMeta orderTypeColumn() {
    AppTableColumnMeta column = recordColumn<OrderRow>("orderType", "Order_type", &OrderRow::orderType);
    column.cellText = [](const TableRow& row) {
        const OrderRow* order = row.as<OrderRow>();
        const std::string kind = order ? order->orderType.value_or("") : "";
        // "Care Plan" is mapped by hand because its translation key is spelled differently; other
        // kinds serve as their own key. Only the shown text is translated, since viewOrder
        // compares the stored word and would no longer match a translated one.
        return kind == "Care Plan" ? translate("Care_plan") : (kind.empty() ? QString() : translate(kind));
    };
    return column;
}

// The patient and the visit are passed in separately, and the order goes along whole as JSON.
Json prescriptionArguments(const std::string& patientId, const std::string& visitId, const OrderRow& row) {
    Json arguments = Json::object();
    arguments["dialogType"] = "view";
    arguments["patientId"] = patientId;
    arguments["visitId"] = visitId;
    arguments["prescription"] = row.objectJson();
    return arguments;
}

Json radiologyArguments(const OrderRow& row) {
    Json arguments = Json::object();
    arguments["dialogType"] = "view";
    // Without a service the key is still present and holds a JSON null.
    arguments["service"] = row.service ? *row.service : Json();
    arguments["order"] = row.objectJson();
    return arguments;
}

} // namespace HIS_LOCAL
} // namespace

// meta_ is made before the table and shared with it, so render can later change the page figures
// in place without building a new table.
PatientOrderTable::PatientOrderTable(std::string patientId, std::string visitId, QWidget* parent)
    : QWidget(parent), provider_(std::move(patientId), std::move(visitId)) {
    setObjectName(QStringLiteral("patientOrderTable"));
    card_ = HIS_LOCAL::tableCard("Patient Order", nullptr, this);
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("patientOrderGrid"));
    table_->setMinimumHeight(kBodyHeight - 60);
    card_->setChild(table_);
    connect(&provider_, &PatientOrdersProvider::changed, this, &PatientOrderTable::render);
    render();
}

std::shared_ptr<AppTableMeta> PatientOrderTable::tableMeta() {
    using namespace HIS_LOCAL;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_patient_order_table";
    meta->rowHeight = kRowHeight;
    meta->itemCount = PatientOrdersProvider::kRowsPerPage;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->showPagination = true;
    // The callbacks live in a shared object that may outlast this widget, so they hold a guarded
    // pointer and do nothing once it is gone.
    QPointer<PatientOrderTable> self(this);
    // Turning a page redraws directly, because the provider's rows are all at hand and render only
    // cuts out another piece of them.
    meta->onChangePage = [self](int page) {
        if (!self) return;
        self->provider_.onChangePage(page);
        self->render();
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setFilter(filter);
    };
    // viewOrder and onEdit take the order by value. Their coroutines can wait on a dialog while
    // the table replaces its rows, and a reference into those rows would then dangle.
    const TableRowCallback view = onRow<OrderRow>([self](const OrderRow& row) {
        if (self) (void)self->viewOrder(row);
    });
    const TableRowCallback edit = onRow<OrderRow>([self](const OrderRow& row) {
        if (self) (void)self->onEdit(row);
    });
    const auto& t = theme::current();
    meta->columns = C::numbered({
        {0, recordColumn<OrderRow>("date", "Date", &OrderRow::date, K::datetime, 180)},
        {1, recordColumn<OrderRow>("orderID", "Order ID", &OrderRow::orderID)},
        {2, orderTypeColumn()},
        {3, recordColumn<OrderRow>("description", "Description", &OrderRow::description)},
        {4, recordColumn<OrderRow>("practitioner/fullName", "Doctor",
                                [](const OrderRow& o) { return o.practitioner ? std::optional<std::string>(o.practitioner->fullName()) : std::nullopt; })},
        {5, C::status(recordColumn<OrderRow>("status", "Status", &OrderRow::status, K::status))},
        {11, actionColumn(iconAction(Glyph::viewOrder, t.brandText, view))},
        {9, actionColumn(iconAction(Glyph::editOrder, t.brandText, edit))},
        // No patient order is ever deleted: the red column opens the status dialog as well.
        {10, actionColumn(iconAction(Glyph::bacteria, t.danger, edit))},
    });
    return meta;
}

// Cuts the current page out of the provider's full list. The page counts from 0.
void PatientOrderTable::render() {
    const auto& rows = provider_.rows();
    const int perPage = PatientOrdersProvider::kRowsPerPage;
    const int count = int(rows.size());
    // Division rounded up: with 10 rows a page, 21 orders give (21 + 9) / 10 = 3 pages, and no
    // orders give 0.
    const int pages = (count + perPage - 1) / perPage;
    // Keeps the page inside the list after it has shrunk, for example through a filter: page 5 of
    // 3 pages becomes 2. The inner max turns the -1 of an empty list into 0.
    const int page = std::min(provider_.page(), std::max(0, pages - 1));
    meta_->page = page;
    meta_->totalCount = count;
    meta_->totalPage = pages;
    TableRows shown;
    // The upper bound stops at the last order. In the example above, page 2 runs from 20 up to but
    // not including 21 and shows one row.
    for (int i = page * perPage; i < std::min(count, (page + 1) * perPage); ++i) shown.push_back(TableRow::of(rows[std::size_t(i)]));
    table_->setRows(std::move(shown));
    // The table may have no pager, hence the check. The refresh comes after the new figures are in
    // meta_.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// The stored kind decides which dialog opens. A kind not named here, such as "Care Plan", or a
// missing one ends the call without a dialog.
QCoro::Task<void> PatientOrderTable::viewOrder(LcNursingPatientOrders row) {
    const std::string kind = row.orderType.value_or("");
    if (kind == "Medication") {
        const Json arguments = HIS_LOCAL::prescriptionArguments(provider_.patientId(), provider_.visitId(), row);
        (void)co_await openDialogFrom(this, orders_dialogs::kPrescriptionOrder, arguments);
    } else if (kind == "Radiology") {
        const Json arguments = HIS_LOCAL::radiologyArguments(row);
        (void)co_await openDialogFrom(this, orders_dialogs::kRadiologyOrder, arguments);
    } else if (kind == "Laboratory") {
        auto* dialog = new DivavEduvAlertDialog(window());
        dialog->setObjectName(QStringLiteral("patientOrderLabView"));
        dialog->setBodyWidthFactor(0.8);
        dialog->setBarrierDismissible(false);
        (void)co_await showModal(dialog);
    }
}

QCoro::Task<void> PatientOrderTable::onEdit(LcNursingPatientOrders row) {
    std::vector<DropdownItem> items;
    // Each choice carries the translated word for display and the stored word as its value.
    for (const std::string& choice : PatientOrdersProvider::statusChoices(row))
        items.emplace_back(translate(choice.c_str()), QString::fromStdString(choice));
    auto* dialog = new DivavEduvAlertDialog(window(), translate("Choose_status"));
    dialog->setObjectName(QStringLiteral("patientOrderStatusDialog"));
    dialog->setBarrierDismissible(false);
    dialog->setBodyWidthFactor(0.25);
    AppDropdown::Options look;
    look.label = translate("Status");
    // A third of the window, but at least 200: a window of 1500 gives 500, while one of 480 would
    // give 160 and is raised to 200.
    look.width = std::max(200, window()->width() / 3);
    auto* choice = new AppDropdown(std::move(items), [](const std::optional<QString>&) {}, look, nullptr, dialog->body());
    choice->setObjectName(QStringLiteral("patientOrderStatusChoice"));
    dialog->addChild(choice);
    // The button belongs to the dialog it closes, so it reaches the dialog through a guarded
    // pointer.
    QPointer<DivavEduvAlertDialog> shown(dialog);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [shown] {
        if (shown) shown->leave();
    }, dialog);
    cancel->setObjectName(QStringLiteral("patientOrderStatusCancel"));
    // The status of an order is not changed from the ward: Save has no call.
    auto* save = new AppSolidButton(translate("Save"), {}, dialog);
    save->setObjectName(QStringLiteral("patientOrderStatusSave"));
    save->setEnabled(false);
    save->setToolTip(translate("Not_available"));
    dialog->setActions({cancel, save});
    (void)co_await showModal(dialog);
}

// The add button is built before the card, because tableCard takes it as the action of the card's
// heading.
PharmacyOrderTable::PharmacyOrderTable(std::optional<std::string> visitId, QWidget* parent)
    : QWidget(parent), provider_(std::move(visitId)) {
    setObjectName(QStringLiteral("pharmacyOrderTable"));
    QPointer<PharmacyOrderTable> self(this);
    AppIconButton::Options look;
    look.color = theme::current().success;
    look.iconSize = 20;
    look.width = 30;
    look.height = 30;
    look.tooltip = translate("Add_pharmacy_order");
    auto* actions = new QWidget(this);
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 10, 0);
    add_ = new AppIconButton(Glyph::plus, [self] {
        if (self) (void)self->onAddOrder();
    }, look, actions);
    add_->setObjectName(QStringLiteral("pharmacyOrderAdd"));
    // Decided once, when the table is made: without a visit there is nothing to attach an order
    // to. onAddOrder tests the same condition again.
    add_->setEnabled(provider_.hasVisit());
    line->addWidget(add_);
    card_ = HIS_LOCAL::tableCard("Order to Pharmacy/Inventory", actions, this);
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("pharmacyOrderGrid"));
    table_->setMinimumHeight(HIS_LOCAL::kGridHeight);
    card_->setChild(table_);
    connect(&provider_, &NursePharmacyOrdersProvider::changed, this, &PharmacyOrderTable::render);
    render();
}

std::shared_ptr<AppTableMeta> PharmacyOrderTable::tableMeta() {
    using namespace HIS_LOCAL;
    using T = StockPicking;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_pharmacy_order_table";
    meta->rowHeight = kRowHeight;
    meta->itemCount = NursePharmacyOrdersProvider::kPageSize;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->showPagination = true;
    QPointer<PharmacyOrderTable> self(this);
    // Unlike the patient orders, no render is called here; the table is redrawn when the provider
    // emits changed.
    meta->onChangePage = [self](int page) {
        if (self) (void)self->provider_.onChangePage(page);
    };
    AppTableColumnMeta note = recordColumn<T>("note", "Description", [](const T& p) { return p.note(); });
    // Only the displayed text is stripped of its markup; the column's own value remains the note
    // as it came.
    note.cellText = [](const TableRow& row) {
        const T* picking = row.as<T>();
        return picking ? HIS_LOCAL::plainNote(picking->note()) : QString();
    };
    meta->columns = C::numbered({
        {0, recordColumn<T>("date", "Date", [](const T& p) { return p.date(); }, K::datetime, 160)},
        {1, recordColumn<T>("name", "Reference", [](const T& p) { return p.name(); })},
        {2, std::move(note)},
        {3, readOnlyColumn("quantity", "Qty", K::string, 50)},
        {4, recordColumn<T>("creatorName", "Ordered By", [](const T& p) { return p.creatorName(); })},
        {5, C::status(recordColumn<T>("state", "Status", [](const T& p) { return p.state(); }, K::status))},
    });
    // Called with a row to make its list of actions. A row that holds no picking gets an empty
    // list.
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* picking = row.as<T>();
        if (!picking) return actions;
        // Viewing and changing a picking happen in the ERP.
        AppTableCellActionMeta view = rowAction("View", Glyph::consultation, {});
        view.enabled = false;
        view.tooltip = "Not_available";
        AppTableCellActionMeta edit = rowAction("Edit", Glyph::editOrder, {});
        edit.enabled = false;
        edit.tooltip = "Not_available";
        // The copy goes into the callback, so Delete acts on the picking the menu was made for
        // even if the rows have been replaced meanwhile.
        const StockPicking chosen = *picking;
        AppTableCellActionMeta remove = rowAction("Delete", Glyph::bacteria, [self, chosen](const TableRow&) {
            if (self) (void)self->deleteOrder(chosen);
        });
        actions.push_back(std::move(view));
        actions.push_back(std::move(edit));
        actions.push_back(std::move(remove));
        return actions;
    };
    return meta;
}

// The provider's pickings are shown whole, without the cutting done for patient orders, and the
// page and the counts are taken from the provider too.
void PharmacyOrderTable::render() {
    meta_->page = provider_.page();
    meta_->totalCount = provider_.totalCount();
    meta_->totalPage = provider_.pageCount();
    TableRows rows;
    for (const StockPicking& picking : provider_.pickings()) rows.push_back(TableRow::of(picking));
    table_->setRows(std::move(rows));
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// Asks first, then deletes, then reports: a short toast on success, a popup on failure. The
// picking is held by value, as it must last through both waits.
QCoro::Task<void> PharmacyOrderTable::deleteOrder(StockPicking picking) {
    QPointer<PharmacyOrderTable> self(this);
    const QString question = QStringLiteral("Delete_picking_confirm");
    const QString title = QStringLiteral("Confirmation");
    const std::optional<bool> sure = co_await PopupFactory::showConfirmation(this, title, question);
    // A dialog closed without an answer gives no value and counts as a no, just like an explicit
    // false. The table may also have been destroyed while the question was open.
    if (!self || !sure || !*sure) co_return;
    const ResponseHelper<NoResult> reply = co_await self->provider_.deleteOrder(picking.id.value_or(""));
    if (!self) co_return;
    if (reply.isSuccess) {
        Toast::success(translate("Order deleted successfully"));
        co_return;
    }
    // The reply's own message is preferred, with the general word as a fallback.
    const QString message = replyMessageOr(reply, translate("Error"));
    co_await PopupFactory::showError(self, message);
}

// The list is searched again only when the dialog reports a saved order; cancelling leaves it as
// it is.
QCoro::Task<void> PharmacyOrderTable::onAddOrder() {
    if (!provider_.hasVisit()) co_return;
    QPointer<PharmacyOrderTable> self(this);
    const bool saved = co_await showAddPharmacyOrder(this, provider_.visitId());
    if (self && saved) (void)self->provider_.searchStockPicking();
}

// StatusCard reads task.status before the task is moved into task_. This order is fixed by the
// language, as a base class is initialised before the members, so the moved-from task is not read.
ActivityStatusChip::ActivityStatusChip(CarePlanTask task, QPointer<NursingProvider> workspace, QWidget* parent)
    : StatusCard(HIS_LOCAL::activityLabel(task.status), HIS_LOCAL::activityColor(task.status), HIS_LOCAL::chipLook(), parent),
      task_(std::move(task)), workspace_(std::move(workspace)) {
    setObjectName(QStringLiteral("activityStatusChip"));
    setCursor(Qt::PointingHandCursor);
}

// The stored key travels as the value and the label is what the user sees. The current status gets
// the check mark in front; a task without a status matches no key, so no entry is marked.
std::vector<DropdownItem> ActivityStatusChip::menuItems() const {
    std::vector<DropdownItem> items;
    for (const auto& [key, label] : nursingActivityStatus().rows()) {
        const bool current = task_.status == key;
        items.emplace_back(current ? QString::fromUtf8(HIS_LOCAL::kCheckMark) + label : label, QString::fromStdString(key));
    }
    return items;
}

void ActivityStatusChip::openMenu() {
    // Without an id no task could be named in the request, so the menu does not open.
    if (task_.id.value_or("").empty()) return;
    QPointer<ActivityStatusChip> self(this);
    // The menu opens 35 pixels below the chip's top edge, given in screen coordinates. The chip
    // can be deleted while the menu is open, so the choice is dropped if it is gone.
    ContextMenuPort::current().open(this, menuItems(), mapToGlobal(QPoint(0, 35)), [self](const QString& value) {
        if (self) (void)self->choose(value.toStdString());
    });
}

QCoro::Task<void> ActivityStatusChip::choose(std::string status) {
    if (!workspace_) co_return;
    // The chip goes with the table's next rebuild; the popups hang off its window.
    QPointer<QWidget> over(window());
    // The chip's members are read only up to this wait. Afterwards the chip may no longer exist,
    // so the code below keeps to the reply and the window pointer and must not use task_ or
    // workspace_.
    const ResponseHelper<NoResult> reply = co_await workspace_->changeActivityStatus(task_.id.value_or(""), status);
    if (!over) co_return;
    if (reply.isSuccess) {
        const QString done = translate("Successfully");
        co_await PopupFactory::showSuccess(over, done);
        co_return;
    }
    const QString message = replyMessageOr(reply, translate("Error"));
    co_await PopupFactory::showError(over, message);
}

void ActivityStatusChip::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the chip does not open the menu, so a press can be called off by dragging
    // away: on a chip 80 wide, a release at x = 95 goes to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        openMenu();
        return;
    }
    StatusCard::mouseReleaseEvent(event);
}

// The workspace must not be null, since its start date is read at once. Later use goes through
// guarded pointers, because the workspace is not owned here and may go first. The calendar is
// built before the card, which takes it as its action.
ActivitiesTable::ActivitiesTable(NursingProvider* workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("activitiesTable"));
    QPointer<NursingProvider> holder(workspace);
    period_ = new AppSimpleCalendar(workspace->startDate(), std::nullopt,
                                    [holder](const DateTime& start, const DateTime& end) {
                                        if (holder) holder->onChangeDate(start, end);
                                    },
                                    this);
    period_->setObjectName(QStringLiteral("activitiesPeriod"));
    card_ = HIS_LOCAL::tableCard("Activities Table", period_, this);
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("activitiesGrid"));
    table_->setMinimumHeight(HIS_LOCAL::kGridHeight + 60);
    card_->setChild(table_);
    connect(workspace, &NursingProvider::changed, this, &ActivitiesTable::render);
    render();
}

std::shared_ptr<AppTableMeta> ActivitiesTable::tableMeta() {
    using namespace HIS_LOCAL;
    using T = CarePlanTask;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_activities_table";
    meta->rowHeight = kRowHeight;
    meta->itemCount = NursingProvider::kCount;
    meta->showSearch = true;
    meta->showSummary = false;
    meta->showPagination = true;
    meta->filter = std::make_shared<BaseFilter>();
    // These callbacks hold the workspace and not the table. A new page or filter goes straight to
    // it, and the table follows through the changed signal.
    QPointer<NursingProvider> holder = workspace_;
    meta->onChangePage = [holder](int page) {
        if (holder) holder->onChangeActivityPage(page);
    };
    meta->onFilterChanged = [holder](const BaseFilter& filter) {
        if (holder) holder->setActivitiesFilter(filter);
    };
    AppTableColumnMeta status = C::sized(C::unsearched(recordColumn<T>("status", "Status", &T::status)), 150);
    // Replaces the status text with a clickable chip holding its own copy of the task. The cell is
    // made without a parent, so whoever calls the builder has to take it over. A row of another
    // type gets no widget.
    status.cellBuilder = [holder](const TableRow& row) -> QObject* {
        const T* task = row.as<T>();
        if (!task) return nullptr;
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("activityStatusCell"));
        cell->setFixedHeight(40);
        auto* centred = new QHBoxLayout(cell);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(new ActivityStatusChip(*task, holder, cell), 0, Qt::AlignCenter);
        return cell;
    };
    meta->columns = C::numbered({
        {0, C::sized(recordColumn<T>("scheduledDateTime", "Date", &T::scheduledDate, K::datetime), 180)},
        {6, C::sized(recordColumn<T>("service/name", "Service", [](const T& t) { return nested(t.service, &Service::name); }), 150)},
        {1, C::unsearched(readOnlyColumn("nursingCarePlan/goal", "Care_plan"))},
        {2, recordColumn<T>("id", "Activity ID", &T::id)},
        {3, recordColumn<T>("description", "Description", &T::note)},
        {4, std::move(status)},
        {5, C::sized(recordColumn<T>("performedById", "Performed By",
                                     [](const T& t) { return t.practitioner ? std::optional<std::string>(t.practitioner->fullName()) : std::nullopt; }),
                     150)},
    });
    return meta;
}

// Counts the rows the table holds now, not the workspace's total over its pages.
int ActivitiesTable::rowCount() const { return table_->model().rowCount(); }

void ActivitiesTable::render() {
    if (!workspace_) return;
    // The start date belongs to the workspace, so the calendar is brought in line with it on each
    // change instead of keeping a date of its own.
    period_->sync(workspace_->startDate());
    meta_->page = workspace_->page();
    meta_->totalPage = workspace_->totalPage();
    meta_->totalCount = workspace_->totalCount();
    TableRows rows;
    for (const CarePlanTask& task : workspace_->activities()) rows.push_back(TableRow::of(task));
    table_->setRows(std::move(rows));
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_nursing_order_tables.cpp"
