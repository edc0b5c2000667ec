/*
 * Builds and loads the order table of a patient record as a list of sections, each of which turns
 * the records it finds into table rows. The table state creates the sections once and hands later
 * contexts to them, and a section makes its filter from the context it holds when its search runs.
 * One template serves the sections that differ only in record type, search call and extra filter
 * terms, while consultations and notes have classes of their own. A search takes a ticket, awaits
 * its reply and drops it if the ticket no longer holds. Ticked rows and their deletion are kept
 * apart from the sections.
 */
#include "core/lookup/emr_table_sections.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QUrl>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_slot.h"
#include "core/appointment/queue_repo.h"
#include "core/app/ui_ports.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/billing/billing_repos.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/orders/order_bodies.h"
#include "core/diet/diet_records.h"
#include "core/diet/diet_repo.h"
#include "core/emr/encounter.h"
#include "core/lab/lab_order_lines.h"
#include "core/lab/lab_repo.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/orders/order_detail_lines.h"
#include "core/orders/orders_endpoints.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/radiology/radiology_order_lines.h"
#include "core/radiology/radiology_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
namespace emr_table_detail {

// The cells of each record kind the sections list; records without a line form give none.
std::vector<EmrTableRowItem> cellsOf(const Prescription& p) { return PrescriptionPrint::toStringLineList(p); }
std::vector<EmrTableRowItem> cellsOf(const LabMainOrder& order) { return toStringLineList(order); }
std::vector<EmrTableRowItem> cellsOf(const RadiologyOrder& order) { return toStringLineList(order); }
std::vector<EmrTableRowItem> cellsOf(const OrderDetails& line) { return toStringLineList(line); }
// Appointments and queue entries share this date pattern, because consultationRows() lists them
// together.
std::vector<EmrTableRowItem> cellsOf(const Appointment& a) { return a.toStringLineList("MMM dd yyyy"); }
std::vector<EmrTableRowItem> cellsOf(const QueueEntry& q) { return q.toStringLineList("MMM dd yyyy"); }
std::vector<EmrTableRowItem> cellsOf(const NutritionPlan&) { return {}; }
std::vector<EmrTableRowItem> cellsOf(const CarePlan&) { return {}; }
std::vector<EmrTableRowItem> cellsOf(const BaseTableVoid&) { return {}; }

// This overload reads the id from the record's raw JSON; the ones after it read an id field and
// give "" when it is unset.
std::string idOf(const JsonRecordBase& record) { return lineText(record.raw, "id"); }
std::string idOf(const BaseTableVoid& record) { return record.id.value_or(""); }
std::string idOf(const QueueEntry& entry) { return entry.id.value_or(""); }
std::string idOf(const OrderDetails& line) { return line.id.value_or(""); }

// Only a prescription has rows under it: its drug lines, without ids.
template <class R> std::vector<EmrTableModelRowLocal> childrenOf(const R&) { return {}; }
// For a Prescription this plain function is preferred to the template above. It has to stand
// before rowOf(), which would otherwise use the template and lose the drug lines.
std::vector<EmrTableModelRowLocal> childrenOf(const Prescription& p) {
    std::vector<EmrTableModelRowLocal> lines;
    if (!p.details) return lines;
    for (const auto& detail : *p.details) {
        EmrTableModelRowLocal row;
        row.cells = PrescriptionPrint::toStringLineList(detail);
        lines.push_back(std::move(row));
    }
    return lines;
}

// The map of the first record with the id; nothing when none has it.
template <class R> std::optional<Json> itemJsonOf(const std::vector<R>& items, const std::string& id) {
    // An unset id field reads as "", so asking for "" returns the first record without an id.
    for (const auto& record : items)
        if (idOf(record) == id) return record.toJson();
    return std::nullopt;
}

// Gives all record types one row shape. A new type needs its own cellsOf() and an idOf() that
// accepts it, both declared above; childrenOf() falls back to no children.
template <class R> EmrTableModelRowLocal rowOf(const R& record) {
    EmrTableModelRowLocal row;
    row.cells = cellsOf(record);
    row.id = idOf(record);
    row.children = childrenOf(record);
    return row;
}

template <class R> std::vector<EmrTableModelRowLocal> rowsOf(const std::vector<R>& records) {
    std::vector<EmrTableModelRowLocal> rows;
    rows.reserve(records.size());
    for (const auto& record : records) rows.push_back(rowOf(record));
    return rows;
}

void logFailure(const std::string& section, const std::exception& error) {
    diag::print("Order table: " + section + " not loaded: " + error.what());
}

// Starts from Json::array(), so an empty vector gives [] and not null.
Json textList(const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const auto& v : values) list.push_back(v);
    return list;
}

