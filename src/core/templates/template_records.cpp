/*
 * Reads, writes and queries the records of clinical templates: definitions, element trees, input
 * descriptions, stored results and the answers of AQL queries. Flat records go through a Schema,
 * while tree nodes are read by readNodeInto in one pass and written by writeNode. A tree is read
 * against one shared JSON document, and the nodes hold pointers into it for their parents, which
 * keeps that document alive as long as a node needs it. Labels are picked at call time by
 * templateLanguage, with fallbacks that differ between records. Input of the wrong kind raises
 * RecordReadError, and the outer readers put their own key before the inner one so that the
 * message shows the place.
 */
#include "core/templates/template_records.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/schema.h"
#include "core/base/string_extensions.h"
#include "core/store/hooks.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The audit keys of the template records: dates read leniently, no joined users.
template <class R> void templateAudit(Schema<R>& s) {
    // The dates are bound through members of BaseTableId and BaseTableVoid, so a record passed
    // here has to derive from both.
    s.remove("creatorUser").remove("modifierUser");
    s.date("dateCreated", &BaseTableId::dateCreated, DateRead::LocalLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::LocalLenient)
        .date("dateVoided", &BaseTableVoid::dateVoided, DateRead::LocalLenient);
}

// The same with "id" required text and "voided" a required boolean.
template <class R> void strictTemplateAudit(Schema<R>& s) {
    templateAudit(s);
    s.required("id", &BaseTableId::id).required("voided", &BaseTableVoid::voided);
}

// The value of the first entry in the language; nothing when none matches, "" for an entry
// without a value.
std::optional<std::string> localized(const std::vector<TemplateLocalized>& list, const std::string& language) {
    // The first matching entry ends the search even when it has no value. The result is then ""
    // and not nothing, so a caller such as Template::getName returns the empty text instead of
    // falling back to the plain name.
    for (const auto& entry : list)
        if (entry.id == language) return entry.value.value_or("");
    return std::nullopt;
}

// The position in this array is the numeric value of the CodedTextType: codedTextTypeFromString
// casts the index to the type and codedTextTypeName uses the type as index. Both lists must keep
// the same order and length.
constexpr std::string_view kCodedTextNames[] = {"dropdown", "radio", "buttonGroup", "multiSelect"};
constexpr std::string_view kCodedTextPrefix = "CodedTextType.";
constexpr std::string_view kOperationPrefix = "EnumOperation.";

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass unchanged and the length stays the same. Rule parsing relies on that equal length when it
// cuts off a prefix.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A value of a read JSON key, type-checked; a mismatch names the record and the key.
template <class T> T readAs(const Json& value, const char* record, std::string_view key) {
    // A mismatch may come from deep inside a list and then carries its own description of what was
    // found; if it has none, the kind of the value given here is reported.
    try {
        return JsonCodec<T>::read(value);
    } catch (const JsonTypeMismatch& m) {
        throw RecordReadError(record, std::string(key), m.expected, m.actual.empty() ? jsonKindName(value) : m.actual);
    }
}

RecordReadError childError(std::string_view key, const char* expected, const Json& value) {
    return RecordReadError(TemplateElementChild::kRecordName, std::string(key), expected, jsonKindName(value));
}

