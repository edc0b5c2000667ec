/*
 * Carries one archetype form from its stored result through editing to a new saved result. The
 * constructor starts a load that fills one shared JSON map, keyed by element code; laying out the
 * grid enters defaults into it, the change methods write to it, and saving turns it into a request
 * body. Files and drawings stay outside the map until an upload puts their stored addresses in.
 * After a wait, a coroutine tests its ticket before it uses members again, and leaves without
 * further work when the ticket no longer holds.
 */
#include "core/emr/archetype_form_state.h"

#include <algorithm>
#include <exception>

#include <QFileInfo>

#include "core/app/profile_menu_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/encounter_repo.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/report_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The grid is built whole: a row or column a server sends beyond this is no place on the form.
constexpr std::int64_t kLastGridIndex = 999;

// Also bounds the memory of getGroupedData, whose grid grows with the largest accepted index: at
// most 1000 rows of 1000 columns. An accepted index is not negative, so it can be cast to size_t.
bool onGrid(const std::optional<std::int64_t>& index) { return index && *index >= 0 && *index <= kLastGridIndex; }

bool hasCell(const ArchTypeElement& element) { return onGrid(element.row) && onGrid(element.column); }

// Name and size are taken from the path at this moment, so the file must already be written.
std::vector<PickedFile> fileAt(const QString& path) {
    const QFileInfo info(path);
    return std::vector<PickedFile>{PickedFile{path, info.fileName(), info.size()}};
}

TemplateResultSearch resultSearch(const std::string& archetypeId, const std::string& visitId,
                                  const std::optional<std::string>& serviceId) {
    TemplateResultSearch search;
    search.archetypeIds = std::vector<std::string>{archetypeId};
    search.visitIds = std::vector<std::string>{visitId};
    // An absent or empty service id leaves this filter unset instead of searching for an empty id.
    if (serviceId && !serviceId->empty()) search.serviceIds = std::vector<std::string>{*serviceId};
    return search;
}

std::string serverMessage(const ResponseHelper<>& reply) {
    return replyMessageOr(reply, translate("Error")).toStdString();
}

// A chosen option as the form stores it.
Json codedOption(const ArchTypeElement& element, const std::string& code) {
    // The label stays empty when no option has this code or the matching one has no label; the
    // code is stored either way. The first match wins.
    std::string label;
    for (const ArchTypeOption& option : element.options) {
        if (option.value != code) continue;
        label = option.label.value_or("");
        break;
    }
    Json coded = Json::object();
    coded["terminology"] = "internal";
    coded["code"] = code;
    coded["value"] = label;
    return coded;
}

// The log gets the error in both cases; `shown` decides just about the toast, so a form that is
// gone raises none.
void saveFailed(const std::exception& error, bool shown) {
    const QString text = translate("Error saving archtype: ") + QString::fromUtf8(error.what());
    diag::printError(text.toStdString());
    if (shown) Notifier::error(text);
}

} // namespace HIS_LOCAL
} // namespace

bool isStaticArchTypeId(const std::string& archetypeId) { return isHandBuiltTemplate(archetypeId); }

CreateBodyArchTypeResult archTypeResultBody(const std::string& archetypeId, const Json& values,
                                            const std::string& patientId, const std::optional<std::string>& visitId,
                                            const std::optional<std::string>& serviceId) {
    // One time is taken for the body and all its items, so they carry the same stamp.
    const DateTime now = Clock::now();
    CreateBodyArchTypeResult body(now);
    body.archetypeId = archetypeId;
    body.patientId = patientId;
    body.visitId = visitId;
    body.serviceId = serviceId;
    body.resultType = "EPISODE";
    // Values that are not an object give a body without results. {"a": 1, "b": null} gives two
    // entries, since nulls are passed on too.
    if (values.is_object())
        for (auto it = values.begin(); it != values.end(); ++it)
            body.results.emplace_back(it.key(), CreateBodyArchTypeResultItem(now, it.value()));
    return body;
}

// An id given in the setup wins over the archetype's own. start() is not awaited and runs up to
// its first real wait inside this constructor, so its first changed() goes out before a caller can
// connect; read the state once after construction. `view` is kept by reference and must outlive
// this object.
ArchTypeProvider::ArchTypeProvider(ArchTypeFormView& view, ArchTypeFormSetup setup, QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)) {
    archetypeId_ = setup_.archetypeId;
    if (archetypeId_.empty() && setup_.archType && setup_.archType->id) archetypeId_ = *setup_.archType->id;
    archType_ = setup_.archType;
    (void)start();
}

