/*
 * Turns a fixed table of checklist lines into a tree of nodes, fills the tree from a template's
 * input descriptions, and translates ticks and choices into entries of a flat JSON map, the
 * column. reviewSystemsItems has to run first and processData second, because the filling creates
 * the tick boxes and choices that the later steps act on. From then on the tree is only read and
 * the column holds the state: what shows as ticked is worked out from it on each call. Nodes are
 * compared by address, so a ticked node must live inside the tree passed along with it.
 */
#include "core/emr/review_systems_items.h"

#include <algorithm>
#include <functional>

#include "core/templates/value_map.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = OeItemKind;
using C = OeChildKind;

// One line of the checklist: its depth (0 for a root) and its fields.
struct Line {
    // The table below uses designated initialisers, which C++ accepts only in declaration order,
    // so moving a field here means reordering the rows that name it. A null code or localKey means
    // the line has none.
    int depth;
    const char* label;
    std::string path;
    const char* code = nullptr;
    const char* localKey = nullptr;
    OeItemKind type = K::none;
    OeChildKind childKind = C::checkBox;
    bool grey = false;
    bool firstIsNormal = false;
    int rows = 1;
    int quarterTurns = 0;
};

// Ends in a slash because at() joins by plain concatenation. It is the prefix d of lines() with
// one more segment.
constexpr const char* kBreath = "dy452:0/dy460/dy468:0/dy476/dy479/";
constexpr const char* kCare = "dy1:0/dy19/dy20:0/dy21/dy26/";

// Built once per call from the prefix of its section and the rest of its path.
std::string at(const char* prefix, const char* rest) { return std::string(prefix) + rest; }

