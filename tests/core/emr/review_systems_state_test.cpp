// The review-of-systems sheet: its checklist, the filling from the template's inputs, what ticks,
// unticks, choices and notes leave in the column, the nursing-problem entries, the map that is
// saved, and the two requests against the loopback stub.
#include <functional>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/emr/review_systems_state.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Follows the review-of-systems sheet from its fixed tree to the posted composition.
// reviewSystemsItems() builds the nodes and processData() adds the server's codes to them as
// children, choices or labels. Ticks, choices and notes are not stored in the tree but in one flat
// Json column, keyed by node path, with system_local_key_ entries marking the ticked choice of a
// group. NursingProblemsState keeps its own picks and reports them as changes to that column. On
// save, reviewSystemsPayload() takes out the keys meant for the screen before the column is sent.
constexpr const char* kInputsPath = "/encounter/template/elements/inputs-by-abv";
constexpr const char* kCompositionPath = "/encounter/encounter/composition";

// Paths are spelled as the column uses them, without a leading slash, and the tests append
// "|value", "|code" and "|terminology". An index such as "dy177:0" keeps repeated elements apart:
// the six treatments share "dy177" and "dy179" and differ only in that number.
constexpr const char* kBreathing = "dy452:0/dy460/dy468:0/dy476/dy479/dy507/dy510";
constexpr const char* kIrregular = "dy452:0/dy460/dy468:0/dy476/dy479/dy533/dy537";
constexpr const char* kSwollen = "dy452:0/dy460/dy468:0/dy476/dy479/dy501:0/dy505";
constexpr const char* kOedema = "dy452:0/dy460/dy468:0/dy476/dy479/dy495/dy497";
constexpr const char* kWash = "dy452/dy460/dy468/dy476/dy547/dy566:0/dy569";
constexpr const char* kHot = "dy1:0/dy19/dy20:0/dy21/dy26/dy177:0/dy179";
constexpr const char* kTest = "dy1:0/dy19/dy20:0/dy21/dy26/dy150/dy154/dy157";
constexpr const char* kFalls = "dy1:0/dy19/dy20:0/dy21/dy26/dy46/dy61/dy62";
// "replaceKey" is a placeholder: when problems are written, it gives way to the position of the
// pick, so the first goes to "dy481:0" and the second to "dy481:1".
constexpr const char* kBreathProblems = "dy452/dy460/dy468/dy476/dy479/dy481:replaceKey/dy483";

// Labels and codes for the breathing element, the irregular breathing kinds, the swelling kinds, a
// dropdown of the safety block and the breathing problems.
constexpr const char* kInputs = R"({
  "dy510":{"localizedNames":[{"id":"en","value":"Breathing"}],"inputs":[{"codes":[]}]},
  "dy537":{"inputs":[{"terminology":"local","codes":[{"value":"at0100","label":"Хурдан"},{"value":"at0101","label":"Удаан"}]}]},
  "dy505":{"inputs":[{"codes":[{"value":"at0200","label":"Хөлөнд"}]}]},
  "dy62":{"inputs":[{"terminology":"local","codes":[{"value":"at0300","label":"Тийм"},{"value":"at0301","label":"Үгүй"}]}]},
  "dy483":{"inputs":[{"codes":[{"value":"p3","label":"3. Амьсгалын замын цэвэршилт"},{"value":"p7","label":"7. Шок"},
                              {"value":"px","label":"Бусад"}]}]},
  "dy237":{"inputs":[{"codes":[{"value":"a","label":"1. A"},{"value":"b","label":"2. B"}]}]}
})";

// Builds the lookup without a request, from the same text the stub serves, so the tree tests and
// the sheet tests work with identical codes.
InputsByAbv inputs() {
    KeyedList<TemplateInput> list;
    const Json all = parseJsonOrThrow(kInputs);
    for (auto it = all.begin(); it != all.end(); ++it) list.emplace_back(it.key(), TemplateInput::fromJson(*it));
    return inputsByAbv(list);
}

// The first node with that label and its parent as the data column passes it (none under a root).
struct Found {
    // Both pointers lead into the searched tree, so they hold only while that tree lives and its
    // node lists are not changed.
    const OeVSMT* node = nullptr;
    const OeVSMT* parent = nullptr;
};
// Walks depth first and checks a node before its children. The early return keeps the first match,
// which matters because labels repeat: "Шаардлагагүй" occurs three times in the checklist.
void findIn(const OeItems& nodes, const OeVSMT* parent, const std::string& label, Found& out) {
    for (const OeVSMT& n : nodes) {
        if (out.node) return;
        if (n.label == label) out = {&n, parent};
        findIn(n.children, &n, label, out);
    }
}
Found find(const OeItems& roots, const std::string& label) {
    Found out;
    // The search starts at the roots' children, so a root is not found itself, and a node right
    // under a root comes back with a null parent.
    for (const OeVSMT& root : roots) findIn(root.children, nullptr, label, out);
    return out;
}

// processData() works on the list in place. The null argument stands for the missing parent of the
// top level.
OeItems filled() {
    OeItems items = reviewSystemsItems();
    processData(items, nullptr, inputs());
    return items;
}

Json json(const char* text) { return parseJsonOrThrow(text); }

// Takes the place of the real view: the note dialog is answered at once from a field, and counters
// record what the sheet asked for. With no real dialog to wait for, a test can run the whole task
// to its end.
class RecordingSheetView final : public ReviewSystemsView {
public:
    QCoro::Task<std::optional<QString>> askNote() override {
        ++asked;
        co_return note;
    }
    void closeSaved() override { ++closes; }
    bool isStillShown() const override { return shown; }

    // Holds the next answer; nullopt means the dialog was closed without one.
    std::optional<QString> note;
    int asked = 0;
    int closes = 0;
    bool shown = true;
};