// Puts both terms into a single group: patient "p1" with visits "v1" and "v2" gives patientId EQ
// "p1" and visitId EQ ["v1","v2"].
BaseFilter consultationFilter(const std::string& patientId, const std::vector<std::string>& visitIds) {
    BaseFilter filter;
    filter.setRange(EmrTableSectionState::kRowLimit, 0);
    BaseFilter::Group group;
    group.emplace_back("patientId", "EQ", Json(patientId));
    group.emplace_back("visitId", "EQ", textList(visitIds));
    filter.filter.push_back(std::move(group));
    return filter;
}

// A failed or unreadable appointment search gives nothing, so the earlier appointments stay.
QCoro::Task<std::optional<std::vector<Appointment>>> fetchAppointments(BaseFilter filter) {
    try {
        auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(filter);
        // No value stands for a failure, an empty list for a search that found nothing. The second
        // does replace the earlier appointments, also when a successful reply brings no result.
        if (!reply.isSuccess) co_return std::nullopt;
        std::vector<Appointment> found;
        if (reply.result) found = std::move(reply.result->data);
        co_return found;
    } catch (const std::exception& e) {
        logFailure("Consultation appointments", e);
    }
    // Reached only after a logged exception, since the other paths return inside the try block.
    co_return std::nullopt;
}

// A failed queue search counts as no entries.
QCoro::Task<std::vector<QueueEntry>> fetchQueueEntries(BaseFilter filter) {
    std::vector<QueueEntry> found;
    try {
        auto reply = co_await QueueRepoImpl::instance().searchQueueEntry(filter);
        if (reply.isSuccess && reply.result) found = std::move(reply.result->data);
    } catch (const std::exception& e) {
        logFailure("Consultation queue entries", e);
    }
    co_return found;
}

// An empty id counts as none, which keeps the entry among the main rows.
bool isFollowUp(const std::optional<std::string>& basedOnId) { return basedOnId && !basedOnId->empty(); }

std::vector<EmrTableModelRowLocal> consultationRows(const std::vector<Appointment>& appointments,
                                                   const std::vector<QueueEntry>& entries) {
    std::vector<EmrTableModelRowLocal> main;
    std::vector<EmrTableModelRowLocal> additional;
    // Appointments go before queue entries in both lists. With one plain appointment, one
    // follow-up appointment and one plain queue entry, the table gets two main rows and then the
    // title row with one child.
    for (const auto& a : appointments) (isFollowUp(a.basedOnId) ? additional : main).push_back(rowOf(a));
    for (const auto& q : entries) (isFollowUp(q.basedOnId) ? additional : main).push_back(rowOf(q));
    // The title row is made only when there is a follow-up to put under it. Its id is a fixed word
    // and not taken from a record.
    if (!additional.empty()) {
        EmrTableModelRowLocal group;
        group.id = "basedOn";
        group.cells.push_back(EmrTableRowItem{translate("Additional_consultation").toStdString(), 1, std::nullopt});
        group.style = EmrTableRowStyle::title;
        group.children = std::move(additional);
        main.push_back(std::move(group));
    }
    return main;
}

// R cannot be deduced from the nested Search type, so callers name it, as in sectionOf<CarePlan>.
// The search may be empty.
template <class R> LcEmrTableSection<R> sectionOf(std::string title, typename LcEmrTableSection<R>::Search search) {
    LcEmrTableSection<R> section;
    section.title = std::move(title);
    section.search = std::move(search);
    return section;
}

} // namespace emr_table_detail

