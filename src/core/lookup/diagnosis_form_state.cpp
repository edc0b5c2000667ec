/*
 * Keeps the value map of a diagnosis form and its rows in step, and tells the view through
 * changed(). Typed text goes to the DRG or the ICD-10 search depending on the row, and the chosen
 * document returns as JSON text to onChanged, which writes its id and label for that row. A DRG
 * choice then waits for an ICD-10 search and copies the first hit into the first primary row.
 */
#include "core/lookup/diagnosis_form_state.h"

#include <exception>
#include <vector>

#include <QPointer>

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/orders/solr_response.h"
#include "core/orders/emd_records.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A row's path naming the primary diagnosis keeps the code under the path itself too.
constexpr const char* kPrimaryPathMark = "primary_diagnosis";

// A missing key and a value that is not a string both read as empty text.
std::string textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whole numbers are written as they are and fractions are cut toward zero: 12, 12.0 and 12.7 all
// give "12". Anything but a number gives none, and the DRG search is then asked without a
// sub-type.
std::optional<std::string> subTypeText(const Json& id) {
    if (id.is_number_integer()) return std::to_string(id.get<long long>());
    if (id.is_number()) return std::to_string(static_cast<long long>(id.get<double>()));
    return std::nullopt;
}

template <class Record> std::optional<Record> readAs(const Json& document) {
    try {
        return Record::fromJson(document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

// values_ is built from setup_ and diagnoses_ from values_, so the members must stay declared in
// that order. Initial values that are no object are replaced by an empty one.
DiagnosisFormState::DiagnosisFormState(DiagnosisFormSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)),
      values_(setup_.initialValues.is_object() ? setup_.initialValues : Json::object()),
      diagnoses_(buildDiagnosisRows(values_, configuredDiagnosisTemplates(), setup_.isInsuranceVisit)) {}

std::string DiagnosisFormState::templateId() { return diagnosisTemplateId(); }

// The pointer leads into diagnoses_, so it should not be kept across adding or removing rows.
const DiagnosisRow* DiagnosisFormState::rowAt(const std::string& kind, std::size_t position) const {
    for (const DiagnosisKindRows& rows : diagnoses_)
        if (rows.kind == kind) return position < rows.rows.size() ? &rows.rows[position] : nullptr;
    return nullptr;
}

QString DiagnosisFormState::fieldText(const DiagnosisRow& row) const {
    return QString::fromStdString(diagnosisFieldText(values_, row));
}

// Suggestions, the dialog's core and the reading in onChanged all hang on this one test. They must
// agree, because a chosen document is read as the record type of the index it came from.
bool DiagnosisFormState::searchesDrg(const DiagnosisRow& row) const {
    return row.type == DiagnoseType::emd && setup_.isInsuranceVisit;
}

std::string DiagnosisFormState::dialogCore(const DiagnosisRow& row) const { return searchesDrg(row) ? kDrgCore : kIcdCore; }

std::optional<std::string> DiagnosisFormState::hicsServiceId() const {
    // Checked first, since sharedPref() is needed to find the start record.
    if (setup_.visitId.empty() || !Injector::instance().hasSharedPref()) return std::nullopt;
    const std::optional<EmdStartHicsService> start = EmdStartHicsService::ofVisit(sharedPref(), setup_.visitId);
    return start && start->hicsServiceId ? HIS_LOCAL::subTypeText(*start->hicsServiceId) : std::nullopt;
}

// The row is a copy held by the coroutine, so the form's rows may change while the search runs.
QCoro::Task<std::vector<AutocompleteItem>> DiagnosisFormState::suggestions(DiagnosisRow row, QString text) const {
    if (!searchesDrg(row)) co_return co_await AutoCompleteFunctions::searchICD10(std::move(text));
    const std::optional<std::string> subType = hicsServiceId();
    diag::print("HICS: " + subType.value_or("null"));
    co_return co_await AutoCompleteFunctions::searchDrgDiagnose(std::move(text), subType);
}

QCoro::Task<void> DiagnosisFormState::onChanged(std::string kind, QString text, std::size_t position) {
    DiagnosisKindRows* rows = kindRows(diagnoses_, kind);
    if (!rows || position >= rows->rows.size()) co_return;
    // This reference points into diagnoses_ and may dangle once the coroutine has waited, as rows
    // can be added or removed meanwhile. Nothing after the co_await uses it.
    DiagnosisRow& row = rows->rows[position];
    if (text.isEmpty()) {
        clearDiagnosisRow(values_, row);
        emit changed();
        co_return;
    }
    const JsonParsed parsed = parseJsonLimited(text.toStdString());
    // Text that is not a JSON object, such as a half-typed word, is no choice: the row, its date
    // and the values stay untouched.
    if (!parsed.ok() || !parsed.value.is_object()) co_return;
    const Json& document = parsed.value;
    row.date = QDateTime::currentDateTime();
    if (searchesDrg(row)) {
        const std::optional<DrgDiagnose> drg = HIS_LOCAL::readAs<DrgDiagnose>(document);
        // The id comes from the raw document, so a document that DrgDiagnose cannot read still
        // stores its id, with an empty label.
        writeDiagnosisRow(values_, row, HIS_LOCAL::textOf(document, "id"), drg ? drg->getLabel() : std::string());
        // Emitted before the wait, so the choice shows at once and stands even when the ICD-10
        // search finds nothing.
        emit changed();
        const QPointer<DiagnosisFormState> self(this);
        std::string code;
        if (drg && drg->icd10code) code = *drg->icd10code;
        const std::optional<ICD10> icd = co_await getIcd10ByCode(std::move(code));
        if (!self || !icd) co_return;
        fillPrimaryFrom(*icd);
        co_return;
    }
    if (row.path.find(HIS_LOCAL::kPrimaryPathMark) != std::string::npos) {
        // The whole path serves as a single key here; it is not split into nested objects.
        values_[row.path] = HIS_LOCAL::textOf(document, "id");
        writeDiagnosisRow(values_, row, HIS_LOCAL::textOf(document, "id"), HIS_LOCAL::textOf(document, "name"));
    } else {
        const std::optional<ICD10> icd = HIS_LOCAL::readAs<ICD10>(document);
        writeDiagnosisRow(values_, row, HIS_LOCAL::textOf(document, "id"), icd ? icd->getIcd10WithCode() : std::string());
    }
    emit changed();
}

QCoro::Task<std::optional<ICD10>> DiagnosisFormState::getIcd10ByCode(std::string code) {
    // The source answers a failed search with no suggestions.
    const std::vector<AutocompleteItem> found = co_await AutoCompleteFunctions::searchICD10(QString::fromStdString(code));
    std::optional<ICD10> first;
    // Only the first suggestion is tried. If it cannot be read as an ICD10, the answer is none,
    // even when others follow.
    if (!found.empty()) {
        const JsonParsed parsed = parseJsonLimited(found.front().value.toStdString());
        if (parsed.ok() && parsed.value.is_object()) first = HIS_LOCAL::readAs<ICD10>(parsed.value);
    }
    co_return first;
}

// Writes the first primary row without asking whether it already holds a choice; further primary
// rows are left alone. Without a primary row nothing happens.
void DiagnosisFormState::fillPrimaryFrom(const ICD10& icd) {
    DiagnosisKindRows* primary = kindRows(diagnoses_, kPrimaryDiagnosisKind);
    if (!primary || primary->rows.empty()) return;
    writeDiagnosisRow(values_, primary->rows.front(), icd.id.value_or(""), icd.getIcd10WithCode());
    emit changed();
}

void DiagnosisFormState::addMoreDiagnosis(const std::string& kind) {
    DiagnosisKindRows* rows = kindRows(diagnoses_, kind);
    if (!rows) return;
    addDiagnosisRow(*rows);
    emit changed();
}

void DiagnosisFormState::removeDiagnose(const std::string& kind, std::size_t position) {
    DiagnosisKindRows* rows = kindRows(diagnoses_, kind);
    // An unknown kind or a removal that is refused emits nothing.
    if (rows && removeDiagnosisRow(values_, *rows, position)) emit changed();
}

Json DiagnosisFormState::getValues() const { return diagnosisValues(values_, diagnoses_); }

void DiagnosisFormState::clear() {
    clearDiagnoses(values_, diagnoses_);
    emit changed();
}

} // namespace his

#include "moc_diagnosis_form_state.cpp"
