/*
 * Builds the table of a resource group from its title. fhirGroupTableMeta() sets up the table and
 * takes its columns from fhirGroupColumns(), which puts the row number in front of what
 * columnsOf() lists. A column made by shown() is given only a key, while one made by computed()
 * carries a callback that finds the record through recordOf() and turns it into text; the date,
 * component, path and concept helpers all build on computed(). The callbacks run after the
 * building functions have returned, so whatever they capture must outlive those calls.
 */
#include "core/fhir/fhir_group_table.h"

#include <functional>

#include "core/fhir/fhir_record_texts.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Returns a reference in every case: into the row when "data" holds an object, otherwise to one
// static empty object. Text callbacks therefore need no check for a missing or malformed record,
// as their lookups simply find nothing.
const Json& recordOf(const TableRow& row) {
    static const Json none = Json::object();
    const Json& values = row.values();
    const auto data = values.is_object() ? values.find("data") : values.end();
    return data != values.end() && data->is_object() ? *data : none;
}

AppTableColumnMeta shown(std::string key, std::string label, EnumTableColumnType type = EnumTableColumnType::string) {
    return readOnlyColumn(std::move(key), std::move(label), type);
}

// A column whose cells show a text made from the row's record.
AppTableColumnMeta computed(std::string key, std::string label, std::function<std::string(const Json&)> text) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label));
    // The closure owns the text function, because the column is kept long after this call ends.
    column.cellText = [text = std::move(text)](const TableRow& row) { return QString::fromStdString(text(recordOf(row))); };
    return column;
}

// The "Date" column of the record's date-time at key, shown in the workstation's time.
AppTableColumnMeta dateOf(const char* key) {
    // The lambda captures key as a bare pointer, so callers must pass a string literal or
    // something else that lives as long as the column. For "recordedDate" the column key becomes
    // "data/recordedDate".
    AppTableColumnMeta column = computed(std::string("data/") + key, "Date",
                                         [key](const Json& r) { return fhirDateValueText(fhirValueAt(r, {key})); });
    // computed() takes no type, so the column is marked as a date-time afterwards.
    column.type = EnumTableColumnType::datetime;
    return column;
}

// Columns made here share the key "data/note", three of them in the SmokingStatus table alone, so
// the key does not identify a column. The cell's content depends on name, which is matched in the
// record and may differ from the label.
AppTableColumnMeta component(std::string label, std::string name) {
    return computed("data/note", std::move(label), [name = std::move(name)](const Json& r) { return fhirComponent(r, name); });
}

AppTableColumnMeta textOf(std::string key, std::string label, std::initializer_list<std::string_view> path) {
    // The list and its string views may end with the caller's expression, so the steps are copied
    // into strings that the callback owns.
    std::vector<std::string> steps(path.begin(), path.end());
    return computed(std::move(key), std::move(label), [steps](const Json& r) {
        const Json* at = &r;
        // Walks one level per step, for instance from the record to "code" and then to "text".
        // Once a step is missing, at stays null through the rest and fhirValueText() receives the
        // null.
        for (const auto& step : steps) at = at ? fhirValueAt(*at, {step}) : nullptr;
        return fhirValueText(at);
    });
}

// As in dateOf(), the captured pointer requires a literal.
AppTableColumnMeta conceptOf(std::string key, std::string label, const char* coded) {
    return computed(std::move(key), std::move(label), [coded](const Json& r) { return fhirConceptText(fhirValueAt(r, {coded})); });
}

// Titles are compared exactly, including case: "task" is listed in lower case, so "Task" would get
// no columns. The order within each list is the order on screen.
std::vector<AppTableColumnMeta> columnsOf(const std::string& title) {
    using K = EnumTableColumnType;
    if (title == "Condition")
        return {dateOf("recordedDate"),
                computed("data/note", "Diagnose", [](const Json& r) {
                    const Json* coding = fhirValueAt(r, {"code", "coding"});
                    // Only the first coding is shown. The empty test has to come before front(),
                    // which is undefined on an empty array.
                    if (!coding || !coding->is_array() || coding->empty()) return std::string();
                    return fhirValueText(fhirValueAt(coding->front(), {"display"}));
                })};
    if (title == "SubstanceUse")
        return {dateOf("effectiveDateTime"), component("Substance name", "Substance name"),
                component("Use status", "Substance use status"), component("First ever use", "First ever use"),
                component("Regular use commenced", "Regular use commenced"),
                component("Overall quit date", "Overall quit date")};
    if (title == "DietType")
        return {dateOf("effectiveDateTime"), textOf("data/note", "Diet", {"code", "text"})};
    if (title == "AlcoholUse")
        return {dateOf("effectiveDateTime"), component("Overall status", "Overall status"),
                component("Overall quit date", "Overall quit date")};
    if (title == "SmokingStatus")
        return {dateOf("effectiveDateTime"),
                computed("data/performer", "Practitioner", [](const Json& r) {
                    const Json* performers = fhirValueAt(r, {"performer"});
                    // The same guard as for the diagnosis: a record with several performers shows
                    // the first, and one with none shows an empty cell.
                    if (!performers || !performers->is_array() || performers->empty()) return std::string();
                    return fhirValueText(fhirValueAt(performers->front(), {"display"}));
                }),
                component("Overall status", "Overall status"),
                component("Regular smoking commenced", "Regular smoking commenced"),
                component("Overall quit date", "Overall quit date")};
    if (title == "Procedure")
        return {dateOf("recorded"), textOf("data/note", "Name", {"code", "text"}),
                textOf("data/bodySite", "BodySite", {"bodySite"}), textOf("data/reason", "Reason", {"reason"}),
                textOf("data/note", "Note", {"note"}), shown("data/status", "Status", K::status)};
    if (title == "AllergyIntolerance")
        return {conceptOf("data/code", "Name", "code"), shown("data/criticality", "Criticality"),
                conceptOf("data/clinicalStatus", "Clinical_status", "clinicalStatus")};
    if (title == "Flag")
        return {conceptOf("data/code", "Name", "code"),
                computed("data/period", "Period", [](const Json& r) { return fhirPeriodText(r, "period"); }),
                shown("data/status", "Status", K::status)};
    if (title == "task") return {shown("data/status", "Status", K::status), shown("data/description", "Description")};
    if (title == "PatientSummary") return {textOf("data/note", "Note", {"note"})};
    if (title == "Immunization")
        return {textOf("data/location", "Location", {"location"}), textOf("data/note", "Note", {"note"}),
                shown("data/status", "Status", K::status)};
    return {};
}

} // namespace HIS_LOCAL
} // namespace

TableColumns fhirGroupColumns(const std::string& title) {
    TableColumns columns;
    columns.push_back({0, readOnlyColumn("", "#", EnumTableColumnType::rowIndex, 40)});
    // The row number holds position 0, so the others count from 1: for Condition the date gets 1
    // and the diagnosis 2.
    int number = 1;
    for (auto& column : HIS_LOCAL::columnsOf(title)) columns.push_back({number++, std::move(column)});
    return columns;
}

std::shared_ptr<AppTableMeta> fhirGroupTableMeta(const std::string& title) {
    // Each call makes a new object, so changing one group's table leaves the others alone.
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    meta->showPagination = true;
    meta->hideToolbar = false;
    meta->columns = fhirGroupColumns(title);
    return meta;
}

} // namespace his