// Missing and non-numeric limits both come back as nothing, so isRequired and isCanBeMultiple can
// put in one default for either case.
std::optional<double> numberOf(const std::optional<Json>& value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// The keys of a node, for the reader's one pass over its members.
enum class NodeKey {
    // A new key needs three changes that belong together: a value here, its name in nodeKeys and a
    // case in readNodeInto. Without the name in the map the reader skips the key silently.
    id, abv, name, localizedName, min, max, type, element, childs, collapsed, sort, x, y, row, column,
    collectionType, hidden, bold, italic, borderColor, textColor, valueSetType, valueSetLink, rowSpan,
    tableRowLength, columnSpan, className, codedTextType, textLineCount, aqlPath, path, isEmd, defaultValue,
    visibleCondition, divType
};

const std::unordered_map<std::string_view, NodeKey>& nodeKeys() {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program, so the map never holds a dangling view.
    static const std::unordered_map<std::string_view, NodeKey> keys{
        {"id", NodeKey::id},
        {"abv", NodeKey::abv},
        {"name", NodeKey::name},
        {"localizedName", NodeKey::localizedName},
        {"min", NodeKey::min},
        {"max", NodeKey::max},
        {"type", NodeKey::type},
        {"element", NodeKey::element},
        {"childs", NodeKey::childs},
        {"collapsed", NodeKey::collapsed},
        {"sort", NodeKey::sort},
        {"x", NodeKey::x},
        {"y", NodeKey::y},
        {"row", NodeKey::row},
        {"column", NodeKey::column},
        {"collectionType", NodeKey::collectionType},
        {"hidden", NodeKey::hidden},
        {"bold", NodeKey::bold},
        {"italic", NodeKey::italic},
        {"borderColor", NodeKey::borderColor},
        {"textColor", NodeKey::textColor},
        {"valueSetType", NodeKey::valueSetType},
        {"valueSetLink", NodeKey::valueSetLink},
        {"rowSpan", NodeKey::rowSpan},
        {"tableRowLength", NodeKey::tableRowLength},
        {"columnSpan", NodeKey::columnSpan},
        {"className", NodeKey::className},
        {"codedTextType", NodeKey::codedTextType},
        {"textLineCount", NodeKey::textLineCount},
        {"aqlPath", NodeKey::aqlPath},
        {"path", NodeKey::path},
        {"isEmd", NodeKey::isEmd},
        {"defaultValue", NodeKey::defaultValue},
        {"visibleCondition", NodeKey::visibleCondition},
        {"divType", NodeKey::divType},
    };
    return keys;
}

// The type T comes from the member, so the declaration in the record decides which JSON kind is
// accepted. The caller has already skipped null, which is why a null key leaves the member at its
// default.
template <class T> void setFrom(std::optional<T>& member, const Json& value, std::string_view key) {
    member = readAs<T>(value, TemplateElementChild::kRecordName, key);
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and "a|" gives "a" and "". Empty text gives
// one empty piece, so the result is never an empty list.
std::vector<std::string> splitAtBars(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        // Without a further bar the rest of the text is the last piece; otherwise the piece ends
        // just before the bar and the next search starts just after it.
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// Undoes splitAtBars for any list that function returns. An empty list also gives "", which would
// split into one empty piece and not into none.
std::string joinWithBars(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '|';
        out += parts[i];
    }
    return out;
}

// A colour from any value's text form; text that is not hexadecimal fails the node.
Argb colourOf(const Json& value, std::string_view key) {
    const auto colour = StringExtensions::hexToColor(textForm(value));
    // The message shows a text value in quotes as it stands and any other value as its JSON, so
    // the bad input can be told from the log.
    if (!colour) throw RecordReadError(TemplateElementChild::kRecordName, std::string(key), "hexadecimal colour",
                                       value.is_string() ? "\"" + value.get<std::string>() + "\"" : value.dump());
    return *colour;
}

// "codedTextType": the exact name, or the qualified name the writer gives.
std::optional<CodedTextType> codedTextTypeOf(const Json& value) {
    // For example "radio" and "CodedTextType.radio" both give the second entry of the name table.
    // A text that matches no name yields nothing and the node is still read, whereas a value that
    // is not text fails the node.
    if (!value.is_string()) throw childError("codedTextType", "text", value);
    std::string_view name = value.get_ref<const std::string&>();
    if (name.starts_with(kCodedTextPrefix)) name.remove_prefix(kCodedTextPrefix.size());
    return codedTextTypeFromString(name);
}

// "visibleCondition": the rule's JSON text; "{}", "null" and "\"null\"" are no rule. The rule
// object the writer gives reads as its text would.
std::optional<TemplateElementChildCondition> conditionOf(const Json& value) {
    // An empty map means no rule, like the text "{}" below. Text that cannot be parsed is a
    // different case: fromJson returns a default rule for it, so the node does carry a condition.
    if (value.is_object()) {
        if (value.empty()) return std::nullopt;
        return TemplateElementChildCondition::fromObject(value);
    }
    if (!value.is_string()) throw childError("visibleCondition", "text", value);
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "{}" || text == "null" || text == "\"null\"") return std::nullopt;
    return TemplateElementChildCondition::fromJson(text);
}

// Fills a node whose nestedLevel and parentAbv are already set, and then creates its children,
// which recurse through fromShared. The json must be a part of the document that owner holds,
// because the children keep a pointer to it that shares ownership with owner.
void readNodeInto(TemplateElementChild& node, const SharedJson& owner, const Json& json) {
    if (!json.is_object()) throw RecordReadError(TemplateElementChild::kRecordName, "", "object", jsonKindName(json));
    const auto& keys = nodeKeys();
    const Json* childs = nullptr;
    for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
        const auto known = keys.find(key);
        // Unknown keys are ignored. A null counts as an absent key, so no case below has to deal
        // with it and defaults such as those of hidden and collapsed survive.
        if (known == keys.end() || value.is_null()) continue;
        switch (known->second) {
        case NodeKey::id: setFrom(node.id, value, key); break;
        case NodeKey::abv: setFrom(node.abv, value, key); break;
        case NodeKey::name: setFrom(node.name, value, key); break;
        case NodeKey::localizedName: setFrom(node.localizedName, value, key); break;
        case NodeKey::min:
            // The limits are kept as the JSON number they came as, so an integer is written back
            // as an integer. The kind is checked here because Json itself would accept anything.
            if (!value.is_number()) throw childError(key, "number", value);
            node.min = value;
            break;
        case NodeKey::max:
            if (!value.is_number()) throw childError(key, "number", value);
            node.max = value;
            break;
        case NodeKey::type: setFrom(node.type, value, key); break;
        case NodeKey::element: setFrom(node.element, value, key); break;
        case NodeKey::childs:
            if (!value.is_array()) throw childError(key, "list", value);
            // Only remembered for now. The children need the abv of this node for their parentAbv,
            // and that key may come later in the same map.
            childs = &value;
            break;
        case NodeKey::collapsed: node.collapsed = readAs<bool>(value, TemplateElementChild::kRecordName, key); break;
        case NodeKey::sort: setFrom(node.sort, value, key); break;
        case NodeKey::x: setFrom(node.x, value, key); break;
        case NodeKey::y: setFrom(node.y, value, key); break;
        case NodeKey::row: setFrom(node.row, value, key); break;
        case NodeKey::column: setFrom(node.column, value, key); break;
        case NodeKey::collectionType: setFrom(node.collectionType, value, key); break;
        case NodeKey::hidden: node.hidden = readAs<bool>(value, TemplateElementChild::kRecordName, key); break;
        case NodeKey::bold: setFrom(node.bold, value, key); break;
        case NodeKey::italic: setFrom(node.italic, value, key); break;
        case NodeKey::borderColor: node.borderColor = colourOf(value, key); break;
        case NodeKey::textColor: node.textColor = colourOf(value, key); break;
        case NodeKey::valueSetType: setFrom(node.valueSetType, value, key); break;
        case NodeKey::valueSetLink: setFrom(node.valueSetLink, value, key); break;
        case NodeKey::rowSpan: setFrom(node.rowSpan, value, key); break;
        case NodeKey::tableRowLength: setFrom(node.tableRowLength, value, key); break;
        case NodeKey::columnSpan: setFrom(node.columnSpan, value, key); break;
        case NodeKey::className:
            // If the value is not text this throws, so className is set when the next line reads
            // it. The split list is kept beside the original text, which is what the reader uses
            // again after a round trip.
            setFrom(node.className, value, key);
            node.classNames = splitAtBars(*node.className);
            break;
        case NodeKey::codedTextType: node.codedTextType = codedTextTypeOf(value); break;
        case NodeKey::textLineCount: setFrom(node.textLineCount, value, key); break;
        case NodeKey::aqlPath: setFrom(node.aqlPath, value, key); break;
        case NodeKey::path: setFrom(node.path, value, key); break;
        case NodeKey::isEmd: setFrom(node.isEmd, value, key); break;
        case NodeKey::defaultValue: setFrom(node.defaultValue, value, key); break;
        case NodeKey::visibleCondition: node.visibleCondition = conditionOf(value); break;
        case NodeKey::divType: setFrom(node.divType, value, key); break;
        }
    }
    // A node with a max of -1 starts as occurrence 0; any other node, including one without max,
    // gets -1. copyWithIndex replaces the value for further occurrences.
    node.index = node.max && *node.max == -1 ? 0 : -1;
    node.count = 0;
    if (!childs || childs->empty()) return;
    // The children point into the tree: one shared parent, never a copy per child.
    const SharedJson self(owner, &json);
    // Builds a slash path of the ancestors. A root with abv "a" passes "/a" to its children, and a
    // child "b" of it passes "/a/b" to its own. A node without abv adds just the slash, so the
    // depth can still be seen in the path.
    const std::string childParentAbv = node.parentAbv.value_or("") + "/" + node.abv.value_or("");
    node.childs.reserve(childs->size());
    for (const Json& child : *childs)
        node.childs.push_back(
            TemplateElementChild::fromShared(owner, child, node.nestedLevel + 1, self, childParentAbv));
}

// Reads the top level of a tree: the nodes get level 0, no parent and no parentAbv. The record
// name is passed in because this is used for more than one owner of trees, and errors about the
// list itself should name that owner.
TemplateNodes readNodes(const SharedJson& owner, const Json& list, const char* record) {
    if (!list.is_array()) throw RecordReadError(record, "childs", "list", jsonKindName(list));
    TemplateNodes out;
    out.reserve(list.size());
    for (const Json& child : list) out.push_back(TemplateElementChild::fromShared(owner, child, 0, nullptr, std::nullopt));
    return out;
}

// A missing value becomes an explicit null, so the writers below put out the same keys for all
// nodes and cells.
Json optionalText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }
template <class T> Json optionalValue(const std::optional<T>& v) { return v ? Json(*v) : Json(); }

// The parent's own keys, without its children and its own parent: the written tree grows with
// the number of nodes only, and reads back to the same tree.
Json flatParent(const Json& parent) {
    // A parent that is not a map has no keys to filter and is passed on as it is.
    if (!parent.is_object()) return parent;
    Json out = Json::object();
    // Entries are appended to the underlying list directly, which keeps their order but does not
    // look for an equal key. That is sound here because the source is itself a map.
    auto& entries = objectEntries(out);
    const auto& source = parent.get_ref<const Json::object_t&>();
    entries.reserve(source.size());
    for (const auto& entry : source)
        if (entry.first != "childs" && entry.first != "parent") entries.push_back(entry);
    return out;
}

