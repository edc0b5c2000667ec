/*
 * Turns stored audit entries and archetype results into rows for display, and loads them for three
 * holder objects. Each holder starts its load in its constructor, and the load takes a ticket,
 * awaits the server, checks the ticket and only then writes members and emits changed(). The row
 * building sits in free functions (auditFeed, blackListReasons, readDiagnoseHistory) that touch no
 * holder state, so they work on plain data alone. People appear in the data as user ids and are
 * resolved through a map of id to JSON record that is loaded along with the entries. A failed load
 * is logged and still ends the loading state.
 */
#include "core/lookup/history_providers.h"

#include <algorithm>

#include <QRegularExpression>

#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/lookup/visit_lookups.h"
#include "core/net/endpoint.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The result points into the map passed in, so it must not outlive that map. A key that holds null
// gives a pointer to the null value, not nullptr; callers that treat both alike have to test for
// it.
const Json* member(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A missing key and a null value both come back as nothing.
std::optional<std::string> textAt(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value || value->is_null()) return std::nullopt;
    return textForm(*value);
}

// Only a space separates words: "IN PROGRESS" becomes "In Progress", but "IN_PROGRESS" becomes
// "In_progress". Empty parts of the split are kept, so repeated spaces survive the join.
QString capitaliseWords(const QString& text) {
    if (text.trimmed().isEmpty()) return text;
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The differences of one entry as lines; a nested map's differences under "parent.child".
void appendLines(const Json& differences, const std::string& prefix, const QString& labelPrefix,
                 const std::string& language, std::vector<AuditFieldLine>& lines) {
    for (const auto& [key, entry] : differences.items()) {
        // Skipped at every depth; auditFeed already shows the modifier as the block's actor.
        if (key == "modifierUserId") continue;
        const std::string path = prefix.empty() ? key : prefix + "." + key;
        const QString label = labelPrefix.isEmpty() ? auditFieldLabel(key)
                                                    : labelPrefix + QStringLiteral(" / ") + auditFieldLabel(key);
        // A leaf is an object with exactly the two keys "old" and "new"; any other shape is walked
        // as a nested map. For example {"address": {"city": {"old": "A", "new": "B"}}} gives one
        // line with field "address.city" and the label parts of "address" and "city" joined by " /
        // ".
        const bool isPair = entry.is_object() && entry.size() == 2 && entry.contains("old") && entry.contains("new");
        if (!isPair) {
            appendLines(entry, path, label, language, lines);
            continue;
        }
        AuditFieldLine line;
        line.field = path;
        line.label = label;
        line.newText = auditValueText(entry["new"], language);
        // Kept beside the text, because auditValueText has already turned the value into something
        // to display.
        line.newIsNull = entry["new"].is_null();
        line.oldText = auditValueText(entry["old"], language);
        lines.push_back(std::move(line));
    }
}

// The preferences are asked only once they are registered with the injector; without them, or with
// no language stored, the answer is "en", so callers never get an empty code.
std::string currentLanguage() {
    if (!Injector::instance().hasSharedPref()) return "en";
    const std::string stored = sharedPref().getLanguage();
    return stored.empty() ? "en" : stored;
}

// The texts under "a5" of every results map of an archetype result.
std::vector<std::string> a5Texts(const ArcheTypeResult& result) {
    std::vector<std::string> out;
    for (const ArcheTypeResultMap& items : result.results)
        for (const auto& [code, item] : items) {
            // Items of other codes, items without a value and values whose "value" is not a string
            // are passed over, so a result may give no texts at all.
            if (code != "a5" || !item.value) continue;
            const Json* text = member(*item.value, "value");
            if (text && text->is_string()) out.push_back(text->get<std::string>());
        }
    return out;
}

void append(std::vector<std::string>& to, std::vector<std::string> texts) {
    to.insert(to.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
}

} // namespace HIS_LOCAL
} // namespace

// ---- Audit feed