// Removes drawing files still listed because a save was cut short or threw during its upload. This
// calls into the view, which must still exist.
ArchTypeProvider::~ArchTypeProvider() { dropDrawings(); }

bool ArchTypeProvider::isVisible(const std::string& code) const {
    const auto it = visibility_.find(code);
    // A code without a recorded rule result counts as shown, so elements without a condition need
    // no entry.
    return it == visibility_.end() || it->second;
}

int ArchTypeProvider::repeatCount(const std::string& code) const {
    const auto it = repeatCounts_.find(code);
    return it == repeatCounts_.end() ? 1 : it->second;
}

QString ArchTypeProvider::label() const {
    return QString::fromStdString(archType_ && archType_->label ? *archType_->label : std::string());
}

void ArchTypeProvider::sortElements() {
    sortedElements_ = archType_ ? archType_->getSortedElements() : ArchTypeElements();
}

// The result may be loaded before the archetype has arrived, because values are keyed by code and
// need no elements. The archetype is fetched just when the one handed in has no elements and an id
// is known.
QCoro::Task<void> ArchTypeProvider::start() {
    const LoadSlot::Ticket ticket = startSlot_.begin();
    sortElements();
    isLoading_ = true;
    emit changed();
    if (setup_.initialResult) {
        loadResult(*setup_.initialResult);
    } else {
        co_await searchResult(ticket);
        if (!ticket) co_return;
    }
    const bool hasElements = archType_ && archType_->elements && !archType_->elements->empty();
    if (!hasElements && !archetypeId_.empty()) {
        co_await fetchArchType(ticket);
        if (!ticket) co_return;
    }
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> ArchTypeProvider::searchResult(LoadSlot::Ticket ticket) {
    // Without a visit there is nothing to search by, and the form starts with no stored values.
    if (!setup_.visitId || setup_.visitId->empty()) co_return;
    emit changed();
    const TemplateResultSearch search = HIS_LOCAL::resultSearch(archetypeId_, *setup_.visitId, setup_.serviceId);
    const std::vector<ArcheTypeResult> found = co_await ReportRepoImpl::instance().searchResult(search);
    if (!ticket) co_return;
    // Just the last record counts: when its results are empty, earlier records are not tried.
    if (!found.empty() && !found.back().results.empty()) loadResult(found.back());
}

QCoro::Task<void> ArchTypeProvider::fetchArchType(LoadSlot::Ticket ticket) {
    const auto reply = co_await ReportRepoImpl::getArchType(archetypeId_);
    if (!ticket) co_return;
    // A failed reply changes nothing here; start() still ends the loading state, and the element
    // list stays as it was.
    if (reply.isSuccess && reply.result) {
        archType_ = *reply.result;
        sortElements();
    }
}

void ArchTypeProvider::loadResult(const ArcheTypeResult& result) {
    for (const ArcheTypeResultMap& map : result.results) {
        for (const auto& [key, item] : map) {
            // `value` is preferred; when it is absent or null, `results` is taken, and null when
            // that is missing too.
            Json value = item.value && !item.value->is_null() ? *item.value : item.results.value_or(Json());
            Json& values = *values_;
            // The map is not emptied first, so entries already held take part in the merge. Values
            // 1, 2 and 3 under one key become 1, then [1, 2], then [1, 2, 3]. A first value that
            // is itself a list is extended in the same way.
            const auto held = values.find(key);
            if (held == values.end()) {
                values[key] = std::move(value);
            } else if (held->is_array()) {
                held->push_back(std::move(value));
            } else {
                Json pair = Json::array();
                pair.push_back(*held);
                pair.push_back(std::move(value));
                *held = std::move(pair);
            }
        }
    }
    if (archType_ && archType_->elements) sortElements();
    ++formVersion_;
    emit changed();
}

// The cells point into `elements`, so the caller must keep that list alive and unchanged while it
// uses the rows. Works in three passes: defaults and spans, then claiming slots, then turning
// slots into cells.
ArchTypeGridRows ArchTypeProvider::getGroupedData(const ArchTypeElements& elements) {
    Json& values = *values_;
    // Spans local to this layout; none until the element is reached.
    std::vector<std::optional<std::int64_t>> spans(elements.size());
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ArchTypeElement& element = elements[i];
        const std::string code = element.code.value_or("");
        const auto held = values.find(code);
        // A stored null is treated like a missing entry, so a default comes back at the next
        // layout after a value was set to null.
        if (held == values.end() || held->is_null())
            values[code] = element.defaultValue ? Json(*element.defaultValue) : Json();
        spans[i] = element.columnSpan.value_or(1);
        if (element.divType == "SIGNATURE") painterKeys_.insert(code);
        // Keeps a count that is already there, so a new layout does not undo added repeats.
        repeatCounts_.try_emplace(code, 1);
        if (HIS_LOCAL::onGrid(element.row)) rows = std::max(rows, *element.row);
        if (HIS_LOCAL::onGrid(element.column)) columns = std::max(columns, *element.column);
        if (!element.hidden.value_or(false) || !HIS_LOCAL::onGrid(element.column)) continue;
        // The nearest element to the left in the same row takes the hidden one's column.
        bool widened = false;
        // With A in column 0 and a hidden B in column 1 of the same row, the search starts at c =
        // 0, finds A and raises its span from 1 to 2, so A later covers B's column. Empty columns
        // are stepped over, and the first element found ends the search.
        for (std::int64_t c = *element.column - 1; c >= 0 && !widened; --c) {
            for (std::size_t j = 0; j < elements.size(); ++j) {
                if (elements[j].row != element.row || elements[j].column != c) continue;
                spans[j] = spans[j].value_or(1) + 1;
                widened = true;
                break;
            }
        }
    }
    enum class Taken { empty, element, covered };
    struct Slot {
        Taken taken = Taken::empty;
        std::size_t index = 0;
    };
    // Indexes start at 0, hence the + 1. An empty element list still gives one row with one empty
    // cell.
    std::vector<std::vector<Slot>> grid(std::size_t(rows + 1), std::vector<Slot>(std::size_t(columns + 1)));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ArchTypeElement& element = elements[i];
        if (element.hidden.value_or(false) || !HIS_LOCAL::hasCell(element)) continue;
        std::vector<Slot>& line = grid[std::size_t(*element.row)];
        const std::size_t column = std::size_t(*element.column);
        // The first element to claim a slot keeps it; a later one for the same or an already
        // covered slot gets no cell.
        if (line[column].taken != Taken::empty) continue;
        line[column] = Slot{Taken::element, i};
        const std::int64_t span = spans[i].value_or(1);
        // Covering stops at the row's end: with four columns, a span of 3 from column 2 covers
        // just column 3. The cell itself still reports 3.
        for (std::int64_t j = 1; j < span && column + std::size_t(j) < line.size(); ++j)
            line[column + std::size_t(j)] = Slot{Taken::covered, 0};
    }
    ArchTypeGridRows out;
    out.reserve(grid.size());
    for (const std::vector<Slot>& line : grid) {
        std::vector<ArchTypeGridCell> cells;
        for (std::size_t c = 0; c < line.size(); ++c) {
            const Slot& slot = line[c];
            // Covered slots give no cell, so a cell's position in its row can differ from its grid
            // column; `column` holds the real one.
            if (slot.taken == Taken::covered) continue;
            ArchTypeGridCell cell;
            cell.column = int(c);
            if (slot.taken == Taken::element) {
                cell.element = &elements[slot.index];
                cell.span = int(std::max<std::int64_t>(1, spans[slot.index].value_or(1)));
            }
            cells.push_back(cell);
        }
        out.push_back(std::move(cells));
    }
    return out;
}