EmrTableSectionState::EmrTableSectionState(int orderKey, OrderTableContext table, QObject* parent)
    : QObject(parent), orderKey_(orderKey), table_(std::move(table)) {}

void EmrTableSectionState::toggleCollapsed() {
    model().isCollapsed = !model().isCollapsed;
    emit changed();
}

std::optional<Json> EmrTableSectionState::itemJson(const std::string&) const { return std::nullopt; }

// Emits even when the flag keeps its value. The searches rely on this: their closing
// setLoading(false) is also what announces the new rows.
void EmrTableSectionState::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

template <class R>
EmrTableRecordSection<R>::EmrTableRecordSection(LcEmrTableSection<R> section, int orderKey, OrderTableContext table,
                                                QObject* parent)
    : EmrTableSectionState(orderKey, std::move(table), parent), section_(std::move(section)) {}

template <class R> BaseFilter EmrTableRecordSection<R>::searchFilter() const {
    BaseFilter filter;
    filter.setRange(kRowLimit, 0);
    filter.setFilterAnd("patientId", "EQ", Json(table().patientId));
    // The current visit comes first and the context's further visits follow. The term is a list
    // even for one visit: "v1" alone gives ["v1"]. An id present in both places is listed twice.
    std::vector<std::string> visits{table().visitId};
    visits.insert(visits.end(), table().visitIds.begin(), table().visitIds.end());
    filter.setFilterAnd("visitId", "EQ", emr_table_detail::textList(visits));
    // The section's own terms are added to the patient and visit terms; the products section
    // limits its product type this way.
    for (const auto& term : section_.filters)
        filter.setFilterAnd(term.key.value_or(""), term.operation.value_or(""), term.value, term.obj.value_or(""));
    filter.setSort(false, "dateCreated");
    return filter;
}

template <class R> QCoro::Task<void> EmrTableRecordSection<R>::search() {
    // Leaves before the loading flag is set, so a section built with {} as its search, such as
    // "Immunization", does not show as loading.
    if (!section_.search) co_return;
    const LoadSlot::Ticket ticket = searches_.begin();
    setLoading(true);
    try {
        auto reply = co_await section_.search(searchFilter());
        // A newer search owns the rows and the loading flag by now, so neither is touched.
        if (!ticket) co_return;
        // A reply without success keeps the earlier rows; a success without a result empties them.
        if (reply.isSuccess) {
            std::vector<R> found;
            if (reply.result) found = std::move(reply.result->data);
            // The rows are built before the records are moved away; in the other order rowsOf()
            // would read a moved-from vector.
            section_.rows = emr_table_detail::rowsOf(found);
            section_.items = std::move(found);
        }
    } catch (const std::exception& e) {
        emr_table_detail::logFailure(section_.title, e);
    }
    // Checked again because an exception arrives here without passing the check inside the try
    // block.
    if (!ticket) co_return;
    setLoading(false);
}

template <class R> std::optional<Json> EmrTableRecordSection<R>::itemJson(const std::string& id) const {
    return emr_table_detail::itemJsonOf(section_.items, id);
}

// The template's members are defined in this source file, so each record type needs an explicit
// instantiation here for other sources to link against.
template class EmrTableRecordSection<Prescription>;
template class EmrTableRecordSection<LabMainOrder>;
template class EmrTableRecordSection<RadiologyOrder>;
template class EmrTableRecordSection<NutritionPlan>;
template class EmrTableRecordSection<CarePlan>;
template class EmrTableRecordSection<OrderDetails>;
template class EmrTableRecordSection<BaseTableVoid>;

EmrTablePrescriptionSection::EmrTablePrescriptionSection(OrderTableContext table, QObject* parent)
    : EmrTableRecordSection<Prescription>(
          emr_table_detail::sectionOf<Prescription>("Medication",
                                          [](BaseFilter f) { return PharmacyRepoImpl::instance().searchPrescription(f); }),
          100, std::move(table), parent) {}

