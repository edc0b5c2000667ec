/*
 * Supplies the choices that forms offer, as label and value pairs or as plain text lists. Small
 * builders turn literal rows into Qt strings, and the accessors keep the result and return it by
 * reference. Lists whose text does not depend on the language sit in plain function statics, built
 * once on first use; lists with translated labels are built inside a FrozenTable callback instead.
 * Values stay the same whatever the language is, so code should compare and store values, not
 * labels.
 */
#include <array>
#include "core/store/option_lists.h"

#include <initializer_list>
#include <utility>

#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Pair = std::pair<const char*, const char*>;

// Labels that stand as written.
DropdownItems fixed(std::initializer_list<Pair> rows) {
    // Nothing here depends on the language, which is why callers may keep the result in a plain
    // static.
    DropdownItems items;
    items.reserve(rows.size());
    for (const auto& [label, value] : rows)
        items.emplace_back(QString::fromUtf8(label), QString::fromUtf8(value));
    return items;
}

// Labels that are the translation of a key.
DropdownItems translated(std::initializer_list<Pair> rows) {
    // Translation happens while this runs, so the labels carry the language of that moment. A new
    // list built this way belongs in a FrozenTable like the others, not in a plain static.
    DropdownItems items;
    items.reserve(rows.size());
    for (const auto& [key, value] : rows)
        items.emplace_back(translate(key), QString::fromUtf8(value));
    return items;
}

// Each value is its own translation key.
DropdownItems keyed(std::initializer_list<const char*> values) {
    DropdownItems items;
    items.reserve(values.size());
    // "No" gives the translation of "No" as label and "No" itself as value. Renaming a key here
    // therefore also changes the value handed on.
    for (const char* value : values) items.emplace_back(translate(value), QString::fromUtf8(value));
    return items;
}

