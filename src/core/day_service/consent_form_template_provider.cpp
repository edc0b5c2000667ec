/*
 * Holds the editing state of one consent form and the list of stored templates, and works on both
 * through DayServiceConsentTemplateStore. For a form, init copies the opened template into Qt
 * fields, the handlers alter those fields and emit changed, and model gathers them into a record
 * for save. The five text lists share one index order, which kListKeys, listMembers and lists_
 * must all follow. The list provider reads the store when created and again after a deletion.
 */
#include "core/day_service/consent_form_template_provider.h"

#include <string>
#include <vector>

#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Only an absent list gets the single empty text; one that is present but empty stays empty. As
// fromList returns a list in either case, an absent list that passes through init and model is
// stored as one empty text.
QStringList toList(const std::optional<std::vector<std::string>>& texts) {
    if (!texts) return {QString()};
    QStringList out;
    for (const auto& t : *texts) out << QString::fromStdString(t);
    return out;
}

std::vector<std::string> fromList(const QStringList& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t.toStdString());
    return out;
}

// Keeps an unchosen anesthesia unset in the record instead of storing it as an empty text.
std::optional<std::string> textOrNone(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

// Looks at the first contact only: if that one has no phone the result is empty, even when a later
// contact has one.
QString firstPhone(const Practitioner& p) {
    if (p.contact.empty() || !p.contact.front().phone) return {};
    return QString::fromStdString(*p.contact.front().phone);
}

// The record the list keys name, by the position of the key in kListKeys.
std::array<std::optional<std::vector<std::string>> DayServiceConsentFormModel::*, 5> listMembers() {
    // The order must match kListKeys: lists_[1] is filled from and written to risks because
    // "risks" is key 1. Swapping two entries here alone would show and store one list under the
    // other's key.
    return {&DayServiceConsentFormModel::recommendations, &DayServiceConsentFormModel::risks,
            &DayServiceConsentFormModel::possibleComplications, &DayServiceConsentFormModel::additionalWorks,
            &DayServiceConsentFormModel::otherTreatments};
}

// Gives the key's place in kListKeys, for example 2 for "possibleComplications", or -1 for an
// unknown key. Both callers test for the negative result before they index lists_.
int listIndex(const QString& key) {
    const auto& keys = DayServiceConsentFormTemplateProvider::kListKeys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (key == QLatin1String(keys[i])) return int(i);
    return -1;
}

void tellOutcome(DayServiceConsentTemplateStore::Write outcome) {
    if (outcome != DayServiceConsentTemplateStore::Write::written)
        (void)Ports::popup().error(QString::fromLatin1(DayServiceConsentTemplateStore::messageOf(outcome)));
}

} // namespace HIS_LOCAL
} // namespace

// Only keeps its arguments. When a template was opened, init has to run before model or save, or
// the field defaults would be stored in its place.
DayServiceConsentFormTemplateProvider::DayServiceConsentFormTemplateProvider(std::optional<StoredConsentTemplate> opened,
                                                                             std::optional<Patient> patient,
                                                                             QObject* parent)
    : QObject(parent), opened_(std::move(opened)), patient_(std::move(patient)) {}

// The second text of an item is what type_ holds and the store keeps. Changing it would leave
// templates already stored with the old value without a matching label.
const std::vector<DropdownItem>& DayServiceConsentFormTemplateProvider::typeItems() {
    static const std::vector<DropdownItem> items = {{QStringLiteral("Ажилбар"), QStringLiteral("work")},
                                                    {QStringLiteral("Эмчилгээ"), QStringLiteral("treatment")}};
    return items;
}

const std::vector<DropdownItem>& DayServiceConsentFormTemplateProvider::anesthesiaItems() {
    static const std::vector<DropdownItem> items = {{QStringLiteral("General"), QStringLiteral("general")},
                                                    {QStringLiteral("Spinal"), QStringLiteral("spinal")},
                                                    {QStringLiteral("Sectional"), QStringLiteral("sectional")},
                                                    {QStringLiteral("Тайвшруулах"), QStringLiteral("relax")}};
    return items;
}

QStringList DayServiceConsentFormTemplateProvider::list(const QString& key) const {
    const int at = HIS_LOCAL::listIndex(key);
    return at < 0 ? QStringList() : lists_[std::size_t(at)];
}

// The pointer leads into lists_ itself, so edits through it change the state, whereas list hands
// out a copy. It is null for an unknown key, which callers have to test.
QStringList* DayServiceConsentFormTemplateProvider::listOf(const QString& key) {
    const int at = HIS_LOCAL::listIndex(key);
    return at < 0 ? nullptr : &lists_[std::size_t(at)];
}

QString DayServiceConsentFormTemplateProvider::selectedDayServiceTypeLabel() const {
    for (const auto& item : typeItems())
        if (item.value == type_) return item.label;
    return {};
}

void DayServiceConsentFormTemplateProvider::init() {
    if (opened_) {
        const DayServiceConsentFormModel& t = opened_->model;
        templateName_ = QString::fromStdString(t.templateName.value_or(std::string()));
        const auto members = HIS_LOCAL::listMembers();
        for (std::size_t i = 0; i < members.size(); ++i) lists_[i] = HIS_LOCAL::toList(t.*members[i]);
        // An absent type leaves the current one standing, at first "work", while an absent
        // anesthesia clears the choice on the next line.
        if (t.type) type_ = QString::fromStdString(*t.type);
        anesthesia_ = t.anesthesia ? std::optional<QString>(QString::fromStdString(*t.anesthesia)) : std::nullopt;
        chooseDoctor(t.doctor);
    }
    emit changed();
}

