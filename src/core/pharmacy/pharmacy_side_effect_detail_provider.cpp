/*
 * Holds what the user enters on the reaction sheet and turns it into one report. Choices from
 * suggestion fields arrive as JSON text and are decoded by recordOf, then kept as a whole record
 * or reduced to an id among the values. Setters change the state first and then emit changed,
 * which carries no data, so listeners read the getters again. body() merges the values, people and
 * dates into the report, and save() sends it while saving_ blocks a second one. The option lists
 * are static and are built on first use.
 */
#include "core/pharmacy/pharmacy_side_effect_detail_provider.h"

#include <utility>
#include <vector>

#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/record.h"
#include "core/app/ui_ports.h"
#include "core/erp/drug.h"
#include "core/orders/code_entries.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The record a suggestion carries as JSON text; nothing when it is empty or does not read.
template <class R> std::optional<R> recordOf(const AutocompleteItem& item) {
    // The object test turns away empty and malformed text, and also valid JSON of another kind,
    // such as an array or a number.
    const Json json = parseJsonOrDiscarded(item.value.toStdString());
    if (!json.is_object()) return std::nullopt;
    try {
        return R::fromJson(json);
    } catch (const RecordReadError& e) {
        // The failure is only logged. The caller gets nothing and so clears its earlier choice
        // instead of keeping a record that no longer matches the field.
        diag::printError(std::string("PharmacySideEffectDetailProvider: the suggestion does not read: ") + e.what());
        return std::nullopt;
    }
}

// A missing text becomes an explicit null value, so setting it replaces whatever stood under the
// key before.
FormValue optionalText(const std::optional<std::string>& text) { return text ? FormValue(*text) : FormValue(Json()); }
FormValue optionalDate(const std::optional<DateTime>& date) { return date ? FormValue(*date) : FormValue(Json()); }

} // namespace HIS_LOCAL
} // namespace

PharmacySideEffectDetailProvider::PharmacySideEffectDetailProvider(QObject* parent) : QObject(parent) {}
PharmacySideEffectDetailProvider::~PharmacySideEffectDetailProvider() = default;

const QStringList& PharmacySideEffectDetailProvider::instructions() {
    static const QStringList texts{
        QStringLiteral("Эмийн гаж нөлөөний мэдээллийн дагуу шаардлагатай тохиолдолд зохицуулалтын арга хэмжээг түргэн "
                       "шуурхай авч хэрэгжүүлэх нь урьдчилан сэргийлэх ач холбогдолтой тул та мэдээллээ цаг алдалгүй "
                       "хариуцсан мэргэжилтэнд өгнө үү."),
        QStringLiteral("Хуудсанд багтсан бүх мэдээлэл нь гаж нөлөөг мэдээллийг үнэлэхэд чухал асуултууд тул үнэн зөв, "
                       "бүрэн бөглөнө үү"),
        QStringLiteral("Гаж нөлөөний хуудсыг үнэлэх явцад дахин тодруулга хийх, эргэн мэдээлэл хийх шаардлагатай тул та "
                       "өөрийн мэдээллээ бүрэн бөглөнө үү."),
        QStringLiteral("Гаж нөлөөний тохиолдол илэрсэн эмчлүүлэгч болон мэдээлэгчийн нууцлалыг чанд хадгална."),
        QStringLiteral("ЭМИЙН ГАЖ НӨЛӨӨНИЙ ТАЛААР МЭДЭЭЛСЭН ТАНЫ МЭДЭЭЛЭЛ БҮР ҮНЭ ЦЭНТЭЙ."),
    };
    return texts;
}

const QStringList& PharmacySideEffectDetailProvider::drugForms() {
    static const QStringList texts{QStringLiteral("шахмал"), QStringLiteral("капсул"), QStringLiteral("тарилга"),
                                   QStringLiteral("судсаар сэлбэх шингэн"), QStringLiteral("бусад")};
    return texts;
}