QStringList texts(std::initializer_list<const char*> values) {
    QStringList out;
    out.reserve(qsizetype(values.size()));
    // The texts go out untranslated, so names such as "Never_married" reach the caller with their
    // underscores.
    for (const char* value : values) out << QString::fromUtf8(value);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

const DropdownItems& insuranceTypes() {
    // The values must stay whole numbers written as text: insuranceTypeNumber converts them with
    // toInt, which gives 0 for anything else, and 0 is the first row's own number.
    static const DropdownItems items = HIS_LOCAL::fixed({
        {"ЭМД өөрөө хариуцах", "0"},
        {"0-18 насны хүүхэд", "1"},
        {"Тэтгэврээс өөр мөнгөн орлогогүй иргэн", "2"},
        {"Нийгмийн халамжийн дэмжлэг, туслалцаа зайлшгүй шаардлагатай иргэн", "3"},
        {"Хугацаат цэргийн жинхэнэ албан хаагч", "4"},
        {"Хүүхдээ 2 /Ихэр бол 3/ нас хүртэл нь өсгөн бойжуулж байгаа эх /эцэг/", "5"},
        {"Ял эдэлж байгаа ялтан", "6"},
        {"Хөгжлийн бэрхшээлтэй иргэн", "7"},
    });
    return items;
}

std::optional<int> insuranceTypeNumber(const QString& stored) {
    // Every label contains the empty string, so without this test an empty text would match the
    // first row and give 0.
    if (stored.isEmpty()) return std::nullopt;
    // The stored text may be just a part of a label, compared with case, and the first row that
    // contains it wins. "иргэн" stands in rows 2, 3 and 7 and gives 2, so reordering the rows can
    // change the answer.
    for (const DropdownItem& item : insuranceTypes())
        if (item.label.contains(stored)) return item.value.value_or(QString()).toInt();
    return std::nullopt;
}

const DropdownItems& genderOptions() {
    static FrozenTable<DropdownItems> table;
    return table.get([] {
        // The last row needs a pair, since its translation key "Other" differs from its value
        // "OTHERS".
        return HIS_LOCAL::translated({{"MALE", "MALE"}, {"FEMALE", "FEMALE"}, {"Other", "OTHERS"}});
    });
}

const DropdownItems& foreignOptions() {
    static FrozenTable<DropdownItems> table;
    return table.get([] { return HIS_LOCAL::keyed({"No", "Yes"}); });
}

const DropdownItems& bloodTypeOptions() {
    // The sign is spelled out in the value, so a label such as "A+" cannot be used in its place.
    static const DropdownItems items = HIS_LOCAL::fixed(
        {{"A+", "A_POSITIVE"}, {"A-", "A_NEGATIVE"}, {"B+", "B_POSITIVE"}, {"B-", "B_NEGATIVE"},
         {"O+", "O_POSITIVE"}, {"O-", "O_NEGATIVE"}, {"AB+", "AB_POSITIVE"}, {"AB-", "AB_NEGATIVE"}});
    return items;
}

const DropdownItems& degreeOptions() {
    static FrozenTable<DropdownItems> table;
    return table.get([] {
        return HIS_LOCAL::keyed({"Non-educated", "Primary_education", "Secondary_education",
                                 "Vocational_and_technical_education", "Diploma", "Bachelor_degree",
                                 "Master_degree", "Doctoral_degree"});
    });
}

const DropdownItems& licenseTypeOptions() {
    static FrozenTable<DropdownItems> table;
    return table.get([] {
        return HIS_LOCAL::keyed({"Driver_license", "Passport_number", "Work_permit", "Visitor_permit",
                                 "Study_permit", "Permanent_resident_card_number", "Other"});
    });
}

const DropdownItems& frequencies() {
    static FrozenTable<DropdownItems> table;
    return table.get([] {
        static const HIS_LOCAL::Pair codes[] = {
            {"QD", "Once_daily"},           {"BID", "Twice_a_day"},
            {"TID", "Three_times_a_day"},   {"QID", "Four_times_a_day"},
            {"QHS", "Every_night_at_bedtime"}, {"Q4H", "Every_4_hours"},
            {"Q6H", "Every_6_hours"},       {"Q8H", "Every_8_hours"},
            {"PRN", "As_needed"},           {"STAT", "Drug_immediately"},
            {"Q24H", "Every_24_hours"}};
        DropdownItems items;
        for (const auto& [code, key] : codes) {
            const QString value = QString::fromLatin1(code);
            // The code leads the label in every language: "BID" shows as "BID:" and the
            // translation of "Twice_a_day", while the value is "BID" alone.
            items.emplace_back(value + QLatin1Char(':') + translate(key), value);
        }
        return items;
    });
}

const DropdownItems& constAges() {
    // Each value is a lower and an upper age joined by a hyphen. The open last group follows the
    // same form, with "65-200" behind the label "65+", so a reader of the values needs no special
    // case for it.
    static const DropdownItems items = HIS_LOCAL::fixed(
        {{"1 хүртэлх", "0-1"}, {"1-4", "1-4"},     {"5-9", "5-9"},     {"10-14", "10-14"},
         {"15-19", "15-19"},   {"20-24", "20-24"}, {"25-29", "25-29"}, {"30-34", "30-34"},
         {"35-39", "35-39"},   {"40-44", "40-44"}, {"45-49", "45-49"}, {"50-54", "50-54"},
         {"55-59", "55-59"},   {"60-64", "60-64"}, {"65+", "65-200"}});
    return items;
}

const DropdownItems& appointmentCancelReasons() {
    // Label and value are the same text, so the value carries the reason as it is shown, and
    // rewording a row changes both.
    static const DropdownItems items = HIS_LOCAL::fixed(
        {{"Хэрэглэгчийн хүсэлтээр", "Хэрэглэгчийн хүсэлтээр"},
         {"Эмчийн хүсэлтээр", "Эмчийн хүсэлтээр"},
         {"Бусад", "Бусад"}});
    return items;
}

const QStringList& maritalStatus() {
    static const QStringList list = HIS_LOCAL::texts({"Never_married", "Married", "Divorced", "Widowed",
                                                      "Legally_separated", "Domestic_partner"});
    return list;
}

const QStringList& ethnicities() {
    static const QStringList list = HIS_LOCAL::texts(
        {"Khalkh", "Khasag", "Durved", "Buriad", "Bayad", "Dariganga", "Urianhai", "Zakhchin", "Darhad",
         "Torguud", "Uuld", "Khoton", "Myangad", "Barga", "Uzemchin", "Russian", "Chinese", "Other"});
    return list;
}

const QStringList& countries() {
    // The order is nearly alphabetical, but South Korea and North Korea stand together after
    // Kenya, so a binary search over this list would fail.
    static const QStringList list = HIS_LOCAL::texts({
        "Afghanistan", "Albania", "Algeria", "Andorra", "Angola", "Argentina", "Armenia",
        "Australia", "Austria", "Azerbaijan", "Bangladesh", "Belarus", "Belgium", "Bolivia",
        "Bosnia and Herzegovina", "Brazil", "Bulgaria", "Cambodia", "Canada", "Chile", "China",
        "Colombia", "Costa Rica", "Croatia", "Cuba", "Cyprus", "Czech Republic", "Denmark", "Egypt",
        "Estonia", "Finland", "France", "Georgia", "Germany", "Greece", "Hungary", "Iceland", "India",
        "Indonesia", "Iran", "Iraq", "Ireland", "Israel", "Italy", "Japan", "Kazakhstan", "Kenya",
        "South Korea", "North Korea", "Kuwait", "Kyrgyzstan", "Laos", "Latvia", "Lebanon",
        "Lithuania", "Luxembourg", "Malaysia", "Maldives", "Mexico", "Mongolia", "Morocco", "Nepal",
        "Netherlands", "New Zealand", "Nigeria", "Norway", "Pakistan", "Panama", "Peru",
        "Philippines", "Poland", "Portugal", "Qatar", "Romania", "Russia", "Saudi Arabia", "Serbia",
        "Singapore", "Slovakia", "Slovenia", "South Africa", "Spain", "Sri Lanka", "Sweden",
        "Switzerland", "Syria", "Taiwan", "Tajikistan", "Thailand", "Turkey", "Turkmenistan",
        "Ukraine", "United Arab Emirates", "United Kingdom", "United States", "Uzbekistan",
        "Venezuela", "Vietnam", "Yemen", "Zambia", "Zimbabwe"});
    return list;
}

const std::array<const char*, 12>& monthKeys() {
    // Indexed from zero, so March, month 3, is at index 2. The array is a compile-time constant
    // with static storage, so the returned reference stays valid for the whole run.
    static constexpr std::array<const char*, 12> monthTextKeys = {"January", "February", "March",     "April",
                                                                  "May",     "June",     "July",      "August",
                                                                  "September", "October", "November", "December"};
    return monthTextKeys;
}

const std::array<const char*, 12>& shortMonthKeys() {
    // "May" is the same key as in the full names, so both lists share one translation for it.
    static constexpr std::array<const char*, 12> shortMonthTextKeys = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return shortMonthTextKeys;
}

const std::array<const char*, 7>& shortWeekdayKeys() {
    // The week starts on Monday at index 0. QDate::dayOfWeek counts Monday as 1, so it needs one
    // subtracted, while tm_wday starts from Sunday and does not fit directly.
    static constexpr std::array<const char*, 7> shortWeekdayTextKeys = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return shortWeekdayTextKeys;
}

const QStringList& months() {
    static FrozenTable<QStringList> table;
    return table.get([] {
        QStringList out;
        // Built from monthKeys, so the names keep its order and its zero-based index.
        for (const char* key : monthKeys()) out << translate(key);
        return out;
    });
}

} // namespace his
