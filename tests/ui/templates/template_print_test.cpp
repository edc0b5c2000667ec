// The printed walk of a filled template, written through the folder print service and read
// back: each row kind formatted by its data-value kind, unanswered rows keeping their labels,
// booleans their answers, repeated instances under their own paths, transitions and hidden nodes
// left out, show-if rules not applied, and the cluster layouts.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "ui/common/print/print_service.h"
#include "ui/emr/form_print.h"
#include "ui/templates/template_print.h"

using namespace his;
using his::test::PdfFile;

namespace {
namespace HIS_LOCAL {

// The label, the colon (which may read as nothing after capitals) and the answer on one line.
bool printsRow(const QString& text, const QString& label, const QString& answer) {
    // Between label and answer just spaces, tabs and a colon may stand, so an answer that begins
    // on the next line does not match. Nothing anchors the pattern: a label also matches at the
    // end of a longer one, and an answer may be followed by more text.
    QString pattern = QRegularExpression::escape(label) + QStringLiteral("[ \\t]*:?[ \\t]*");
    // Words may be split by any white space, since a long answer can wrap. escape() writes a
    // hyphen as "\-", which is widened to a hyphen or white space: "2024-03-05" becomes
    // 2024[-\s]03[-\s]05 and still matches when broken at a hyphen.
    for (const QString& word : answer.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pattern += QRegularExpression::escape(word).replace(QStringLiteral("\\-"), QStringLiteral("[-\\s]")) +
                   QStringLiteral("\\s*");
    return QRegularExpression(pattern).match(text).hasMatch();
}

// The label and the colon with nothing after them on the line.
bool printsEmptyRow(const QString& text, const QString& label) {
    // The group at the end takes a line break or the end of the text. The classes before it leave
    // out line breaks, so the match cannot run on into the next row.
    return QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("[ \\t]*:?[ \\t]*(\\r?\\n|$)"))
        .match(text)
        .hasMatch();
}

// Describes one node by a label in one language. The id "en" has to match the language chosen in
// SetUp for the label to be used.
Json inputNamed(const char* label) {
    return Json{{"localizedNames", Json::array({Json{{"id", "en"}, {"value", label}}})}};
}

// Each test prints through the real print path into a temporary folder and reads the PDF's text
// back, so the checks see what is on the page and not the tree behind it.
class TemplatePrintTest : public ::testing::Test {
protected:
    // The folder service stands in for a printer, and the fixture keeps its own reference to ask
    // which files were written. The template renderer must be installed as well before
    // printFilledForm can be used on a tree.
    void SetUp() override {
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        folder = std::make_shared<print::FolderPrintService>(jobs.path());
        print::installPrintService(folder);
        tmplprint::installTemplatePrint();
    }
    // Service and renderer are installed for the whole process. They are taken out again so that a
    // later test does not print into this folder, which QTemporaryDir deletes.
    void TearDown() override {
        print::installTemplatePrintRenderer({});
        print::installPrintService(nullptr);
    }

    // The text of the one A4 page printed for the tree.
    QString printed(const char* name, const char* childs, const Json& values, const Json& inputs = Json::object()) {
        // The child list is JSON text and is parsed here, so a mistake in a test's tree throws at
        // once. Values are keyed by path, inputs by the node's name.
        print::FormPrint form;
        form.templateRoot = Json{{"name", name}, {"childs", parseJsonOrThrow(childs)}};
        form.values = values;
        form.inputs = inputs;
        // The count is taken before printing, so that the file read below is known to come from
        // this call even if a test prints more than once.
        const int before = static_cast<int>(folder->written().size());
        // waitFor runs the event loop until the print task is done, so the job's file can be read
        // right after it.
        const print::PrintAttempt attempt = QCoro::waitFor(print::printFilledForm(std::move(form)));
        EXPECT_TRUE(attempt.printed());
        // Calling back() on an empty list is undefined, and ASSERT cannot be used in a function
        // that returns a value. The failure is therefore recorded by hand and empty text returned.
        if (static_cast<int>(folder->written().size()) != before + 1) {
            ADD_FAILURE() << "no job written";
            return {};
        }
        QFile file(folder->written().back());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const PdfFile pdf(file.readAll());
        // The text of page 1 is all that is returned, so a tree has to fit on one page; a longer
        // one fails here.
        EXPECT_EQ(pdf.pages(), 1);
        // A4 is 210 by 297 mm; at 72 points to 25.4 mm that gives 595.28 by 841.89 points. The
        // tolerance leaves room for rounding.
        EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
        EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
        return pdf.text(1);
    }

