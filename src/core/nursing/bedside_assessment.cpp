/*
 * Supplies the button table of the nursing header and keeps what is entered in the bedside dialogs
 * in memory. Constant key arrays become either string lists, built once, or JSON field
 * descriptions handed to a form holder at construction. The vital sign and neurological holders
 * keep typed maps of their own, while the respiratory and glucosuria holders share a base that
 * stores values by field id. Setters store first and then emit changed(), so a listener reading
 * back sees the new state. Measuring times start at the clock's present time and return to it on
 * clear().
 */
#include "core/nursing/bedside_assessment.h"

#include "core/base/clock.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = NursingHeaderAction;

constexpr const char* kTemperatureSiteTextKeys[] = {"[AN] Anal", "[OR] Oral", "[EA] Ear", "[AX] Axilla", "[FH] Forehead"};
constexpr const char* kPressureSiteTextKeys[] = {"[LL] Lt L", "[RU] Rt U", "[RL] Rt L", "[LU] Lt U"};
// Items taken from consciousLevels() carry these full texts, bracketed code included, and the flag
// maps are keyed by the item text; rewording one therefore changes its key.
constexpr const char* kConsciousTextKeys[] = {"[A] Alert", "[C] Coma", "[D] Drowsy", "[ST] Stupor"};
constexpr const char* kOtherSignTextKeys[] = {"Vomiting", "Convulsion", "Tremor", "Restlessness"};

// From here on the arrays feed the dropdowns of respiratoryFields(); their order becomes the order
// of "options".
constexpr const char* kMethodTextKeys[] = {"[IN] Inhaled", "[OR] Oral", "[OT] Other"};
constexpr const char* kVentModeTextKeys[] = {"[AC] AC", "[SIMV] SIMV", "[CPAP] CPAP", "[PSV] PSV"};
constexpr const char* kPathTextKeys[] = {"[OR] Oral", "[TR] Tracheostomy", "[ET] Endotracheal"};
constexpr const char* kSecretionQtyTextKeys[] = {"[SM] Small", "[MO] Moderate", "[LA] Large"};
constexpr const char* kSecretionColorTextKeys[] = {"[CL] Clear", "[WH] White", "[YE] Yellow", "[GR] Green",
                                                   "[BL] Bloody"};
constexpr const char* kSecretionAspectTextKeys[] = {"[FL] Fluid", "[VI] Viscous", "[TH] Thick"};
constexpr const char* kPositionTextKeys[] = {"[SU] Supine", "[PR] Prone", "[LS] Left side", "[RS] Right side",
                                             "[FO] Fowler"};
constexpr const char* kChestPhysioTextKeys[] = {"[PE] Percussion", "[VB] Vibration", "[PD] Postural drainage"};

// Taking the array by reference lets N be deduced, so adding a text to a constant needs no count
// to be updated.
template <std::size_t N> QStringList textList(const char* const (&keys)[N]) {
    QStringList list;
    for (const char* key : keys) list << QString::fromUtf8(key);
    return list;
}

// Order is preserved: an option's position in the JSON list equals its index in the constant
// array.
template <std::size_t N> Json keyList(const char* const (&keys)[N]) {
    Json list = Json::array();
    for (const char* key : keys) list.push_back(key);
    return list;
}

// The id is the key under which BedsideFormProvider keeps the field's value, so it must be unique
// within one form. Label and hint start out as the same translation key.
Json field(const char* type, const char* label, int id) {
    Json f = Json::object();
    f["type"] = type;
    f["label"] = label;
    f["hint"] = label;
    f["id"] = id;
    return f;
}

template <std::size_t N> Json dropdown(const char* label, int id, const char* const (&options)[N]) {
    Json f = field("dropdown", label, id);
    f["options"] = keyList(options);
    // Written as text, not as a number.
    f["selected"] = "0";
    return f;
}

// Without a trailing text the "trailingText" key is left out entirely rather than set to null:
// Flow_rate carries "L/min", Tidal_volume has no such key.
Json digits(const char* label, int id, const char* trailing = nullptr) {
    Json f = field("text", label, id);
    f["format"] = "numbers";
    if (trailing) f["trailingText"] = trailing;
    return f;
}

