/*
 * Connects a table to a holder of appointment pages. The holder's rows and paging values flow into
 * the table whenever it emits changed, and a page chosen in the table goes back to the holder as a
 * request. The remaining functions supply what dialogs need around such a table: its height and
 * some shared appointment columns.
 */
#include "ui/emr/appointment_pages_table.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "core/appointment/appointment.h"
#include "core/base/date_extensions.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/orders/table_reference_sources.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"

namespace his {

namespace {
namespace HIS_LOCAL {

TableRows appointmentRows(const std::vector<Appointment>& appointments) {
    TableRows rows;
    rows.reserve(appointments.size());
    for (const Appointment& appointment : appointments) rows.push_back(TableRow::of(appointment));
    return rows;
}

// Writes the paging values into the table's shared meta first, because the page bar is refreshed
// from there at the end. A table without a page bar skips that last step.
void showPages(AppTable* table, const PatientAppointmentPages& pages) {
    AppTableMeta& meta = *table->holder().sharedMeta();
    meta.page = pages.page();
    meta.totalCount = pages.total();
    meta.totalPage = pages.totalPage();
    table->setRows(appointmentRows(pages.appointments()));
    table->setLoading(pages.isLoading());
    if (table->pagination()) table->pagination()->refresh();
}

} // namespace HIS_LOCAL
} // namespace

AppTable* makeAppointmentPagesTable(PatientAppointmentPages& pages, std::shared_ptr<AppTableMeta> meta, int height,
                                    QWidget* parent) {
    // The meta is filled before the table is constructed from it, so the table starts with the
    // right page size and totals.
    meta->itemCount = pages.pageSize();
    meta->showPagination = true;
    meta->page = pages.page();
    meta->totalCount = pages.total();
    meta->totalPage = pages.totalPage();
    // Becomes null when the holder is destroyed, which turns the callbacks below into no-ops if
    // the table outlives it.
    const QPointer<PatientAppointmentPages> holder(&pages);
    meta->onChangePage = [holder](int page) {
        // Not awaited: the new page reaches the table through the changed signal.
        if (holder) (void)holder->onChangePage(page);
    };
    AppTable::Options options;
    options.isLoading = pages.isLoading();
    options.references = repositoryReferenceSources();
    options.height = height;
    auto* table = new AppTable(std::move(meta), std::move(options), parent);
    // The table is the connection's context object, so Qt drops the connection when the table is
    // destroyed and the raw pointer captured here is not used afterwards.
    QObject::connect(&pages, &PatientAppointmentPages::changed, table, [table, holder] {
        if (holder) HIS_LOCAL::showPages(table, *holder);
    });
    // Shows what the holder already has, since no signal may be due.
    HIS_LOCAL::showPages(table, pages);
    return table;
}

QSize coveredSize(const QWidget* host) {
    if (host) return host->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is invalid, with a height of -1; appointmentTableHeight then falls
    // back to its minimum.
    return screen ? screen->availableGeometry().size() : QSize();
}

int appointmentTableHeight(int coveredHeight, int frame, int rowHeight) {
    // With a frame of 300 and rows of 34, a covered height of 800 gives 500, while 400 leaves just
    // 100 and is raised to 136.
    return std::max(coveredHeight - frame, rowHeight * 4);
}

namespace AppointmentColumns {

using A = Appointment;

AppTableColumnMeta slotDate(std::optional<double> width) {
    return recordColumn<A>("appointmentSlot/slotFullDate", "Date", [](const A& a) {
        const auto& slot = a.appointmentSlot;
        // An appointment without a slot, or a slot without a start, gives an empty text.
        return slot && slot->startDateTime ? DateTimeFormatting::formatPattern(*slot->startDateTime, "yyyy-MM-dd HH:mm")
                                           : std::string();
    }, EnumTableColumnType::string, width);
}

AppTableColumnMeta status() {
    AppTableColumnMeta column = recordColumn<A>("status", "Status", &A::status, EnumTableColumnType::status);
    column.colors = appointmentStatusColor();
    return column;
}

AppTableColumnMeta notes() {
    AppTableColumnMeta column = recordColumn<A>("notes", "Notes", &A::getNotes);
    column.disableSearch = true;
    return column;
}

} // namespace AppointmentColumns

} // namespace his
