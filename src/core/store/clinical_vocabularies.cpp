/*
 * Holds fixed clinical code tables as function-local statics. The first call fills a table, and
 * later calls return a reference to the same object, which callers may keep while the program
 * runs. C++ runs that first fill once, even when several threads arrive together. Two functions
 * compute on top of the tables: departNoOf lowers its input before searching, and
 * minutesToNextTriage subtracts elapsed time from an interval. A key without a row is an ordinary
 * empty result, not an error.
 */
#include "core/store/clinical_vocabularies.h"

#include <utility>

namespace his {

// The number is part of each key and keeps rows apart: "#2. Impaired gas exchange" and "#23.
// Impaired gas exchange" differ only by it. Stored plans refer to rows by this text, so correcting
// the wording, spacing or number of a key cuts the link to plans already saved. The shown text can
// be changed without that effect.
const TextCodeTable& nursingProblemMaps() {
    static const TextCodeTable table = [] {
        static const std::pair<const char*, const char*> rows[] = {
            {"#1. Altered breathing pattern", "#1. Амьсгалах хэв маягийн өөрчлөлт"},
            {"#2. Impaired gas exchange", "#2. Агаарын солилцооны  алдагдал"},
            {"#3. Risk of airway clearance impairment", "#3. Амьсгалын замын цэвэршилт алдагдсан байх эрсдэлтэй"},
            {"#4. Impaired mobility", "#4. Хөдөлгөөний алдагдал"},
            {"#5. Fatigue", "#5. Ядаргаа"},
            {"#6. Circulatory disturbance", "#6. Цусны эргэлтийн алдагдал"},
            {"#7. Risk of shock", "#7. Шокын эрдсэл"},
            {"#8. Risk of impaired peripheral nervous function", "#8. Захын мэдрэлийн үйл ажиллагаа алдагдах эрсдэл"},
            {"#9. Sleep deprivation", "#9. Нойр хулжих"},
            {"#10. Insomnia", "#10. Нойргүйдэл"},
            {"#11. Impaired movement (due to body, clothing, devices, etc.)", "#11. Хөдөлгөөн муудсан (ор, биеийн, шилжих, тэргэнцэр)"},
            {"#12. Risk of deconditioning", "#12. Тамиргүйдэх"},
            {"#13. Oral mucosal injury", "#13. Амны салст бүрхүүл гэмтсэн"},
            {"#14. Nutritional imbalance: Excess intake (Exceeds body's needs)", "#14. Хоол тэжээлийн тэнцвэр алдагдал: Бие махбодид шаардлагатай хэмжээнээс их хэрэглэнэ"},
            {"#15. Nutritional imbalance: Deficient intake (Less than body's needs)", "#15. Хоол тэжээлийн тэнцвэр алдагдал: Бие махбодид шаардлагатай хэмжээнээс бага хэрэглэнэ"},
            {"#16. Impaired chewing ability", "#16. Залгих чадварын алдагдал"},
            {"#17. Risk of aspiration", "#17. Бөглөрөх эрсдэл"},
            {"#18. Nausea", "#18. Бөөлжис цутгах"},
            {"#19. Increased fluid volume", "#19. Шингэний хэмжээ ихсэлт"},
            {"#20. Fluid deficit", "#20. Шингэний дутагдал"},
            {"#21. Constipation", "#21. Өтгөн хаталт"},
            {"#22. Diarrhea", "#22. Суулгалт"},
            {"#23. Impaired gas exchange", "#23. Агаарын солилцооны  алдагдал"},
            {"#24. Risk of unstable blood glucose levels", "#24. Цусан дахь сахарын хэмжээ тогтворгүйжих эрсдэл"},
            {"#25. Urinary incontinence", "#25. Шээс алдалт"},
            {"#26. Urinary retention", "#26. Шээс хаагдсан"},
            {"#27. Шээс ялгаруулалт саатсан", "#27. Impaired urinary elimination"},
            {"#28. Risk of bleeding", "#28. Цус алдах эрсдэл"},
            {"#29. Risk of infection", "#29. Халдварын эрсдэл"},
            {"#30. Impaired skin integrity", "#30. Арьсны бүрэн бүтэн байдал алдагдсан"},
            {"#31. Impaired tissue integrity", "#31. Эдийн бүрэн бүтэн байдал алдагдсан"},
            {"#32. Risk of allergic reaction to irritants", "#32. Тодосгогч бодисонд харшлах эрсдэлтэй"},
            {"#33. Fever", "#33. Халуурах"},
            {"#34. Hypothermia", "#34. Халуун буурах"},
            {"#35. Confusion (acute or chronic)", "#35. Будилуу болох  (цочмог, архаг)"},
            {"#36. Memory impairment", "#36. Ой санамж муудсан"},
            {"#37. Ярих чадвар саатсан", "#37. Speech impairment"},
            {"#38. Reduced cognitive adaptability", "#38. Тархины дасан зохицох чадвар буурсан"},
            {"#39. Pain", "#39. Өвдөлт"},
            {"#40. Anxiety", "#40. Сэтгэл түгших"},
            {"#41. Fear", "#41. Айдас"},
            {"#42. Grieving", "#42. Гашуудах"},
            {"#43. Loss of hope", "#43. Итгэл алдарсан"},
            {"#44. Risk of loneliness", "#44. Ганцаардах эрсдэл"},
            {"#45. Inability to assess oneself correctly", "#45. Өөрийгөө зөв үнэлж чадахгүй болсон"},
            {"#46. Requires health education", "#46. ЭМБ-ын мэдлэг олгох шаардлагатай"},
            {"#47. Incapable of managing personal health", "#47. Хувийн эрүүл мэндээ зохицуулах чадваргүй болсон"},
            {"#48. Knowledge deficit", "#48. Мэдлэгийн дутагдал"},
            {"#49. Incapable of self-care (bathing, dressing, eating, toileting)", "#49. Өөрийгөө асрах чадваргүй болсон (усанд орох, хувцаслах, хооллох, бие засах)"},
            {"#50. Impaired ability to walk", "#50. Алхах чадвар алдагдсан"},
        };
        // The rows are collected in a vector first because the Mongolian text has to become
        // QString; the literals are read as UTF-8, and the finished vector is moved into the
        // table.
        std::vector<TextCodeTable::Row> out;
        for (const auto& [key, shown] : rows) out.emplace_back(key, QString::fromUtf8(shown));
        return TextCodeTable(std::move(out));
    }();
    return table;
}

// A set, so the order in which the codes are written has no meaning. std::less<> lets callers
// search with a string_view or a literal without building a std::string first.
const std::set<std::string, std::less<>>& emdControl() {
    static const std::set<std::string, std::less<>> codes = {
        "611300024", "621300029", "621300030", "621300031", "621300032",
        "621300033", "621300034", "621300035", "621300036", "621300048",
        "621300038", "621300039", "621300041", "621300040", "621350019"};
    return codes;
}

// Keys are upper case here but lower case in baseTypeToId, so one spelling does not serve both
// tables. A sub-type code may belong to several kinds of care: 20310 is listed under IPD, OT and
// DAYCARE.
const LookupTable<std::string, std::vector<int>>& diagnosisBaseTypeGroup() {
    static const LookupTable<std::string, std::vector<int>> table({
        {"IPD", {20530, 20520, 20830, 20550, 20600, 20330, 20820, 20720, 20730, 20340, 20320, 20310, 20540}},
        {"OT", {20530, 20310}},
        {"OUTPATIENT", {20130, 20140, 20120, 20150, 20200, 20810, 20161, 20110, 20710}},
        {"DAYCARE", {20550, 20330, 20820, 20720, 20340, 20320, 20310}},
        {"DIALYSIS", {20400}},
    });
    return table;
}

// Keys have to stay lower case, because departNoOf lowers its input before the search; a row added
// as "ICU" could not be reached through it.
const LookupTable<std::string, int>& baseTypeToId() {
    static const LookupTable<std::string, int> table({{"outpatient", 2}, {"ipd", 7}, {"emergency", 3},
                                                      {"radiology", 4}, {"laboratory", 5}, {"ot", 6},
                                                      {"icu", 1}});
    return table;
}

// "IPD" and "Ipd" both become "ipd" and give 7, while "DAYCARE" becomes "daycare", which has no
// row, and gives nothing. QString lowers without regard to the system locale, so the result is the
// same on every machine.
std::optional<int> departNoOf(const QString& kindOfCare) {
    return baseTypeToId().find(kindOfCare.toLower().toStdString());
}

// "I" and "VI" both carry 0, the same interval that minutesToNextTriage uses for a category
// without a row.
const LookupTable<std::string, int>& categoryTime() {
    static const LookupTable<std::string, int> table(
        {{"I", 0}, {"II", 15}, {"III", 30}, {"IV", 60}, {"V", 120}, {"VI", 0}});
    return table;
}

// Category "III" with 12 minutes elapsed gives 30 - 12 = 18; "II" with 40 gives 15 - 40 = -25,
// meaning 25 minutes overdue. An unknown category with 5 minutes elapsed gives -5.
long long minutesToNextTriage(const std::string& category, std::optional<long long> minutesSinceLastTriage) {
    // This test comes before the category is looked at, so a missing time gives 0 even for "V"
    // with its 120 minutes.
    if (!minutesSinceLastTriage) return 0;
    return categoryTime().find(category).value_or(0) - *minutesSinceLastTriage;
}

// The consultationType path already ends in "|value", whereas the chiefComplaint path has no
// suffix, so the two cannot be handled alike by code that appends one.
const LookupTable<std::string, std::string>& chiefComplaintKeyMap() {
    static const LookupTable<std::string, std::string> table(
        {{"consultationType", "cw39/cw44/cw56:0/cw60|value"}, {"chiefComplaint", "cw39/cw44/cw50:0/cw54"}});
    return table;
}

// Some paths carry a ":0" index on one segment, as in "ar203:0", and others carry none; the text
// has to match the composition's path exactly. The two blood pressure paths are the same up to
// "ar480" and part after it, so a change to the shared beginning concerns both rows.
const LookupTable<std::string, std::string>& vitalSignKeyMap() {
    static const LookupTable<std::string, std::string> table({
        {"bpSystolic", "ar61/ar442/ar456/ar465/ar480/ar485/ar489"},
        {"bpDiastolic", "ar61/ar442/ar456/ar465/ar480/ar491/ar494"},
        {"spo2", "ar61/ar192/ar199/ar203:0/ar219/ar222/ar225"},
        {"height", "ar61/ar320/ar342/ar349:0/ar357/ar358/ar359"},
        {"weight", "ar61/ar133/ar155/ar157:0/ar168/ar170/ar171"},
        {"pulse", "ar61/ar380/ar391/ar393/ar408/ar414/ar419"},
        {"temperature", "ar61/ar255/ar275/ar279:0/ar280/ar284/ar285"},
        {"bmi", "ar61/ar62/ar88/ar89/ar90/ar92/ar95"},
        {"respiratoryRate", "ar61/ar511/ar531/ar536/ar553/ar555/ar557"},
    });
    return table;
}

} // namespace his