// The clock is read at the moment of the call, so passing none moves a holder's time to the
// present instead of leaving it unset.
DateTime nowOr(std::optional<DateTime> value) { return value ? *value : Clock::now(); }

// toInt() reports failure through ok for an empty string and for letters, which separates "no
// number" from a real value: "4" gives 4, while "T" and "" give none.
std::optional<int> gcsPoints(const QString& score) {
    bool ok = false;
    const int n = score.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

// Built on the first call and shared afterwards, so the reference stays valid. Vital sign is the
// only button whose tap and long press open two different things; the others repeat one action,
// answer to one gesture only, or do nothing.
const std::array<NursingHeaderButton, 12>& nursingHeaderButtons() {
    using HIS_LOCAL::A;
    static const std::array<NursingHeaderButton, 12> buttons{{
        {.name = "nursingHeaderReceive", .labelKey = "Хүлээн авах", .tap = A::none, .longPress = A::none},
        {.name = "nursingHeaderHandover", .labelKey = "Хүлээлцэх", .tap = A::none, .longPress = A::none},
        {.name = "nursingHeaderReviewOfSystems", .labelKey = "Nurse_Review_of_systems", .tap = A::reviewOfSystems,
         .longPress = A::reviewOfSystems},
        {.name = "nursingHeaderNursingNote", .labelKey = "Nursing_note", .tap = A::nursingNote, .longPress = A::nursingNote},
        {.name = "nursingHeaderVitalSign", .labelKey = "Vital_sign", .tap = A::vitalSignForm, .longPress = A::vitalSignDialog},
        {.name = "nursingHeaderNeurological", .labelKey = "Neurological_status", .tap = A::none,
         .longPress = A::neurologicalStatus},
        {.name = "nursingHeaderRespiratory", .labelKey = "Respiratory_system", .tap = A::none,
         .longPress = A::respiratorySystem},
        {.name = "nursingHeaderBodyMeasurement", .labelKey = "Body_measurement", .tap = A::none,
         .longPress = A::bodyMeasurement},
        {.name = "nursingHeaderGlucosuria", .labelKey = "Glucosuria", .tap = A::none, .longPress = A::glucosuria},
        {.name = "nursingHeaderIntakeOutput", .labelKey = "Intake_output", .tap = A::none, .longPress = A::intakeOutput},
        {.name = "nursingHeaderPharmacyOrder", .labelKey = "Create_pharmacy_order", .tap = A::pharmacyOrder,
         .longPress = A::none},
        {.name = "nursingHeaderProductDispense", .labelKey = "Register_product_dispense", .tap = A::productDispense,
         .longPress = A::none},
    }};
    return buttons;
}

// An action not named here counts as needing no visit, so a new action that depends on the visit
// has to be added to this test.
bool nursingActionNeedsRecordVisit(NursingHeaderAction action) {
    return action == NursingHeaderAction::reviewOfSystems || action == NursingHeaderAction::nursingNote;
}

NurseVitalSignCreateProvider::NurseVitalSignCreateProvider(QObject* parent)
    : QObject(parent), measuredAt_(Clock::now()) {}

// The list is built on the first call; later calls return the same object.
const QStringList& NurseVitalSignCreateProvider::temperatureSites() {
    static const QStringList sites = HIS_LOCAL::textList(HIS_LOCAL::kTemperatureSiteTextKeys);
    return sites;
}

const QStringList& NurseVitalSignCreateProvider::bloodPressureSites() {
    static const QStringList sites = HIS_LOCAL::textList(HIS_LOCAL::kPressureSiteTextKeys);
    return sites;
}

// Uses find() instead of operator[], which would insert an entry on a mere read. An input never
// set and one set to an empty text both come back empty.
QString NurseVitalSignCreateProvider::input(VitalSignInput which) const {
    const auto it = inputs_.find(which);
    return it == inputs_.end() ? QString() : it->second;
}

void NurseVitalSignCreateProvider::onChangedDateTime(std::optional<DateTime> value) {
    measuredAt_ = HIS_LOCAL::nowOr(value);
    emit changed();
}

// Keeps the text as entered, without parsing it or checking its range.
void NurseVitalSignCreateProvider::setInput(VitalSignInput which, const QString& text) {
    inputs_[which] = text;
    emit changed();
}

// Sets the temperature site; none removes the choice.
void NurseVitalSignCreateProvider::onChanged(std::optional<QString> site) {
    temperatureSite_ = std::move(site);
    emit changed();
}

// Sets the blood pressure site, independently of the temperature site.
void NurseVitalSignCreateProvider::onChanged2(std::optional<QString> site) {
    bloodPressureSite_ = std::move(site);
    emit changed();
}

// One signal follows after everything is reset, so listeners do not see a half-cleared form.
void NurseVitalSignCreateProvider::clear() {
    inputs_.clear();
    temperatureSite_.reset();
    bloodPressureSite_.reset();
    measuredAt_ = Clock::now();
    emit changed();
}

// Starting with "E" selected gives onChangeItems() a valid component to write to before anyone has
// picked one.
NurseNeurologicalStatusCreateProvider::NurseNeurologicalStatusCreateProvider(QObject* parent)
    : QObject(parent), measuredAt_(Clock::now()), selected_(QStringLiteral("E")) {}

const QStringList& NurseNeurologicalStatusCreateProvider::consciousLevels() {
    static const QStringList items = HIS_LOCAL::textList(HIS_LOCAL::kConsciousTextKeys);
    return items;
}

const QStringList& NurseNeurologicalStatusCreateProvider::otherSigns() {
    static const QStringList items = HIS_LOCAL::textList(HIS_LOCAL::kOtherSignTextKeys);
    return items;
}

// Both the total and the check in onChangeItems2() run over this list, so a component added here
// would also be required for a total.
const QStringList& NurseNeurologicalStatusCreateProvider::components() {
    static const QStringList items{QStringLiteral("E"), QStringLiteral("V"), QStringLiteral("M")};
    return items;
}

// "E" is a score here, unrelated to the component "E"; both may meet in one entry, as in
// scores_["E"] = "E". The two letters are valid choices but have no points.
const QStringList& NurseNeurologicalStatusCreateProvider::scoreChoices() {
    static const QStringList items{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("E"), QStringLiteral("T")};
    return items;
}

// An item never touched and one switched off again both read as false.
bool NurseNeurologicalStatusCreateProvider::consciousLevel(const QString& item) const {
    const auto it = conscious_.find(item);
    return it != conscious_.end() && it->second;
}

bool NurseNeurologicalStatusCreateProvider::other(const QString& item) const {
    const auto it = others_.find(item);
    return it != others_.end() && it->second;
}

QString NurseNeurologicalStatusCreateProvider::score(const QString& component) const {
    const auto it = scores_.find(component);
    return it == scores_.end() ? QString() : it->second;
}

// The first component without a numeric score ends the sum, so a partial total is not returned. E
// "4", V "5" and M "6" give 15; with V "T" or V unscored the result is none, not 10.
std::optional<int> NurseNeurologicalStatusCreateProvider::comaScaleTotal() const {
    int total = 0;
    for (const QString& component : components()) {
        const std::optional<int> points = HIS_LOCAL::gcsPoints(score(component));
        if (!points) return std::nullopt;
        total += *points;
    }
    return total;
}

void NurseNeurologicalStatusCreateProvider::onChangedDateTime(std::optional<DateTime> value) {
    measuredAt_ = HIS_LOCAL::nowOr(value);
    emit changed();
}

// Switching off keeps the entry with the value false instead of erasing it, which consciousLevel()
// reads the same way.
void NurseNeurologicalStatusCreateProvider::onChangeConsciousLevel(const QString& item, bool flag) {
    conscious_[item] = flag;
    emit changed();
}

void NurseNeurologicalStatusCreateProvider::onChangeOther(const QString& item, bool flag) {
    others_[item] = flag;
    emit changed();
}

// An unknown component leaves the selection as it was, though changed() is still emitted. This
// check keeps selected_ within "E", "V" and "M", and with it the keys of scores_.
void NurseNeurologicalStatusCreateProvider::onChangeItems2(const QString& component) {
    if (components().contains(component)) selected_ = component;
    emit changed();
}

// The score goes to whichever component is selected, so the order of calls matters:
// onChangeItems2("V") followed by onChangeItems("5") stores 5 for V and replaces its earlier
// score.
void NurseNeurologicalStatusCreateProvider::onChangeItems(const QString& score) {
    scores_[selected_] = score;
    emit changed();
}

void NurseNeurologicalStatusCreateProvider::clear() {
    conscious_.clear();
    others_.clear();
    scores_.clear();
    selected_ = QStringLiteral("E");
    measuredAt_ = Clock::now();
    emit changed();
}

// The field descriptions are fixed from here on; clear() and the setters touch only the time and
// the values.
BedsideFormProvider::BedsideFormProvider(BedsideFields fields, QObject* parent)
    : QObject(parent), measuredAt_(Clock::now()), fields_(std::move(fields)) {}

void BedsideFormProvider::onChangedDateTime(std::optional<DateTime> value) {
    measuredAt_ = HIS_LOCAL::nowOr(value);
    notify();
}

// Merges rather than replaces: ids absent from the report keep their values. With 1 = "a" and 2 =
// "b" held, a report of 2 = "c" leaves 1 = "a" and 2 = "c". Ids are not checked against fields().
void BedsideFormProvider::onChangeReserveValues(const BedsideValues& values) {
    for (const auto& [id, text] : values) values_[id] = text;
    notify();
}

void BedsideFormProvider::clear() {
    values_.clear();
    measuredAt_ = Clock::now();
    notify();
}

// respiratoryFields() has to be static, since it runs before the base object exists.
NurseRespiratorySystemCreateProvider::NurseRespiratorySystemCreateProvider(QObject* parent)
    : BedsideFormProvider(respiratoryFields(), parent) {}

BedsideFields NurseRespiratorySystemCreateProvider::respiratoryFields() {
    using namespace HIS_LOCAL;
    // Two fields share the label "Fraction_of_inspired_oxygen" (ids 3 and 5), so only the id tells
    // their values apart. Values are stored under these numbers, and a renumbered field would pick
    // up another field's entry.
    return {
        dropdown("Method", 1, kMethodTextKeys),
        digits("Flow_rate", 2, "L/min"),
        digits("Fraction_of_inspired_oxygen", 3),
        dropdown("Vent.Mode", 4, kVentModeTextKeys),
        digits("Fraction_of_inspired_oxygen", 5),
        digits("Freq./Min", 6),
        digits("Tidal_volume", 7),
        digits("PEEP[cmH20]", 8),
        digits("PC[insp][cmH20]", 9),
        digits("PS[insp][cmH20]", 10),
        digits("I.Time", 11),
        dropdown("Path", 12, kPathTextKeys),
        dropdown("Qty", 13, kSecretionQtyTextKeys),
        dropdown("Aspect1(Color)", 14, kSecretionColorTextKeys),
        dropdown("Aspect(Qty)", 15, kSecretionAspectTextKeys),
        digits("Tms", 16),
        dropdown("Position", 17, kPositionTextKeys),
        dropdown("Physiotherapy_chest", 18, kChestPhysioTextKeys),
    };
}

// The flag lives outside the described fields, so values() does not contain it and it has to be
// read through supportDeepBreathing().
void NurseRespiratorySystemCreateProvider::onChangedSupportDeepBreathing(bool flag) {
    deepBreathing_ = flag;
    notify();
}

void NurseRespiratorySystemCreateProvider::clear() {
    // Reset before the base call, because the base emits changed(); the other way round, listeners
    // would still read the old flag.
    deepBreathing_ = false;
    BedsideFormProvider::clear();
}

NurseGlucosuriaCreateProvider::NurseGlucosuriaCreateProvider(QObject* parent)
    : BedsideFormProvider(glucosuriaFields(), parent) {}

// These fields are made with field() rather than digits(), so they carry no "format" key.
BedsideFields NurseGlucosuriaCreateProvider::glucosuriaFields() {
    Json blood = HIS_LOCAL::field("text", "Blood_glucose_level", 1);
    blood["trailingText"] = "mmol/,L or mg/dL";
    Json urine = HIS_LOCAL::field("text", "Urine_glucose", 2);
    urine["trailingText"] = "mmol/L";
    return {blood, urine, HIS_LOCAL::field("text", "Inject_location", 3), HIS_LOCAL::field("text", "Medicine_name", 4)};
}

} // namespace his

#include "moc_bedside_assessment.cpp"
