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
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/report_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool isHidden(const ArchTypeElement& element, const std::map<std::string, bool>& visibility) {
    if (element.hidden.value_or(false)) return true;
    const auto it = element.code ? visibility.find(*element.code) : visibility.end();
    return it != visibility.end() && !it->second;
}

bool placed(const ArchTypeElement& element) { return element.row && element.column && *element.row >= 0 && *element.column >= 0; }

// The element of the row nearest to the left of `column` that is shown; null when none.
const ArchTypeElement* nearestLeft(const ArchTypeElements& elements, std::int64_t row, std::int64_t column,
                                   const std::map<std::string, bool>& visibility) {
    const ArchTypeElement* nearest = nullptr;
    for (const ArchTypeElement& other : elements) {
        if (!placed(other) || *other.row != row || *other.column >= column || isHidden(other, visibility)) continue;
        if (!nearest || *other.column > *nearest->column) nearest = &other;
    }
    return nearest;
}

void checkAll(const ArchTypeElements& elements, const ArchTypeElements& all, const Json& values,
              std::map<std::string, bool>& visibility) {
    for (const ArchTypeElement& element : elements) {
        if (element.visibleCondition && element.code) {
            const ArchtypeVisibleCondition& rule = *element.visibleCondition;
            const ArchTypeElement* named = rule.key ? findArchTypeElement(all, *rule.key) : nullptr;
            visibility[*element.code] = rule.check(named, values);
        }
        if (element.elements) checkAll(*element.elements, all, values, visibility);
    }
}

std::vector<PickedFile> fileAt(const QString& path) {
    const QFileInfo info(path);
    return std::vector<PickedFile>{PickedFile{path, info.fileName(), info.size()}};
}

TemplateResultSearch resultSearch(const std::string& archetypeId, const std::string& visitId,
                                  const std::optional<std::string>& serviceId) {
    TemplateResultSearch search;
    search.archetypeIds = std::vector<std::string>{archetypeId};
    search.visitIds = std::vector<std::string>{visitId};
    if (serviceId && !serviceId->empty()) search.serviceIds = std::vector<std::string>{*serviceId};
    return search;
}

std::string serverMessage(const ResponseHelper<>& reply) {
    return reply.message && !reply.message->empty() ? *reply.message : translate("Error").toStdString();
}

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
    const DateTime now = Clock::now();
    CreateBodyArchTypeResult body(now);
    body.archetypeId = archetypeId;
    body.patientId = patientId;
    body.visitId = visitId;
    body.serviceId = serviceId;
    body.resultType = "EPISODE";
    if (values.is_object())
        for (auto it = values.begin(); it != values.end(); ++it)
            body.results.emplace_back(it.key(), CreateBodyArchTypeResultItem(now, it.value()));
    return body;
}

ArchTypeProvider::ArchTypeProvider(ArchTypeFormView& view, ArchTypeFormSetup setup, QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)) {
    archetypeId_ = setup_.archetypeId;
    if (archetypeId_.empty() && setup_.archType && setup_.archType->id) archetypeId_ = *setup_.archType->id;
    archType_ = setup_.archType;
    (void)start();
}

ArchTypeProvider::~ArchTypeProvider() { dropDrawings(); }

bool ArchTypeProvider::isVisible(const std::string& code) const {
    const auto it = visibility_.find(code);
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
    visibilityCheckAllItems();
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> ArchTypeProvider::searchResult(LoadSlot::Ticket ticket) {
    if (!setup_.visitId || setup_.visitId->empty()) co_return;
    emit changed();
    const TemplateResultSearch search = HIS_LOCAL::resultSearch(archetypeId_, *setup_.visitId, setup_.serviceId);
    const std::vector<ArcheTypeResult> found = co_await ReportRepoImpl::instance().searchResult(search);
    if (!ticket) co_return;
    if (!found.empty() && !found.back().results.empty()) loadResult(found.back());
}

QCoro::Task<void> ArchTypeProvider::fetchArchType(LoadSlot::Ticket ticket) {
    const auto reply = co_await ReportRepoImpl::getArchType(archetypeId_);
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        archType_ = *reply.result;
        sortElements();
    }
}