    // Declared before the service, so the folder is removed after the fixture has let go of the
    // service.
    QTemporaryDir jobs;
    std::shared_ptr<print::FolderPrintService> folder;
    test::RecordingNotifier toasts;
};

// Each abv becomes the path of the node's value, so "t" is answered under "/t". Date-time and
// boolean appear twice: "bd" takes a value that is no date, and "b" and "n" take the two answers.
// The last node has different name and localizedName, to show which of them is printed.
constexpr const char* kEveryKind = R"([
    {"abv":"t","name":"t","localizedName":"Гомдол","type":"DV_TEXT"},
    {"abv":"d","name":"d","localizedName":"Огноо","type":"DV_DATE"},
    {"abv":"dt","name":"dt","localizedName":"Цаг","type":"DV_DATE_TIME"},
    {"abv":"bd","name":"bd","localizedName":"Буруу огноо","type":"DV_DATE_TIME"},
    {"abv":"c","name":"c","localizedName":"Зэрэг","type":"DV_CODED_TEXT"},
    {"abv":"o","name":"o","localizedName":"Оноо","type":"DV_ORDINAL"},
    {"abv":"p","name":"p","localizedName":"Хэлбэр","type":"CODE_PHRASE"},
    {"abv":"b","name":"b","localizedName":"Тамхи татдаг","type":"DV_BOOLEAN"},
    {"abv":"n","name":"n","localizedName":"Архи уудаг","type":"DV_BOOLEAN"},
    {"abv":"q","name":"q","localizedName":"Өндөр","type":"DV_QUANTITY"},
    {"abv":"r","name":"r","localizedName":"Хэвийн хязгаар","type":"REFERENCE_RANGE"},
    {"abv":"i","name":"i","localizedName":"Баримт бичиг","type":"DV_IDENTIFIER"},
    {"abv":"f","name":"f","localizedName":"Харьцаа","type":"DV_PROPORTION"},
    {"abv":"u","name":"Нэргүй тайлбаргүй","type":"DV_TEXT","localizedName":"Орлох нэр"}])";

} // namespace HIS_LOCAL

using HIS_LOCAL::TemplatePrintTest;