// The checklist, line by line in tree order. "Хавантай" is written without the stray leading "/".
const std::vector<Line>& lines() {
    // The lambda runs once, on the first call, and later calls get a reference to the same table.
    // A row may be at most one level deeper than the row before it, because reviewSystemsItems
    // hangs it under the last node of the level above.
    static const std::vector<Line> table = [] {
        const char* d = "dy452:0/dy460/dy468:0/dy476/";
        std::vector<Line> t = {
            {.depth = 0, .label = "1. Амьсгал/ Зүрх судас"},
            {.depth = 1, .label = "Амьсгалалт", .path = at(kBreath, "dy507/dy510")},
            {.depth = 2, .label = "Жигд", .code = "at0006", .localKey = "breath", .grey = true},
            {.depth = 2, .label = "Жигд бус", .path = at(kBreath, "dy533/dy537"), .code = "at0007", .localKey = "breath"},
            {.depth = 1, .label = "Чимээ", .path = at(kBreath, "dy525/dy526")},
            {.depth = 2, .label = "Хэвийн", .code = "at0014", .localKey = "sound", .grey = true},
            {.depth = 2, .label = "Хэвийн бус", .path = at(kBreath, "dy513/dy514"), .code = "at0015", .localKey = "sound"},
            {.depth = 1, .label = "Ханиалгалт", .path = at(kBreath, "dy539/dy543"), .firstIsNormal = true},
            {.depth = 1, .label = "Хаван", .path = at(kBreath, "dy495/dy497")},
            {.depth = 2, .label = "Хавангүй", .code = "at0025", .localKey = "edema", .grey = true},
            {.depth = 2, .label = "Хавантай", .path = at(kBreath, "dy501:0/dy505"), .code = "at0024", .localKey = "edema"},
            {.depth = 1, .label = "Хялгасан судасны дахин дүүрэлт", .path = at(kBreath, "dy489/dy491")},
            {.depth = 1, .label = "Зүрхний хэм", .path = at(kBreath, "dy519/dy521"), .firstIsNormal = true},
            {.depth = 0, .label = "2. Хоол боловсруулалт"},
            {.depth = 1, .label = "Хооллолт", .path = at(d, "dy622/dy657/dy659"), .firstIsNormal = true},
            {.depth = 1, .label = "Хоолны дэглэм", .path = at(d, "dy622/dy630/dy632"), .firstIsNormal = true},
            {.depth = 1, .label = "Хоолны дуршил", .path = at(d, "dy622/dy638/dy642"), .firstIsNormal = true},
            {.depth = 1, .label = "Хэвлий", .path = at(d, "dy622/dy651/dy655")},
            {.depth = 1, .label = "Өтгөн", .path = at(d, "dy622/dy623/dy628")},
            {.depth = 0, .label = "3. Шээс ялгаруулалт"},
            {.depth = 1, .label = "Шээс"},
            {.depth = 2, .label = "Шээсний гарц", .path = at(d, "dy584/dy585/dy586"), .firstIsNormal = true},
            {.depth = 2, .label = "Зовиур", .path = at(d, "dy584/dy592/dy593"), .firstIsNormal = true},
            {.depth = 2, .label = "Өнгө, үнэр", .path = at(d, "dy584/dy613/dy616"), .firstIsNormal = true},
            {.depth = 2, .label = "Шээлгүүр", .path = at(d, "dy584/dy598/dy599"), .firstIsNormal = true},
            {.depth = 0, .label = "4. Арьс"},
            {.depth = 1, .label = "Арьсны байдал", .path = at(d, "dy547/dy572/dy576"), .firstIsNormal = true},
            {.depth = 1, .label = "Арьсны эрүүл ахуй", .path = "dddd/dy569"},
            {.depth = 2, .label = "Бүх биеийн угаалга хийх", .path = "dy452/dy460/dy468/dy476/dy547/dy566:0/dy569"},
            {.depth = 3, .label = "Шаардлагагүй", .grey = true},
            {.depth = 3, .label = "Шаардлагатай", .code = "at0125"},
            {.depth = 2, .label = "Хэсэгчилсэн угаалга хийх", .path = "dy452/dy460/dy468/dy476/dy547/dy566:1/dy569"},
            {.depth = 3, .label = "Шаардлагагүй", .grey = true},
            {.depth = 3, .label = "Шаардлагатай", .code = "at0126"},
            {.depth = 2, .label = "Ор цэвэрлэх", .path = "dy452/dy460/dy468/dy476/dy547/dy566:2/dy569"},
            {.depth = 3, .label = "Шаардлагагүй", .grey = true},
            {.depth = 3, .label = "Шаардлагатай", .code = "at0127"},
            {.depth = 1, .label = "Мэс заслын шарх", .path = at(d, "dy547/dy559/dy562"), .firstIsNormal = true},
            {.depth = 1, .label = "Уян зүү тавьсан хэсэг", .path = at(d, "dy547/dy550/dy553"), .firstIsNormal = true},
            {.depth = 0, .label = "5. Мэдрэл, сэтгэхүйн байдал", .path = "dsdsd/du115"},
            {.depth = 1, .label = "Ухаан санааны байдал", .path = at(d, "dy667/dy698/dy701"), .firstIsNormal = true},
            {.depth = 1, .label = "Орчиндоо (бусадтай)", .path = at(d, "dy667/dy691/dy692")},
            {.depth = 1, .label = "Өвдөлт", .path = at(d, "dy667/dy669/dy671")},
            {.depth = 1, .label = "Үе мөчний хөдөлгөөн", .path = at(d, "dy667/dy683/dy686")},
            {.depth = 0, .label = "6. ӨДӨР ТУТМЫН СУВИЛГАА"},
            {.depth = 1, .label = "Уян зүү", .path = at(kCare, "dy183/dy187")},
            {.depth = 1, .label = "Гуурсны арчилгаа", .path = at(kCare, "dy144/dy148")},
            {.depth = 1, .label = "Бургуй хийсэн", .path = at(kCare, "dy138/dy142")},
            {.depth = 1, .label = "Хэсэгчилсэн асаргаа"},
            {.depth = 2, .label = "Халуун жин тавьсан", .path = at(kCare, "dy177:0/dy179"), .code = "at0014", .localKey = "hot", .type = K::multiple},
            {.depth = 2, .label = "Хүйтэн жин тавьсан", .path = at(kCare, "dy177:1/dy179"), .code = "at0015", .localKey = "cold", .type = K::multiple},
            {.depth = 2, .label = "Халуун бигнүүр тавьсан", .path = at(kCare, "dy177:2/dy179"), .code = "at0016", .localKey = "hot1", .type = K::multiple},
            {.depth = 2, .label = "Хүйтэн бигнүүр тавьсан", .path = at(kCare, "dy177:3/dy179"), .code = "at0017", .localKey = "cold1", .type = K::multiple},
            {.depth = 2, .label = "Гич тавьсан", .path = at(kCare, "dy177:4/dy179"), .code = "at0018", .localKey = "gich", .type = K::multiple},
            {.depth = 2, .label = "Бумба тавьсан", .path = at(kCare, "dy177:5/dy179"), .code = "at0019", .localKey = "bumba", .type = K::multiple},
            {.depth = 1, .label = "ЭМБ/Зөвлөгөө өгөх"},
            {.depth = 2, .label = "Өөрт нь зөвлөгөө өгсөн", .path = at(kCare, "dy33:0/dy34"), .code = "at0021", .localKey = "advice", .type = K::multiple},
            {.depth = 2, .label = "Гэр бүлд нь зөвлөгөө өгсөн", .path = at(kCare, "dy33:1/dy34"), .code = "at0022", .localKey = "advice1", .type = K::multiple},
            {.depth = 1, .label = "Нөхөн сэргээх"},
            {.depth = 2, .label = "Дасгал хөдөлгөөн хийлгэсэн", .path = at(kCare, "dy39:0/dy40"), .code = "at0024", .localKey = "exercise", .type = K::multiple},
            {.depth = 2, .label = "Иллэг массаж хийсэн", .path = at(kCare, "dy39:1/dy40"), .code = "at0025", .localKey = "massage", .type = K::multiple},
            {.depth = 1, .label = "Байрлал", .path = at(kCare, "dy189/dy191")},
            {.depth = 2, .label = "Сольсон /цаг/", .path = at(kCare, "dy133/dy135"), .code = "at0027", .type = K::date},
            {.depth = 2, .label = "Солих шаардлагагүй", .code = "at0028"},
            {.depth = 1, .label = "Ариун цэвэр", .childKind = C::dropdown},
            {.depth = 2, .label = "Цагаан хэрэглэл сольсон", .path = at(kCare, "dy78/dy106/dy107")},
            {.depth = 2, .label = "Үс угаасан", .path = at(kCare, "dy78/dy80/dy82")},
            {.depth = 2, .label = "Үс самнасан", .path = at(kCare, "dy78/dy120/dy121")},
            {.depth = 2, .label = "Сахал хуссан", .path = at(kCare, "dy78/dy94/dy97")},
            {.depth = 2, .label = "Хувцас сольсон", .path = at(kCare, "dy78/dy87/dy89")},
            {.depth = 2, .label = "Хөл гарын хумс авсан", .path = at(kCare, "dy78/dy100/dy102")},
            {.depth = 2, .label = "Амны хөндий, шүд угаасан", .path = at(kCare, "dy78/dy112/dy116")},
            {.depth = 1, .label = "Хооллосон", .type = K::dropdown},
            {.depth = 1, .label = "Аюулгүй байдал"},
            {.depth = 2, .label = "Онцгой анхаарах тэмдэг ", .type = K::input},
            {.depth = 2, .label = "Унаж бэртэхээс сэргийлэх", .path = at(kCare, "dy46/dy61/dy62"), .type = K::dropdown},
            {.depth = 2, .label = "Орны хашлага", .path = at(kCare, "dy46/dy55/dy56"), .type = K::dropdown},
            {.depth = 2, .label = "Тэргэнцэр, таяг", .path = at(kCare, "dy46/dy68/dy69"), .type = K::dropdown},
            {.depth = 1, .label = "Нэмэлт"},
            {.depth = 2, .label = "Шинжилгээнд авч явсан ", .path = at(kCare, "dy150/dy154/dy157"), .localKey = "test", .type = K::boolean},
            {.depth = 2, .label = "Өрөө тасаг, шилжүүлсэн", .path = at(kCare, "dy150/dy159/dy163"), .localKey = "room", .type = K::boolean},
            {.depth = 0, .label = ""},
            {.depth = 1, .label = "7. Сувилгааны асуудал - #", .childKind = C::plaintext},
            {.depth = 2, .label = "1. Амьсгал/Зүрх судас", .path = "dt65/remove/dy479"},
            {.depth = 2, .label = "2.Хоол боловсруулах", .path = "dt65/remove/dy622"},
            {.depth = 2, .label = "3. Шээс ялгаруулалт", .path = "dt65/remove/dy584"},
            {.depth = 2, .label = "4. Арьс", .path = "dt65/remove/dy547"},
            {.depth = 2, .label = "5.Мэдрэл, сэтгэхүйн байдал", .path = "dt65/remove/dy667"},
            {.depth = 2, .label = "6.Өдөр тутмын сувилгаа"},
            {.depth = 0, .label = ""},
            {.depth = 1, .label = "8. Үнэлгээ хийсэн сувилагч", .childKind = C::plaintext},
            {.depth = 2, .label = "Огноо/цаг", .path = "dateCreated", .rows = 3, .quarterTurns = 3},
            {.depth = 2, .label = "Нэр /товчлохгүй/", .path = "dy274/dy300/dy334/dy335/dy351/dy366/dy367", .rows = 3, .quarterTurns = 3},
            {.depth = 0, .label = ""},
            {.depth = 1, .label = "9. Үнэлгээг давтан хийх хугацаа, нийт давтамжийн талаар ахлах сувилагчийн тэмдэглэл", .childKind = C::plaintext},
            {.depth = 2, .label = "Огноо/цаг", .path = "dy274/dy300/dy303/dy320/dy324", .rows = 3, .quarterTurns = 3},
            {.depth = 2, .label = "Нэр /товчлохгүй/", .path = "dy274/dy300/dy334/dy386/dy399/dy416/dy420", .rows = 3, .quarterTurns = 3},
        };
        return t;
    }();
    return table;
}