std::string auditDatePattern(const std::string& language) {
    return language == "mn" ? "yyyy оны MM-р сарын dd HH:mm" : "MMMM dd, yyyy HH:mm";
}

// The split falls between a lower-case and an upper-case letter, so a run of capitals stays
// together: "patientID" becomes "patient_ID", then "patient_id", and "Patient_id" is the key that
// gets translated.
QString auditFieldLabel(const std::string& field) {
    static const QRegularExpression boundary(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
    QString label = QString::fromStdString(field).split(boundary).join(QLatin1Char('_')).toLower();
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    return translate(label);
}

// The order of the tests matters. Dates are tried before the word treatment, which would lower the
// "T" in "2024-03-05T10:00:00", and lists leave first so that their text is never translated.
QString auditValueText(const Json& value, const std::string& language) {
    if (value.is_array()) return QString::fromStdString(value.dump());
    const std::string text = value.is_string() ? value.get<std::string>() : textForm(value);
    if (const auto date = TimeAgoExtension::parseDateTime(text))
        return QString::fromStdString(DateTimeFormatting::formatPattern(*date, auditDatePattern(language)));
    if (value.is_null()) return QStringLiteral("null");
    return translate(HIS_LOCAL::capitaliseWords(QString::fromStdString(text)));
}

std::vector<AuditFeedBlock> auditFeed(const std::vector<BaseAudit>& audits, const std::map<std::string, Json>& users,
                                      const std::string& language) {
    std::vector<AuditFeedBlock> blocks;
    blocks.reserve(audits.size());
    // Stands in for missing data and unknown users. It is declared outside the loop because the
    // references taken below may bind to it.
    const Json empty = Json::object();
    for (std::size_t i = 0; i < audits.size(); ++i) {
        const BaseAudit& entry = audits[i];
        AuditFeedBlock block;
        block.date = QString::fromStdString(
            DateTimeFormatting::formatPattern(entry.timeStamp.convertedTimestamp, auditDatePattern(language)));
        block.created = entry.action == "ADD";
        const Json& data = entry.data ? *entry.data : empty;
        // An "ADD" entry names its author under a different key from later changes. When the id is
        // missing or not among the users, the block still appears, with an empty name and a bare
        // "#" as code.
        const auto actorId = HIS_LOCAL::textAt(data, block.created ? "creatorUserId" : "modifierUserId");
        const auto user = actorId ? users.find(*actorId) : users.end();
        const Json& actor = user == users.end() ? empty : user->second;
        block.actorName = QString::fromStdString(HIS_LOCAL::textAt(actor, "fullName").value_or(""));
        block.actorCode = QStringLiteral("#") + QString::fromStdString(HIS_LOCAL::textAt(actor, "code").value_or(""));
        block.actorImage = QString::fromStdString(HIS_LOCAL::textAt(actor, "imagePath").value_or(""));
        // The first entry has nothing listed before it, so its block carries no lines. The order
        // of the audits passed in therefore decides what each entry is compared with.
        if (i > 0) {
            const Json& before = audits[i - 1].data ? *audits[i - 1].data : empty;
            HIS_LOCAL::appendLines(BaseAudit::findDifferences(data, before), "", {}, language, block.lines);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

AuditHistoryProvider::AuditHistoryProvider(std::string auditPath, QObject* parent)
    : QObject(parent), auditPath_(std::move(auditPath)) {
    // Read once here, so the feed keeps this language for the life of the holder.
    language_ = HIS_LOCAL::currentLanguage();
    // Not awaited: the load guards itself against a closed holder.
    (void)load();
}

QCoro::Task<void> AuditHistoryProvider::load() {
    const LoadSlot::Ticket ticket = slot_.begin();
    Helper::AuditHistory history;
    try {
        history = co_await Helper::getAudits(auditPath_);
    } catch (const std::exception& e) {
        diag::printError(std::string("Audit history not loaded: ") + e.what());
    }
    // Tested before any member is touched, since the holder may be gone after the wait. After a
    // failed request the history is still empty, so the assignments below clear what an earlier
    // load had shown.
    if (!ticket) co_return;
    audits_ = std::move(history.entries);
    users_ = std::move(history.records);
    isLoading_ = false;
    emit changed();
}

// ---- Black-list reasons

std::string patientAuditPath(const std::string& patientId) {
    // The id fills the "{}" placed after the fixed prefix.
    return endpoint(std::string(kPatientAuditPath) + "{}", {patientId});
}

Json LcBlackListReasons::toJson() const {
    Json out = Json::object();
    // The "reason" key is written even without a reason, as null, while "createdBy" is left out
    // when there is none.
    out["reason"] = reason ? Json(*reason) : Json();
    out["createdAt"] = createdAt.toIsoString();
    if (createdBy) out["createdBy"] = createdBy->toJson();
    return out;
}

// Entries are not merged: a reason that stays on the record through three audit entries gives
// three rows, each with its own time and modifier.
std::vector<LcBlackListReasons> blackListReasons(const std::vector<BaseAudit>& audits,
                                                 const std::map<std::string, Json>& users) {
    std::vector<LcBlackListReasons> rows;
    for (const BaseAudit& entry : audits) {
        if (!entry.data) continue;
        const Json* reason = HIS_LOCAL::member(*entry.data, "blackListReason");
        if (!reason || reason->is_null()) continue;
        LcBlackListReasons row;
        row.reason = reason->is_string() ? reason->get<std::string>() : textForm(*reason);
        row.createdAt = entry.timeStamp.convertedTimestamp;
        if (const auto author = HIS_LOCAL::textAt(*entry.data, "modifierUserId")) {
            if (const auto user = users.find(*author); user != users.end()) {
                // A user record that cannot be read costs the row only its author; the row itself
                // and those after it are kept.
                try {
                    row.createdBy = Practitioner::fromJson(user->second);
                } catch (const std::exception& e) {
                    diag::printError(std::string("Black-list author not read: ") + e.what());
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

BlackListReasonsProvider::BlackListReasonsProvider(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {
    (void)getList();
}

QCoro::Task<void> BlackListReasonsProvider::getList() {
    const LoadSlot::Ticket ticket = slot_.begin();
    std::vector<LcBlackListReasons> found;
    try {
        const Helper::AuditHistory history = co_await Helper::getAudits(patientAuditPath(patientId_));
        found = blackListReasons(history.entries, history.records);
    } catch (const std::exception& e) {
        diag::printError(std::string("Black-list reasons not loaded: ") + e.what());
    }
    if (!ticket) co_return;
    // Rows are added to those already held, so a repeated load needs the list emptied first, as
    // reload() does.
    reasons_.insert(reasons_.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    isLoading_ = false;
    emit changed();
}

// Clearing comes before the new load because getList() appends; otherwise the old rows would show
// twice. The first changed() lets views drop the old rows while the request runs.
void BlackListReasonsProvider::reload() {
    reasons_.clear();
    emit changed();
    (void)getList();
}

// ---- Diagnosis history

const std::vector<std::string>& diagnoseHistoryArchetypes() {
    // The order is part of the contract: readDiagnoseHistory picks the column by position.
    // Positions 0 and 1 are primary diagnoses, 2 complications, 3 differential diagnoses and 4
    // secondary ones, so moving an id moves its texts to another column.
    static const std::vector<std::string> ids = {"6857e577d590854ab8815b41", "6858c988d590854ab8816f7b",
                                                 "6858cedfd590854ab8817006", "6858d0eed590854ab8817024",
                                                 "6858cb42d590854ab8816fac"};
    return ids;
}

std::vector<DiagnoseHistoryRow> readDiagnoseHistory(const std::vector<ArcheTypeResult>& results,
                                                    const std::string& patientId) {
    const auto& ids = diagnoseHistoryArchetypes();
    std::vector<DiagnoseHistoryRow> rows;
    for (const ArcheTypeResult& result : results) {
        if (result.patientId != patientId) continue;
        const auto& archetype = result.archetypeId;
        // A result without an archetype is treated like one of an unknown archetype and skipped.
        const auto kind = archetype ? std::find(ids.begin(), ids.end(), *archetype) : ids.end();
        if (kind == ids.end()) continue;
        const auto& visitId = result.visitId;
        // Results without a visit id compare equal to each other and so share one row.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const DiagnoseHistoryRow& r) { return r.visitId == visitId; });
        if (row == rows.end()) {
            DiagnoseHistoryRow fresh;
            fresh.visitId = visitId;
            // "yyyy-MM-dd HH:mm" of local time.
            if (result.dateCreated) fresh.dateCreated = result.dateCreated->toLocal().toPlainString().substr(0, 16);
            // Date and creator come from the visit's first accepted result; later results of the
            // same visit only add texts. The row is made even when that result has no "a5" text.
            fresh.creatorUserId = result.creatorUserId;
            rows.push_back(std::move(fresh));
            // push_back may move the vector's storage, which would leave the old iterator
            // dangling, so it is taken anew.
            row = rows.end() - 1;
        }
        std::vector<std::string> texts = HIS_LOCAL::a5Texts(result);
        // The distance from the start of the id list is the position that selects the column; the
        // default branch takes the last id.
        switch (kind - ids.begin()) {
        case 0:
        case 1: HIS_LOCAL::append(row->primaryDiagnoses, std::move(texts)); break;
        case 2: HIS_LOCAL::append(row->complication, std::move(texts)); break;
        case 3: HIS_LOCAL::append(row->differentialDiagnosis, std::move(texts)); break;
        default: HIS_LOCAL::append(row->secondaryDiagnoses, std::move(texts)); break;
        }
    }
    return rows;
}

DiagnoseHistoryProvider::DiagnoseHistoryProvider(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {
    (void)load();
}

QCoro::Task<void> DiagnoseHistoryProvider::load() {
    const LoadSlot::Ticket ticket = slot_.begin();
    // Read before the first wait: the holder may be gone when the replies come.
    const std::string patientId = patientId_;
    std::vector<DiagnoseHistoryRow> rows;
    std::map<std::string, Json> users;
    try {
        TemplateResultSearch search;
        search.archetypeIds = diagnoseHistoryArchetypes();
        search.patientIds = std::vector<std::string>{patientId};
        const std::vector<ArcheTypeResult> results = co_await ReportRepoImpl::instance().searchResult(search);
        // Checked between the two requests as well, so a dropped load does not go on to ask for
        // the authors.
        if (!ticket) co_return;
        rows = readDiagnoseHistory(results, patientId);
        std::vector<std::string> authors;
        // Each author is asked for once, however many visits they recorded.
        for (const auto& row : rows)
            if (row.creatorUserId && std::find(authors.begin(), authors.end(), *row.creatorUserId) == authors.end())
                authors.push_back(*row.creatorUserId);
        if (!authors.empty()) {
            CreateBodyIdsMap body;
            body.practitionerIds = std::move(authors);
            const auto found = co_await PmsApi::getEntityMap(body);
            // Names are an extra: if this lookup fails or throws, the rows read above are still
            // shown, only without their user records.
            if (found.isSuccess && found.result)
                for (const auto& [id, record] : found.result->practitioners) users[id] = record;
        }
    } catch (const std::exception& e) {
        diag::printError(std::string("Diagnosis history not loaded: ") + e.what());
    }
    // A second check is needed because the author request was another wait. If the search itself
    // failed, rows is empty and replaces the earlier diagnoses.
    if (!ticket) co_return;
    diagnoses_ = std::move(rows);
    users_ = std::move(users);
    isLoading_ = false;
    emit changed();
}

} // namespace his

#include "moc_history_providers.cpp"