// Every answer is given in its stored form and looked for in its printed form, next to the label
// it belongs to.
TEST_F(TemplatePrintTest, EveryRowKindPrintsItsAnswerInItsFormat) {
    // Kinds with several parts keep one value per part, named after a bar: "/q|magnitude" and
    // "/q|units" make two rows. Booleans come once as the text "true" and once as a real false,
    // and both must be read.
    const Json values = parseJsonOrThrow(R"({
        "/t":"Толгой өвдөнө", "/d":"2024-03-05", "/dt":"2024-03-05T14:30:00", "/bd":"маргааш",
        "/c|value":"Хүнд", "/c|code":"at1", "/o|value":"Дунд", "/p|value":"Шахмал",
        "/b":"true", "/n":false, "/q|magnitude":"172", "/q|units":"cm",
        "/r|lower":"3.9", "/r|higher":"6.1",
        "/i|id":"УБ123", "/i|type":"Паспорт", "/i|issuer":"ХУР", "/i|assigner":"ЕГ",
        "/f":0.5, "/u":"бичвэр"})");
    Json inputs = Json::object();
    // The key is the node's name without the slash. This label must replace the node's
    // localizedName in print.
    inputs["t"] = HIS_LOCAL::inputNamed("Үндсэн зовиур");
    const QString text = printed("Үзлэгийн маягт", HIS_LOCAL::kEveryKind, values, inputs);

    EXPECT_TRUE(test::holds(text, "Үзлэгийн маягт")) << text.toStdString();
    // A date-time is rewritten, from 2024-03-05T14:30:00 to 05/03/2024 14:30, while a plain date
    // stays as stored. A coded text prints its value and not its code. Range and identifier print
    // one row per part, under labels such as MIN, MAX and Issuer.
    struct Row {
        const char* label;
        const char* answer;
    } rows[] = {{"Үндсэн зовиур", "Толгой өвдөнө"}, {"Огноо", "2024-03-05"},   {"Цаг", "05/03/2024 14:30"},
                {"Зэрэг", "Хүнд"},                  {"Оноо", "Дунд"},          {"Хэлбэр", "Шахмал"},
                {"Тамхи татдаг", "Yes"},            {"Архи уудаг", "No"},      {"Өндөр", "172"},
                {"Unit", "cm"},                     {"MIN", "3.9"},            {"MAX", "6.1"},
                {"ID", "УБ123"},                    {"Type", "Паспорт"},       {"Issuer", "ХУР"},
                {"Assigner", "ЕГ"},                 {"Харьцаа", "0.5"},        {"Орлох нэр", "бичвэр"}};
    for (const Row& r : rows)
        EXPECT_TRUE(HIS_LOCAL::printsRow(text, QString::fromUtf8(r.label), QString::fromUtf8(r.answer)))
            << r.label << "\n" << text.toStdString();
    // The description's label wins over the node's name; a date that does not read prints empty.
    EXPECT_FALSE(text.contains(QStringLiteral("Гомдол")));
    EXPECT_TRUE(HIS_LOCAL::printsEmptyRow(text, QStringLiteral("Буруу огноо"))) << text.toStdString();
    // The unreadable text itself must not reach the page either, so a row that merely looks empty
    // is not enough.
    EXPECT_FALSE(text.contains(QStringLiteral("маргааш")));
    // The range and the identifier also print their own labels, apart from the labels of their
    // parts.
    EXPECT_TRUE(test::holds(text, "Хэвийн хязгаар"));
    EXPECT_TRUE(test::holds(text, "Баримт бичиг"));
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(TemplatePrintTest, AFormWithoutAnswersPrintsEveryLabelWithAnEmptyAnswer) {
    // No input descriptions are given here, so the localized names print, among them the one that
    // the test above replaces.
    const QString text = printed("Хоосон", HIS_LOCAL::kEveryKind, Json::object());
    for (const char* label : {"Гомдол", "Огноо", "Цаг", "Зэрэг", "Оноо", "Тамхи татдаг", "Архи уудаг", "Харьцаа",
                              "Орлох нэр"})
        EXPECT_TRUE(HIS_LOCAL::printsEmptyRow(text, QString::fromUtf8(label))) << label << "\n" << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Хэвийн хязгаар"));
    // An unanswered boolean must stay empty and not read as a No. The space after "No" below keeps
    // longer words that begin with these letters from matching.
    EXPECT_FALSE(text.contains(QStringLiteral("Yes")));
    EXPECT_FALSE(text.contains(QStringLiteral("No ")));
}