// The node starts without children, choices or input. A null code or localKey stays an unset
// optional instead of an empty string, because markerKey, writesOf and isTicked test whether the
// optional is set.
OeVSMT nodeOf(const Line& line) {
    OeVSMT n;
    n.label = line.label;
    n.path = line.path;
    if (line.code) n.code = line.code;
    if (line.localKey) n.localKey = line.localKey;
    n.type = line.type;
    n.childKind = line.childKind;
    n.grey = line.grey;
    n.firstIsNormal = line.firstIsNormal;
    n.rows = line.rows;
    n.quarterTurns = line.quarterTurns;
    return n;
}

// Adds to the caller's counter on the way down, so a root with two leaves raises n by 3.
void countInto(const OeItems& items, int& n) {
    for (const OeVSMT& item : items) {
        ++n;
        countInto(item.children, n);
    }
}

// Only the first of the node's inputs is looked at. The pointer reaches into node.input and holds
// until that input is replaced; null means there is no first input, while an empty list means it
// has no codes.
const std::vector<TemplateElementInputCode>* firstCodes(const OeVSMT& node) {
    if (!node.input || node.input->inputs.empty()) return nullptr;
    return &node.input->inputs.front().codes;
}

// Visits every node with its parent as the data column passes it: the children of a root have
// none.
void eachNode(const OeItems& nodes, const OeVSMT* parent,
              const std::function<void(const OeVSMT&, const OeVSMT*)>& visit) {
    // A node is visited before its children, so visitors meet the tree in the order of the table.
    for (const OeVSMT& node : nodes) {
        visit(node, parent);
        eachNode(node.children, &node, visit);
    }
}
void eachSheetNode(const OeItems& roots, const std::function<void(const OeVSMT&, const OeVSMT*)>& visit) {
    // Starting one level down means the roots themselves are never visited.
    for (const OeVSMT& root : roots) eachNode(root.children, nullptr, visit);
}

