#pragma once

// The table of a patient's appointment pages (health summary, order history): fed by its holder,
// sixteen rows a page, the page bar asking the holder for the page chosen; and the appointment
// columns both dialogs show.

#include <memory>
#include <optional>

#include "core/app/table/table_meta.h"

class QSize;
class QWidget;

namespace his {

class AppTable;
class PatientAppointmentPages;

// The table over the holder's rows: `meta` gets the holder's paging values and the page change;
// every change of the holder shows its rows, page, totals and busy state.
AppTable* makeAppointmentPagesTable(PatientAppointmentPages& pages, std::shared_ptr<AppTableMeta> meta, int height,
                                    QWidget* parent);

// The size a dialog measures itself by: the covered window's (the screen's without one).
QSize coveredSize(const QWidget* host);
// The height a dialog's table takes: the covered height less what the dialog's frame keeps, and
// at least four rows.
int appointmentTableHeight(int coveredHeight, int frame, int rowHeight);

namespace AppointmentColumns {
// The slot's start as "yyyy-MM-dd HH:mm".
AppTableColumnMeta slotDate(std::optional<double> width);
// Coloured by the appointment status colours.
AppTableColumnMeta status();
// The appointment's notes; not searched.
AppTableColumnMeta notes();
} // namespace AppointmentColumns

} // namespace his