TEST_F(TemplatePrintTest, RepeatsPrintUnderTheirPathsAndLeftOutNodesStayAway) {
    // The list is out of order on purpose: the section's children stand with sort 2 before 1, and
    // the table's with column 1 before 0. The repeats have index 0 and 2, so the number in a path
    // has to come from the index and not from the position.
    const char* childs = R"([
        {"abv":"m","name":"m","localizedName":"Эмийн жагсаалт","type":"CLUSTER","max":-1,"collectionType":"column","childs":[
            {"abv":"q","name":"q","localizedName":"Эм","type":"DV_TEXT","index":0},
            {"abv":"q","name":"q","localizedName":"Эм","type":"DV_TEXT","index":2}]},
        {"abv":"x","name":"x","localizedName":"Шилжилт","type":"ISM_TRANSITION","childs":[
            {"abv":"xc","name":"xc","localizedName":"Шилжилтийн дэд","type":"DV_TEXT"}]},
        {"abv":"h","name":"h","localizedName":"Нуугдсан","type":"SECTION","hidden":true,"childs":[
            {"abv":"hc","name":"hc","localizedName":"Нуугдсаны дэд","type":"DV_TEXT"}]},
        {"abv":"nn","name":"nn","type":"DV_TEXT"},
        {"abv":"cond","name":"cond","localizedName":"Нөхцөлт","type":"DV_TEXT",
         "visibleCondition":"{\"key\":\"m\",\"operation\":\"eq\",\"value\":\"never\"}"},
        {"abv":"s","name":"s","localizedName":"Хэсэг","type":"SECTION","collectionType":"row","childs":[
            {"abv":"s2","name":"s2","localizedName":"Хоёрдахь","type":"DV_TEXT","sort":2},
            {"abv":"s1","name":"s1","localizedName":"Нэгдэх","type":"DV_TEXT","sort":1}]},
        {"abv":"g","name":"g","localizedName":"Тор","type":"CLUSTER","collectionType":"grid","childs":[
            {"abv":"gc","name":"gc","localizedName":"Торын дэд","type":"DV_TEXT"}]},
        {"abv":"tb","name":"tb","localizedName":"Хүснэгт","type":"CLUSTER","collectionType":"table","childs":[
            {"abv":"a","name":"a","localizedName":"Баруун","type":"DV_TEXT","row":0,"column":1},
            {"abv":"z","name":"z","localizedName":"Зүүн","type":"DV_TEXT","row":0,"column":0}]}])";
    // Nodes that must not print have answers too, so their absence shows that they are skipped and
    // not that they are empty. A repeat's number follows the cluster's name: index 2 of "q" under
    // "m" is "/m:2/q".
    const Json values = parseJsonOrThrow(R"({
        "/m:0/q":"Парацетамол", "/m:2/q":"Ибупрофен", "/x|value":"Эхэлсэн", "/xc":"Дэдийн утга",
        "/h/hc":"Нууц", "/nn":"Нэргүйн утга", "/cond":"Харагдахгүй ч хэвлэгдэнэ",
        "/s/s1":"нэг", "/s/s2":"хоёр", "/g/gc":"Торын утга", "/tb/z":"зүүн утга", "/tb/a":"баруун утга"})");
    Json inputs = Json::object();
    inputs["m"] = HIS_LOCAL::inputNamed("Хэрэглэж буй эм");
    // The section gets a label just as the clusters do, but it must not appear in print; it is
    // among the absent texts below.
    inputs["s"] = HIS_LOCAL::inputNamed("Хэсгийн нэр");
    inputs["tb"] = HIS_LOCAL::inputNamed("Хүснэгтийн нэр");
    const QString text = printed("Давталт", childs, values, inputs);

    EXPECT_TRUE(test::holds(text, "Хэрэглэж буй эм")) << text.toStdString();
    EXPECT_TRUE(HIS_LOCAL::printsRow(text, QStringLiteral("Эм"), QStringLiteral("Парацетамол"))) << text.toStdString();
    EXPECT_TRUE(HIS_LOCAL::printsRow(text, QStringLiteral("Эм"), QStringLiteral("Ибупрофен")));
    // indexOf gives -1 for a missing text, which would pass as smaller. The two row checks above
    // rule that out, so this compares the order alone.
    EXPECT_LT(text.indexOf(QStringLiteral("Парацетамол")), text.indexOf(QStringLiteral("Ибупрофен")));
    // Left out are the transition, the hidden section, the node without a localized name and the
    // grid cluster, with their answers. As contains() finds parts of words, the entries "Шилжилт"
    // and "Тор" cover the labels of the children beneath them too.
    for (const char* absent : {"Шилжилт", "Эхэлсэн", "Дэдийн утга", "Нуугдсан", "Нууц", "Нэргүйн утга", "Тор",
                               "Торын утга", "Хэсгийн нэр"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent << "\n" << text.toStdString();
    // The node's condition asks for the value "never" under "m", which no answer here gives, yet
    // the row prints.
    EXPECT_TRUE(HIS_LOCAL::printsRow(text, QStringLiteral("Нөхцөлт"), QStringLiteral("Харагдахгүй ч хэвлэгдэнэ")));
    // A section's row, sorted in place; a table cluster's band over its grid, left to right.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Нэгдэх\\s*:?\\s*нэг\\s+Хоёрдахь\\s*:?\\s*хоёр")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Хүснэгтийн нэр"));
    // The node in column 1 comes first in the tree, so finding column 0 before it shows that the
    // cells are placed by their column number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Зүүн\\s*:?\\s*зүүн утга\\s+Баруун\\s*:?\\s*баруун утга"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

// Reading a tree must pass over what is no usable node without losing the others.
TEST_F(TemplatePrintTest, WrittenTreesReadBackWithTheirRepeatIndex) {
    // The bare 7 is not an object, and the last node has text where "min" needs a number. Neither
    // is kept and neither throws, which leaves one node.
    const TemplateNodes nodes = tmplprint::readPrintedNodes(parseJsonOrThrow(R"([
        {"abv":"m","max":-1,"childs":[{"abv":"q","index":0},{"abv":"q","index":3}]}, 7, {"abv":"k","min":"x"}])"));
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0]->childs.size(), 2u);
    EXPECT_EQ(nodes[0]->childs[0]->index, 0);
    // The index is taken as written: the second child has 3, not its position 1.
    EXPECT_EQ(nodes[0]->childs[1]->index, 3);
}

} // namespace