void ArchTypeProvider::onSimpleValueChanged(const ArchTypeElement& element, Json value, int index, bool notify) {
    Json& values = *values_;
    const std::string code = element.code.value_or("");
    if (element.repeatable.value_or(false)) {
        Json& list = values[code];
        // Layout may have entered a plain null or default here; the first write to a repeatable
        // element replaces it with a list.
        if (!list.is_array()) list = Json::array();
        const std::size_t at = std::size_t(std::max(0, index));
        while (list.size() < at) list.push_back(Json());
        // Writing at index 2 of an empty list first pads it to [null, null], then appends the
        // value. An existing item is overwritten in place, and a negative index counts as 0.
        if (at < list.size())
            list[at] = std::move(value);
        else
            list.push_back(std::move(value));
    } else {
        values[code] = std::move(value);
    }
    if (notify) emit changed();
    // The rules read the map, so they run after the value is stored; the owner's callback comes
    // last and finds the visibility already updated.
    visibilityCheckAllItems();
    hasChangeValues();
}

void ArchTypeProvider::onCodedTextChange(const ArchTypeElement& element, const std::optional<std::string>& code,
                                         int index) {
    if (!code) {
        removeValue(element, index);
        return;
    }
    onSimpleValueChanged(element, HIS_LOCAL::codedOption(element, *code), index);
}

