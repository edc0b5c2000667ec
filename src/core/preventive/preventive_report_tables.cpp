/*
 * Holds the column headings of six reports as constant data and turns the one whose name matches a
 * title into table metadata. preventiveReportTable walks reportForms for the match, then passes
 * each heading with its position to reportColumn, which makes a plain column, a row-number column
 * or a group over sub-columns. The forms are built once and shared, while the metadata object is
 * new on each call, so altering one grid leaves the next one as it was.
 */
#include "core/preventive/preventive_report_tables.h"

#include <string>
#include <utility>
#include <vector>

namespace his {

namespace {
namespace HIS_LOCAL {

// One heading of a report: a plain column, the row number, or a group over its sub-columns.
struct ReportHeading {
    // Points at a string literal or one of the constants below and owns nothing. Text from a
    // temporary string would dangle, since the forms live until the program ends.
    const char* label;
    // Empty for a plain column; having parts is what makes a heading a group.
    std::vector<const char*> parts;
    // Stands last with a default, so entries such as {kSex, {}} can leave it out.
    bool rowNumber = false;
};

// One report: the name is the lookup key, and the headings stand in column order.
struct ReportForm {
    const char* name;
    std::vector<ReportHeading> headings;
};

// Labels that occur in more than one place are named here, so that their wording stays the same
// throughout the forms.
const char* const kExamined = "Үзлэгт хамрагдсан хүний тоо бүгд";
const char* const kByAge = "Насны ангилалаар";
const char* const kTeeth = "Шүд";
const char* const kDecayed = "Цоорсон";
const char* const kFilled = "Ломбодсон";
const char* const kExtracted = "Авагдсан";
const char* const kTeethToTreat = "Эмчилгээ шаардлагатай шүдний тоо";
const char* const kSex = "Хүйс";
const char* const kPossiblyTuberculous = "Сүрьеэ өвчинтэй байж болзошгүй эсэх";
const char* const kConfirmation = "Онош баталгаажилт";
const char* const kPolio = "Халдварт саа-ийн эсрэг сэргийлэх тарилга";

// Sets the flag that makes reportColumn choose the rowIndex type; such a column has no parts.
ReportHeading number(const char* label) { return ReportHeading{label, {}, true}; }

// The static list is built on the first call and handed out by reference, so the label pointers
// and the forms stay valid for later callers.
const std::vector<ReportForm>& reportForms() {
    static const std::vector<ReportForm> forms{
        {"Хүүхдийн өсөлт хөгжлийн тайлан /0-5 хүртэлх нас/",
         {
             number("М/Д"),
             {"Gender", {}},
             {kByAge, {"0 нас", "1 нас", "2 нас", "3 нас", "4 нас"}},
             {"Туранхай /жин\nөндрийн үзүүлэлт/", {}},
             {"Тураалтай /жин\nнасны үзүүлэлт/", {}},
             {"Өсөлтийн хоцрогдолтой\n/өндөр, насны үзүүлэлт/", {}},
             {"Хооллолт", {"Хөхөө хөхдөг", "Холимог", "Ердийн"}},
             {kTeeth, {kDecayed, kFilled, kExtracted, kTeethToTreat}},
         }},
        {"Хүүхдийн ерөнхий мэдээлэл /5-18 нас хүртэлх/",
         {
             {kExamined, {}},
             {kByAge, {"5-9 нас", "10-14 нас", "15-17 нас"}},
             {"Мансууруулах бодис хэрэглэдэг", {}},
             {"Тамхи татдаг", {}},
             {"Архи, согтууруулах ундаа хэрэглэдэг", {}},
             {"Компьютер, утсанд донтсон", {}},
             {"Бусад", {}},
             {"Харааны шил эсвэл линк зүүдэг", {}},
             {"Сонсголын аппараттай", {}},
             {"Шүдний аппараттай", {}},
             {"Цэцэрлэгт явдаг /6 нас хүртэлх/", {}},
             {"Сургуульд бурдаг /6-18 нас хүртэлх/", {}},
             {"Хөдөлмөр эрхэлдэг", {}},
             {kTeeth, {kDecayed, kFilled, kExtracted, "Давхар ургасан байнгын", kTeethToTreat}},
         }},
        {"Сүрьеэгийн эрт илрүүлэг үзлэгийн шинжилгээний тайлан /15-аас дээш насанд/",
         {
             number("№"),
             {kSex, {}},
             {"Үзлэгт хамрагдсан хүний тоо - Бүгд", {}},
             {kPossiblyTuberculous, {}},
             {"Цэрний шинжилгээнд хамрагдсан хүүхдийн тоо", {}},
             {"Шинжилгээний хариу", {"Эерэг (+)", "Сул эерэг", "Сөрөг (-)", "Эргэлзээтэй"}},
             {kConfirmation, {"Сүрьеэ өвчтэй", "Сүрьеэ өвчингүй", "Өвчний сэжигтэй"}},
         }},
        {"Дархлаажуулалтын тайлан /0-5 хүртэлх нас/",
         {
             number("М/Д"),
             {kSex, {}},
             {kExamined, {}},
             {kPossiblyTuberculous, {}},
             {"Төрсний дараах 24 цагийн",
              {"Сүрьеэгийн эсрэг сэргийлэх тарилга (БЦЖ)", kPolio, "Хепатитын В вирүсийн эсрэг сэргийлэх тарилга"}},
             {"Шинжилгээний хариу /Сөрөг (-)/", {}},
             {"2-4 сартайд", {kPolio, "Тавт тарилга"}},
             {"5 сартайд", {kPolio}},
             {"9 сартайд", {"Улаанууд, гахайн хавдар, улаануудын эсрэг сэргийлэх тарилга"}},
         }},
        {"Чихрийн шижин /40 ба түүнээс дээш/",
         {
             {kSex, {}},
             {kExamined, {}},
             {kByAge, {"40-44 нас", "45-49 нас", "50-54 нас", "55-59 нас", "60-64 нас", "65 нас"}},
             {"Хэмжилтийн үр дүн",
              {"Өлөн үеийн - Хэвийн (< 5.6 ммоль/л)", "Өлөн үеийн - Байж болзошгүй (>= 5.6 ммоль/л)",
               "Өлөн биш үеийн - Хэвийн (< 7.8 ммоль/л)", "Өлөн биш үеийн - Байж болзошгүй (>= 7.8 ммоль/л)"}},
             {kConfirmation,
              {"Чихрийн шижин хэв шинж 2 өвчтэй", "Чихрийн шижин хэв шинж 2 өвчингүй",
               "Чихрийн шижин хэв шинж 2 байх сэжигтэй"}},
         }},
        // Ages 31 to 39 have a band of their own before the five of the report above.
        {"Чихрийн шижин /31-ээс дээш/",
         {
             {kSex, {}},
             {kExamined, {}},
             {kByAge, {"31-39 нас", "40-44 нас", "45-49 нас", "50-54 нас", "55-59 нас", "60-64 нас", "65 нас"}},
             {"Цусны глюкозын хэмжээ ихэссэн эсвэл чихрийн шижин оношлогдож байсан эсэх?", {"Тийм", "Үгүй", "Мэдэхгүй"}},
             {"Цусны глюкозын хэмжээ",
              {"Өлөн үеийн - Хэвийн (4.0-6.0 ммоль/л)", "Өлөн үеийн - Эрсдэлтэй (6.1-6.9 ммоль/л)",
               "Өлөн үеийн - Чихрийн шижинтэй (>=7 ммоль/л)"}},
             {"Чихрийн шижингийн эрсдэлийн оноо", {"Эрсдэлгүй /0-5 оноо/", "Эрсдэлтэй /6-аас дээш/"}},
         }},
    };
    return forms;
}

// Keys only tell the columns apart: "c3" for the third heading, "c3_2" for its second part.
AppTableColumnMeta reportColumn(const ReportHeading& heading, int position) {
    const std::string key = "c" + std::to_string(position);
    // A row-number column gets an empty key but still uses up a position. In the first report the
    // counter is 1, so "Gender" gets "c2" and the age group "c3", with parts "c3_1" to "c3_5".
    AppTableColumnMeta column =
        readOnlyColumn(heading.rowNumber ? std::string() : key, heading.label,
                       heading.rowNumber ? EnumTableColumnType::rowIndex : EnumTableColumnType::string);
    column.disableSearch = true;
    // A plain column skips this block, so it is not given an empty list of children.
    if (!heading.parts.empty()) {
        std::vector<AppTableColumnMeta> parts;
        int part = 0;
        for (const char* label : heading.parts) {
            // The increment comes before the number is used, so parts count from 1 as headings do.
            AppTableColumnMeta sub = readOnlyColumn(key + "_" + std::to_string(++part), label);
            // Set again here because a sub-column is a column of its own and does not take the
            // flag from its group in this code.
            sub.disableSearch = true;
            parts.push_back(std::move(sub));
        }
        column.children = std::move(parts);
    }
    return column;
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> preventiveReportTable(const QString& name) {
    for (const HIS_LOCAL::ReportForm& form : HIS_LOCAL::reportForms()) {
        // The names are UTF-8 literals and are decoded before the comparison. Blanks, case and
        // slashes all count.
        if (QString::fromUtf8(form.name) != name) continue;
        auto meta = std::make_shared<AppTableMeta>();
        meta->type = EnumTableType::basic;
        meta->itemCount = 10;
        meta->showSearch = false;
        meta->showPagination = false;
        meta->showSummary = false;
        meta->hideToolbar = false;
        int position = 0;
        for (const HIS_LOCAL::ReportHeading& heading : form.headings) {
            // Raised before use, so the first column is 1. The same number goes into the columns
            // entry and into the key, which keeps the two in step.
            ++position;
            meta->columns.push_back({position, HIS_LOCAL::reportColumn(heading, position)});
        }
        return meta;
    }
    // Reached when no form carries the title, so callers must test for null before using the grid.
    return nullptr;
}

} // namespace his