// Sets the doctor and the three texts derived from it together so that they cannot disagree;
// passing none clears all four. It emits nothing: both callers emit changed once they are done.
void DayServiceConsentFormTemplateProvider::chooseDoctor(const std::optional<Practitioner>& doctor) {
    doctor_ = doctor;
    doctorName_ = doctor ? QString::fromStdString(doctor->fullName()) : QString();
    doctorContact_ = doctor ? HIS_LOCAL::firstPhone(*doctor) : QString();
    doctorId_ = doctor && doctor->id ? QString::fromStdString(*doctor->id) : QString();
}

void DayServiceConsentFormTemplateProvider::onChangeDayServiceType(const QString& value) {
    type_ = value;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::onChangeAnesthesia(const QString& value) {
    anesthesia_ = value;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::onChangeFormValues(const std::map<int, QString>& values) {
    const auto name = values.find(0);
    if (name != values.end()) templateName_ = name->second;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::addListItem(const QString& key) {
    if (QStringList* list = listOf(key)) list->append(QString());
    emit changed();
}

void DayServiceConsentFormTemplateProvider::deleteListItem(int index, const QString& key) {
    QStringList* list = listOf(key);
    // An unknown key or an index outside the list alters nothing, though changed is still emitted.
    // A removal moves later entries down: taking 0 out of [a, b, c] makes b entry 0, so indexes
    // held by the caller are then out of date.
    if (list && index >= 0 && index < list->size()) list->removeAt(index);
    emit changed();
}

void DayServiceConsentFormTemplateProvider::onChangeListValue(const QString& text, int index, const QString& key) {
    QStringList* list = listOf(key);
    if (list && index >= 0 && index < list->size()) (*list)[index] = text;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::onChangeDoctorValues(const std::map<int, QString>& values) {
    const auto entry = values.find(doctorField);
    if (entry != values.end()) {
        std::optional<Practitioner> chosen;
        const Json value = parseJsonOrDiscarded(entry->second.toStdString());
        try {
            // Text that is no JSON object leaves chosen empty, so the doctor set before stays.
            if (value.is_object()) chosen = Practitioner::fromJson(value);
        } catch (const std::exception&) {
            chosen.reset();  // no practitioner's map
        }
        // The doctor already chosen is not set again, so a repeated report of the same id keeps
        // the details at hand. A practitioner without an id cannot be compared and is taken each
        // time.
        if (chosen && !(chosen->id && QString::fromStdString(*chosen->id) == doctorId_)) chooseDoctor(chosen);
    }
    emit changed();
}

void DayServiceConsentFormTemplateProvider::addQuestion() {
    questions_.push_back(QuestionPair{1});
    emit changed();
}

void DayServiceConsentFormTemplateProvider::onChangeSelectedReason(int index, bool value) {
    // The sign is tested before the cast, since -1 as a size_t would become a huge number.
    if (index >= 0 && std::size_t(index) < reasons_.size()) reasons_[std::size_t(index)] = value;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::togglePregnant(bool value) {
    pregnant_ = value;
    emit changed();
}

void DayServiceConsentFormTemplateProvider::toggleApprovedSurgery(bool value) {
    husbandConsents_ = value;
    emit changed();
}

// Name, type and the five lists are set even when empty; only anesthesia and doctor can be absent
// from the record.
DayServiceConsentFormModel DayServiceConsentFormTemplateProvider::model() const {
    DayServiceConsentFormModel m;
    m.templateName = templateName_.toStdString();
    m.type = type_.toStdString();
    const auto members = HIS_LOCAL::listMembers();
    for (std::size_t i = 0; i < members.size(); ++i) m.*members[i] = HIS_LOCAL::fromList(lists_[i]);
    m.anesthesia = HIS_LOCAL::textOrNone(anesthesia_);
    m.doctor = doctor_;
    return m;
}

DayServiceConsentTemplateStore::Write DayServiceConsentFormTemplateProvider::save() {
    DayServiceConsentTemplateStore store(sharedPref());
    // opened_ still holds the element as it was read, not the edited fields, because the store
    // compares it with what is stored now before replacing it.
    const auto outcome = opened_ ? store.replace(*opened_, model()) : store.append(model());
    HIS_LOCAL::tellOutcome(outcome);
    return outcome;
}

// Nothing can be connected yet, so the changed that init emits here reaches no one; a listener has
// to fetch templates() itself the first time.
DayServiceFormTemplateProvider::DayServiceFormTemplateProvider(QObject* parent) : QObject(parent) { init(); }

QString DayServiceFormTemplateProvider::readProblem() const {
    // The two problems do not occur together: read returns before it counts skipped elements when
    // the whole text is unreadable.
    if (reading_.unreadable) return QStringLiteral("Consent_templates_unreadable");
    if (reading_.skipped > 0) return QStringLiteral("Consent_templates_partly_read");
    return {};
}

void DayServiceFormTemplateProvider::init() {
    reading_ = DayServiceConsentTemplateStore(sharedPref()).read();
    emit changed();
}

void DayServiceFormTemplateProvider::deleteTemplate(const StoredConsentTemplate& templ) {
    HIS_LOCAL::tellOutcome(DayServiceConsentTemplateStore(sharedPref()).remove(templ));
    // Runs whatever the outcome. After a removal the later templates have moved to lower
    // positions, and after a stale one the list held here no longer matches the store. templ may
    // be an element of reading_, which init replaces, so it must not be used after this call.
    init();
}

} // namespace his

#include "moc_consent_form_template_provider.cpp"