// Declared ahead because writeNode and writeNodes call each other, one step for each level of the
// tree.
Json writeNodes(const TemplateNodes& nodes);

// The writtenParent argument is the already flattened parent that siblings share. With a null
// pointer, as from toJson on a single node, the parent is flattened here instead.
Json writeNode(const TemplateElementChild& n, const Json* writtenParent) {
    Json out = Json::object();
    auto& e = objectEntries(out);
    // Matches the number of entries appended below, so the list is allocated once. Appending does
    // not check for duplicates, so a key must be added in one place only.
    e.reserve(38);
    e.emplace_back("abv", optionalText(n.abv));
    e.emplace_back("name", optionalText(n.name));
    e.emplace_back("localizedName", optionalText(n.localizedName));
    e.emplace_back("min", n.min ? *n.min : Json());
    e.emplace_back("max", n.max ? *n.max : Json());
    e.emplace_back("type", optionalText(n.type));
    e.emplace_back("element", optionalValue(n.element));
    e.emplace_back("childs", writeNodes(n.childs));
    e.emplace_back("isEmd", optionalValue(n.isEmd));
    e.emplace_back("id", optionalText(n.id));
    e.emplace_back("sort", optionalValue(n.sort));
    e.emplace_back("x", optionalValue(n.x));
    e.emplace_back("y", optionalValue(n.y));
    e.emplace_back("row", optionalValue(n.row));
    e.emplace_back("column", optionalValue(n.column));
    e.emplace_back("collectionType", optionalText(n.collectionType));
    e.emplace_back("hidden", n.hidden);
    e.emplace_back("bold", optionalValue(n.bold));
    e.emplace_back("italic", optionalValue(n.italic));
    // Written for those who use the JSON, but not read back: the reader has no case for this key
    // and works the path out again from the abv values.
    e.emplace_back("parentAbv", optionalText(n.parentAbv));
    e.emplace_back("valueSetType", optionalText(n.valueSetType));
    e.emplace_back("valueSetLink", optionalText(n.valueSetLink));
    e.emplace_back("rowSpan", optionalValue(n.rowSpan));
    e.emplace_back("tableRowLength", optionalValue(n.tableRowLength));
    e.emplace_back("columnSpan", optionalValue(n.columnSpan));
    e.emplace_back("className", optionalText(n.className));
    // Also output only. When the node is read, the list comes from splitting className, so a
    // change made to classNames alone does not survive a round trip.
    e.emplace_back("classNames", joinWithBars(n.classNames));
    e.emplace_back("collapsed", n.collapsed);
    // The level and the index are both set anew on reading. An index of 3 given by copyWithIndex,
    // for instance, comes back as 0 or -1 according to max.
    e.emplace_back("nestedLevel", n.nestedLevel);
    e.emplace_back("index", n.index);
    // Uses the qualified form, such as "CodedTextType.radio"; codedTextTypeOf strips the prefix
    // when it reads the node again.
    e.emplace_back("codedTextType", n.codedTextType ? Json(std::string(kCodedTextPrefix) +
                                                           std::string(codedTextTypeName(*n.codedTextType)))
                                                    : Json());
    e.emplace_back("textLineCount", optionalValue(n.textLineCount));
    e.emplace_back("aqlPath", optionalText(n.aqlPath));
    e.emplace_back("path", optionalText(n.path));
    e.emplace_back("visibleCondition", n.visibleCondition ? n.visibleCondition->toJson() : Json());
    e.emplace_back("defaultValue", optionalText(n.defaultValue));
    e.emplace_back("parent", writtenParent ? *writtenParent : (n.parent ? flatParent(*n.parent) : Json()));
    e.emplace_back("divType", optionalText(n.divType));
    return out;
}

Json writeNodes(const TemplateNodes& nodes) {
    Json out = Json::array();
    auto& list = out.get_ref<Json::array_t&>();
    list.reserve(nodes.size());
    // Siblings share their parent: its written form is made once.
    const Json* lastParent = nullptr;
    Json written;
    for (const auto& node : nodes) {
        // An empty pointer is written as null, so the nodes after it keep their positions in the
        // list.
        if (!node) {
            list.emplace_back();
            continue;
        }
        // Compares addresses, not contents. Siblings from one read point to the same parent value,
        // so the comparison is cheap and the flattened form is reused; a node with another parent
        // in the same list causes a new one to be made.
        if (node->parent && node->parent.get() != lastParent) {
            lastParent = node->parent.get();
            written = flatParent(*node->parent);
        }
        list.push_back(writeNode(*node, node->parent ? &written : nullptr));
    }
    return out;
}

// Searches depth first: a node is tested before its children, and its whole subtree before the
// next sibling, so the first match in document order wins. A node that lacks the member never
// matches. The returned pointer shares the node with the tree, so a change through it is seen
// there.
TemplateNode findNode(const TemplateNodes& nodes, std::string_view wanted,
                      const std::optional<std::string> TemplateElementChild::*member) {
    for (const auto& node : nodes) {
        if (!node) continue;
        if ((*node).*member == wanted) return node;
        if (!node->childs.empty())
            if (TemplateNode found = findNode(node->childs, wanted, member)) return found;
    }
    return nullptr;
}

void sortBySort(TemplateNodes& nodes) {
    // A missing sort and an empty pointer both count as 0. Children with the sorts 2, none and 1
    // therefore end up as none, 1, 2, and a negative sort comes before the unsorted ones.
    const auto before = [](const TemplateNode& a, const TemplateNode& b) {
        return (a ? a->sort.value_or(0) : 0) < (b ? b->sort.value_or(0) : 0);
    };
    // The form sorts on every refresh: a list already in order is left as it is.
    if (std::is_sorted(nodes.begin(), nodes.end(), before)) return;
    // A stable sort keeps nodes with equal sort in the order they had, which matters because all
    // nodes without a sort compare equal.
    std::stable_sort(nodes.begin(), nodes.end(), before);
}

// The comparison is exact and case-sensitive. A missing type belongs to no group, so the
// predicates built on this answer false for such a node.
bool typeIn(const std::optional<std::string>& type, std::initializer_list<std::string_view> kinds) {
    if (!type) return false;
    return std::find(kinds.begin(), kinds.end(), std::string_view(*type)) != kinds.end();
}

// Returns a full copy, so the record that stores it does not depend on the caller's JSON.
Json wholeObject(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    return json;
}

} // namespace HIS_LOCAL
} // namespace

// Asks the hook on every call and keeps nothing, so the labels are chosen by the language in force
// at that moment and not by the one at reading time.
std::string templateLanguage() { return ExtensionHooks::language(); }

std::optional<CodedTextType> codedTextTypeFromString(std::string_view name) {
    // The match is exact, including case: "buttonGroup" gives index 2, while "buttongroup" gives
    // nothing.
    for (std::size_t i = 0; i < std::size(HIS_LOCAL::kCodedTextNames); ++i)
        if (HIS_LOCAL::kCodedTextNames[i] == name) return static_cast<CodedTextType>(i);
    return std::nullopt;
}

std::string_view codedTextTypeName(CodedTextType type) {
    return HIS_LOCAL::kCodedTextNames[static_cast<std::size_t>(type)];
}