// A tick box of no group right under a root: its tick is its own, kept on screen only.
bool ownMarker(const OeVSMT& node, const OeVSMT* parent) {
    // A parent without a path counts like no parent, because neither gives a path under which a
    // group marker could be kept. Boolean nodes are left out as their tick lives under their own
    // path.
    return !node.localKey && !(parent && !parent->path.empty()) && node.type != OeItemKind::boolean;
}

// A node whose codes processData has expanded is a heading with boxes below it, so only leaves
// qualify.
bool isTickBox(const OeVSMT& node, const OeVSMT* parent) {
    return node.children.empty() && cellOf(node, parent) == OeCell::checkBox;
}

std::string cleanKey(std::string_view key) { return ValueMap::withoutLeadingSlash(key); }

// The base paths a tick of the node writes under (each with "|value", "|code", "|terminology",
// or the path alone for a "boolean" node).
struct Writes {
    // The pointer may name the parent instead of the ticked node, because a tick below a coded
    // choice also records that choice one level up. It points into the tree and must not outlive
    // it.
    std::vector<std::pair<std::string, const OeVSMT*>> coded;  // base path, the node written there
    std::string flag;                                           // a "boolean" node's path
};

// Works out the target paths without touching the column, so that ticking and withdrawing agree on
// the same keys. For a box under "Жигд бус" the list holds that line's path with the box's own
// code, then the path of "Амьсгалалт" with at0007, the code of "Жигд бус".
Writes writesOf(const OeItems& items, const OeVSMT& node, const OeVSMT* parent) {
    Writes w;
    if (node.type == OeItemKind::boolean) {
        w.flag = cleanKey(node.path);
        return w;
    }
    if (!node.code) return w;
    if (parent && !parent->path.empty()) {
        w.coded.emplace_back(cleanKey(parent->path), &node);
        if (parent->code) {
            // The grandparent is not passed in, so it is found through the parent's path. The
            // search returns the first match, which makes this depend on a coded parent's path
            // being unique in the tree.
            if (const OeVSMT* grand = findParentByKey(parent->path, items); grand && !grand->path.empty())
                w.coded.emplace_back(cleanKey(grand->path), parent);
        }
    }
    // Each node of this kind has a path to itself, so several can be recorded side by side:
    // "Халуун жин тавьсан" puts at0014 under its dy177:0 path and "Хүйтэн жин тавьсан" puts at0015
    // under dy177:1.
    if (node.type == OeItemKind::multiple && !node.path.empty()) w.coded.emplace_back(cleanKey(node.path), &node);
    return w;
}