// Narrower than the general filter: the current visit alone, given as plain text and not as a
// list, with no section terms and no sort.
BaseFilter EmrTablePrescriptionSection::searchFilter() const {
    BaseFilter filter;
    filter.setRange(kRowLimit, 0);
    filter.setFilterAnd("patientId", "EQ", Json(table().patientId));
    filter.setFilterAnd("visitId", "EQ", Json(table().visitId));
    return filter;
}

EmrTableConsultationSection::EmrTableConsultationSection(OrderTableContext table, QObject* parent)
    : EmrTableSectionState(800, std::move(table), parent) {
    model_.title = "Consultation";
}

// Looks through the appointments only. Queue entries are not kept once their rows are built, so
// the id of such a row gives nothing unless an appointment shares it.
std::optional<Json> EmrTableConsultationSection::itemJson(const std::string& id) const {
    return emr_table_detail::itemJsonOf(appointments_, id);
}

// Compares the number of visits: going from two to three replaces the list and returns true. No
// episode counts as zero visits and empties a filled list.
bool EmrTableConsultationSection::takeEpisode(const std::optional<Episode>& episode) {
    const std::size_t count = episode ? episode->visits.size() : 0;
    if (count == visits_.size()) return false;
    visits_ = episode ? episode->visits : std::vector<Visit>();
    return true;
}

// Visits without an id are left out, so the result can be empty although visits exist; search()
// therefore tests this list and not visits_.
std::vector<std::string> EmrTableConsultationSection::visitIds() const {
    std::vector<std::string> ids;
    for (const auto& visit : visits_)
        if (visit.id && !visit.id->empty()) ids.push_back(*visit.id);
    return ids;
}

BaseFilter EmrTableConsultationSection::searchFilter() const {
    return emr_table_detail::consultationFilter(table().patientId, visitIds());
}

QCoro::Task<void> EmrTableConsultationSection::search() {
    // Taken before the check for an empty list, so that an earlier search still running cannot
    // refill the rows after they are cleared.
    const LoadSlot::Ticket ticket = searches_.begin();
    // Without a visit id the search could only match nothing, or everything on a lax server.
    if (visitIds().empty()) {
        model_.rows.clear();
        appointments_.clear();
        setLoading(false);
        co_return;
    }
    setLoading(true);
    // Both fetches take the filter by value, so each keeps its own copy through its wait.
    const BaseFilter filter = searchFilter();
    // Both start now and run side by side; each catches its own failure.
    auto appointmentSearch = emr_table_detail::fetchAppointments(filter);
    auto queueSearch = emr_table_detail::fetchQueueEntries(filter);
    auto appointments = co_await std::move(appointmentSearch);
    auto entries = co_await std::move(queueSearch);
    if (!ticket) co_return;
    // After a failed appointment search the earlier appointments are still held here, and the rows
    // combine them with the queue entries just found.
    if (appointments) appointments_ = std::move(*appointments);
    model_.rows = emr_table_detail::consultationRows(appointments_, entries);
    setLoading(false);
}

