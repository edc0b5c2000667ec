/*
 * Turns one chosen admission record into the values of a form section and passes its ids and
 * references on through callbacks. A choice is parsed, spread over the members and the text map,
 * and announced by signals; if the record carries a diagnosis code, an asynchronous lookup then
 * writes the diagnosis text later. Choosing, clearing and looking up share one lookup slot, so a
 * reply is written only while its ticket still holds. Choices made by hand take a shorter path:
 * they store the label, make one callback and emit changed() without textsWritten().
 */
#include "core/lookup/diet_patient_details_state.h"

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/net/guarded_reply.h"
#include "core/orders/code_entries.h"
#include "core/orders/solr_response.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The object at a key, or none when the key is absent or holds no object.
const Json* objectAt(const Json& map, const char* key) {
    // The returned pointer points into the given map, so it may be used only while that map lives;
    // onChangedPatient() keeps the parsed record as a local for this reason.
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? &*it : nullptr;
}

// The text form of a value at a key; empty when absent or null.
std::string textAt(const Json* map, const char* key) {
    if (!map || !map->is_object()) return {};
    const auto it = map->find(key);
    if (it == map->end() || it->is_null()) return {};
    return textForm(*it);
}

// A missing outer object gives the same empty text as a missing key: a bed without "ward" yields
// "" for the ward's name.
std::string nestedText(const Json* map, const char* object, const char* key) {
    return textAt(map ? objectAt(*map, object) : nullptr, key);
}

// A time part is cut off before parsing: "2024-03-05T14:30:00" is read as "2024-03-05". Text
// shorter than ten characters, the empty one included, gives no date.
std::optional<DateTime> dayOf(const std::string& text) {
    if (text.size() < 10) return std::nullopt;
    return DateTime::parseIso(text.substr(0, 10));
}

// An unset callback is skipped, because calling an empty std::function throws.
void handUp(const std::function<void(const QString&)>& to, const std::string& text) {
    if (to) to(QString::fromStdString(text));
}

void handUp(const std::function<void(const std::optional<Tube>&)>& to, const std::optional<Tube>& reference) {
    if (to) to(reference);
}

// The value goes first and the label second, the same order as the id and name pairs built in
// onChangedPatient().
Tube referenceOf(const AutocompleteItem& choice) { return Tube(choice.value.toStdString(), choice.label.toStdString()); }

} // namespace HIS_LOCAL
} // namespace

DietPatientDetailsState::DietPatientDetailsState(DietPatientReports reports, QObject* parent)
    : QObject(parent), reports_(std::move(reports)) {}

std::vector<DropdownItem> DietPatientDetailsState::genderChoices() {
    return {DropdownItem(translate("MALE"), QStringLiteral("1")), DropdownItem(translate("FEMALE"), QStringLiteral("2")),
            DropdownItem(translate("OTHER"), QStringLiteral("3"))};
}

QString DietPatientDetailsState::text(const std::string& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? QString() : it->second;
}

// Emits nothing, so that several texts can be written in a row; wrote() announces them together
// afterwards.
void DietPatientDetailsState::setText(const char* key, std::string value) {
    texts_[key] = QString::fromStdString(value);
}

void DietPatientDetailsState::wrote() {
    emit textsWritten();
    emit changed();
}

void DietPatientDetailsState::onChangedPatient(const AutocompleteItem& choice) {
    if (choice.value.isEmpty()) return;
    const Json record = parseJsonOrDiscarded(choice.value.toStdString());
    // Nothing has been replaced up to here, so text that does not parse to an object leaves the
    // previous admission as it was.
    if (!record.is_object()) return;
    const Json* patient = HIS_LOCAL::objectAt(record, "patient");
    // Every hand-up is replaced, so nothing of an earlier admission stays with the form.
    patientId_ = HIS_LOCAL::textAt(patient, "id");
    // Without a patient object the visit id is dropped too, so the form gets no visit from a
    // record that names no patient.
    visitId_ = patient ? HIS_LOCAL::textAt(&record, "visitId") : std::string();
    HIS_LOCAL::handUp(reports_.patientId, patientId_);
    HIS_LOCAL::handUp(reports_.visitId, visitId_);

    const std::string gender = HIS_LOCAL::textAt(patient, "gender");
    if (gender == "MALE") gender_ = QStringLiteral("1");
    else if (gender == "FEMALE") gender_ = QStringLiteral("2");
    else gender_.reset();

    // A diagnosis of an earlier admission never stays beside this one.
    diagnosisCode_ = HIS_LOCAL::nestedText(&record, "admissionQueue", "primaryDiagnosisIcd10");
    // Without a code no lookup will run to overwrite the old text, so it has to be emptied here.
    if (diagnosisCode_.empty()) {
        diagnosisText_.clear();
        setText(kDiagnosis, {});
    }

    const Json* bed = HIS_LOCAL::objectAt(record, "bed");
    if (!bed) {
        setText(kBed, {});
        setText(kWard, {});
        setText(kRoom, {});
        HIS_LOCAL::handUp(reports_.bed, std::nullopt);
        HIS_LOCAL::handUp(reports_.room, std::nullopt);
        HIS_LOCAL::handUp(reports_.ward, std::nullopt);
    } else {
        // Ward and room are read from inside the bed object. A bed that lacks its "room" still
        // hands up a Tube, with an empty id and name, and not none.
        const std::string bedName = HIS_LOCAL::nestedText(bed, "bedType", "displayName");
        const std::string wardName = HIS_LOCAL::nestedText(bed, "ward", "name");
        const std::string roomName = HIS_LOCAL::nestedText(bed, "room", "name");
        setText(kBed, bedName);
        setText(kWard, wardName);
        setText(kRoom, roomName);
        HIS_LOCAL::handUp(reports_.bed, Tube(HIS_LOCAL::textAt(bed, "id"), bedName));
        HIS_LOCAL::handUp(reports_.room, Tube(HIS_LOCAL::nestedText(bed, "room", "id"), roomName));
        HIS_LOCAL::handUp(reports_.ward, Tube(HIS_LOCAL::nestedText(bed, "ward", "id"), wardName));
    }
    setText(kAge, HIS_LOCAL::textAt(patient, "age"));
    setText(kDoctor, HIS_LOCAL::nestedText(&record, "practitioner", "fullName"));
    admissionDate_ = HIS_LOCAL::dayOf(HIS_LOCAL::textAt(&record, "admissionDate"));
    // The signals go out before the lookup starts, so the admission's texts show without waiting
    // for its reply.
    wrote();

    if (diagnosisCode_.empty()) {
        // A lookup of an earlier admission still running applies no more.
        lookup_.cancel();
        return;
    }
    (void)searchICD10(diagnosisCode_);
}