// --- TemplateLocalized, TemplateValidator

void TemplateLocalized::describe(Schema<TemplateLocalized>& s) {
    s.field("id", &TemplateLocalized::id).field("value", &TemplateLocalized::value);
}
HIS_RECORD_DEFAULTS(TemplateLocalized)

void TemplateValidator::describe(Schema<TemplateValidator>& s) {
    using V = TemplateValidator;
    s.field("min", &V::min).field("minOp", &V::minOp).field("max", &V::max).field("maxOp", &V::maxOp);
}
HIS_RECORD_DEFAULTS(TemplateValidator)

bool TemplateValidator::isInRange(double number) const {
    // A bound takes part only if both its number and its operator are present, and an operator
    // other than the two tested for that side is ignored. With min 1 and ">" and max 5 and "<=", 1
    // is refused, 1.5 and 5 are accepted and 5.1 is refused.
    if (min && minOp) {
        if (*minOp == ">=" && number < *min) return false;
        if (*minOp == ">" && !(number > *min)) return false;
    }
    if (max && maxOp) {
        if (*maxOp == "<=" && number > *max) return false;
        if (*maxOp == "<" && !(number < *max)) return false;
    }
    return true;
}

std::string TemplateValidator::toString() const {
    // A missing bound appears as the word null. The text gives the numbers alone and does not tell
    // whether the bounds themselves are allowed.
    return "Value must be between " + (min ? decimalText(*min) : std::string("null")) + " and " +
           (max ? decimalText(*max) : std::string("null"));
}

// --- Template

Template::Template(std::optional<std::string> id_, std::optional<std::string> name_) : name(std::move(name_)) {
    // The id belongs to a base class and so cannot stand in the initializer list of this
    // constructor.
    id = std::move(id_);
}

void Template::describe(Schema<Template>& s) {
    using T = Template;
    HIS_LOCAL::strictTemplateAudit(s);
    s.field("name", &T::name)
        .field("abv", &T::abv)
        .field("description", &T::description)
        .field("isRequired", &T::isRequired)
        .field("openehrTemplateId", &T::openehrTemplateId)
        .field("version", &T::version)
        .field("language", &T::language)
        .field("languages", &T::languages)
        .field("treeId", &T::treeId)
        .field("treeName", &T::treeName)
        .field("localizedName", &T::localizedName)
        .field("rmType", &T::rmType)
        .field("nodeId", &T::nodeId)
        .field("localizedNames", &T::localizedNames)
        .field("localizedDescriptions", &T::localizedDescriptions)
        .field("isEmd", &T::isEmd);
    // A record without this key gets an empty list instead of no list. These two lines have to
    // follow the field calls above, since fieldFor looks up a key that must already be registered.
    s.fieldFor("localizedNames")->onMissing = [](T& r) { r.localizedNames.emplace(); };
    s.fieldFor("localizedDescriptions")->onMissing = [](T& r) { r.localizedDescriptions.emplace(); };
}
HIS_RECORD_DEFAULTS(Template)

std::optional<std::string> Template::getName() const {
    // Tries the entry for the current language first. A missing list and a list without that
    // language both lead to the plain name.
    if (localizedNames)
        if (auto found = HIS_LOCAL::localized(*localizedNames, templateLanguage())) return found;
    return name;
}

std::optional<std::string> Template::getDescription() const {
    // Unlike getName, this has no fallback: when no entry matches the language, the plain
    // description member is not used and the result is nothing.
    if (!localizedDescriptions) return std::nullopt;
    return HIS_LOCAL::localized(*localizedDescriptions, templateLanguage());
}

// --- Show-if rules

TemplateElementChildCondition TemplateElementChildCondition::fromJson(std::string_view text) {
    // Text that does not parse, or parses to something other than a map, gives a default rule and
    // no exception, so a bad rule does not stop the tree from being read.
    const JsonParsed parsed = parseJsonLimited(text);
    if (!parsed.ok() || !parsed.value.is_object()) return {};
    return fromObject(parsed.value);
}

TemplateElementChildCondition TemplateElementChildCondition::fromObject(const Json& rule) {
    TemplateElementChildCondition c;
    if (!rule.is_object()) return c;
    const auto key = rule.find("key");
    // A missing or null key becomes empty text, a string is taken as it is, and any other value is
    // turned into its text form.
    c.key = key == rule.end() || key->is_null() ? std::string() : key->is_string() ? key->get<std::string>()
                                                                                   : textForm(*key);
    const auto operation = rule.find("operation");
    // A rule that names no operation compares for equality. The check function applies the same
    // default when the operation is empty.
    if (operation == rule.end() || operation->is_null()) {
        c.operation = EnumOperation::eq;
    } else {
        // Case does not matter and the prefix is optional: "EnumOperation.EQ" is lowered to
        // "enumoperation.eq", loses its first 14 characters and leaves "eq". The length of the
        // unlowered prefix can be used because lowering keeps lengths.
        std::string name = HIS_LOCAL::lowered(textForm(*operation));
        // The written form names the enumeration too.
        if (name.starts_with(HIS_LOCAL::lowered(std::string(HIS_LOCAL::kOperationPrefix))))
            name.erase(0, HIS_LOCAL::kOperationPrefix.size());
        c.operation = enumOperationFromString(name);
    }
    const auto value = rule.find("value");
    // The operand keeps its JSON kind here and becomes text when the rule is checked. A missing
    // one is stored as empty text, not as null.
    c.value = value == rule.end() || value->is_null() ? Json("") : *value;
    return c;
}

Json TemplateElementChildCondition::toJson() const {
    Json out = Json::object();
    auto& e = objectEntries(out);
    e.emplace_back("key", HIS_LOCAL::optionalText(key));
    e.emplace_back("operation", operation ? Json(std::string(HIS_LOCAL::kOperationPrefix) +
                                                 std::string(enumOperationName(*operation)))
                                          : Json());
    e.emplace_back("value", value ? *value : Json());
    return out;
}

// Answers whether the rule holds for the values of a form. The path and the node are those of the
// deciding element, which the caller has to find; without either the rule cannot be judged and
// counts as fulfilled.
bool TemplateElementChildCondition::check(const std::optional<std::string>& path, const TemplateElementChild* node,
                                          const Json& values) const {
    if (!path || !node) return true;
    // This local key hides the member of the same name; the lookup starts from the given path. In
    // the flat form a coded value and a quantity are spread over several entries, so a quantity at
    // "a/b" is looked up as "a/b|magnitude" and a coded text there as "a/b|code".
    std::string key = *path;
    if (HIS_LOCAL::typeIn(node->type, {"DV_CODED_TEXT", "DV_ORDINAL", "CODE_PHRASE"})) key += "|code";
    else if (node->type == "DV_QUANTITY") key += "|magnitude";
    const Json* deciding = nullptr;
    if (values.is_object()) {
        // An entry holding null is treated like a missing one: in both cases there is no deciding
        // value.
        const auto it = values.find(key);
        if (it != values.end() && !it->is_null()) deciding = &*it;
    }
    // Both sides are compared as text, and the word null stands for a missing side. An equality
    // rule with the operand "null" therefore holds while the element has no value.
    const std::string operand = value ? textForm(*value) : std::string("null");
    // The li operation looks for the operand inside the value, so an empty operand is found in any
    // value that is present. The inn operation asks just whether there is a value and ignores the
    // operand. Operations without a case here count as fulfilled.
    switch (operation.value_or(EnumOperation::eq)) {
    case EnumOperation::eq: return (deciding ? textForm(*deciding) : std::string("null")) == operand;
    case EnumOperation::li: return deciding && textForm(*deciding).find(operand) != std::string::npos;
    case EnumOperation::inn: return deciding != nullptr;
    default: return true;
    }
}