const QStringList& PharmacySideEffectDetailProvider::patientCharacteristics() {
    static const QStringList texts{QStringLiteral("Жирэмсэн"), QStringLiteral("Хөхүүл"), QStringLiteral("Бусад")};
    return texts;
}

const std::vector<DropdownItem>& PharmacySideEffectDetailProvider::levels() {
    static const std::vector<DropdownItem> items = [] {
        std::vector<DropdownItem> out;
        // Each level's value is its number as text: n = 3 gives the label "Түвшин 3" and the value
        // "3".
        for (int n = 1; n <= 7; ++n)
            out.emplace_back(QStringLiteral("Түвшин %1").arg(n), QString::number(n));
        return out;
    }();
    return items;
}

const QStringList& PharmacySideEffectDetailProvider::actions() {
    static const QStringList texts{QStringLiteral("Эмийг хэрэглээг зогсоосон"), QStringLiteral("Эмийн тунг бууруулсан"),
                                   QStringLiteral("Эмийг сольсон"),
                                   QStringLiteral("Хийсэн эмчилгээ (нэр тунг бичнэ үү)")};
    return texts;
}

const QStringList& PharmacySideEffectDetailProvider::changes() {
    static const QStringList texts{QStringLiteral("Шинж тэмдэг арилсан"), QStringLiteral("Шинж тэмдэг үргэлжилж байгаа"),
                                   QStringLiteral("Шинж тэмдэг даамжирсан")};
    return texts;
}

const QStringList& PharmacySideEffectDetailProvider::outcomes() {
    static const QStringList texts{QStringLiteral("Эдгэрсэн"),
                                   QStringLiteral("Үргэлжилж буй"),
                                   QStringLiteral("Эмнэлэгт хэвтэх хугацааг уртасгасан"),
                                   QStringLiteral("Эрчимт эмчилгээ хийсэн"),
                                   QStringLiteral("Хөгжлийн бэрхшээл үүссэн"),
                                   QStringLiteral("Нас барсан")};
    return texts;
}

// Reads the text as the weight of a trial report, so the field check and body() rest on the same
// reader and cannot disagree about a weight. The record itself is thrown away; only whether it
// reads matters.
bool PharmacySideEffectDetailProvider::isDecimalText(const QString& text) {
    try {
        (void)CreateBodySideEffect::fromJson({{side_effect_keys::kWeight, text.toStdString()}});
        return true;
    } catch (const RecordReadError&) {
        return false;
    }
}

// Only strings count as text. The integer that chooseDrug stores gives nothing here, just as a
// null does.
std::optional<QString> PharmacySideEffectDetailProvider::textOf(const std::string& key) const {
    const FormValue* value = values_.find(key);
    if (!value || !value->json().is_string()) return std::nullopt;
    return QString::fromStdString(value->json().get<std::string>());
}

QString PharmacySideEffectDetailProvider::birthDateText() const {
    // A chosen patient may still lack a birth date, so both are checked before the date is read.
    if (!patient_ || !patient_->birthdate) return {};
    return QString::fromStdString(DateTimeFormatting::formatPattern(*patient_->birthdate, "dd/MM/yyyy"));
}

QString PharmacySideEffectDetailProvider::ageText() const {
    return patient_ ? QString::fromStdString(patient_->getFullAge()) : QString();
}

QString PharmacySideEffectDetailProvider::genderText() const {
    if (!patient_ || !patient_->gender) return {};
    // The comparison is exact, so only these upper-case codes get a label.
    if (*patient_->gender == "MALE") return translate("Male");
    if (*patient_->gender == "FEMALE") return translate("Female");
    return {};
}

QString PharmacySideEffectDetailProvider::reporterPhone() const {
    return reporter_ ? QString::fromStdString(reporter_->getPhoneNumber()) : QString();
}

