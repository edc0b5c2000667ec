/*
 * Keeps the rows of an editable list of role and practitioner pairs and turns them into
 * assignments. Typed text goes out as a search filter, and the reply is mapped to suggestions;
 * what the user picks comes back through onUpdatePractitioner. Whether a row has a role is decided
 * in roleOf alone, which the practitioner search, validate and assignments all rely on. Changes to
 * the rows are announced with changed().
 */
#include "core/emergency/assign_practitioner_provider.h"

#include <exception>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kSuggestionCount = 15;

// "nur" becomes "%nur%", and an empty text becomes "%%".
std::string like(const QString& text) { return "%" + text.toStdString() + "%"; }

// The search is started by the caller (its filter is written out then); the frame keeps only
// types with linkage.
template <class R>
QCoro::Task<std::vector<AutocompleteItem>> suggest(BaseRepo::Page<R> search, AutocompleteItem (*itemOf)(const R&)) {
    std::vector<AutocompleteItem> items;
    try {
        const auto reply = co_await std::move(search);
        if (!reply.isSuccess || !reply.result) co_return items;
        for (const R& record : reply.result->data) items.push_back(itemOf(record));
    } catch (const std::exception&) {
        // If itemOf throws part-way, the items built so far are dropped, so a failure gives an
        // empty list and not a partial one.
        items.clear();
    }
    co_return items;
}

} // namespace HIS_LOCAL
} // namespace

AssignPractitionerProvider::AssignPractitionerProvider(QObject* parent) : QObject(parent) { onAddMorePractitioner(); }

// A position without a row, a row without the role field and an empty role text all give none.
std::optional<QString> AssignPractitionerProvider::roleOf(int row) const {
    const Row* r = rows_.at(row);
    if (!r) return std::nullopt;
    const auto& values = r->values;
    const auto at = values.find(roleField);
    if (at == values.end() || at->second.isEmpty()) return std::nullopt;
    return at->second;
}

// The initial texts are kept apart from values, so a row added with an initialRole still has no
// role for roleOf until onUpdatePractitioner stores one.
void AssignPractitionerProvider::onAddMorePractitioner(QString initialRole, QString initialPractitioner) {
    Row& row = rows_.add();
    row.initialRole = std::move(initialRole);
    row.initialPractitioner = std::move(initialPractitioner);
    emit changed();
}

QCoro::Task<std::vector<AutocompleteItem>> AssignPractitionerProvider::searchPractitionerRole(QString query) {
    BaseFilter filter;
    filter.setFilterAnd("role", "LI", Json(HIS_LOCAL::like(query)));
    filter.setRange(HIS_LOCAL::kSuggestionCount, 0);
    return HIS_LOCAL::suggest<PractitionerRole>(
        PractitionerRepoImpl::instance().searchPractitionerRole(filter), [](const PractitionerRole& role) {
            const QString shown = QString::fromStdString(role.role.value_or(""));
            return AutocompleteItem{shown, shown};
        });
}

// This is a plain function that returns a task, not a coroutine, so the filter is built before the
// caller gets the task. A row without a role searches with "%%" as its role text.
QCoro::Task<std::vector<AutocompleteItem>> AssignPractitionerProvider::searchPractitioner(QString query, int row) const {
    BaseFilter filter;
    filter.setFilterAnd("role", "LI", Json(HIS_LOCAL::like(roleOf(row).value_or(QString()))), "practitionerRole");
    filter.setFilterAnd("firstName", "LI", Json(HIS_LOCAL::like(query)), "name");
    filter.setRange(HIS_LOCAL::kSuggestionCount, 0);
    return HIS_LOCAL::suggest<Practitioner>(
        PractitionerRepoImpl::instance().searchPractitioner(filter), [](const Practitioner& person) {
            return AutocompleteItem{QString::fromStdString(person.fullName()), QString::fromStdString(person.id.value_or(""))};
        });
}

void AssignPractitionerProvider::onUpdatePractitioner(int row, std::map<int, QString> values) {
    Row* r = rows_.at(row);
    if (!r) return;
    // The whole map is replaced, not merged: a caller changing the practitioner has to pass the
    // role again or the row loses it.
    r->values = std::move(values);
    if (roleOf(row)) r->practitionerEnabled = true;
    emit changed();
}

// Later rows move up one position, so a position held from before may now mean another row; the
// key still finds the right one through indexOf.
void AssignPractitionerProvider::removePractitioner(int row) {
    if (rows_.remove(row)) emit changed();
}

bool AssignPractitionerProvider::validate() {
    if (rows_.empty() || !roleOf(0)) {
        (void)Ports::popup().error(QStringLiteral("Please_select_practitioner"));
        return false;
    }
    return true;
}

// Rows of nurse with "p7", no role, and doctor with an empty practitioner give two assignments:
// nurse with "p7" and doctor without an id. Positions in the result can therefore differ from row
// positions.
std::vector<PractitionerAssignment> AssignPractitionerProvider::assignments() const {
    std::vector<PractitionerAssignment> out;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto role = roleOf(int(i));
        if (!role) continue;
        PractitionerAssignment a;
        a.role = role->toStdString();
        const auto& values = rows_.rows()[i].values;
        const auto at = values.find(practitionerField);
        if (at != values.end() && !at->second.isEmpty()) a.practitionerId = at->second.toStdString();
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace his

#include "moc_assign_practitioner_provider.cpp"