// --- TemplateElementChild

TemplateNode TemplateElementChild::fromJson(const Json& json, int nestedLevel, SharedJson parent,
                                            std::optional<std::string> parentAbv) {
    // Makes the one copy that the whole subtree then points into, so the caller's JSON may be
    // changed or destroyed afterwards. Callers that already hold a shared document should use
    // fromShared and avoid the copy.
    const auto owner = std::make_shared<const Json>(json);
    return fromShared(owner, *owner, nestedLevel, std::move(parent), std::move(parentAbv));
}

// Builds a node without copying JSON. The json must lie inside the document that owner holds,
// since the nodes below keep pointers to it and owner is what keeps it alive.
TemplateNode TemplateElementChild::fromShared(const SharedJson& owner, const Json& json, int nestedLevel,
                                              SharedJson parent, std::optional<std::string> parentAbv) {
    auto node = std::make_shared<TemplateElementChild>();
    // Level and parentAbv are set before the members are read, because readNodeInto derives the
    // values for the children from them.
    node->nestedLevel = nestedLevel;
    node->parent = std::move(parent);
    node->parentAbv = std::move(parentAbv);
    HIS_LOCAL::readNodeInto(*node, owner, json);
    return node;
}

Json TemplateElementChild::toJson() const { return HIS_LOCAL::writeNode(*this, nullptr); }

std::string TemplateElementChild::getLabel() const {
    // A localized name that is present but empty still wins over the plain name.
    if (localizedName) return *localizedName;
    return name.value_or("");
}

// Makes one more occurrence of a repeatable node. The same index goes to the whole subtree, while
// the parent pointer keeps referring to the same JSON as in the original.
TemplateElementChild TemplateElementChild::copyWithIndex(int n) const {
    TemplateElementChild copy = *this;
    copy.index = n;
    copy.count = 0;
    // The plain copy above took over pointers to the original children. They are dropped and
    // replaced by recursive copies, as otherwise a change in one occurrence would show in the
    // other.
    copy.childs.clear();
    copy.childs.reserve(childs.size());
    for (const auto& child : childs)
        copy.childs.push_back(child ? std::make_shared<TemplateElementChild>(child->copyWithIndex(n)) : nullptr);
    return copy;
}

// Sorts the stored children in place and returns a reference to them, so it changes the node and
// the reference lasts no longer than the node. Deeper levels are not sorted.
TemplateNodes& TemplateElementChild::getSortedChildren() {
    HIS_LOCAL::sortBySort(childs);
    return childs;
}

// Lays the children out as a grid of rows and columns in two passes: the first finds the size, the
// second places the nodes. Free cells hold empty pointers, so users of the grid must test a cell
// first.
std::vector<TemplateNodes> TemplateElementChild::getTableChilds() const {
    int rows = 0;
    int columns = 0;
    for (const TemplateNode& child : childs) {
        if (!child) continue;
        if (child->row) rows = std::max(rows, *child->row);
        if (child->column) columns = std::max(columns, *child->column);
    }
    // Positions count from 0, hence the extra one: a highest row of 1 and a highest column of 2
    // give a grid of 2 by 3. Without children the result is one row with one empty cell.
    std::vector<TemplateNodes> grid(std::size_t(rows) + 1, TemplateNodes(std::size_t(columns) + 1));
    for (const TemplateNode& child : childs) {
        // A child without a column has no place in the table and is left out, as is one with a
        // negative position, which would index outside the grid. A missing row means row 0.
        if (!child || !child->column || *child->column < 0 || child->row.value_or(0) < 0) continue;
        TemplateNodes& line = grid[std::size_t(child->row.value_or(0))];
        TemplateNode& cell = line[std::size_t(*child->column)];
        // A child that has no row of its own does not displace a node already in the cell, while
        // one with an explicit row replaces whatever is there. For two explicit children in the
        // same cell the later one stays.
        if (!child->row && cell) continue;
        cell = child;
    }
    return grid;
}

// A missing or non-numeric min counts as 0, so such a node is optional.
bool TemplateElementChild::isRequired() const { return HIS_LOCAL::numberOf(min).value_or(0) > 0; }

bool TemplateElementChild::isCanBeMultiple() const {
    // A max of -1 means no upper limit and answers true, as does 2 or more. A missing max is taken
    // as 0 and so does not allow repetition.
    const double m = HIS_LOCAL::numberOf(max).value_or(0);
    return m == -1 || m > 1;
}

bool TemplateElementChild::isClusterParent() const { return HIS_LOCAL::typeIn(type, {"CLUSTER", "SECTION"}); }

// Includes both types of isClusterParent and adds further container types, so a node that passes
// there passes here too.
bool TemplateElementChild::isCluster() const {
    return HIS_LOCAL::typeIn(type, {"CLUSTER", "OBSERVATION", "ITEM_TREE", "EVALUATION", "SECTION"});
}

bool TemplateElementChild::renderClusterLabelBorder() const {
    return HIS_LOCAL::typeIn(type, {"CLUSTER", "EVALUATION"});
}

bool TemplateElementChild::isExternalMultiSelect() const {
    // The type alone is not enough: the value set link must also be present and not empty.
    return codedTextType == CodedTextType::multiSelect && valueSetLink && !valueSetLink->empty();
}

bool TemplateElementChild::canShowDiagnoseDialog() const {
    if (!valueSetLink) return false;
    // This name is searched anywhere in the link and with exact case, whereas the two names below
    // must be the whole link in any case. So "ICD9" passes and "icd9-x" does not.
    if (valueSetLink->find("Drg8") != std::string::npos) return true;
    const std::string lower = HIS_LOCAL::lowered(*valueSetLink);
    return lower == "icdall" || lower == "icd9";
}

bool TemplateElementChild::isFillable() const {
    // These are the types that hold a value of their own. The container types listed in isCluster
    // are absent, and a node without a type is not fillable.
    return HIS_LOCAL::typeIn(type, {"STRING", "DV_TEXT", "DV_DATE", "DV_DATE_TIME", "DV_DURATION", "DV_BOOLEAN",
                                    "DV_CODED_TEXT", "DV_ORDINAL", "CODE_PHRASE", "LINK", "DV_EHR_URI", "DV_URI",
                                    "DV_MULTIMEDIA", "LONG", "DV_COUNT", "DV_QUANTITY", "DV_PROPORTION", "DV_TIME",
                                    "REFERENCE_RANGE", "DV_IDENTIFIER", "ISM_TRANSITION", "DV_STATE"});
}

// --- TemplateElement

void TemplateElement::describe(Schema<TemplateElement>& s) {
    using E = TemplateElement;
    // The "childs" entry has a writer but no reader, because reading nodes needs the shared
    // document that a field reader does not get. Calling readFields alone thus leaves the children
    // empty; fromJson and fromShared add them.
    s.field("id", &E::id)
        .field("name", &E::name)
        .field("description", &E::description)
        .field("isRequired", &E::isRequired)
        .field("localizedName", &E::localizedName)
        .custom("childs", nullptr, [](const E& e, Json& out) {
            out = HIS_LOCAL::writeNodes(e.childs);
            return true;
        });
}