void ArchTypeProvider::loadResult(const ArcheTypeResult& result) {
    for (const ArcheTypeResultMap& map : result.results) {
        for (const auto& [key, item] : map) {
            Json value = item.value && !item.value->is_null() ? *item.value : item.results.value_or(Json());
            const auto held = values_.find(key);
            if (held == values_.end()) {
                values_[key] = std::move(value);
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

ArchTypeGridRows ArchTypeProvider::getGroupedData(const ArchTypeElements& elements) {
    std::int64_t rows = -1;
    std::int64_t columns = -1;
    for (const ArchTypeElement& element : elements) {
        if (!HIS_LOCAL::placed(element)) continue;
        rows = std::max(rows, *element.row);
        columns = std::max(columns, *element.column);
    }
    enum class Taken { free, element, blocked };
    struct Slot {
        Taken taken = Taken::free;
        ArchTypeGridCell cell;
    };
    std::vector<std::vector<Slot>> grid(std::size_t(rows + 1), std::vector<Slot>(std::size_t(columns + 1)));
    for (std::size_t r = 0; r < grid.size(); ++r)
        for (std::size_t c = 0; c < grid[r].size(); ++c) grid[r][c].cell.column = int(c);
    for (const ArchTypeElement& element : elements) {
        if (element.code) {
            const std::string& code = *element.code;
            if (element.defaultValue && !values_.contains(code)) values_[code] = *element.defaultValue;
            repeatCounts_.try_emplace(code, 1);
            if (element.divType == "SIGNATURE") painterKeys_.insert(code);
        }
        if (!HIS_LOCAL::placed(element) || HIS_LOCAL::isHidden(element, visibility_)) continue;
        std::vector<Slot>& line = grid[std::size_t(*element.row)];
        Slot& slot = line[std::size_t(*element.column)];
        if (slot.taken != Taken::free) continue;
        std::int64_t span = std::max<std::int64_t>(1, element.columnSpan.value_or(1));
        for (const ArchTypeElement& other : elements)
            if (HIS_LOCAL::placed(other) && *other.row == *element.row && HIS_LOCAL::isHidden(other, visibility_) &&
                HIS_LOCAL::nearestLeft(elements, *other.row, *other.column, visibility_) == &element)
                ++span;
        slot.taken = Taken::element;
        slot.cell.element = &element;
        for (std::int64_t c = *element.column + 1; c < *element.column + span && c < std::int64_t(line.size()); ++c)
            if (line[std::size_t(c)].taken == Taken::free) line[std::size_t(c)].taken = Taken::blocked;
        slot.cell.span = int(std::min<std::int64_t>(span, std::int64_t(line.size()) - *element.column));
    }
    ArchTypeGridRows out;
    out.reserve(grid.size());
    for (const std::vector<Slot>& line : grid) {
        std::vector<ArchTypeGridCell> cells;
        for (const Slot& slot : line)
            if (slot.taken != Taken::blocked) cells.push_back(slot.cell);
        out.push_back(std::move(cells));
    }
    return out;
}

void ArchTypeProvider::onSimpleValueChanged(const ArchTypeElement& element, Json value, int index, bool notify) {
    if (!element.code) return;
    const std::string& code = *element.code;
    if (element.repeatable.value_or(false)) {
        auto held = values_.find(code);
        if (held == values_.end() || !held->is_array()) {
            Json list = Json::array();
            if (held != values_.end() && !held->is_null()) list.push_back(*held);
            values_[code] = std::move(list);
            held = values_.find(code);
        }
        if (index >= 0 && std::size_t(index) < held->size())
            (*held)[std::size_t(index)] = std::move(value);
        else
            held->push_back(std::move(value));
    } else {
        values_[code] = std::move(value);
    }
    if (notify) emit changed();
    visibilityCheckAllItems();
    hasChangeValues();
}

Json ArchTypeProvider::getValue(const ArchTypeElement& element, int index) const {
    if (!element.code) return Json();
    const auto held = values_.find(*element.code);
    if (held == values_.end()) return Json();
    if (!held->is_array()) return *held;
    return index >= 0 && std::size_t(index) < held->size() ? (*held)[std::size_t(index)] : Json();
}

void ArchTypeProvider::onAddElement(const std::string& code) {
    repeatCounts_[code] = repeatCount(code) + 1;
    ++layoutVersion_;
    emit changed();
}

void ArchTypeProvider::onRemoveElement(const std::string& code, int index) {
    const int count = repeatCount(code) - 1;
    if (count < 1)
        repeatCounts_.erase(code);
    else
        repeatCounts_[code] = count;
    const auto held = values_.find(code);
    if (held != values_.end()) {
        if (held->is_array()) {
            if (index >= 0 && std::size_t(index) < held->size()) held->erase(std::size_t(index));
        } else {
            values_.erase(code);
        }
    }
    ++layoutVersion_;
    emit changed();
    hasChangeValues();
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
    std::map<std::string, bool> next = visibility_;
    HIS_LOCAL::checkAll(sortedElements_, sortedElements_, values_, next);
    if (next == visibility_) return;
    visibility_ = std::move(next);
    ++layoutVersion_;
    emit changed();
}

void ArchTypeProvider::hasChangeValues() {
    if (setup_.onChanged) setup_.onChanged(values_);
}

void ArchTypeProvider::clear() {
    ++formVersion_;
    values_ = Json::object();
    view_.resetFields();
    hasChangeValues();
    emit changed();
}

QCoro::Task<void> ArchTypeProvider::printPdf() { co_return; }

void ArchTypeProvider::dropDrawings() {
    for (const QString& path : drawn_) view_.removeDrawing(path);
    drawn_.clear();
}

QCoro::Task<bool> ArchTypeProvider::uploadFiles(LoadSlot::Ticket ticket) {
    std::map<std::string, std::vector<PickedFile>> pending = files_;
    for (const auto& [code, picture] : drawings_) {
        const QString written = view_.writeDrawing(picture);
        if (written.isEmpty()) {
            const QString message = translate("Error");
            co_await Ports::popup().error(message);
            co_return false;
        }
        drawn_.push_back(written);
        pending[code] = HIS_LOCAL::fileAt(written);
    }
    const std::string base = Env::value("BASE_URL");
    for (const auto& [code, picked] : pending) {
        if (picked.empty()) continue;
        const ResponseHelper<> reply = co_await PmsApi::uploadFiles(picked);
        if (!ticket) co_return false;
        if (!reply.isSuccess) {
            Notifier::error(translate("Error uploading file: ") + QString::fromStdString(HIS_LOCAL::serverMessage(reply)));
            co_return false;
        }
        const std::optional<std::string> stored = uploadedFileName(reply.body.value_or(""));
        if (!stored) {
            const QString message = translate("Error uploading file: ") + picked.front().name;
            co_await Ports::popup().error(message);
            co_return false;
        }
        values_[code] = base + "/file/file/" + *stored;
    }
    co_return true;
}

QCoro::Task<void> ArchTypeProvider::save() {
    if (saving_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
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
            if (!ticket) co_return;
            dropDrawings();
        }
        if (uploaded) {
            std::vector<CreateBodyArchTypeResult> bodies;
            bodies.push_back(archTypeResultBody(archetypeId_, values_, setup_.patientId, setup_.visitId, setup_.serviceId));
            const std::vector<ArchTypeTemplate> saved =
                co_await ReportRepoImpl::instance().createArchTypeResult(std::move(bodies));
            if (!ticket) co_return;
            if (view_.isStillShown()) {
                if (saved.empty()) {
                    Notifier::error(translate("Error"));
                } else {
                    if (setup_.isDialog) view_.closeSaved();
                    if (!ticket) co_return;
                    if (setup_.onSaved) setup_.onSaved();
                    if (!ticket) co_return;
                    Notifier::success(translate("Successfully"));
                }
            }
        }
    } catch (const std::exception& e) {
        if (!ticket) co_return;
        HIS_LOCAL::saveFailed(e, view_.isStillShown());
    }
    saving_ = false;
    emit changed();
}

} // namespace his

#include "moc_archetype_form_state.cpp"