// Without the test for an empty key, putCoded would write bare keys such as "|value" that belong
// to no node.
bool writable(std::string_view key) { return !key.empty() && !isUnconfirmedPath(key); }

// The three keys form one entry and are written together, so removeCoded has to erase the same
// three.
void putCoded(Json& column, const std::string& base, const OeVSMT& node) {
    if (!writable(base)) return;
    column[base + "|value"] = node.label;
    column[base + "|code"] = node.code.value_or("");
    column[base + "|terminology"] = "local";
}

// Erasing an absent key does nothing, so callers need not know whether the entry was ever written.
void removeCoded(Json& column, const std::string& base) {
    column.erase(base + "|value");
    column.erase(base + "|code");
    column.erase(base + "|terminology");
}

// Removes what the node's tick wrote, keeping an entry another ticked box also writes.
void withdraw(Json& column, const OeItems& items, const OeVSMT& node, const OeVSMT* parent) {
    // The marker goes first so that no coded box reading the same marker still counts as ticked in
    // the scan below and holds on to the entries being removed.
    column.erase(markerKey(node, parent));
    const Writes mine = writesOf(items, node, parent);
    if (!mine.flag.empty()) column.erase(mine.flag);
    if (mine.coded.empty()) return;
    // Two groups can write to one path. Once the codes of "Сольсон /цаг/" are expanded, a box
    // below it writes at0027 under the path of "Байрлал", and "Солих шаардлагагүй" writes at0028
    // there under a different marker, so unticking one must not erase the entry while the other is
    // ticked.
    std::vector<std::string> kept;
    eachSheetNode(items, [&](const OeVSMT& other, const OeVSMT* otherParent) {
        // Boxes without a code are passed over because they write no coded entry that could be
        // shared.
        if (&other == &node || !isTickBox(other, otherParent) || !other.code) return;
        if (!isTicked(column, other, otherParent)) return;
        for (const auto& [base, written] : writesOf(items, other, otherParent).coded) kept.push_back(base);
    });
    for (const auto& [base, written] : mine.coded)
        if (std::find(kept.begin(), kept.end(), base) == kept.end()) removeCoded(column, base);
}

// The member of the node's group that shows ticked by a stored marker; none when none is.
const OeVSMT* tickedMember(const Json& column, const OeItems& items, const std::string& marker,
                           const OeVSMT** memberParent) {
    const auto it = column.find(marker);
    // A box with a marker of its own stores true and not a string, so it has no group and nothing
    // to withdraw.
    if (it == column.end() || !it->is_string()) return nullptr;
    const OeVSMT* found = nullptr;
    eachSheetNode(items, [&](const OeVSMT& other, const OeVSMT* otherParent) {
        // The walk cannot be stopped early, so found turns the remaining visits into no-ops and
        // the first match stands.
        if (found || !isTickBox(other, otherParent) || other.type == OeItemKind::boolean) return;
        // The marker is compared as well as the code because codes repeat between groups: at0014
        // is used by both "sound" and "hot".
        if (markerKey(other, otherParent) != marker || !other.code || *other.code != it->get<std::string>()) return;
        found = &other;
        *memberParent = otherParent;
    });
    return found;
}

} // namespace HIS_LOCAL
} // namespace