TemplateElement TemplateElement::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    const auto childs = json.find("childs");
    // Without children nothing has to point into the JSON, so the copy is spared. A "childs" of
    // the wrong kind is deliberately not caught here: it goes on to fromShared, where readNodes
    // reports it.
    if (childs == json.end() || childs->is_null() || (childs->is_array() && childs->empty())) {
        TemplateElement e;
        readFields(json, e);
        return e;
    }
    return fromShared(std::make_shared<const Json>(json));
}

// Reads a tree against a document the caller already shares, with no copy. The nodes that have a
// parent keep that document alive even after the caller lets go of it.
TemplateElement TemplateElement::fromShared(const SharedJson& json) {
    if (!json || !json->is_object())
        throw RecordReadError(kRecordName, "", "object", json ? jsonKindName(*json) : std::string("nothing"));
    TemplateElement e;
    readFields(*json, e);
    const auto childs = json->find("childs");
    // Children are read after the plain fields and from the same document, so their parent
    // pointers share ownership with the argument.
    if (childs != json->end() && !childs->is_null()) e.childs = HIS_LOCAL::readNodes(json, *childs, kRecordName);
    return e;
}

Json TemplateElement::toJson() const { return writeFields(*this); }

TemplateNodes& TemplateElement::getSortedChildren() {
    HIS_LOCAL::sortBySort(childs);
    return childs;
}

// Looks in the list it is given, not in a stored tree, and returns an empty pointer when no node
// at any depth has the path.
TemplateNode TemplateElement::findByAqlPath(std::string_view aqlPath, const TemplateNodes& nodes) {
    return HIS_LOCAL::findNode(nodes, aqlPath, &TemplateElementChild::aqlPath);
}

TemplateNode TemplateElement::findChildByAbv(std::string_view abv, const TemplateNodes& nodes) {
    return HIS_LOCAL::findNode(nodes, abv, &TemplateElementChild::abv);
}

// --- Inputs

void TemplateElementInputCode::describe(Schema<TemplateElementInputCode>& s) {
    using C = TemplateElementInputCode;
    s.field("value", &C::value)
        .field("label", &C::label)
        .field("ordinal", &C::ordinal)
        .field("precision", &C::precision)
        .field("range", &C::range)
        .field("length", &C::length)
        .field("allowedValues", &C::allowedValues)
        .field("pattern", &C::pattern)
        .field("temporal", &C::temporal)
        .field("localizedLabels", &C::localizedLabels)
        .field("localizedDescriptions", &C::localizedDescriptions);
}
HIS_RECORD_DEFAULTS(TemplateElementInputCode)

std::optional<std::string> TemplateElementInputCode::getLabel() const {
    // Falls back to the plain label when the language has no entry. The description below has no
    // such fallback.
    if (auto found = HIS_LOCAL::localized(localizedLabels, templateLanguage())) return found;
    return label;
}

std::optional<std::string> TemplateElementInputCode::getDescription() const {
    return HIS_LOCAL::localized(localizedDescriptions, templateLanguage());
}

void TemplateElementInput::describe(Schema<TemplateElementInput>& s) {
    using I = TemplateElementInput;
    HIS_LOCAL::templateAudit(s);
    // An input without an id gets an empty one, so code that reads the id afterwards finds a
    // value.
    s.fieldFor("id")->onMissing = [](I& r) { r.id = std::string(); };
    s.field("suffix", &I::suffix)
        .field("type", &I::type)
        .field("terminology", &I::terminology)
        .field("defaultValue", &I::defaultValue)
        .field("listOpen", &I::listOpen)
        .field("precision", &I::precision)
        .field("range", &I::range)
        .field("length", &I::length)
        .field("allowedValues", &I::allowedValues)
        .field("pattern", &I::pattern)
        .field("temporal", &I::temporal)
        .field("codes", &I::codes);
}
HIS_RECORD_DEFAULTS(TemplateElementInput)

std::vector<DropdownItem> TemplateElementInput::convertToDropdownItems() const {
    // Gives one item per code, in the same order. Label and description are fixed in the language
    // current at the time of the call, so the items have to be made again after a change of
    // language.
    std::vector<DropdownItem> out;
    out.reserve(codes.size());
    for (const auto& code : codes) {
        std::optional<QString> value;
        // A missing value stays missing and does not become empty text, unlike the label and the
        // description, which do.
        if (code.value) value = QString::fromStdString(*code.value);
        out.emplace_back(QString::fromStdString(code.getLabel().value_or("")), std::move(value),
                         QString::fromStdString(code.getDescription().value_or("")));
    }
    return out;
}

void TemplateInput::describe(Schema<TemplateInput>& s) {
    using I = TemplateInput;
    s.field("localizedNames", &I::localizedNames)
        .field("localizedDescriptions", &I::localizedDescriptions)
        .field("annotations", &I::annotations)
        .field("inputs", &I::inputs);
}

TemplateInput TemplateInput::fromJson(const Json& json) {
    TemplateInput r = readRecord<TemplateInput>(json);
    // The map is derived from the list after the schema has read it, so a TemplateInput filled in
    // another way has no English fallback in getLabel. If an id occurs twice the last entry stands
    // in the map, and an entry without an id goes under the empty key.
    for (const auto& entry : r.localizedNames) r.languageMap[entry.id.value_or("")] = entry.value.value_or("");
    return r;
}

Json TemplateInput::toJson() const { return writeFields(*this); }

std::optional<std::string> TemplateInput::getLabel() const {
    // The order is the current language, then English from the map built by fromJson, then
    // nothing.
    if (auto found = HIS_LOCAL::localized(localizedNames, templateLanguage())) return found;
    const auto en = languageMap.find("en");
    if (en == languageMap.end()) return std::nullopt;
    return en->second;
}

std::optional<std::string> TemplateInput::getDescription() const {
    return HIS_LOCAL::localized(localizedDescriptions, templateLanguage());
}

// Reads a map of templates in which one entry serves two purposes: as an element tree and as an
// input description. Both lists get the same keys in the same order, and raw keeps the whole map,
// including entries that neither list takes.
TemplateGrouped TemplateGrouped::fromJson(const Json& json) {
    TemplateGrouped r;
    r.raw = HIS_LOCAL::wholeObject(json, kRecordName);
    // One copy for all trees of the map. The nodes under every key point into it, so a separate
    // copy per entry is not needed.
    const auto shared = std::make_shared<const Json>(json);
    for (const auto& [key, entry] : shared->get_ref<const Json::object_t&>()) {
        if (!entry.is_object()) continue;  // neither a tree nor an input description
        try {
            TemplateElement element;
            readFields(entry, element);
            const auto childs = entry.find("childs");
            if (childs != entry.end() && !childs->is_null())
                element.childs = HIS_LOCAL::readNodes(shared, *childs, TemplateElement::kRecordName);
            r.elements.emplace_back(key, std::move(element));
            r.inputs.emplace_back(key, TemplateInput::fromJson(entry));
        } catch (const RecordReadError& e) {
            // Puts the map key before the inner one: a failure at "sort" in the entry "a" is
            // reported as "a.sort", and a failure of the entry itself, which has an empty key, as
            // "a".
            throw RecordReadError(kRecordName, key + (e.key().empty() ? "" : "." + e.key()), e.expected(), e.actual());
        }
    }
    return r;
}