void ArchTypeProvider::onChangedChoices(const ArchTypeElement& element, const std::vector<std::string>& codes) {
    // The new list replaces the old one as a whole, so an option missing from `codes` is dropped.
    Json chosen = Json::array();
    for (const std::string& code : codes) chosen.push_back(HIS_LOCAL::codedOption(element, code));
    (*values_)[element.code.value_or("")] = std::move(chosen);
    visibilityCheckAllItems();
    hasChangeValues();
}

void ArchTypeProvider::removeValue(const ArchTypeElement& element, int index) {
    Json& values = *values_;
    const auto held = values.find(element.code.value_or(""));
    if (held != values.end()) {
        // A list item becomes null instead of being erased, so the other repeats keep their
        // indexes: clearing index 0 of [a, b] gives [null, b], where onRemoveElement would give
        // [b].
        if (!held->is_array())
            values.erase(held);
        else if (index >= 0 && std::size_t(index) < held->size())
            (*held)[std::size_t(index)] = Json();
    }
    emit changed();
}

Json ArchTypeProvider::getValue(const ArchTypeElement& element, int index) const {
    const Json& values = *values_;
    const auto held = values.find(element.code.value_or(""));
    if (held == values.end()) return Json();
    // A single value is returned whatever `index` is asked for.
    if (!held->is_array()) return *held;
    return index >= 0 && std::size_t(index) < held->size() ? (*held)[std::size_t(index)] : Json();
}

void ArchTypeProvider::onAddElement(const std::string& code) {
    // A code without an entry counts as 1, so the first addition stores 2.
    repeatCounts_[code] = repeatCount(code) + 1;
    emit changed();
}

void ArchTypeProvider::onRemoveElement(const std::string& code, int index) {
    // Removing the last repeat erases the entry, which repeatCount() reads as 1 again, so the
    // count does not fall to 0. The value goes all the same, and a single value goes whatever the
    // index.
    const int count = repeatCount(code) - 1;
    if (count < 1)
        repeatCounts_.erase(code);
    else
        repeatCounts_[code] = count;
    Json& values = *values_;
    const auto held = values.find(code);
    if (held != values.end()) {
        if (held->is_array()) {
            if (index >= 0 && std::size_t(index) < held->size()) held->erase(std::size_t(index));
        } else {
            values.erase(held);
        }
    }
    emit changed();
}

void ArchTypeProvider::onChangeFiles(const std::string& code, std::vector<PickedFile> files) {
    files_[code] = std::move(files);
    emit changed();
}

void ArchTypeProvider::onChangePainter(const std::string& code, std::optional<QByteArray> bytes) {
    if (bytes)
        drawings_[code] = std::move(*bytes);
    else
        drawings_.erase(code);
}

void ArchTypeProvider::visibilityCheckAllItems() {
    // Starting from the present results keeps entries of codes that this pass does not evaluate.
    std::map<std::string, bool> next = visibility_;
    for (const ArchTypeElement& element : sortedElements_) {
        if (!element.visibleCondition) continue;
        const ArchtypeVisibleCondition& rule = *element.visibleCondition;
        // Stays null when the rule names no key or no top-level element has that code; check()
        // gets the null and must decide on it.
        const ArchTypeElement* named = nullptr;
        for (const ArchTypeElement& other : sortedElements_)
            if (rule.key && other.code == *rule.key) {
                named = &other;
                break;
            }
        next[element.code.value_or("")] = rule.check(named, *values_);
    }
    if (next == visibility_) return;
    visibility_ = std::move(next);
    emit changed();
}

void ArchTypeProvider::hasChangeValues() {
    if (setup_.onChanged) setup_.onChanged(values_);
}

void ArchTypeProvider::clear() {
    ++formVersion_;
    // A new map is made instead of emptying the old one, so whoever still holds the shared pointer
    // keeps the former values. It is swapped in before the fields are reset, so anything written
    // during the reset lands in the new map, which hasChangeValues() then hands out.
    values_ = std::make_shared<Json>(Json::object());
    view_.resetFields();
    hasChangeValues();
    emit changed();
}

QCoro::Task<void> ArchTypeProvider::printPdf() { co_return; }

void ArchTypeProvider::dropDrawings() {
    for (const QString& path : drawn_) view_.removeDrawing(path);
    // Emptying the list makes a second call, such as the destructor's after a finished save, do
    // nothing.
    drawn_.clear();
}