// Sheets are locals of the tests, so the view and the notifier held here outlive them.
class ReviewSystemsSheetTest : public test::ServerFixture {
protected:
    // The inputs reply is registered before construction, because the sheet starts loading by
    // itself. On return the load has finished and the codes are in the tree, so a test can look up
    // generated choices straight away.
    std::unique_ptr<ReviewSystemsSheet> open(std::optional<std::string> visitId = std::string("v1")) {
        stub->on("POST", kInputsPath, StubReply::json(kInputs));
        auto sheet = std::make_unique<ReviewSystemsSheet>(view, std::move(visitId), Admission{});
        settled();
        return sheet;
    }
    // Replies are awaited first and their follow-up work after that; a check made between the two
    // could still see the old state.
    void settled() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    Json body(const char* path, std::size_t i = 0) const {
        const auto seen = stub->requestsTo("POST", path);
        // A request that was not sent gives a null Json, so the comparison fails with a readable
        // message instead of reading past the list.
        return i < seen.size() ? parseJsonOrThrow(seen[i].body) : Json();
    }

    RecordingSheetView view;
    test::RecordingNotifier toasts;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::ReviewSystemsSheetTest;

// The count of 97 takes in nodes at every depth, roots included; the first block alone brings 13,
// its heading and twelve entries below it.
TEST(ReviewSystemsItems, TheChecklistHasNineRootsAndItsFixedEntries) {
    const OeItems items = reviewSystemsItems();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(countItems(items), 97);
    EXPECT_EQ(items[0].label, "1. Амьсгал/ Зүрх судас");
    EXPECT_EQ(items[4].path, "dsdsd/du115");
    EXPECT_EQ(items[6].label, "");
    const auto swollen = HIS_LOCAL::find(items, "Хавантай");
    ASSERT_TRUE(swollen.node);
    EXPECT_EQ(swollen.node->path, HIS_LOCAL::kSwollen);  // without the stray leading "/"
    const auto test = HIS_LOCAL::find(items, "Шинжилгээнд авч явсан ");  // trailing blank kept
    ASSERT_TRUE(test.node);
    EXPECT_EQ(test.node->type, OeItemKind::boolean);
    // The key that marks a ticked choice is the node's group behind a fixed prefix: "test" gives
    // "system_local_key_test".
    EXPECT_EQ(test.node->getLocalKeyKey(), "system_local_key_test");
    const auto nurse = HIS_LOCAL::find(items, "Нэр /товчлохгүй/");
    ASSERT_TRUE(nurse.node);
    // rows is the height of a leaf in sheet rows. With a row of 25, three rows make 75, the height
    // the geometry test expects of the sheet's last node, which bears this same label.
    EXPECT_EQ(nurse.node->rows, 3);
    EXPECT_EQ(nurse.node->quarterTurns, 3);
    EXPECT_EQ(nurse.parent->childKind, OeChildKind::plaintext);
    EXPECT_EQ(HIS_LOCAL::find(items, "Ариун цэвэр").node->childKind, OeChildKind::dropdown);
}

// The checklist line by line against the paper form's list: depth, label (blanks kept), path
// (written without a leading "/"), code, group and kind.
TEST(ReviewSystemsItems, TheChecklistMatchesTheFormLineByLine) {
    // The defaulted comparison covers all six fields, so a changed label, path or code each makes
    // a row differ.
    struct Row {
        int depth;
        std::string label, path, code, group, kind;
        bool operator==(const Row&) const = default;
    };
    // Rows are listed in reading order, a parent directly before its children, so the parent of a
    // row is the nearest one above with a smaller depth. The tree is taken before processData(),
    // so the server's codes do not appear. Moving a row changes which parent it belongs to, even
    // when its own text stays the same.
    const std::vector<Row> expected = {
        {0, "1. Амьсгал/ Зүрх судас", "", "", "", ""},
        {1, "Амьсгалалт", "dy452:0/dy460/dy468:0/dy476/dy479/dy507/dy510", "", "", ""},
        {2, "Жигд", "", "at0006", "breath", ""},
        {2, "Жигд бус", "dy452:0/dy460/dy468:0/dy476/dy479/dy533/dy537", "at0007", "breath", ""},
        {1, "Чимээ", "dy452:0/dy460/dy468:0/dy476/dy479/dy525/dy526", "", "", ""},
        {2, "Хэвийн", "", "at0014", "sound", ""},
        {2, "Хэвийн бус", "dy452:0/dy460/dy468:0/dy476/dy479/dy513/dy514", "at0015", "sound", ""},
        {1, "Ханиалгалт", "dy452:0/dy460/dy468:0/dy476/dy479/dy539/dy543", "", "", ""},
        {1, "Хаван", "dy452:0/dy460/dy468:0/dy476/dy479/dy495/dy497", "", "", ""},
        {2, "Хавангүй", "", "at0025", "edema", ""},
        {2, "Хавантай", "dy452:0/dy460/dy468:0/dy476/dy479/dy501:0/dy505", "at0024", "edema", ""},
        {1, "Хялгасан судасны дахин дүүрэлт", "dy452:0/dy460/dy468:0/dy476/dy479/dy489/dy491", "", "", ""},
        {1, "Зүрхний хэм", "dy452:0/dy460/dy468:0/dy476/dy479/dy519/dy521", "", "", ""},
        {0, "2. Хоол боловсруулалт", "", "", "", ""},
        {1, "Хооллолт", "dy452:0/dy460/dy468:0/dy476/dy622/dy657/dy659", "", "", ""},
        {1, "Хоолны дэглэм", "dy452:0/dy460/dy468:0/dy476/dy622/dy630/dy632", "", "", ""},
        {1, "Хоолны дуршил", "dy452:0/dy460/dy468:0/dy476/dy622/dy638/dy642", "", "", ""},
        {1, "Хэвлий", "dy452:0/dy460/dy468:0/dy476/dy622/dy651/dy655", "", "", ""},
        {1, "Өтгөн", "dy452:0/dy460/dy468:0/dy476/dy622/dy623/dy628", "", "", ""},
        {0, "3. Шээс ялгаруулалт", "", "", "", ""},
        {1, "Шээс", "", "", "", ""},
        {2, "Шээсний гарц", "dy452:0/dy460/dy468:0/dy476/dy584/dy585/dy586", "", "", ""},
        {2, "Зовиур", "dy452:0/dy460/dy468:0/dy476/dy584/dy592/dy593", "", "", ""},
        {2, "Өнгө, үнэр", "dy452:0/dy460/dy468:0/dy476/dy584/dy613/dy616", "", "", ""},
        {2, "Шээлгүүр", "dy452:0/dy460/dy468:0/dy476/dy584/dy598/dy599", "", "", ""},
        {0, "4. Арьс", "", "", "", ""},
        {1, "Арьсны байдал", "dy452:0/dy460/dy468:0/dy476/dy547/dy572/dy576", "", "", ""},
        {1, "Арьсны эрүүл ахуй", "dddd/dy569", "", "", ""},
        {2, "Бүх биеийн угаалга хийх", "dy452/dy460/dy468/dy476/dy547/dy566:0/dy569", "", "", ""},
        {3, "Шаардлагагүй", "", "", "", ""},
        {3, "Шаардлагатай", "", "at0125", "", ""},
        {2, "Хэсэгчилсэн угаалга хийх", "dy452/dy460/dy468/dy476/dy547/dy566:1/dy569", "", "", ""},
        {3, "Шаардлагагүй", "", "", "", ""},
        {3, "Шаардлагатай", "", "at0126", "", ""},
        {2, "Ор цэвэрлэх", "dy452/dy460/dy468/dy476/dy547/dy566:2/dy569", "", "", ""},
        {3, "Шаардлагагүй", "", "", "", ""},
        {3, "Шаардлагатай", "", "at0127", "", ""},
        {1, "Мэс заслын шарх", "dy452:0/dy460/dy468:0/dy476/dy547/dy559/dy562", "", "", ""},
        {1, "Уян зүү тавьсан хэсэг", "dy452:0/dy460/dy468:0/dy476/dy547/dy550/dy553", "", "", ""},
        {0, "5. Мэдрэл, сэтгэхүйн байдал", "dsdsd/du115", "", "", ""},
        {1, "Ухаан санааны байдал", "dy452:0/dy460/dy468:0/dy476/dy667/dy698/dy701", "", "", ""},
        {1, "Орчиндоо (бусадтай)", "dy452:0/dy460/dy468:0/dy476/dy667/dy691/dy692", "", "", ""},
        {1, "Өвдөлт", "dy452:0/dy460/dy468:0/dy476/dy667/dy669/dy671", "", "", ""},
        {1, "Үе мөчний хөдөлгөөн", "dy452:0/dy460/dy468:0/dy476/dy667/dy683/dy686", "", "", ""},
        {0, "6. ӨДӨР ТУТМЫН СУВИЛГАА", "", "", "", ""},
        {1, "Уян зүү", "dy1:0/dy19/dy20:0/dy21/dy26/dy183/dy187", "", "", ""},
        {1, "Гуурсны арчилгаа", "dy1:0/dy19/dy20:0/dy21/dy26/dy144/dy148", "", "", ""},
        {1, "Бургуй хийсэн", "dy1:0/dy19/dy20:0/dy21/dy26/dy138/dy142", "", "", ""},
        {1, "Хэсэгчилсэн асаргаа", "", "", "", ""},
        {2, "Халуун жин тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:0/dy179", "at0014", "hot", "multiple"},
        {2, "Хүйтэн жин тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:1/dy179", "at0015", "cold", "multiple"},
        {2, "Халуун бигнүүр тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:2/dy179", "at0016", "hot1", "multiple"},
        {2, "Хүйтэн бигнүүр тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:3/dy179", "at0017", "cold1", "multiple"},
        {2, "Гич тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:4/dy179", "at0018", "gich", "multiple"},
        {2, "Бумба тавьсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy177:5/dy179", "at0019", "bumba", "multiple"},
        {1, "ЭМБ/Зөвлөгөө өгөх", "", "", "", ""},
        {2, "Өөрт нь зөвлөгөө өгсөн", "dy1:0/dy19/dy20:0/dy21/dy26/dy33:0/dy34", "at0021", "advice", "multiple"},
        {2, "Гэр бүлд нь зөвлөгөө өгсөн", "dy1:0/dy19/dy20:0/dy21/dy26/dy33:1/dy34", "at0022", "advice1", "multiple"},
        {1, "Нөхөн сэргээх", "", "", "", ""},
        {2, "Дасгал хөдөлгөөн хийлгэсэн", "dy1:0/dy19/dy20:0/dy21/dy26/dy39:0/dy40", "at0024", "exercise", "multiple"},
        {2, "Иллэг массаж хийсэн", "dy1:0/dy19/dy20:0/dy21/dy26/dy39:1/dy40", "at0025", "massage", "multiple"},
        {1, "Байрлал", "dy1:0/dy19/dy20:0/dy21/dy26/dy189/dy191", "", "", ""},
        {2, "Сольсон /цаг/", "dy1:0/dy19/dy20:0/dy21/dy26/dy133/dy135", "at0027", "", "date"},
        {2, "Солих шаардлагагүй", "", "at0028", "", ""},
        {1, "Ариун цэвэр", "", "", "", ""},
        {2, "Цагаан хэрэглэл сольсон", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy106/dy107", "", "", ""},
        {2, "Үс угаасан", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy80/dy82", "", "", ""},
        {2, "Үс самнасан", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy120/dy121", "", "", ""},
        {2, "Сахал хуссан", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy94/dy97", "", "", ""},
        {2, "Хувцас сольсон", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy87/dy89", "", "", ""},
        {2, "Хөл гарын хумс авсан", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy100/dy102", "", "", ""},
        {2, "Амны хөндий, шүд угаасан", "dy1:0/dy19/dy20:0/dy21/dy26/dy78/dy112/dy116", "", "", ""},
        {1, "Хооллосон", "", "", "", "dropdown"},
        {1, "Аюулгүй байдал", "", "", "", ""},
        {2, "Онцгой анхаарах тэмдэг ", "", "", "", "input"},
        {2, "Унаж бэртэхээс сэргийлэх", "dy1:0/dy19/dy20:0/dy21/dy26/dy46/dy61/dy62", "", "", "dropdown"},
        {2, "Орны хашлага", "dy1:0/dy19/dy20:0/dy21/dy26/dy46/dy55/dy56", "", "", "dropdown"},
        {2, "Тэргэнцэр, таяг", "dy1:0/dy19/dy20:0/dy21/dy26/dy46/dy68/dy69", "", "", "dropdown"},
        {1, "Нэмэлт", "", "", "", ""},
        {2, "Шинжилгээнд авч явсан ", "dy1:0/dy19/dy20:0/dy21/dy26/dy150/dy154/dy157", "", "test", "boolean"},
        {2, "Өрөө тасаг, шилжүүлсэн", "dy1:0/dy19/dy20:0/dy21/dy26/dy150/dy159/dy163", "", "room", "boolean"},
        {0, "", "", "", "", ""},
        {1, "7. Сувилгааны асуудал - #", "", "", "", ""},
        {2, "1. Амьсгал/Зүрх судас", "dt65/remove/dy479", "", "", ""},
        {2, "2.Хоол боловсруулах", "dt65/remove/dy622", "", "", ""},
        {2, "3. Шээс ялгаруулалт", "dt65/remove/dy584", "", "", ""},
        {2, "4. Арьс", "dt65/remove/dy547", "", "", ""},
        {2, "5.Мэдрэл, сэтгэхүйн байдал", "dt65/remove/dy667", "", "", ""},
        {2, "6.Өдөр тутмын сувилгаа", "", "", "", ""},
        {0, "", "", "", "", ""},
        {1, "8. Үнэлгээ хийсэн сувилагч", "", "", "", ""},
        {2, "Огноо/цаг", "dateCreated", "", "", ""},
        {2, "Нэр /товчлохгүй/", "dy274/dy300/dy334/dy335/dy351/dy366/dy367", "", "", ""},
        {0, "", "", "", "", ""},
        {1, "9. Үнэлгээг давтан хийх хугацаа, нийт давтамжийн талаар ахлах сувилагчийн тэмдэглэл", "", "", "", ""},
        {2, "Огноо/цаг", "dy274/dy300/dy303/dy320/dy324", "", "", ""},
        {2, "Нэр /товчлохгүй/", "dy274/dy300/dy334/dy386/dy399/dy416/dy420", "", "", ""},
    };
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. A node of kind none falls through to the blank text used in the table.
    const auto kindText = [](OeItemKind k) {
        switch (k) {
        case OeItemKind::multiple: return "multiple";
        case OeItemKind::dropdown: return "dropdown";
        case OeItemKind::input: return "input";
        case OeItemKind::boolean: return "boolean";
        case OeItemKind::date: return "date";
        case OeItemKind::none: break;
        }
        return "";
    };
    std::vector<Row> rows;
    // A std::function and not a plain lambda variable, because the walk has to call itself by
    // name. It pushes a node before going into its children, which yields the order of the table.
    std::function<void(const OeItems&, int)> walk = [&](const OeItems& nodes, int depth) {
        for (const OeVSMT& n : nodes) {
            rows.push_back({depth, n.label, n.path, n.code.value_or(""), n.localKey.value_or(""), kindText(n.type)});
            walk(n.children, depth + 1);
        }
    };
    walk(reviewSystemsItems(), 0);
    // Fatal, because the loop indexes expected by the position in rows and would run past a
    // shorter table.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == expected[i]) << i << " " << rows[i].label;
}

// The sheet is laid out with a row height of 25 and a top of 90. Roots are stacked without gaps, a
// leaf is as high as its rows, and a parent spans its children.
TEST(ReviewSystemsItems, EveryNodeHasOnePlaceAndChildrenFillTheirParent) {
    const OeItems items = HIS_LOCAL::filled();
    const auto places = sheetGeometry(items, 25, 90);
    ASSERT_EQ(places.size(), static_cast<std::size_t>(countItems(items)));
    EXPECT_EQ(places.front().y, 90);
    // Running lower edge of the roots seen so far. Nodes of greater depth are left out of the sum,
    // as their height is already part of their root's.
    int bottom = 90;
    for (const OeNodePlace& p : places) {
        if (p.depth == 0) {
            EXPECT_EQ(p.y, bottom) << p.node->label;
            bottom += p.height;
        }
        if (p.node->children.empty()) {
            EXPECT_EQ(p.height, p.node->rows * 25) << p.node->label;
        }
    }
    // "Жигд бус" is as tall as its two generated choices, the second of which starts one row lower.
    const auto at = std::find_if(places.begin(), places.end(), [](const OeNodePlace& p) { return p.node->label == "Жигд бус"; });
    ASSERT_NE(at, places.end());
    EXPECT_EQ(at->height, 50);
    // Places follow the tree in reading order: the next entry is the first generated choice and
    // the one after it the second, which begins one row of 25 below.
    EXPECT_EQ(std::next(at, 2)->y, at->y + 25);
    EXPECT_EQ(places.back().height, 75);
}

// Where codes end up depends on the node. A plain leaf gets one child per code, a dropdown gets
// choices and no children, and a node without codes stays a single box.
TEST(ReviewSystemsItems, TheTemplatesCodesBecomeChildrenChoicesAndLabels) {
    const OeItems items = HIS_LOCAL::filled();
    const OeVSMT* irregular = HIS_LOCAL::find(items, "Жигд бус").node;
    ASSERT_EQ(irregular->children.size(), 2u);
    EXPECT_EQ(irregular->children[0].label, "Хурдан");
    EXPECT_EQ(irregular->children[0].code, "at0100");
    // Generated children take over the group of their parent, so ticking "Хурдан" competes with
    // "Жигд" for the same marker.
    EXPECT_EQ(irregular->children[0].localKey, "breath");
    const auto breathing = HIS_LOCAL::find(items, "Амьсгалалт");
    // The server's localized name changes the shown label only; the node was still found by its
    // own label.
    EXPECT_EQ(breathing.node->shownLabel(), "Breathing");
    EXPECT_EQ(breathing.node->children.size(), 2u);  // has children: its own stay
    const OeVSMT* falls = HIS_LOCAL::find(items, "Унаж бэртэхээс сэргийлэх").node;
    ASSERT_EQ(falls->choices.size(), 2u);
    EXPECT_EQ(falls->choices[1].label, "Үгүй");
    EXPECT_TRUE(falls->children.empty());
    // An element the server sends no codes for is a single tick box.
    const auto refill = HIS_LOCAL::find(items, "Хялгасан судасны дахин дүүрэлт");
    EXPECT_TRUE(refill.node->children.empty());
    EXPECT_EQ(cellOf(*refill.node, refill.parent), OeCell::checkBox);
    EXPECT_EQ(findParentByKey(HIS_LOCAL::kIrregular, items), breathing.node);
    // Unlike the find helper of these tests, findParentByKey returns the root itself for a node
    // right below it. An unknown path gives null.
    EXPECT_EQ(findParentByKey(breathing.node->path, items), &items[0]);
    EXPECT_EQ(findParentByKey("no/such", items), nullptr);
}

// Each step ticks or unticks one node; the column after it and which nodes show ticked.
TEST(ReviewSystemsItems, TicksAndUnticksWriteAndWithdrawTheirEntries) {
    using namespace HIS_LOCAL;
    // One tree serves all steps and is not changed by them, since ticks live in the column alone.
    const OeItems items = filled();
    const std::string irregularBase = kIrregular;
    const std::string breathing = kBreathing;
    // The steps run one after another on the same column, so each row states the whole content
    // after everything before it. Moving or removing a row changes what the later ones have to
    // expect.
    struct Step {
        const char* label;
        bool ticked;
        Json column;
        std::vector<std::string> shownTicked;
    };
    // The three entries a coded choice leaves on a path: its label, its code and the terminology.
    const auto coded = [](const std::string& base, const char* value, const char* code) {
        Json j = Json::object();
        j[base + "|value"] = value;
        j[base + "|code"] = code;
        j[base + "|terminology"] = "local";
        return j;
    };
    // Works on a copy of the first argument; where both have a key, the second wins.
    const auto with = [](Json a, const Json& b) {
        for (auto it = b.begin(); it != b.end(); ++it) a[it.key()] = *it;
        return a;
    };
    // The marker holds the code of the one ticked choice in the group. After "Хурдан" it reads
    // "at0100" and not "at0007", so the parent "Жигд бус" is written to the column without being
    // the marked choice.
    const Json marker = json(R"({"system_local_key_breath":"at0006"})");
    const Step steps[] = {
        {"Жигд", true, with(coded(breathing, "Жигд", "at0006"), marker), {"Жигд"}},
        // A choice below "Жигд бус" writes itself on its parent's path and its parent on the grandparent's.
        {"Хурдан", true,
         with(with(coded(irregularBase, "Хурдан", "at0100"), coded(breathing, "Жигд бус", "at0007")),
              json(R"({"system_local_key_breath":"at0100"})")),
         {"Хурдан"}},
        // Back to "Жигд": what the choice wrote goes.
        {"Жигд", true, with(coded(breathing, "Жигд", "at0006"), marker), {"Жигд"}},
        {"Жигд", false, Json::object(), {}},
        {"Халуун жин тавьсан", true,
         with(coded(kHot, "Халуун жин тавьсан", "at0014"), json(R"({"system_local_key_hot":"at0014"})")),
         {"Халуун жин тавьсан"}},
        {"Халуун жин тавьсан", false, Json::object(), {}},
        {"Шинжилгээнд авч явсан ", true, Json{{kTest, true}}, {"Шинжилгээнд авч явсан "}},
        {"Шинжилгээнд авч явсан ", false, Json::object(), {}},
        {"Хөлөнд", true,
         with(with(coded(kSwollen, "Хөлөнд", "at0200"), coded(kOedema, "Хавантай", "at0024")),
              json(R"({"system_local_key_edema":"at0200"})")),
         {"Хөлөнд"}},
        {"Хөлөнд", false, Json::object(), {}},
    };
    Json column = Json::object();
    for (const Step& s : steps) {
        const Found f = find(items, s.label);
        ASSERT_TRUE(f.node) << s.label;
        // The parent is handed in because a choice without a path of its own writes to its
        // parent's: "Жигд" has none, so its entries go under the path of "Амьсгалалт".
        onChangeCheckBox(column, items, *f.node, s.ticked, f.parent);
        EXPECT_EQ(column, s.column) << s.label << " " << s.ticked << "\n" << column.dump();
        // All six labels are checked after each step, so a choice that stays ticked when another
        // replaces it is noticed too.
        for (const char* label : {"Жигд", "Хурдан", "Удаан", "Халуун жин тавьсан", "Шинжилгээнд авч явсан ", "Хөлөнд"}) {
            const Found other = find(items, label);
            const bool expected = std::find(s.shownTicked.begin(), s.shownTicked.end(), label) != s.shownTicked.end();
            EXPECT_EQ(isTicked(column, *other.node, other.parent), expected) << s.label << " / " << label;
        }
    }
}

// "Шаардлагагүй" has no code that could be stored, so its tick is the absence of entries. An empty
// column shows it ticked, ticking "Шаардлагатай" turns it off, and ticking it again empties the
// column.
TEST(ReviewSystemsItems, AChoiceWithoutACodeShowsTickedWhileItsGroupHoldsNothing) {
    using namespace HIS_LOCAL;
    const OeItems items = filled();
    const OeVSMT* wash = find(items, "Бүх биеийн угаалга хийх").node;
    const OeVSMT& notNeeded = wash->children[0];
    const OeVSMT& needed = wash->children[1];
    Json column = Json::object();
    EXPECT_TRUE(isTicked(column, notNeeded, wash));
    onChangeCheckBox(column, items, needed, true, wash);
    const std::string base = kWash;
    // These choices have no group and thus no marker key. The code is stored a fourth time under
    // the bare path, next to the usual three entries.
    EXPECT_EQ(column, (Json{{base + "|value", "Шаардлагатай"}, {base + "|code", "at0125"},
                            {base + "|terminology", "local"}, {base, "at0125"}}));
    EXPECT_FALSE(isTicked(column, notNeeded, wash));
    onChangeCheckBox(column, items, notNeeded, true, wash);
    // Choosing the uncoded option withdraws all four entries, so nothing about this question would
    // be saved.
    EXPECT_EQ(column, Json::object());
    EXPECT_TRUE(isTicked(column, notNeeded, wash));
    EXPECT_FALSE(isTicked(column, needed, wash));
}

// A tick box right under a root with no group (an element the server sends no codes for) starts
// unticked and keeps its tick on screen only.
TEST(ReviewSystemsItems, ATickBoxRightUnderARootKeepsItsTickOnScreen) {
    using namespace HIS_LOCAL;
    const OeItems items = filled();
    const Found refill = find(items, "Хялгасан судасны дахин дүүрэлт");
    // The case depends on the missing parent, so the test stops if the node has moved deeper into
    // the tree.
    ASSERT_EQ(refill.parent, nullptr);
    Json column = Json::object();
    // Unlike the uncoded choice under a parent, a box right below a root reads an empty column as
    // not ticked.
    EXPECT_FALSE(isTicked(column, *refill.node, refill.parent));
    onChangeCheckBox(column, items, *refill.node, true, refill.parent);
    EXPECT_TRUE(isTicked(column, *refill.node, refill.parent));
    // The tick is in the column, as the check above shows, but the payload leaves it out, so it is
    // lost once the sheet is closed.
    EXPECT_EQ(reviewSystemsPayload(column), Json::object());
    onChangeCheckBox(column, items, *refill.node, false, refill.parent);
    EXPECT_EQ(column, Json::object());
}

// A yes/no node is ticked by the JSON boolean true alone: the text "true", the number 1, null and
// false all leave it off.
TEST(ReviewSystemsItems, AStoredValueOfAnotherKindTicksNothing) {
    using namespace HIS_LOCAL;
    const OeItems items = filled();
    const Found test = find(items, "Шинжилгээнд авч явсан ");
    const Found regular = find(items, "Жигд");
    for (const char* stored : {R"("true")", "1", "null", "false"}) {
        Json column = Json::object();
        column[kTest] = parseJsonOrThrow(stored);
        EXPECT_FALSE(isTicked(column, *test.node, test.parent)) << stored;
    }
    // The marker is compared as text. A number is neither converted nor an error, and the code of
    // another choice in the group, "at0007", does not tick this one.
    EXPECT_FALSE(isTicked(json(R"({"system_local_key_breath":6})"), *regular.node, regular.parent));
    EXPECT_FALSE(isTicked(json(R"({"system_local_key_breath":"at0007"})"), *regular.node, regular.parent));
}

// The cell passes on a code, and the label is looked up among the node's choices. Because all
// three entries share the node's path, a new choice overwrites the earlier one.
TEST(ReviewSystemsItems, AChoiceListCellStoresItsCodeValueAndTerminology) {
    using namespace HIS_LOCAL;
    const OeItems items = filled();
    const OeVSMT& falls = *find(items, "Унаж бэртэхээс сэргийлэх").node;
    Json column = Json::object();
    onChooseChoice(column, falls, QStringLiteral("at0301"));
    const std::string base = kFalls;
    EXPECT_EQ(column, (Json{{base + "|code", "at0301"}, {base + "|value", "Үгүй"}, {base + "|terminology", "local"}}));
    EXPECT_EQ(chosenCode(column, falls), QStringLiteral("at0301"));
    // A code that is not among the choices clears the entries instead of leaving the old choice in
    // place.
    onChooseChoice(column, falls, QStringLiteral("unknown"));
    EXPECT_EQ(column, Json::object());
    // "Хооллосон" has no path: its choice is kept nowhere.
    onChooseChoice(column, *find(items, "Хооллосон").node, QStringLiteral("x"));
    EXPECT_EQ(column, Json::object());
}

// Eleven entries go in and three come out. Markers, notes without a path, problem summaries, the
// creation date and the entries under "dddd" and "dsdsd" are dropped, and "/c/d" loses its leading
// slash.
TEST(ReviewSystemsItems, TheSavedMapLeavesOutTheScreensKeys) {
    const Json column = HIS_LOCAL::json(R"({
      "a/b|code":"at1","system_local_key_breath":"at1","dt65/remove/dy479":"3","dt65/remove/dy667":"1",
      "dateCreated":"2025","":"lost","/c/d":"kept","dddd/dy569|code":"x","dsdsd/du115":"y",
      "system_local_key_note:Онцгой анхаарах тэмдэг ":"note","e/f":true})");
    // Compared as text, so the order of the keys is checked along with their content.
    EXPECT_EQ(reviewSystemsPayload(column).dump(), R"({"a/b|code":"at1","c/d":"kept","e/f":true})");
}

// sliceKey keeps what follows the last slash, and problemNumber what precedes the first dot: "#3.
// Pain. Hard" gives "#3". Text without the separator comes back whole, which is why a label such
// as "Бусад" serves as its own number.
TEST(ReviewSystemsItems, GroupKeysSliceToTheirLastSegmentAndLabelsToTheirNumber) {
    struct Case {
        const char* text;
        const char* sliced;
        const char* number;
    };
    for (const Case& c : {Case{"a/b:replaceKey/dy483", "dy483", "a/b:replaceKey/dy483"}, Case{"dy483", "dy483", "dy483"},
                          Case{"#3. Pain. Hard", "#3. Pain. Hard", "#3"}, Case{"Бусад", "Бусад", "Бусад"}}) {
        EXPECT_EQ(sliceKey(c.text), c.sliced);
        EXPECT_EQ(problemNumber(c.text), c.number);
    }
    const auto& groups = nursingProblemGroups();
    ASSERT_EQ(groups.size(), 9u);
    EXPECT_EQ(groups[0].height(), 21 * 26);
    EXPECT_EQ(groups[8].height(), 152);
}

// Positions follow the current picks. With p3 and p7 chosen they sit at 0 and 1; once p3 is
// dropped, p7 moves to 0 and the entries at 1 must go, so a change carries removals as well as new
// values.
TEST(NursingProblemsState, ProblemsAreWrittenAfreshAtTheirPositions) {
    using namespace HIS_LOCAL;
    const InputsByAbv in = inputs();
    const auto codes = groupCodes(nursingProblemGroups()[0], in);
    ASSERT_EQ(codes.size(), 3u);
    std::vector<ProblemsChange> changes;
    // The callback runs once per toggle, and the indices into changes below depend on that. The
    // list is declared before the state, so it outlives the callback that refers to it.
    NursingProblemsState state([&changes](const ProblemsChange& c) { changes.push_back(c); });
    Json sheet = Json::object();
    // Removals come first: a key that is both removed and set has to end up with its new value,
    // and the other order would delete it.
    const auto apply = [&sheet](const ProblemsChange& c) {
        for (const auto& key : c.removed) sheet.erase(key);
        for (auto it = c.set.begin(); it != c.set.end(); ++it) sheet[it.key()] = *it;
    };
    const std::string group = kBreathProblems;
    const std::string p0 = "dy452/dy460/dy468/dy476/dy479/dy481:0/dy483", p1 = "dy452/dy460/dy468/dy476/dy479/dy481:1/dy483";
    state.toggle(group, codes[0]);
    // Both toggles run before either change is applied, so the state has to number its picks from
    // its own memory and not from the sheet.
    state.toggle(group, codes[1]);
    apply(changes[0]);
    apply(changes[1]);
    EXPECT_EQ(sheet, (Json{{p0 + "|terminology", "local"}, {p0 + "|code", "p3"}, {p0 + "|value", "3. Амьсгалын замын цэвэршилт"},
                           {p1 + "|terminology", "local"}, {p1 + "|code", "p7"}, {p1 + "|value", "7. Шок"},
                           {"dt65/remove/dy479", "3, 7"}}));
    state.toggle(group, codes[0]);
    apply(changes[2]);
    EXPECT_EQ(sheet, (Json{{p0 + "|terminology", "local"}, {p0 + "|code", "p7"}, {p0 + "|value", "7. Шок"},
                           {"dt65/remove/dy479", "7"}}));
    state.toggle(group, codes[2]);
    apply(changes[3]);
    // The summary joins the numbers of the picks. "Бусад" has no number in its label, so the whole
    // label is used.
    EXPECT_EQ(sheet["dt65/remove/dy479"], "7, Бусад");
    state.toggle(group, codes[1]);
    state.toggle(group, codes[2]);
    apply(changes[4]);
    apply(changes[5]);
    // With the last pick gone, the summary entry is removed as well instead of staying behind as
    // blank text.
    EXPECT_EQ(sheet, Json::object());
    EXPECT_TRUE(state.selected(group).empty());
}

// This group's key has no placeholder for a position, so there is room for one choice: picking "b"
// after "a" replaces it instead of adding a second entry.
TEST(NursingProblemsState, AGroupWithoutAnIndexKeepsTheLastChoiceAndANoteGoesUnderItsKey) {
    using namespace HIS_LOCAL;
    const InputsByAbv in = inputs();
    const NursingProblemGroup& fixed = nursingProblemGroups()[6];
    const auto codes = groupCodes(fixed, in);
    ASSERT_EQ(codes.size(), 2u);
    NursingProblemsState state;
    state.toggle(fixed.key, codes[0]);
    // Built in place so that the result can be const; generateData() is read after the second
    // toggle and therefore describes the final pick.
    const ProblemsChange change = [&] {
        state.toggle(fixed.key, codes[1]);
        return state.generateData();
    }();
    EXPECT_EQ(change.set, (Json{{fixed.key + "|terminology", "local"}, {fixed.key + "|code", "b"}, {fixed.key + "|value", "2. B"}}));
    const NursingProblemGroup& note = nursingProblemGroups()[7];
    // The server sends no codes for this group, so it has nothing to tick. Its text goes under the
    // bare key, without the "|value" and "|code" endings of a choice.
    EXPECT_TRUE(groupCodes(note, in).empty());
    state.setNote(note.key, "Тэмдэглэл");
    EXPECT_EQ(state.generateData().set[note.key], "Тэмдэглэл");
}

TEST_F(ReviewSystemsSheetTest, LoadingAsksForTheTemplatesInputsAndNamesTheColumnByTheOpening) {
    // Fixes the time for as long as it is in scope. It has to stand before open(), because the
    // column is named from the moment of opening, with month, day and hour padded to two digits.
    ScopedClock clock{DateTime::local(2026, 3, 5, 9, 7)};
    auto sheet = open();
    EXPECT_EQ(body(HIS_LOCAL::kInputsPath), HIS_LOCAL::json(R"({"templateIds":["01JT4WNR0R4NQNSRN9QS384KB1"]})"));
    EXPECT_FALSE(sheet->isLoading());
    EXPECT_EQ(sheet->columnKey(), "2026/03/05 09:07");
    EXPECT_EQ(HIS_LOCAL::find(sheet->items(), "Жигд бус").node->children.size(), 2u);
    // Six is the number of elements in the stub's reply, including those that do not change a node
    // checked here.
    EXPECT_EQ(sheet->inputs().size(), 6u);
}

TEST_F(ReviewSystemsSheetTest, AFailedLoadKeepsTheSheetLoading) {
    stub->on("POST", HIS_LOCAL::kInputsPath, StubReply::json(R"({"message":"down"})", 500));
    // Built directly, because open() would register a successful reply over the failing one.
    ReviewSystemsSheet sheet(view, std::string("v1"), Admission{});
    settled();
    // A failed load leaves the flag up, so waiting for isLoading() to drop would not end; the
    // helper waits for the replies instead.
    EXPECT_TRUE(sheet.isLoading());
    EXPECT_TRUE(sheet.inputs().empty());
}

// Fills the column in three ways, by a tick, a nursing problem and a note, then saves twice: first
// refused, then accepted. Both saves use the same sheet, which shows that a refusal leaves it
// ready for another try.
TEST_F(ReviewSystemsSheetTest, ASaveSendsTheCleanedColumnAndClosesOrKeepsTheSheet) {
    auto sheet = open();
    const auto regular = HIS_LOCAL::find(sheet->items(), "Жигд");
    sheet->onChangeCheckBox(*regular.node, true, regular.parent);
    const NursingProblemGroup& group = nursingProblemGroups()[0];
    sheet->problems().toggle(group.key, groupCodes(group, sheet->inputs())[0]);
    // The sheet has already taken over the change from its problems state, so no further call is
    // needed before saving.
    EXPECT_EQ(sheet->column()["dt65/remove/dy479"], "3");
    view.note = QStringLiteral("Анхаар");
    // Runs the task to its end before going on, so the note is in the column when the next line
    // reads it.
    QCoro::waitFor(sheet->showTextInputDialog(*HIS_LOCAL::find(sheet->items(), "Онцгой анхаарах тэмдэг ").node));
    EXPECT_EQ(shownText(sheet->column(), "system_local_key_note:Онцгой анхаарах тэмдэг "), "Анхаар");

    stub->on("POST", HIS_LOCAL::kCompositionPath, StubReply::json(R"({"message":"Refused"})", 400));
    // A copy taken before the save, to show that cleaning the payload does not alter the column on
    // screen.
    const Json before = sheet->column();
    QCoro::waitFor(sheet->save());
    settled();
    const std::string breathing = HIS_LOCAL::kBreathing;
    const std::string p0 = "dy452/dy460/dy468/dy476/dy479/dy481:0/dy483";
    // The six entries that should be sent. The breathing marker, the "3" of the problem summary
    // and the note without a path are in the column but missing here.
    const Json data = Json{{breathing + "|value", "Жигд"}, {breathing + "|code", "at0006"},
                           {breathing + "|terminology", "local"}, {p0 + "|terminology", "local"},
                           {p0 + "|code", "p3"}, {p0 + "|value", "3. Амьсгалын замын цэвэршилт"}};
    EXPECT_EQ(body(HIS_LOCAL::kCompositionPath),
              (Json{{"templateId", "01JT4WNR0R4NQNSRN9QS384KB1"}, {"visitId", "v1"}, {"data", data}}));
    // A refused save must not close the sheet, or the entered data would be lost; the server's own
    // message is shown instead.
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(sheet->column(), before);  // the ticks and numbers stay on screen
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "Refused");

    // Takes the place of the refusal, so the same sheet now succeeds. Toasts pile up over both
    // saves, which is why the success is the second entry.
    stub->on("POST", HIS_LOCAL::kCompositionPath, StubReply::json("[{}]"));
    QCoro::waitFor(sheet->save());
    settled();
    EXPECT_EQ(view.closes, 1);
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[1].kind, "success");
    EXPECT_EQ(toasts.entries[1].description, translate("Successfully_saved"));
}

// A missing visit id and a blank one are treated alike: nothing is posted and the sheet stays
// open.
TEST_F(ReviewSystemsSheetTest, WithoutAVisitIdSaveSendsNothing) {
    for (const std::optional<std::string>& visit : {std::optional<std::string>(), std::optional<std::string>("")}) {
        auto sheet = open(visit);
        QCoro::waitFor(sheet->save());
        settled();
        EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCompositionPath).empty());
        EXPECT_EQ(view.closes, 0);
    }
}

TEST_F(ReviewSystemsSheetTest, ANoteGoesUnderItsPathAndAClosedNoteDialogChangesNothing) {
    auto sheet = open();
    // Made by hand and not part of the sheet's tree, so the note is written from the node passed
    // in, without looking it up.
    OeVSMT withPath;
    withPath.label = "Note";
    withPath.path = "/a/b";
    withPath.type = OeItemKind::input;
    view.note = QStringLiteral("text");
    QCoro::waitFor(sheet->showTextInputDialog(withPath));
    // The leading slash of "/a/b" is dropped on writing, so the key matches the way other paths
    // appear in the column.
    EXPECT_EQ(sheet->column(), (Json{{"a/b", "text"}}));
    // Clearing the answer imitates a dialog closed without text. The earlier note must survive
    // this and not be erased.
    view.note.reset();
    QCoro::waitFor(sheet->showTextInputDialog(withPath));
    EXPECT_EQ(sheet->column(), (Json{{"a/b", "text"}}));
    // Two questions were asked, so the unchanged column comes from the missing answer and not from
    // a dialog that did not open.
    EXPECT_EQ(view.asked, 2);
}

} // namespace