std::string OeVSMT::getLocalKeyKey() const { return localKey ? std::string(kLocalKeyPrefix) + *localKey : std::string(); }

std::string OeVSMT::shownLabel() const {
    // Multiple nodes keep their own label because several of them share one input: the six lines
    // under "Хэсэгчилсэн асаргаа" all end in dy179 and would otherwise show the same text.
    if (input && type != OeItemKind::multiple)
        if (auto named = input->getLabel()) return *named;
    return label;
}

int OeVSMT::totalRows() const {
    if (children.empty()) return rows;
    // The node's own rows value is ignored once it has children. Section 8 has two leaves of 3
    // rows each, so it takes 6.
    int sum = 0;
    for (const OeVSMT& child : children) sum += child.totalRows();
    return sum;
}

OeItems reviewSystemsItems() {
    OeItems roots;
    std::vector<OeVSMT*> open;  // the last node of each depth
    for (const HIS_LOCAL::Line& line : HIS_LOCAL::lines()) {
        // Leaves only the ancestors of the new line on the stack: after "Жигд" it has three
        // entries, and "Чимээ" at depth 1 cuts it to the root and joins that root's children. This
        // also keeps the pointers valid, since push_back may move earlier siblings but those have
        // just been dropped, and the vectors holding the ancestors do not grow while they are
        // open.
        open.resize(static_cast<std::size_t>(line.depth));
        OeItems& into = line.depth == 0 ? roots : open.back()->children;
        into.push_back(HIS_LOCAL::nodeOf(line));
        open.push_back(&into.back());
    }
    return roots;
}

int countItems(const OeItems& items) {
    int n = 0;
    HIS_LOCAL::countInto(items, n);
    return n;
}

InputsByAbv inputsByAbv(const KeyedList<TemplateInput>& inputs) {
    InputsByAbv out;
    // The inputs are copied, so the map stays usable after the reply is gone.
    for (const auto& [abv, input] : inputs) out.emplace(abv, input);
    return out;
}

OeItems convertCodec(const std::vector<TemplateElementInputCode>& codes, const std::optional<std::string>& localKey) {
    OeItems out;
    for (const TemplateElementInputCode& code : codes) {
        OeVSMT n;
        n.label = code.getLabel().value_or("");
        n.code = code.value;
        // Boxes made from a line with a local key join its group across parents: those under "Жигд
        // бус" carry "breath" just as "Жигд" does, so ticking one of them clears "Жигд".
        n.localKey = localKey;
        out.push_back(std::move(n));
    }
    return out;
}

void processData(OeItems& nodes, const OeVSMT* parent, const InputsByAbv& inputs) {
    for (OeVSMT& node : nodes) {
        // A path ending in dy507/dy510 looks up dy510. Lines that end in the same segment
        // therefore get the same input.
        const auto found = inputs.find(ValueMap::lastSegment(node.path));
        if (!node.path.empty() && found != inputs.end()) node.input = found->second;
        // Children of a plaintext node show stored text. They take the input for its label, but
        // their codes are not expanded into boxes.
        if (parent && parent->childKind == OeChildKind::plaintext) continue;
        // Headings, lines with fixed children and multiple nodes keep the children they have and
        // are only walked through; for a leaf the recursion does nothing. Nodes expanded by an
        // earlier run also end up here, so a second run does not expand them again.
        if (node.path.empty() || !node.children.empty() || node.type == OeItemKind::multiple) {
            processData(node.children, &node, inputs);
            continue;
        }
        const auto* codes = HIS_LOCAL::firstCodes(node);
        if ((parent && parent->childKind == OeChildKind::dropdown) || node.type == OeItemKind::dropdown) {
            // The choices are appended below, so a repeated run would double them without this.
            node.choices.clear();
            if (codes)
                for (const TemplateElementInputCode& code : *codes)
                    node.choices.emplace_back(QString::fromStdString(code.getLabel().value_or("")),
                                              code.value ? std::optional<QString>(QString::fromStdString(*code.value))
                                                         : std::nullopt,
                                              QString::fromStdString(code.getDescription().value_or("")));
            continue;
        }
        // With codes the node becomes a parent with one tick box per code; without codes it stays
        // a leaf and is a tick box itself.
        node.children = codes ? convertCodec(*codes, node.localKey) : OeItems{};
    }
}