QCoro::Task<bool> ArchTypeProvider::uploadFiles(LoadSlot::Ticket ticket) {
    // Works on a copy, so the picked files and drawings stay held after a failure and the next
    // save sends them again. A drawing takes the place of files picked under the same code.
    std::map<std::string, std::vector<PickedFile>> pending = files_;
    for (const auto& [code, picture] : drawings_) {
        const QString written = view_.writeDrawing(picture);
        if (written.isEmpty()) {
            const QString message = translate("Error");
            co_await Ports::popup().error(message);
            co_return false;
        }
        // Noted at once, so the file is removed later even if the next drawing or an upload fails.
        drawn_.push_back(written);
        pending[code] = HIS_LOCAL::fileAt(written);
    }
    const std::string base = Env::value("BASE_URL");
    for (const auto& [code, picked] : pending) {
        // An emptied selection leaves the value under its code untouched.
        if (picked.empty()) continue;
        Json addresses = Json::array();
        for (const PickedFile& file : picked) {
            // Each request carries one file, so each reply names exactly the file it belongs to.
            std::vector<PickedFile> one;
            one.push_back(file);
            const ResponseHelper<> reply = co_await PmsApi::uploadFiles(std::move(one));
            if (!ticket) co_return false;
            if (!reply.isSuccess) {
                Notifier::error(translate("Error uploading file: ") +
                                QString::fromStdString(HIS_LOCAL::serverMessage(reply)));
                // The first failure ends the whole upload. Elements finished before it already
                // hold their addresses in the map.
                co_return false;
            }
            const std::optional<std::string> stored = uploadedFileName(reply.body.value_or(""));
            if (!stored) {
                const QString message = translate("Error uploading file: ") + file.name;
                co_await Ports::popup().error(message);
                co_return false;
            }
            addresses.push_back(base + "/file/file/" + *stored);
        }
        if (addresses.size() == 1) (*values_)[code] = addresses[0];
        else (*values_)[code] = std::move(addresses);
    }
    co_return true;
}

QCoro::Task<void> ArchTypeProvider::save() {
    // A second call during a running save is ignored, and must be turned away before a new ticket
    // is begun.
    if (saving_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    // Validation comes before `saving_` is set, so leaving here needs no reset.
    const QStringList failed = view_.validateFields();
    if (!failed.isEmpty()) {
        Notifier::error(label(), failed);
        co_return;
    }
    saving_ = true;
    emit changed();
    try {
        bool uploaded = true;
        if (!files_.empty() || !drawings_.empty()) {
            uploaded = co_await uploadFiles(ticket);
            // `saving_` is left as it is on this path, because this object may no longer be there
            // to write to.
            if (!ticket) co_return;
            // The written drawings are no longer needed once the upload has ended, whether it
            // succeeded or not; the pictures themselves stay in `drawings_`.
            dropDrawings();
        }
        // On failure uploadFiles() has already told the user, so nothing is posted and control
        // falls through to the reset of `saving_`.
        if (uploaded) {
            std::vector<CreateBodyArchTypeResult> bodies;
            // Must follow the upload, which puts the file addresses into the map.
            bodies.push_back(archTypeResultBody(archetypeId_, *values_, setup_.patientId, setup_.visitId, setup_.serviceId));
            const std::vector<ArchTypeTemplate> saved =
                co_await ReportRepoImpl::instance().createArchTypeResult(std::move(bodies));
            if (!ticket) co_return;
            if (view_.isStillShown()) {
                // The server's answer counts as failed when it holds no saved record.
                if (saved.empty()) {
                    Notifier::error(translate("Error"));
                } else {
                    if (setup_.isDialog) view_.closeSaved();
                    // Closing the dialog or the owner's callback may end this state, so the ticket
                    // is tested after each before members are used again.
                    if (!ticket) co_return;
                    if (setup_.onSaved) setup_.onSaved();
                    if (!ticket) co_return;
                    Notifier::success(translate("Successfully"));
                }
            }
        }
    } catch (const std::exception& e) {
        // The ticket comes first here too, since the view is asked next. Catching the error lets
        // the lines below clear `saving_`, so the user can try again.
        if (!ticket) co_return;
        HIS_LOCAL::saveFailed(e, view_.isStillShown());
    }
    saving_ = false;
    emit changed();
}

} // namespace his

#include "moc_archetype_form_state.cpp"