namespace emr_table_detail {

// The sections of the table, in order-key order. "Treatment" has no section; an outpatient
// record has no "Nutrition".
std::vector<EmrTableSectionState*> makeSections(const OrderTableContext& t, QObject* parent,
                                                EmrTableConsultationSection*& consultation) {
    // The parent passed to each constructor owns the section, so these plain pointers own nothing
    // and hold only as long as the parent lives.
    std::vector<EmrTableSectionState*> sections;
    sections.push_back(new EmrTablePrescriptionSection(t, parent));
    sections.push_back(new EmrTableRecordSection<LabMainOrder>(
        sectionOf<LabMainOrder>("Laboratory", [](BaseFilter f) { return LabRepoImpl::instance().searchLabMainOrder(f); }),
        200, t, parent));
    sections.push_back(new EmrTableRecordSection<RadiologyOrder>(
        sectionOf<RadiologyOrder>("Radiology",
                                  [](BaseFilter f) { return RadiologyRepoImpl::instance().searchRadiologyOrder(f); }),
        300, t, parent));
    sections.push_back(new EmrTableRecordSection<BaseTableVoid>(sectionOf<BaseTableVoid>("Immunization", {}), 400, t, parent));
    sections.push_back(new EmrTableRecordSection<BaseTableVoid>(sectionOf<BaseTableVoid>("Physio_therapy", {}), 500, t, parent));
    // The type is read once, at this point. For an outpatient table section("Nutrition") returns
    // null, while refreshKey("Nutrition") still gives a number.
    if (t.type != "OUTPATIENT")
        sections.push_back(new EmrTableRecordSection<NutritionPlan>(
            sectionOf<NutritionPlan>("Nutrition",
                                     [](BaseFilter f) { return DietRepoImpl::instance().searchNutritionPlan(f); }),
            600, t, parent));
    // Also handed out through the reference parameter, because the table state needs this section
    // by its own type to pass it the episode.
    consultation = new EmrTableConsultationSection(t, parent);
    sections.push_back(consultation);
    sections.push_back(new EmrTableRecordSection<CarePlan>(
        sectionOf<CarePlan>("Care_plan", [](BaseFilter f) { return NursingRepoImpl::instance().searchCarePlan(f); }), 900,
        t, parent));
    auto products = sectionOf<OrderDetails>("Products", [](BaseFilter f) { return PmsApi::searchOrderDetails(f); });
    // Added before the section is moved into its state object, whose searchFilter() then appends
    // it to every product search.
    products.filters.emplace_back("productType", "EQ", Json("product"), "appointmentService");
    sections.push_back(new EmrTableRecordSection<OrderDetails>(std::move(products), 1000, t, parent));
    sections.push_back(new EmrTableNoteSection(t, parent));
    return sections;
}

} // namespace emr_table_detail

EmrTableNoteSection::EmrTableNoteSection(OrderTableContext table, QObject* parent)
    : EmrTableSectionState(1100, std::move(table), parent) {
    model_.title = "Notes";
}

std::vector<EmrTableModelRowLocal> EmrTableNoteSection::noteRows(const std::vector<BaseAudit>& entries) {
    // By time stamp, in the order each stamp first came.
    std::vector<std::pair<DateTime, std::string>> notes;
    for (const auto& entry : entries) {
        if (!entry.data || !entry.data->is_object()) continue;
        const auto note = entry.data->find("notes");
        if (note == entry.data->end() || note->is_null()) continue;
        // A note that is not text is shown as its JSON, so the number 5 reads "5".
        const std::string text = note->is_string() ? note->get<std::string>() : note->dump();
        const DateTime& stamp = entry.timeStamp.convertedTimestamp;
        // Entries with the same stamp share one row, which keeps its first place and takes the
        // last text: A "x", B "y", A "z" become A "z", B "y".
        const auto same = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n.first == stamp; });
        if (same != notes.end()) same->second = text;
        else notes.emplace_back(stamp, text);
    }
    std::vector<EmrTableModelRowLocal> rows;
    for (const auto& [stamp, text] : notes) {
        EmrTableModelRowLocal row;
        row.cells.push_back(EmrTableRowItem{DateTimeFormatting::formatPattern(stamp, "MMM dd yyyy") + " - " + text, 1,
                                            std::nullopt});
        rows.push_back(std::move(row));
    }
    return rows;
}

QCoro::Task<void> EmrTableNoteSection::search() {
    const LoadSlot::Ticket ticket = searches_.begin();
    setLoading(true);
    try {
        // The visit id goes in as one encoded path segment.
        const std::string segment = QUrl::toPercentEncoding(QString::fromStdString(table().visitId)).toStdString();
        auto reply = co_await PmsApi::searchAudit(std::string(kAuditPath) + segment);
        if (!ticket) co_return;
        if (reply.isSuccess && reply.result) {
            // The rows are read from the entries before these are moved into entries_. A failed
            // reply changes neither.
            model_.rows = noteRows(*reply.result);
            entries_ = std::move(*reply.result);
        }
    } catch (const std::exception& e) {
        emr_table_detail::logFailure(model_.title, e);
    }
    if (!ticket) co_return;
    setLoading(false);
}

