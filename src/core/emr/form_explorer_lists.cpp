/*
 * Fills the lists of a form explorer from the report and encounter repositories, and turns a
 * chosen entry into a dialog with its arguments. A text change starts a timer, its timeout runs
 * search(), and search() hands the kind to one of three loaders, which put JSON rows in rows_ and
 * emit changed(). The loaders share slot_: after its await a loader tests the ticket from search()
 * and leaves rows_ alone when it no longer holds. formOpening() and saveTogether() use no list
 * state.
 */
#include "core/emr/form_explorer_lists.h"

#include <exception>
#include <memory>
#include <type_traits>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/base_filter.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/emr/encounter_bodies.h"
#include "core/emr/encounter_repo.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The text goes between percent signs as typed: "pain" gives "%pain%", and an empty text gives
// "%%".
BaseFilter nameLike(const std::string& text, int rows) {
    BaseFilter filter;
    filter.setRange(rows, 0);
    filter.setFilterAnd("name", "LI", "%" + text + "%");
    return filter;
}

CreateBodyEncounterIds visitOnly(const std::string& visitId) {
    return CreateBodyEncounterIds(std::vector<std::string>{visitId});
}

// The branch is chosen at compile time, so record types other than OpenEhrForm need only a
// toJson().
template <class R> std::vector<Json> jsonRows(const std::vector<R>& records) {
    std::vector<Json> rows;
    rows.reserve(records.size());
    for (const R& record : records) {
        // A form's row keeps the layout its dialog shows it in.
        if constexpr (std::is_same_v<R, OpenEhrForm>) rows.push_back(record.toViewJson());
        else rows.push_back(record.toJson());
    }
    return rows;
}

// The text under the key; "" when absent or not a text.
std::string textOf(const Json& row, const char* key) {
    if (!row.is_object()) return {};
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Turns a throw into false, so one failing save cannot end the wait in saveTogether() before the
// others are done. The function is taken by value and lives in this coroutine's frame while its
// task runs; a lambda coroutine needs that to reach its captures.
QCoro::Task<bool> guardedSave(std::function<QCoro::Task<bool>()> save) {
    try {
        co_return co_await save();
    } catch (const std::exception& e) {
        diag::printError(std::string("Template form save failed: ") + e.what());
    } catch (...) {
        diag::printError("Template form save failed");
    }
    co_return false;
}

} // namespace HIS_LOCAL
} // namespace

// The switch has no default, so compilers that warn about unhandled enumerators point here when a
// kind is added. The return after it serves only values outside the enum.
const char* formListLabel(FormListKind kind) {
    switch (kind) {
    case FormListKind::archTypes: return "Archetypes";
    case FormListKind::archTypeTemplates: return "Archetype template";
    case FormListKind::templates: return "Templates";
    case FormListKind::openEhrForms: return "Forms";
    case FormListKind::filledTemplates: return "Filled";
    }
    return "";
}

// A caller has to test for the null before making a string of it.
const char* formListFieldLabel(FormListKind kind) {
    switch (kind) {
    case FormListKind::openEhrForms: return "Form_name";
    case FormListKind::filledTemplates: return nullptr;
    default: return "Template_name";
    }
}

FormExplorerList::FormExplorerList(FormListKind kind, std::string visitId, QObject* parent)
    : QObject(parent), kind_(kind), visitId_(std::move(visitId)), timer_(new DelayTimer(this)) {
    // Single shot, so a burst of text changes leads to one search after the last of them and not
    // to repeated ones.
    timer_->setSingleShot(true);
    timer_->setInterval(kSearchDelay);
    connect(timer_, &DelayTimer::timeout, this, [this] { (void)search(); });
}

std::string FormExplorerList::rowLabel(FormListKind kind, const Json& row) {
    return HIS_LOCAL::textOf(row, kind == FormListKind::archTypes ? "label" : "name");
}

// For filled templates index 0 with the name "Intake" gives "1. Intake". An index past the end is
// allowed: it gives "", or for filled templates the number alone, as in "4. " for index 3.
std::string FormExplorerList::entryLabel(std::size_t index) const {
    const std::string label = index < rows_.size() ? rowLabel(kind_, rows_[index]) : std::string();
    if (kind_ != FormListKind::filledTemplates) return label;
    return std::to_string(index + 1) + ". " + label;
}

void FormExplorerList::start() { (void)search(); }

void FormExplorerList::setText(std::string text) {
    text_ = std::move(text);
    timer_->start();
}

QCoro::Task<void> FormExplorerList::search() {
    // Taken before the first await and passed down, so that a loader can tell after its reply
    // whether its result is still wanted.
    const LoadSlot::Ticket ticket = slot_.begin();
    try {
        switch (kind_) {
        case FormListKind::archTypes:
        case FormListKind::archTypeTemplates: co_await searchDefinitions(ticket); break;
        case FormListKind::templates:
        case FormListKind::openEhrForms: co_await searchPages(ticket); break;
        case FormListKind::filledTemplates: co_await getVisitFilledTemplates(ticket); break;
        }
    } catch (const std::exception& e) {
        diag::printError(std::string("Form explorer search failed: ") + e.what());
    }
}