// --- Results and catalogue records

TemplateResult TemplateResult::fromJson(const Json& json) {
    TemplateResult r;
    r.raw = HIS_LOCAL::wholeObject(json, kRecordName);
    return r;
}

// Tells just whether the key exists. It is also true for a null or an empty list, where
// firstResult returns no result, so the two must not be used interchangeably.
bool TemplateResult::holds(std::string_view templateId) const { return raw.contains(templateId); }

// A missing key, a null and an empty list all mean that there is no result and give a null
// pointer; a value of the wrong shape throws. The pointer leads into raw and is valid only while
// this record lives and raw is unchanged.
const Json* TemplateResult::firstResult(std::string_view templateId) const {
    const auto it = raw.find(templateId);
    if (it == raw.end() || it->is_null()) return nullptr;
    const std::string key(templateId);
    if (!it->is_array()) throw RecordReadError(kRecordName, key, "list", jsonKindName(*it));
    if (it->empty()) return nullptr;
    const Json& first = it->front();
    if (!first.is_object()) throw RecordReadError(kRecordName, key, "list of maps", jsonKindName(first));
    return &first;
}

void EncounterTemplate::describe(Schema<EncounterTemplate>& s) {
    using E = EncounterTemplate;
    HIS_LOCAL::templateAudit(s);
    s.required("id", &BaseTableId::id);
    s.field("name", &E::name)
        .field("abv", &E::abv)
        .field("description", &E::description)
        .field("templateId", &E::templateId)
        .field("version", &E::version)
        .field("language", &E::language)
        .field("languages", &E::languages)
        .field("treeId", &E::treeId)
        .field("treeName", &E::treeName)
        .field("localizedName", &E::localizedName)
        .field("rmType", &E::rmType)
        .field("nodeId", &E::nodeId)
        .field("localizedNames", &E::localizedNames)
        .field("localizedDescriptions", &E::localizedDescriptions);
}
HIS_RECORD_DEFAULTS(EncounterTemplate)

std::optional<std::string> EncounterTemplate::getName() const {
    // The list itself is not optional here, so an empty one simply has no match and leads to the
    // plain name.
    if (auto found = HIS_LOCAL::localized(localizedNames, templateLanguage())) return found;
    return name;
}

EncounterTemplateGrouped EncounterTemplateGrouped::fromJson(const Json& json) {
    EncounterTemplateGrouped r;
    r.raw = keepObject(json, kRecordName);
    for (auto it = r.raw.begin(); it != r.raw.end(); ++it) {
        if (!it->is_array()) continue;  // not a group
        try {
            r.groups.emplace_back(it.key(), JsonCodec<std::vector<EncounterTemplate>>::read(*it));
        } catch (const JsonTypeMismatch& m) {
            // The group's key is put into the error, since the mismatch raised by the codec does
            // not say which group it came from.
            throw RecordReadError(kRecordName, it.key(), m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
        }
    }
    return r;
}

void SpecialtyTemplateItem::describe(Schema<SpecialtyTemplateItem>& s) {
    using S = SpecialtyTemplateItem;
    // The "childs" key is bound to a fixed null, whatever the item holds.
    HIS_LOCAL::templateAudit(s);
    s.field("locationId", &S::locationId)
        .field("organizationId", &S::organizationId)
        .field("childId", &S::childId)
        .field("sort", &S::sort)
        .field("speciality", &S::speciality)
        .field("isDefault", &S::isDefault)
        .field("isTemplate", &S::isTemplate)
        .field("name", &S::name)
        .derived("childs", [](const S&) { return Json(); });
}
HIS_RECORD_DEFAULTS(SpecialtyTemplateItem)

void OpenEhrForm::describe(Schema<OpenEhrForm>& s) {
    using F = OpenEhrForm;
    HIS_LOCAL::templateAudit(s);
    s.required("id", &BaseTableId::id);
    s.field("name", &F::name)
        .field("description", &F::description)
        .field("templates", &F::templates)
        .readOnly("collectionType", &F::collectionType);
}
HIS_RECORD_DEFAULTS(OpenEhrForm)

Json OpenEhrForm::toViewJson() const {
    // Starts from the ordinary JSON and adds the collection type, which the schema declares as
    // read-only; a missing one is written as null.
    Json out = toJson();
    out["collectionType"] = HIS_LOCAL::optionalText(collectionType);
    return out;
}

void TemplateLibrary::describe(Schema<TemplateLibrary>& s) {
    using L = TemplateLibrary;
    HIS_LOCAL::strictTemplateAudit(s);
    s.field("name", &L::name)
        .field("description", &L::description)
        .field("templateId", &L::templateId)
        .field("practitionerId", &L::practitionerId)
        .field("data", &L::data);
}
HIS_RECORD_DEFAULTS(TemplateLibrary)

LcOpenErhFullTemplate LcOpenErhFullTemplate::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    LcOpenErhFullTemplate r;
    const auto part = [&](const char* key) -> const Json* {
        const auto it = json.find(key);
        return it == json.end() || it->is_null() ? nullptr : &*it;
    };
    // Runs a nested reader and renames its error to this record: a failure at "id" inside the
    // template is reported as "template.id". The kind of each part is checked before the call, so
    // that error carries the name of the part directly.
    const auto nested = [&](const char* key, auto read) {
        try {
            read();
        } catch (const RecordReadError& e) {
            throw RecordReadError(kRecordName, std::string(key) + (e.key().empty() ? "" : "." + e.key()), e.expected(),
                                  e.actual());
        }
    };
    if (const Json* t = part("template")) {
        if (!t->is_object()) throw RecordReadError(kRecordName, "template", "object", jsonKindName(*t));
        nested("template", [&] { r.templateRecord = Template::fromJson(*t); });
    }
    if (const Json* v = part("values")) {
        if (!v->is_object()) throw RecordReadError(kRecordName, "values", "map", jsonKindName(*v));
        r.values = *v;
    }
    if (const Json* e = part("templateElement")) {
        if (!e->is_object()) throw RecordReadError(kRecordName, "templateElement", "object", jsonKindName(*e));
        nested("templateElement", [&] { r.templateElement = TemplateElement::fromJson(*e); });
    }
    if (const Json* i = part("inputs")) {
        if (!i->is_object()) throw RecordReadError(kRecordName, "inputs", "map", jsonKindName(*i));
        // Walks the map in its stored order and appends to a list, so the order of the inputs is
        // kept when toJson writes them again.
        for (const auto& [key, input] : i->get_ref<const Json::object_t&>()) {
            if (!input.is_object()) throw RecordReadError(kRecordName, "inputs." + key, "object", jsonKindName(input));
            nested("inputs", [&] { r.inputs.emplace_back(key, TemplateInput::fromJson(input)); });
        }
    }
    return r;
}