const OeVSMT* findParentByKey(std::string_view path, const OeItems& nodes, const OeVSMT* parent) {
    for (const OeVSMT& node : nodes) {
        // Paths are compared exactly as the table has them. An empty path would match the first
        // heading, so writesOf rules that out before calling.
        if (node.path == path) return parent;
        if (const OeVSMT* found = findParentByKey(path, node.children, &node)) return found;
    }
    return nullptr;
}

OeCell cellOf(const OeVSMT& leaf, const OeVSMT* parent) {
    // The parent's kind settles the cell for its whole group: the lines under "Ариун цэвэр" have
    // no type of their own and still become choice lists. Multiple, boolean and date have no test
    // of their own and fall through to the tick box.
    if ((parent && parent->childKind == OeChildKind::dropdown) || leaf.type == OeItemKind::dropdown) return OeCell::dropdown;
    if (parent && parent->childKind == OeChildKind::plaintext) return OeCell::plaintext;
    if (leaf.type == OeItemKind::input) return OeCell::input;
    return OeCell::checkBox;
}

std::string markerKey(const OeVSMT& node, const OeVSMT* parent) {
    // The local key comes first because such a group can span parents, as "edema" does with
    // "Хавангүй" and the boxes under "Хавантай".
    if (node.localKey) return node.getLocalKeyKey();
    // This key has no screen prefix, so reviewSystemsPayload sends the marker with the column
    // unless the path is an unconfirmed one.
    if (parent && !parent->path.empty()) return HIS_LOCAL::cleanKey(parent->path);
    // The label stands in for a missing path, so two such boxes need different labels to keep
    // their ticks apart.
    return std::string(kLocalKeyPrefix) + "tick:" + (node.path.empty() ? node.label : HIS_LOCAL::cleanKey(node.path));
}

bool isTicked(const Json& column, const OeVSMT& node, const OeVSMT* parent) {
    const bool own = HIS_LOCAL::ownMarker(node, parent);
    if (node.type == OeItemKind::boolean || own) {
        const auto it = column.find(own ? markerKey(node, parent) : HIS_LOCAL::cleanKey(node.path));
        return it != column.end() && it->is_boolean() && it->get<bool>();
    }
    const auto it = column.find(markerKey(node, parent));
    // An uncoded choice is the default of its group. Under "Бүх биеийн угаалга хийх" nothing is
    // stored at first, so "Шаардлагагүй" shows ticked; ticking "Шаардлагатай" stores at0125 as the
    // marker, which reverses both.
    if (it == column.end() || it->is_null()) return !node.code;
    return it->is_string() && node.code && *node.code == it->get<std::string>();
}

void onChangeCheckBox(Json& column, const OeItems& items, const OeVSMT& node, bool ticked, const OeVSMT* parent) {
    if (!ticked) {
        HIS_LOCAL::withdraw(column, items, node, parent);
        return;
    }
    const std::string marker = markerKey(node, parent);
    // The old member is withdrawn before anything new is written, because both may write to the
    // same path and a later withdrawal would erase the new entry. With "Хавангүй" ticked the edema
    // marker holds at0025; ticking a box under "Хавантай" removes that entry first and then puts
    // at0024 under the path of "Хаван".
    if (node.type != OeItemKind::boolean) {
        const OeVSMT* memberParent = nullptr;
        if (const OeVSMT* member = HIS_LOCAL::tickedMember(column, items, marker, &memberParent); member && member != &node)
            HIS_LOCAL::withdraw(column, items, *member, memberParent);
    }
    const HIS_LOCAL::Writes w = HIS_LOCAL::writesOf(items, node, parent);
    // The flag is either true or absent, as an untick erases it instead of storing false.
    if (!w.flag.empty() && HIS_LOCAL::writable(w.flag)) column[w.flag] = true;
    for (const auto& [base, written] : w.coded) HIS_LOCAL::putCoded(column, base, *written);
    // isTicked relies on these three outcomes: true for a box on its own, the code for a coded
    // member, and no marker for an uncoded member, whose tick is read from that absence.
    if (HIS_LOCAL::ownMarker(node, parent)) column[marker] = true;
    else if (node.code && node.type != OeItemKind::boolean) column[marker] = *node.code;
    else column.erase(marker);
}