void EmrTableSelection::toggle(const std::string& id) {
    // erase() returns how many ids it removed; 0 means that the id was not ticked, so it is added.
    if (!selectedIds_.erase(id)) selectedIds_.insert(id);
    // Stays on even when the last id is unticked; cancel() or a successful deletion turns it off.
    selecting_ = true;
    emit changed();
}

void EmrTableSelection::cancel() {
    selectedIds_.clear();
    selecting_ = false;
    emit changed();
}

QCoro::Task<bool> EmrTableSelection::deleteMany(std::string visitId) {
    // While a deletion is running, a second call sends nothing and returns false.
    if (selectedIds_.empty() || deleting_) co_return false;
    const QPointer<EmrTableSelection> self(this);
    CreateBodyDeleteOrderDetails body;
    body.visitId = std::move(visitId);
    // The ids are copied before the wait, so ticks changed in the meantime do not alter the
    // request.
    body.details.assign(selectedIds_.begin(), selectedIds_.end());
    deleting_ = true;
    // Kept until after the catch block, because co_await is not allowed inside an exception
    // handler.
    std::optional<std::string> failure;
    try {
        auto reply = co_await PaymentOrderRepo().deleteOrderDetailMany(body);
        // A missing message becomes "", so failure still holds a value and the error path below is
        // taken.
        if (!reply.isSuccess) failure = reply.message.value_or("");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return false;
    // Released before the popup is awaited, so the flag does not stay set while the message is
    // open.
    deleting_ = false;
    if (failure) {
        // The ids stay ticked for another try. No member is touched after this wait, so self needs
        // no second check.
        co_await Ports::popup().error(messageOr(failure, QStringLiteral("Error")));
        co_return false;
    }
    selectedIds_.clear();
    selecting_ = false;
    emit changed();
    co_return true;
}

// The starting numbers equal the order keys of the sections; "Treatment" has a number here
// although no section is made for it.
EmrTableState::EmrTableState(OrderTableContext table, QObject* parent)
    : QObject(parent),
      refreshKeys_{{"Medication", 100},    {"Laboratory", 200}, {"Radiology", 300},    {"Immunization", 400},
                   {"Physio_therapy", 500}, {"Nutrition", 600},  {"Treatment", 700},    {"Consultation", 800},
                   {"Care_plan", 900},      {"Products", 1000},  {"Notes", 1100}},
      visitId_(table.visitId) {
    // Must come before takeEpisode(), since this call is what sets consultation_.
    sections_ = emr_table_detail::makeSections(table, this, consultation_);
    consultation_->takeEpisode(table.episode);
}

// An unknown name gives 0, which is below the starting number of each listed name.
int EmrTableState::refreshKey(std::string_view name) const {
    const auto it = refreshKeys_.find(name);
    return it == refreshKeys_.end() ? 0 : it->second;
}

// Each known name goes up by one per mention, so "Laboratory" moves from 200 to 201; unknown names
// are skipped. The steps of 100 keep a key apart from the next one's starting number for 99
// refreshes. The signal goes out once, even when no name matched.
void EmrTableState::refresh(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        const auto it = refreshKeys_.find(name);
        if (it != refreshKeys_.end()) ++it->second;
    }
    emit refreshed();
}

EmrTableSectionState* EmrTableState::section(std::string_view title) const {
    for (auto* s : sections_)
        if (s->title() == title) return s;
    return nullptr;
}

// The result comes from the consultation section alone and is true when its number of visits
// changed.
bool EmrTableState::setTable(const OrderTableContext& table) {
    for (auto* s : sections_) s->setTable(table);
    return consultation_->takeEpisode(table.episode);
}

QCoro::Task<void> EmrTableState::getVisit() {
    const LoadSlot::Ticket ticket = visitRead_.begin();
    if (visitId_.empty()) co_return;
    try {
        auto reply = co_await VisitRepoImpl::instance().getVisit(visitId_);
        // An outdated or failed reply keeps the visit read earlier and emits nothing.
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        visit_ = std::move(*reply.result);
        emit visitChanged();
    } catch (const std::exception& e) {
        emr_table_detail::logFailure("Visit", e);
    }
}

} // namespace his

#include "moc_emr_table_sections.cpp"