void DietPatientDetailsState::clearPatient() {
    // Cancelled first, so that a lookup still running cannot write its diagnosis back after the
    // texts are emptied.
    lookup_.cancel();
    patientId_.clear();
    visitId_.clear();
    gender_.reset();
    diagnosisCode_.clear();
    diagnosisText_.clear();
    admissionDate_.reset();
    // kInstruction is not in the list: an instruction already entered outlives the clearing, and
    // its callback is not made.
    for (const char* key : {kBed, kWard, kRoom, kAge, kDoctor, kDiagnosis}) setText(key, {});
    HIS_LOCAL::handUp(reports_.patientId, std::string());
    HIS_LOCAL::handUp(reports_.visitId, std::string());
    HIS_LOCAL::handUp(reports_.bed, std::nullopt);
    HIS_LOCAL::handUp(reports_.room, std::nullopt);
    HIS_LOCAL::handUp(reports_.ward, std::nullopt);
    wrote();
}

// The room and bed stay as they are when the ward changes; the three choices are not tied together
// here.
void DietPatientDetailsState::onChangedWard(const AutocompleteItem& choice) {
    texts_[kWard] = choice.label;
    HIS_LOCAL::handUp(reports_.ward, HIS_LOCAL::referenceOf(choice));
    emit changed();
}

void DietPatientDetailsState::onChangedRoom(const AutocompleteItem& choice) {
    texts_[kRoom] = choice.label;
    HIS_LOCAL::handUp(reports_.room, HIS_LOCAL::referenceOf(choice));
    emit changed();
}

void DietPatientDetailsState::onChangedBed(const AutocompleteItem& choice) {
    texts_[kBed] = choice.label;
    HIS_LOCAL::handUp(reports_.bed, HIS_LOCAL::referenceOf(choice));
    emit changed();
}

void DietPatientDetailsState::setInstruction(const QString& text) {
    texts_[kInstruction] = text;
    if (reports_.instructions) reports_.instructions(text);
    emit changed();
}

void DietPatientDetailsState::setGender(std::optional<QString> value) {
    gender_ = std::move(value);
    emit changed();
}

void DietPatientDetailsState::setAdmissionDate(std::optional<DateTime> date) {
    admissionDate_ = date;
    emit changed();
}

// The code is taken by value, because diagnosisCode_ can change during the wait while the no-hit
// case below still needs the code that was asked for.
QCoro::Task<void> DietPatientDetailsState::searchICD10(std::string code) {
    const LoadSlot::Ticket ticket = lookup_.begin();
    const ResponseHelper<SolrResponse<ICD10>> found = co_await guardedReply(OtRepoImpl::instance().searchICD10(code));
    // Checked before a member is touched, since a newer choice or a clearing may have come during
    // the wait.
    if (!ticket) co_return;
    std::string shown;
    if (found.isSuccess && found.result) {
        // An empty hit list shows the code itself, so "J45" stays "J45". A hit with parent "J45"
        // and name "Asthma" gives "J45 - Asthma"; a missing part only leaves its side of the dash
        // blank.
        if (found.result->docs.empty()) {
            shown = code;
        } else {
            const ICD10& hit = found.result->docs.front();
            shown = hit.parent.value_or("") + " - " + hit.nameF.value_or("");
        }
    }
    diagnosisText_ = shown;
    setText(kDiagnosis, shown);
    wrote();
}

} // namespace his

#include "moc_diet_patient_details_state.cpp"