QString PharmacySideEffectDetailProvider::reporterRoles() const {
    return reporter_ ? QString::fromStdString(reporter_->getPractitionerRoleNames()) : QString();
}

void PharmacySideEffectDetailProvider::onChangeValues(const std::string& key, FormValue value) {
    // The value is stored before the signal because directly connected slots run inside emit and
    // would otherwise read the old value.
    values_.set(key, std::move(value));
    emit changed();
}

void PharmacySideEffectDetailProvider::setPatient(const AutocompleteItem& item) {
    // The whole record is replaced, so an unreadable suggestion also removes the patient chosen
    // before, and the shown birth date, age and gender go with it.
    patient_ = HIS_LOCAL::recordOf<Patient>(item);
    emit changed();
}

void PharmacySideEffectDetailProvider::setReporter(const AutocompleteItem& item) {
    reporter_ = HIS_LOCAL::recordOf<Practitioner>(item);
    emit changed();
}

// The key is a parameter because the sheet has more than one drug field, such as kDrug and
// kPreviousDrug. An unreadable suggestion and a drug without a product id both store null, which
// clears the earlier choice.
void PharmacySideEffectDetailProvider::chooseDrug(const std::string& key, const AutocompleteItem& item) {
    const std::optional<Drug> drug = HIS_LOCAL::recordOf<Drug>(item);
    const std::optional<std::int64_t> id = drug ? drug->productId() : std::nullopt;
    onChangeValues(key, id ? FormValue(Json(*id)) : FormValue(Json()));
}

void PharmacySideEffectDetailProvider::chooseDiagnosis(const AutocompleteItem& item) {
    const std::optional<ICD10> entry = HIS_LOCAL::recordOf<ICD10>(item);
    // onChangeValues emits changed, so neither this method nor chooseDrug emits it again.
    onChangeValues(side_effect_keys::kDiagnosis, HIS_LOCAL::optionalText(entry ? entry->id : std::nullopt));
}

// This is the start of the reaction, not of the drug: body() sends it as "sideEffectStartDate",
// while setDrugStartTime fills "startDate".
void PharmacySideEffectDetailProvider::setStartTime(std::optional<DateTime> dateTime) {
    reactionStartDate_ = dateTime;
    emit changed();
}

void PharmacySideEffectDetailProvider::setDrugStartTime(std::optional<DateTime> dateTime) {
    drugStartDate_ = dateTime;
    emit changed();
}

void PharmacySideEffectDetailProvider::setDrugEndTime(std::optional<DateTime> dateTime) {
    drugEndDate_ = dateTime;
    emit changed();
}

void PharmacySideEffectDetailProvider::setReportDate(std::optional<DateTime> dateTime) {
    // body() does not read this date, so changing it alters the sheet but not the report.
    reportDate_ = dateTime;
    emit changed();
}

// Adding and updating both go through this list, so a key outside it never reaches a row from the
// typed values.
const std::vector<std::string>& PharmacySideEffectDetailProvider::concomitantKeys() {
    static const std::vector<std::string> keys{"tradeName", "internationalName", "form",
                                               "packageDose", "singleDose", "usedPeriod"};
    return keys;
}

// Builds a full row, with null for each key not given, and keeps it only if something was typed.
// {"form": "шахмал"} gives a row with that form and five nulls.
void PharmacySideEffectDetailProvider::addConcomitantDrug(const Json& values) {
    Json row = Json::object();
    bool typed = false;
    for (const std::string& key : concomitantKeys()) {
        const Json value = values.is_object() ? values.value(key, Json()) : Json();
        // Null and the empty string count as not typed; any other value does, even a text of
        // blanks or the number 0.
        typed = typed || (!value.is_null() && value != Json(""));
        row[key] = value;
    }
    if (!typed) return;
    // The counter only grows, so an id is not used again after its row is removed: with rows 1 and
    // 2, removing 2 and adding another gives 3. A row that was turned away above uses up no id.
    row["id"] = std::to_string(nextConcomitantId_++);
    concomitantDrugs_.push_back(std::move(row));
    emit changed();
}

