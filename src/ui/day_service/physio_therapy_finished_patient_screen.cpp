/*
 * Puts finished physiotherapy episodes into a searchable, paged grid of read-only columns. The
 * public constructor creates the provider, and the private one hands the base class a table
 * description built around it. Each page request then reads the provider's finished episodes
 * afresh. The screen holds the provider, while the grid's fetch callback has only a weak pointer
 * to it.
 */
#include "ui/day_service/physio_therapy_finished_patient_screen.h"

#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/store/status_tables.h"
#include "ui/day_service/physio_therapy_patient_list_screen.h"

namespace his {

PhysioTherapyFinishedPatientScreen::PhysioTherapyFinishedPatientScreen(QWidget* parent)
    : PhysioTherapyFinishedPatientScreen(parent, std::make_shared<PhysioTherapyAppointmentListProvider>()) {}

// The base class is initialised before provider_, so tableMeta() takes its weak pointer while the
// parameter is still set; the move empties it only afterwards.
PhysioTherapyFinishedPatientScreen::PhysioTherapyFinishedPatientScreen(
    QWidget* parent, std::shared_ptr<PhysioTherapyAppointmentListProvider> provider)
    : DayServiceRowsScreen(parent, "physioFinishedPatientList", "Finished_patient_list", tableMeta(provider),
                           kHeightMargin),
      provider_(std::move(provider)) {}

std::shared_ptr<AppTableMeta> PhysioTherapyFinishedPatientScreen::tableMeta(
    std::weak_ptr<PhysioTherapyAppointmentListProvider> provider) {
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->itemCount = kRowsPerPage;
    AppTableColumnMeta gender = readOnlyColumn("patient/gender", "Gender", K::string, 100);
    gender.labels = genderMap();
    // No labels of its own: only the colours.
    AppTableColumnMeta status = readOnlyColumn("status", "Episode_care_status", K::status);
    // The patient list uses the same table, so a status has one colour in both lists.
    status.colors = physioEpisodeStatusColours();
    meta->columns = {
        {0, readOnlyColumn("appointment/dateTime", "Booking_time", K::datetime)},
        {1, readOnlyColumn("patient/rdNumber", "National_id", K::string, 120)},
        {2, readOnlyColumn("patient/fullName", "Patient_name")},
        {3, readOnlyColumn("patient/age", "Age", K::string, 60)},
        {4, std::move(gender)},
        {5, readOnlyColumn("type", "Ward_type", K::string, 100)},
        {6, readOnlyColumn("total", "Total_no_of_episode")},
        {7, readOnlyColumn("current", "Current_no_of_episode")},
        {8, std::move(status)},
    };
    // The grid pages through the state's finished episodes.
    meta->fetch = [provider](BaseFilter filter) {
        TableRows rows;
        // If the provider has gone by the time a page is asked for, lock() gives null and the grid
        // gets an empty page.
        if (const auto state = provider.lock())
            for (const PhysioTherapy& row : state->finished()) rows.push_back(TableRow::of(row));
        return localPageSource(std::move(rows))(std::move(filter));
    };
    meta->onDoubleTap = [](const TableRow&) { DayServiceScreen::navigateTo(QString::fromLatin1(kDetailsPath)); };
    return meta;
}

} // namespace his

#include "moc_physio_therapy_finished_patient_screen.cpp"
