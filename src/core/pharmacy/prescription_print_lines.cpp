/*
 * Turns prescription records into the texts of a printed form and of table rows. getSliced first
 * cuts a prescription into copies that fit one form each; the line functions then compose the
 * Latin order, the dispensing count and the signature from the drug's type, its number of active
 * components and the written dose and quantity. The functions keep no state, and absent values
 * mostly become empty texts. getSigna reads the finished text of getPrescriptionRp, so the wording
 * of one decides the result of the other.
 */
#include "core/pharmacy/prescription_print_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <QString>

#include "core/base/date_extensions.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his::PrescriptionPrint {
namespace {
namespace HIS_LOCAL {

// Gives null alike for a value that is not an object, a missing key and a JSON null. The pointer
// leads into the map passed in and is valid only as long as that map is.
const Json* valueAt(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::string textAt(const Json& map, const char* key) {
    const Json* v = valueAt(map, key);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return printedNumber(v);
    return {};
}

// A line without a drug counts as having no components, so it never takes the forms meant for
// several.
std::size_t activeComponents(const PrescriptionDetails& line) {
    return line.drug ? line.drug->drugActiveComponents.size() : 0;
}

// A value as written (text, or a number as the prescription prints it); "" for anything else.
std::string writtenText(const std::optional<Json>& value) { return value ? printedNumber(&*value) : std::string(); }
// Goes through JSON so that both kinds of number print by one rule: 2.0 gives "2" here too.
std::string writtenText(const std::optional<double>& value) {
    if (!value) return {};
    const Json number(*value);
    return printedNumber(&number);
}

// The duration as a translation key; a line that came without one ("null") has none.
QString durationText(const PrescriptionDetails& line) {
    const std::string duration = line.duration.value_or("");
    return duration.empty() || duration == "null" ? QString() : translate(duration);
}

std::optional<DateTime> localOf(const std::optional<DateTime>& at) {
    return at ? std::optional<DateTime>(at->toLocal()) : std::nullopt;
}

// Lowercased as Unicode, because the drug types are Cyrillic and a byte-wise conversion would
// leave their UTF-8 letters unchanged.
std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// The keys of the route options; a route travels without their "Drug_" prefix.
constexpr std::array<const char*, 12> kRouteTextKeys = {
    "Drug_Oral",  "Drug_Injection", "Drug_Infusion", "Drug_Sublingual/ buccal", "Drug_Rectal",  "Drug_Vaginal",
    "Drug_Ocular", "Drug_Otic",     "Drug_Nasal",    "Drug_Inhalation",         "Drug_Topical", "Drug_Transdermal"};

// The route's translated name; nothing without a route. A route the options lack is looked up as
// its key all the same.
QString routeName(const std::string& route) {
    // Without this exit an empty route would be looked up as the bare prefix. "Oral" is looked up
    // as "Drug_Oral".
    if (route.empty()) return {};
    const std::string key = "Drug_" + route;
    const auto known = std::find(kRouteTextKeys.begin(), kRouteTextKeys.end(), key);
    return known != kRouteTextKeys.end() ? translate(*known) : translate(key);
}

} // namespace HIS_LOCAL
} // namespace

// Prints 2.0 as "2" and 0.5 as "0.5", and passes texts through unchanged. Null, booleans, lists
// and objects give an empty text.
std::string printedNumber(const Json* value) {
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (!value->is_number_float()) return {};
    const double number = value->get<double>();
    // Below 1e15 a whole double is exact and fits the integer type, so the cast is defined;
    // infinity and NaN are kept away from it.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return std::to_string(static_cast<std::int64_t>(number));
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as "0.3". The longest
    // such text, with sign, point and exponent, stays well within 32 characters.
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.15g", number);
    return buffer.data();
}

// An absent type matches neither name and gets 3. The result must stay above zero, since getSliced
// advances by it and would otherwise never end.
int formLineLimit(const std::optional<std::string>& prescriptionType) {
    if (prescriptionType == "NARCOTICS") return 1;
    if (prescriptionType == "PSYCHOTROPIC") return 2;
    return 3;
}

// Seven lines of an ordinary prescription give copies with 3, 3 and 1 lines; as "NARCOTICS" they
// give seven copies. The order of the lines is kept, and a prescription without lines gives no
// copy at all.
std::vector<Prescription> getSliced(const Prescription& prescription) {
    std::vector<Prescription> copies;
    if (!prescription.details) return copies;
    const auto& lines = *prescription.details;
    const std::size_t limit = static_cast<std::size_t>(formLineLimit(prescriptionType(prescription)));
    for (std::size_t i = 0; i < lines.size(); i += limit) {
        Prescription copy = prescription;
        copy.admissionId.reset();
        copy.creatorUser.reset();
        copy.modifierUser.reset();
        // The end is capped at the number of lines: with seven lines and a limit of 3, the last
        // copy starts at 6 and ends at 7, not 9.
        copy.details.emplace(lines.begin() + static_cast<std::ptrdiff_t>(i),
                             lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + limit)));
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::optional<std::string> prescriptionType(const Prescription& prescription) { return prescription.prescriptionType; }

std::optional<std::string> visitId(const Prescription& prescription) { return prescription.visitId; }

std::optional<DateTime> dateCreated(const Prescription& prescription) { return prescription.dateCreated; }

std::optional<Patient> patient(const Prescription& prescription) { return prescription.patient; }

std::optional<Practitioner> practitioner(const Prescription& prescription) { return prescription.practitioner; }

// Lowercased so that the comparisons with the lowercase type names below do not depend on how the
// record is capitalised.
std::string getDrugType(const PrescriptionDetails& line) {
    return line.drug ? HIS_LOCAL::lower(line.drug->drugTypeName) : std::string();
}

std::string getPrescriptionRp(const PrescriptionDetails& line) {
    // Stands in for a missing drug, so that the references below have an object that outlives the
    // call.
    static const Drug noDrug;
    const Drug& drug = line.drug ? *line.drug : noDrug;
    const std::string type = getDrugType(line);
    const std::size_t components = HIS_LOCAL::activeComponents(line);
    const std::string quantity = HIS_LOCAL::writtenText(line.quantity);
    const std::string name = drug.name.value_or("");
    const std::string& latin = drug.latinName;
    const std::string dose = HIS_LOCAL::writtenText(line.dose);
    // The drug's own text wins over each rule by type; only the quantity is added.
    if (!drug.rp.empty()) return drug.rp + " " + quantity;
    const auto named = [&](const char* form) { return std::string(form) + " <<" + name + ">> N" + quantity; };
    const auto latinForm = [&](const char* form) { return std::string(form) + latin + " " + dose; };
    // Decides between brand and Latin name for tablets: with two components and quantity 10 the
    // result is "Tab. <<name>> N10", with one it falls through to the Latin name and dose. The
    // liquid types tested without this flag take "Sol. " whatever their number of components.
    const bool several = components > 1;
    if (type == "шахмал" && several) return named("Tab.");
    if (type == "ампул" || type == "цацлага" || type == "дусаалга" || type == "тарилгын уусмал")
        return latinForm("Sol. ");
    if (type == "капсул" && several) return named("Caps.");
    if (type == "тосон түрхлэг" && several) return named("Ung.");
    if (type == "түрхлэг" && several) return named("Crem.");
    if (type == "лаа" && several) return named("Supp.");
    if (type == "сироп" && several) return latinForm("Sirupi ");
    if (type == "хөвмөл" && several) return latinForm("Susp. ");
    return latin + " " + dose;
}

// An ampoule with quantity 5 gives "D.t.d.N 5 in amp ". Types not tested here give an empty text.
std::string getPrescriptionDtdn(const PrescriptionDetails& line) {
    const std::string type = getDrugType(line);
    const std::string quantity = HIS_LOCAL::writtenText(line.quantity);
    if (type == "шахмал" && HIS_LOCAL::activeComponents(line) < 1) return "D.t.d.N " + quantity + " in tab ";
    if (type == "тарилгын уусмал" || type == "ампул") return "D.t.d.N " + quantity + " in amp ";
    if (type == "тарилгын нунтаг") return "D.t.d.N " + quantity;
    if (type == "капсул") return "D.t.d.N " + quantity + " in cap";
    return {};
}

std::string getSigna(const PrescriptionDetails& line) {
    // Searches the composed text, not the drug type, so a form named in the drug's own text counts
    // as well. The search is case-sensitive and must follow any rewording in getPrescriptionRp.
    const std::string rp = getPrescriptionRp(line);
    for (const char* form : {"Tab", "Ung", "Crem", "Supp", "Sirupi", "Susp"})
        if (rp.find(form) != std::string::npos) return "DS: ";
    return "S :";
}

std::string toPrescriptionLine(const PrescriptionDetails& line) {
    const auto label = frequencyMap().label(line.frequency.value_or(""));
    const std::string route = line.routeOfAdministration.value_or("");
    // The order here is the printed order. A frequency the table does not know gives an empty
    // part.
    const QString parts[] = {
        label.value_or(QString()),
        HIS_LOCAL::durationText(line),
        translate("Day").toLower(),
        HIS_LOCAL::routeName(route).toLower(),
        QString::fromStdString(line.specialInstruction.value_or("")),
    };
    QStringList joined;
    // Empty parts are joined too, so a missing one in the middle leaves two spaces in a row.
    for (const QString& part : parts) joined << part;
    return joined.join(QLatin1Char(' ')).toStdString();
}

// A line without a drug gives a single space, the same as a drug whose name and dose are both
// empty.
std::string drugNameAndDose(const PrescriptionDetails& line) {
    return line.drug ? line.drug->name.value_or("") + " " + line.drug->dose : std::string(" ");
}

// Converted to local time for printing, as stopDate is; an absent date stays absent.
std::optional<DateTime> requestedDate(const PrescriptionDetails& line) {
    return HIS_LOCAL::localOf(line.requestedDate);
}

std::optional<DateTime> stopDate(const PrescriptionDetails& line) { return HIS_LOCAL::localOf(line.stopDate); }

std::string creatorFullName(const PrescriptionDetails& line) {
    return line.creatorUser ? HIS_LOCAL::textAt(*line.creatorUser, "fullName") : std::string();
}

namespace {
namespace HIS_LOCAL {

// Shared by toStringLine and the list of a prescription, so both show the same cells in the same
// order. With two lines the last cell reads "(2 items)"; missing details count as zero.
EmrTableCells prescriptionCells(const Prescription& prescription) {
    const auto created = dateCreated(prescription);
    const std::string day = created ? DateTimeFormatting::formatPattern(*created, "MMM dd yyyy") : std::string();
    const auto prescriber = practitioner(prescription);
    const auto type = prescriptionType(prescription);
    const auto typeLabel = type ? prescriptionTypeMap().label(*type) : std::nullopt;
    const std::size_t lines = prescription.details ? prescription.details->size() : 0;
    EmrTableCells out;
    out.add(day).add(prescriber ? prescriber->fullName() : std::string()).add(typeLabel.value_or(QString()).toStdString());
    out.add("(" + std::to_string(lines) + " items)");
    return out;
}

} // namespace HIS_LOCAL
} // namespace

std::string toStringLine(const Prescription& prescription) { return HIS_LOCAL::prescriptionCells(prescription).line(); }

std::vector<EmrTableRowItem> toStringLineList(const Prescription& prescription) {
    return HIS_LOCAL::prescriptionCells(prescription).items();
}

// Adds its six cells whether or not they have content, so each value keeps its column from row to
// row. The name cell takes the drug's English name, unlike drugNameAndDose.
std::vector<EmrTableRowItem> toStringLineList(const PrescriptionDetails& line) {
    const std::string route = line.routeOfAdministration.value_or("");
    const auto frequency = frequencyMap().label(line.frequency.value_or(""));
    const QString durationText = HIS_LOCAL::durationText(line);
    std::vector<EmrTableRowItem> cells;
    cells.push_back({line.drug ? line.drug->nameEn : std::string(), 3, std::nullopt});
    cells.push_back({HIS_LOCAL::writtenText(line.dose) + " (" + translate("Dose").toLower().toStdString() + ")", 1,
                     std::nullopt});
    cells.push_back({frequency.value_or(QString()).toStdString(), 2, std::nullopt});
    cells.push_back({(durationText + QLatin1Char(' ') + translate("Day").toLower()).toStdString(), 1, std::nullopt});
    cells.push_back({HIS_LOCAL::routeName(route).toStdString(), 2, std::nullopt});
    cells.push_back({line.specialInstruction.value_or(""), 1, std::nullopt});
    return cells;
}

} // namespace his::PrescriptionPrint