void PharmacySideEffectDetailProvider::updateConcomitantDrug(const std::string& id, const Json& values) {
    for (Json& row : concomitantDrugs_) {
        // Ids are stored as strings, so the text is wrapped in Json to compare like with like.
        if (row["id"] != Json(id)) continue;
        // Only keys present in the typed values are written; the others keep what the row had. A
        // key present with null does overwrite. The id is not among the known keys, so it cannot
        // be changed this way.
        if (values.is_object())
            for (const std::string& key : concomitantKeys())
                if (const auto found = values.find(key); found != values.end()) row[key] = *found;
        emit changed();
        return;
    }
}

void PharmacySideEffectDetailProvider::removeConcomitantDrug(const std::string& id) {
    const auto before = concomitantDrugs_.size();
    std::erase_if(concomitantDrugs_, [&](const Json& row) { return row.value("id", Json()) == Json(id); });
    // An unknown id removes nothing, and then listeners are not notified.
    if (concomitantDrugs_.size() != before) emit changed();
}

CreateBodySideEffect PharmacySideEffectDetailProvider::body() const {
    // Works on a copy, so the people and dates stay out of values_ and each call merges their
    // current state.
    FormValues sent = values_;
    // These five keys are set even when nothing was chosen, and then they hold null. They also
    // replace any value stored under the same key through onChangeValues.
    sent.set("patientId", HIS_LOCAL::optionalText(patient_ ? patient_->id : std::nullopt));
    sent.set("practitionerId", HIS_LOCAL::optionalText(reporter_ ? reporter_->id : std::nullopt));
    sent.set("startDate", HIS_LOCAL::optionalDate(drugStartDate_));
    sent.set("endDate", HIS_LOCAL::optionalDate(drugEndDate_));
    sent.set("sideEffectStartDate", HIS_LOCAL::optionalDate(reactionStartDate_));
    return CreateBodySideEffect::fromJson(sent);
}

QCoro::Task<bool> PharmacySideEffectDetailProvider::save() {
    // Refuses a second press before anything is built; saving_ stays true from just before the
    // request until its reply.
    if (saving_) co_return false;
    // Kept in the coroutine frame because the request takes the body by reference and is awaited.
    std::optional<CreateBodySideEffect> report;
    try {
        // The body is built before saving_ is set, so a number that does not read leaves no flag
        // to undo.
        report = body();
    } catch (const RecordReadError&) {
        // The sheet's number checks stop this before; nothing half-read is sent.
        Notifier::error(translate("Must_be_a_number"));
        co_return false;
    }
    const LoadSlot::Ticket ticket = sending_.begin();
    saving_ = true;
    // Lets listeners see isSaving() turn true before the wait begins.
    emit changed();
    auto reply = co_await PharmacyRepoImpl::createSideEffect(*report);
    // The provider may be destroyed during the wait. This check must come before any member is
    // touched, and the result is then false even if the server took the report.
    if (!ticket.holderAlive()) co_return false;
    // Cleared before the outcome is looked at, so success and failure both release the sheet, and
    // it does not stay locked while the error popup is awaited.
    saving_ = false;
    emit changed();
    // The report is not read back: a made report whose answer does not read is still made.
    if (reply.isSuccess || (reply.statusCode >= 200 && reply.statusCode < 300)) {
        Notifier::success(translate("Successfully"));
        co_return true;
    }
    // The server's own words; a refusal without them, or no reply at all, shows "Алдаа".
    const std::string said = reply.bodyMessage().value_or(std::string());
    const QString message = said.empty() ? translate("Алдаа") : QString::fromStdString(said);
    co_await Ports::popup().error(message);
    co_return false;
}

} // namespace his

#include "moc_pharmacy_side_effect_detail_provider.cpp"