// Archetypes and archetype templates: an empty list, also a failure, keeps the rows.
QCoro::Task<void> FormExplorerList::searchDefinitions(LoadSlot::Ticket ticket) {
    TemplateSearchBody body;
    body.page = 0;
    body.size = 10;
    std::vector<Json> found;
    if (kind_ == FormListKind::archTypes) {
        body.label = text_;
        body.deleted = false;
        found = HIS_LOCAL::jsonRows(co_await ReportRepoImpl::instance().searchArchType(body));
    } else {
        body.name = text_;
        found = HIS_LOCAL::jsonRows(co_await ReportRepoImpl::instance().searchTemplate(body));
    }
    // Comes before any use of a member, since the ticket may have lapsed during the await.
    if (!ticket) co_return;
    if (!found.empty()) rows_ = std::move(found);
    emit changed();
}

// Templates (7 rows, by name descending) and forms (10 rows): a success replaces the rows, also
// with none; a failure keeps them.
QCoro::Task<void> FormExplorerList::searchPages(LoadSlot::Ticket ticket) {
    // Stays empty when the reply failed. A successful reply without a result becomes an empty
    // vector instead, which is what lets it clear the rows below.
    std::optional<std::vector<Json>> found;
    if (kind_ == FormListKind::templates) {
        BaseFilter filter = HIS_LOCAL::nameLike(text_, 7);
        filter.setSort(false, "name");
        const auto reply = co_await EncounterRepoImpl::instance().searchTemplate(filter);
        if (reply.isSuccess) found = reply.result ? HIS_LOCAL::jsonRows(reply.result->data) : std::vector<Json>();
    } else {
        const auto reply = co_await EncounterRepoImpl::instance().searchOpenEhrForm(HIS_LOCAL::nameLike(text_, 10));
        if (reply.isSuccess) found = reply.result ? HIS_LOCAL::jsonRows(reply.result->data) : std::vector<Json>();
    }
    if (!ticket || !found) co_return;
    rows_ = std::move(*found);
    emit changed();
}

// Unlike the other loaders, this one empties the list before it asks, so a failed read leaves no
// rows.
QCoro::Task<void> FormExplorerList::getVisitFilledTemplates(LoadSlot::Ticket ticket) {
    rows_.clear();
    emit changed();
    const CreateBodyEncounterIds body = HIS_LOCAL::visitOnly(visitId_);
    const auto reply = co_await EncounterRepoImpl::instance().getEncounterTemplates(body);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    // Flattens the groups into one list in their order; the group key is not kept. A missing id or
    // name becomes JSON null, which rowLabel() shows as "".
    for (const auto& [group, filledTemplates] : reply.result->groups) {
        for (const EncounterTemplate& filled : filledTemplates) {
            Json row = Json::object();
            row["id"] = filled.id ? Json(*filled.id) : Json();
            row["name"] = filled.name ? Json(*filled.name) : Json();
            rows_.push_back(std::move(row));
        }
    }
    emit changed();
}

// Builds the shared arguments first and then adds those of the kind. Only a filled template gets
// the mode "view".
FormOpening formOpening(FormListKind kind, const Json& row, const FormOpenPlace& place) {
    FormOpening opening;
    Json& args = opening.arguments;
    args = Json::object();
    args["mode"] = kind == FormListKind::filledTemplates ? "view" : "create";
    args["barrierDismissible"] = false;
    args["patientId"] = place.patientId;
    args["visitId"] = place.visitId;
    // Null when the row is no object or has no "id"; the dialog arguments then carry the null.
    const Json id = row.is_object() && row.contains("id") ? row["id"] : Json();
    switch (kind) {
    case FormListKind::archTypes:
    case FormListKind::archTypeTemplates: {
        const bool archetype = kind == FormListKind::archTypes;
        opening.dialog = archetype ? templates_dialogs::kArchTypeForm : templates_dialogs::kArchTypeTemplateForm;
        // For an archetype with a record kind the arguments gain "id" and "emrType"; without one
        // they gain the whole row as "archType" and the explorer's kind. An archetype template
        // without a record kind gets "template" and no "emrType".
        if (place.recordType) {
            args["id"] = id;
            args["emrType"] = emrTypeCode(*place.recordType);
        } else {
            args[archetype ? "archType" : "template"] = row;
            if (archetype) args["emrType"] = emrTypeCode(place.explorerType);
        }
        break;
    }
    case FormListKind::templates:
    case FormListKind::filledTemplates:
        // A filled template opens as the templates do, showing its saved values.
        opening.dialog = templates_dialogs::kTemplateForm;
        // For a filled template this row holds just the "id" and "name" that
        // getVisitFilledTemplates() put there.
        args["template"] = row;
        args["templateId"] = id;
        args["isDialog"] = true;
        args["showLibrary"] = true;
        args["showButtons"] = true;
        break;
    case FormListKind::openEhrForms:
        opening.dialog = emr_dialogs::kOpenEhrForm;
        args["form"] = row;
        args["isDialog"] = true;
        break;
    }
    return opening;
}

// QCoro tasks start running when called, so the first loop sets all saves going and the second
// only collects results. Awaiting by index keeps the failures in the order of the input, whichever
// save ends first: if the second of three returns false and the third throws, the answer is {1,
// 2}. No saves give an empty answer.
QCoro::Task<std::vector<std::size_t>> saveTogether(std::vector<std::function<QCoro::Task<bool>()>> saves) {
    std::vector<QCoro::Task<bool>> running;
    running.reserve(saves.size());
    for (auto& save : saves) running.push_back(HIS_LOCAL::guardedSave(std::move(save)));
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < running.size(); ++i)
        if (!co_await running[i]) failed.push_back(i);
    co_return failed;
}

} // namespace his

#include "moc_form_explorer_lists.cpp"