Json LcOpenErhFullTemplate::toJson() const {
    Json out = Json::object();
    auto& e = objectEntries(out);
    e.emplace_back("template", templateRecord ? templateRecord->toJson() : Json());
    e.emplace_back("values", values);
    e.emplace_back("templateElement", templateElement ? templateElement->toJson() : Json());
    Json inputsJson = Json::object();
    auto& entries = objectEntries(inputsJson);
    entries.reserve(inputs.size());
    for (const auto& [key, input] : inputs) {
        // The test compares addresses, so the loop has to bind its entries by reference. With the
        // keys a, b, a the third entry is not the one that findKeyed returns for a and is skipped.
        // This is needed because appending does not reject an equal key.
        if (findKeyed(inputs, key) != &input) continue;  // a repeated key: the first one stands
        entries.emplace_back(key, input.toJson());
    }
    e.emplace_back("inputs", std::move(inputsJson));
    return out;
}

// --- AQL answers

namespace {
namespace HIS_LOCAL {

// A text of a cell's object; a number or a flag as its text; nothing for anything else.
std::optional<std::string> cellText(const Json& value) {
    // The number 5 gives "5" and true gives "true". A null, a list or a map gives nothing, so no
    // JSON structure ends up where a plain text is expected.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

std::optional<std::string> memberText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return cellText(*it);
}

// Reads a count from the answer's meta map and never fails: no meta, no such key, a text or a
// fraction all give 0. The result is never negative.
std::int64_t wholeMetaNumber(const std::optional<Json>& meta, const char* key) {
    if (!meta || !meta->is_object()) return 0;
    const auto it = meta->find(key);
    if (it == meta->end()) return 0;
    // Must come before the integer test, which is also true for unsigned numbers. A count beyond
    // the signed range would turn negative in the conversion, so it is cut to the largest signed
    // value.
    if (it->is_number_unsigned()) {
        const auto n = it->get<std::uint64_t>();
        constexpr auto most = std::numeric_limits<std::int64_t>::max();
        return n > std::uint64_t(most) ? most : std::int64_t(n);
    }
    if (it->is_number_integer()) return std::max<std::int64_t>(0, it->get<std::int64_t>());
    return 0;
}

} // namespace HIS_LOCAL
} // namespace

// Brings the possible shapes of a cell to one item. A null gives an empty item, and a map gives
// its value, type and code, where a part of the wrong kind is left empty without an error.
OpenEhrAqlResponseItem OpenEhrAqlResponseItem::fromJson(const Json& cell) {
    if (cell.is_null()) return {};
    if (cell.is_object()) {
        OpenEhrAqlResponseItem item;
        item.value = HIS_LOCAL::memberText(cell, "value");
        if (const auto t = cell.find("_type"); t != cell.end() && t->is_string()) item.type = t->get<std::string>();
        // The code sits one level down: a cell with defining_code {"code_string": "x"} gets the
        // code "x". A defining_code that is not a map is ignored.
        if (const auto d = cell.find("defining_code"); d != cell.end() && d->is_object())
            if (const auto c = d->find("code_string"); c != d->end() && c->is_string()) item.code = c->get<std::string>();
        return item;
    }
    // A bare text has no type of its own and is labelled DV_TEXT. Numbers, flags and lists get the
    // same label below, with their JSON as the text, so 5 becomes "5".
    if (cell.is_string()) return {cell.get<std::string>(), std::string("DV_TEXT"), std::nullopt};
    return {cell.dump(), std::string("DV_TEXT"), std::nullopt};
}

Json OpenEhrAqlResponseItem::toJson() const {
    Json out = Json::object();
    auto& e = objectEntries(out);
    // The keys are those of the item and not of the answer's cell: the type is written as "type"
    // although fromJson reads it from "_type".
    e.emplace_back("value", HIS_LOCAL::optionalText(value));
    e.emplace_back("type", HIS_LOCAL::optionalText(type));
    e.emplace_back("code", HIS_LOCAL::optionalText(code));
    return out;
}

OpenEhrAqlResponseRowItem OpenEhrAqlResponseRowItem::fromJson(const Json& row) {
    if (!row.is_array()) throw RecordReadError(kRecordName, "", "list", jsonKindName(row));
    OpenEhrAqlResponseRowItem r;
    r.items.reserve(row.size());
    // Every cell yields an item, even a null one, so an index into items is the position of the
    // cell in the row. The itemAt function depends on that.
    for (const auto& cell : row) r.items.push_back(OpenEhrAqlResponseItem::fromJson(cell));
    return r;
}

Json OpenEhrAqlResponseRowItem::toJson() const {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item.toJson());
    Json out = Json::object();
    objectEntries(out).emplace_back("items", std::move(list));
    return out;
}

const OpenEhrAqlResponseItem* OpenEhrAqlResponseRowItem::itemAt(std::size_t position) const {
    // A position past the end gives a null pointer, which callers must test. Otherwise the pointer
    // leads into items and is lost when that list changes.
    return position < items.size() ? &items[position] : nullptr;
}

// Strict about the parts and lenient about their contents: a meta, q, columns or rows of the wrong
// kind throws, while a single bad column or row is logged and dropped and the rest is kept.
OpenEhrAqlResponse OpenEhrAqlResponse::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    OpenEhrAqlResponse r;
    const auto present = [&](const char* key) -> const Json* {
        const auto it = json.find(key);
        return it == json.end() || it->is_null() ? nullptr : &*it;
    };
    if (const Json* meta = present("meta")) {
        if (!meta->is_object()) throw RecordReadError(kRecordName, "meta", "map", jsonKindName(*meta));
        r.meta = *meta;
    }
    if (const Json* q = present("q")) {
        if (!q->is_string()) throw RecordReadError(kRecordName, "q", "text", jsonKindName(*q));
        r.q = q->get<std::string>();
    }
    if (const Json* columns = present("columns")) {
        if (!columns->is_array()) throw RecordReadError(kRecordName, "columns", "list", jsonKindName(*columns));
        for (const auto& column : *columns) {
            if (column.is_object()) r.columns.push_back(column);
            else diag::print("AQL answer: a column that is not a map is left out: " + column.dump());
        }
    }
    if (const Json* rows = present("rows")) {
        if (!rows->is_array()) throw RecordReadError(kRecordName, "rows", "list", jsonKindName(*rows));
        for (const auto& row : *rows) {
            // A row can be long, so the log shows no more than the first 200 bytes of it. Rows
            // after a dropped one move up, so an index into rows may differ from the position in
            // the answer.
            if (row.is_array()) r.rows.push_back(OpenEhrAqlResponseRowItem::fromJson(row));
            else diag::print("AQL answer: a row that is not a list is left out: " + row.dump().substr(0, 200));
        }
    }
    return r;
}

// Missing meta and q are written as null and missing lists as []. Rows come out as maps with an
// "items" list, not as the bare lists that fromJson takes.
Json OpenEhrAqlResponse::toJson() const {
    Json out = Json::object();
    auto& e = objectEntries(out);
    e.emplace_back("meta", meta ? *meta : Json());
    e.emplace_back("q", HIS_LOCAL::optionalText(q));
    Json columnList = Json::array();
    for (const auto& column : columns) columnList.push_back(column);
    e.emplace_back("columns", std::move(columnList));
    Json rowList = Json::array();
    for (const auto& row : rows) rowList.push_back(row.toJson());
    e.emplace_back("rows", std::move(rowList));
    return out;
}

std::int64_t OpenEhrAqlResponse::resultSize() const { return HIS_LOCAL::wholeMetaNumber(meta, "resultsize"); }
std::int64_t OpenEhrAqlResponse::fetch() const { return HIS_LOCAL::wholeMetaNumber(meta, "fetch"); }

} // namespace his
