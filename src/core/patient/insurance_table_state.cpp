/*
 * Holds insurance rows whose choices are kept as positions in label lists, while the rows
 * themselves store the label text. getAgencies fills the insurer list that company positions refer
 * to, so add refuses a row until that list has names. In-place edits collect in the row's edit
 * state, and pressEdit turns them back into text on the row. Adding, pressing edit and removing
 * then send out the whole list through handOn.
 */
#include "core/patient/insurance_table_state.h"

#include <string>

#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/reference_records.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Qt's indexOf gives -1 for a label that is not in the list, which becomes no position here.
std::optional<int> positionOf(const QStringList& labels, const QString& label) {
    const qsizetype at = labels.indexOf(label);
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

// A position outside the list counts as no choice, so one kept from a longer list yields nothing
// instead of reading past the end.
std::optional<QString> labelAt(const QStringList& labels, std::optional<int> position) {
    if (!position || *position < 0 || *position >= labels.size()) return std::nullopt;
    return labels.at(*position);
}

BaseFilter firstInsurers() {
    BaseFilter filter;
    filter.setRange(InsuranceTableState::insurerCount, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

InsuranceTableState::InsuranceTableState(std::vector<InsuranceModel> rows, QObject* parent)
    : QObject(parent), rows_(std::move(rows)) {}

const QStringList& InsuranceTableState::typeLabels() {
    static const QStringList labels{QStringLiteral("Private"), QStringLiteral("State"), QStringLiteral("Country"),
                                    QStringLiteral("Other")};
    return labels;
}

const QStringList& InsuranceTableState::percentageLabels() {
    static const QStringList labels{QStringLiteral("100"),   QStringLiteral("90/10"), QStringLiteral("80/20"),
                                    QStringLiteral("70/30"), QStringLiteral("60/40"), QStringLiteral("50/50")};
    return labels;
}

// The order carries meaning: add and pressEdit read position 0 as paid, and startChoices writes 0
// or 1 back. Reordering the labels means changing all three.
QStringList InsuranceTableState::statusLabels() { return {translate("Paid"), translate("Not_paid")}; }

QCoro::Task<void> InsuranceTableState::getAgencies() {
    const LoadSlot::Ticket ticket = agencies_.begin();
    loading_ = true;
    emit changed();
    const BaseFilter filter = HIS_LOCAL::firstInsurers();
    auto reply = co_await PmsApi::searchAgency(filter);
    // The wait may outlast the request's validity, so the ticket is tested before any member is
    // touched; when it no longer holds, names and loading flag stay as they are.
    if (!ticket) co_return;
    QStringList names;
    if (reply.isSuccess && reply.statusCode == 200) {
        // A successful reply without a result leaves the list empty. An agency without a name
        // still takes a place, as an empty label.
        if (reply.result)
            for (const InsuranceAgency& agency : reply.result->data)
                names << QString::fromStdString(agency.name.value_or(std::string()));
    } else {
        diag::print("statusCode ::: " + std::to_string(reply.statusCode));
        diag::print("statusCode ::: " + reply.error.value_or(std::string()));
    }
    // The names are replaced after a failure too, so a failed search clears the insurers of an
    // earlier one.
    agencyNames_ = names;
    loading_ = false;
    emit changed();
}

// The checks run in the order company, type, percentage, status, and the first gap decides the
// answer: company 0 with no type gives "Insurance_type". Nothing is appended before all four pass.
std::optional<QString> InsuranceTableState::add(const InsuranceChoice& choice) {
    const auto company = HIS_LOCAL::labelAt(agencyNames_, choice.company);
    if (!company) return QStringLiteral("Company_name");
    const auto type = HIS_LOCAL::labelAt(typeLabels(), choice.type);
    if (!type) return QStringLiteral("Insurance_type");
    const auto percentage = HIS_LOCAL::labelAt(percentageLabels(), choice.percentage);
    if (!percentage) return QStringLiteral("Percentage");
    if (!HIS_LOCAL::labelAt(statusLabels(), choice.status)) return QStringLiteral("Status");
    // The number is the row count before the append plus one, so a row added to a table of two
    // gets 3.
    rows_.append({.number = rows_.size() + 1,
                  .company = *company,
                  .type = *type,
                  .validDate = choice.validDate,
                  .percentage = *percentage,
                  .isPaid = choice.status == 0,
                  .info = choice.info});
    handOn();
    return std::nullopt;
}

void InsuranceTableState::setTypeInput(int index, const QString& text) {
    if (rows_.valid(index)) rows_.at(index).edit.typeInput = text;
}

void InsuranceTableState::setValidDateInput(int index, const QString& text) {
    if (rows_.valid(index)) rows_.at(index).edit.validDateInput = text;
}

void InsuranceTableState::setInfoInput(int index, const QString& text) {
    if (rows_.valid(index)) rows_.at(index).edit.infoInput = text;
}

void InsuranceTableState::chooseCompany(int index, std::optional<int> position) {
    if (!rows_.valid(index)) return;
    rows_.at(index).edit.company = position;
    emit changed();
}

void InsuranceTableState::choosePercentage(int index, std::optional<int> position) {
    if (!rows_.valid(index)) return;
    rows_.at(index).edit.percentage = position;
    emit changed();
}

void InsuranceTableState::chooseStatus(int index, std::optional<int> position) {
    if (!rows_.valid(index)) return;
    rows_.at(index).edit.status = position;
    emit changed();
}

// An insurer missing from the current names gives no position, and pressEdit then keeps the row's
// company text. A share of "80/20" becomes position 2, which reads back as "80/20".
void InsuranceTableState::startChoices(Rows::Entry& entry) const {
    entry.edit.company = HIS_LOCAL::positionOf(agencyNames_, entry.row.company);
    entry.edit.percentage = HIS_LOCAL::positionOf(percentageLabels(), entry.row.percentage);
    entry.edit.status = entry.row.isPaid ? 0 : 1;
}

// Both the opening and the closing press write to the row and hand the list on. On opening, the
// choices have just been taken from the row, so writing them back changes nothing.
void InsuranceTableState::pressEdit(int index) {
    if (!rows_.valid(index)) return;
    Rows::Entry& entry = rows_.at(index);
    InsuranceRowEdit& edit = entry.edit;
    edit.editing = !edit.editing;
    if (edit.editing) startChoices(entry);
    InsuranceModel& row = entry.row;
    // An empty input means nothing was typed, so clearing a text keeps the row's old value.
    if (!edit.typeInput.isEmpty()) row.type = edit.typeInput;
    if (!edit.validDateInput.isEmpty()) row.validDate = edit.validDateInput;
    if (!edit.infoInput.isEmpty()) row.info = edit.infoInput;
    // A choice that is not made leaves its field as it is.
    if (auto company = HIS_LOCAL::labelAt(agencyNames_, edit.company)) row.company = *company;
    if (auto percentage = HIS_LOCAL::labelAt(percentageLabels(), edit.percentage)) row.percentage = *percentage;
    if (HIS_LOCAL::labelAt(statusLabels(), edit.status)) row.isPaid = edit.status == 0;
    handOn();
}

// Works by key because positions shift as rows go; an unknown key sends no signal.
void InsuranceTableState::removeRow(std::uint64_t key) {
    if (rows_.removeKey(key)) handOn();
}

void InsuranceTableState::handOn() {
    emit rowsChanged(rows_.rows());
    emit changed();
}

} // namespace his

#include "moc_insurance_table_state.cpp"