void onChooseChoice(Json& column, const OeVSMT& node, const std::optional<QString>& code) {
    const std::string base = HIS_LOCAL::cleanKey(node.path);
    if (!HIS_LOCAL::writable(base)) return;
    // An unset code matches nothing, not even a choice without a value, so it leads to the
    // clearing below.
    const auto chosen = std::find_if(node.choices.begin(), node.choices.end(),
                                     [&code](const DropdownItem& item) { return code && item.value == code; });
    if (chosen == node.choices.end()) {
        HIS_LOCAL::removeCoded(column, base);
        return;
    }
    std::string terminology = "local";
    if (node.input && !node.input->inputs.empty() && node.input->inputs.front().terminology &&
        !node.input->inputs.front().terminology->empty())
        terminology = *node.input->inputs.front().terminology;
    // A match requires a set code, so the dereference holds. The label is taken from the matched
    // choice, which keeps it in step with the code.
    column[base + "|code"] = code->toStdString();
    column[base + "|value"] = chosen->label.toStdString();
    column[base + "|terminology"] = terminology;
}

std::optional<QString> chosenCode(const Json& column, const OeVSMT& node) {
    const auto it = column.find(HIS_LOCAL::cleanKey(node.path) + "|code");
    // The type is tested before get, which would throw on a value that is not a string.
    if (node.path.empty() || it == column.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::string noteKey(const OeVSMT& node) {
    if (!node.path.empty()) return HIS_LOCAL::cleanKey(node.path);
    // "note:" keeps these keys apart from the "tick:" keys of markerKey, which can also end in a
    // label.
    return std::string(kLocalKeyPrefix) + "note:" + node.label;
}

std::string shownText(const Json& column, std::string_view key) {
    const auto it = column.find(std::string(key));
    return it != column.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {
namespace HIS_LOCAL {
int place(const OeItems& nodes, int depth, int y, int rowHeight, std::vector<OeNodePlace>& out) {
    for (const OeVSMT& node : nodes) {
        // An index is kept instead of a reference, because the recursive call appends to the same
        // vector and may move its elements.
        const std::size_t at = out.size();
        out.push_back({&node, depth, y, node.totalRows() * rowHeight});
        // Children start at the top of their parent, not below it, and fill its height together.
        // With a row height of 20 and leaves of 1 and 3 rows from y 0, the leaves sit at 0 and 20
        // and the parent is 80 tall.
        place(node.children, depth + 1, y, rowHeight, out);
        y += out[at].height;
    }
    return y;
}
} // namespace HIS_LOCAL
} // namespace

std::vector<OeNodePlace> sheetGeometry(const OeItems& roots, int rowHeight, int top) {
    // The places point to nodes inside roots, so the list must be made again after processData has
    // changed the tree.
    std::vector<OeNodePlace> out;
    HIS_LOCAL::place(roots, 0, top, rowHeight, out);
    return out;
}

bool isUnconfirmedPath(std::string_view key) {
    // Only the part before "|" is compared, so "dddd/dy569|code" is caught along with the bare
    // path. The match is exact, so a leading slash has to be gone before the call.
    for (const std::string_view placeholder : {std::string_view("dddd/dy569"), std::string_view("dsdsd/du115")})
        if (key.substr(0, key.find('|')) == placeholder) return true;
    return false;
}

Json reviewSystemsPayload(const Json& column) {
    Json out = Json::object();
    for (auto it = column.begin(); it != column.end(); ++it) {
        // The tests below run on the cleaned key, so a key stored with a leading slash is filtered
        // too. Two keys that differ only in that slash become one, and the later value wins.
        const std::string key = HIS_LOCAL::cleanKey(it.key());
        if (key.empty() || key.starts_with(kLocalKeyPrefix) || key.starts_with(kDisplayKeyPrefix) ||
            key == "dateCreated" || isUnconfirmedPath(key))
            continue;
        out[key] = *it;
    }
    return out;
}

} // namespace his
