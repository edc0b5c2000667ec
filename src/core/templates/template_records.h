#pragma once

// Records of the clinical templates: the openEHR template model (header, element tree, input
// descriptions and limits), the template catalogue records and the template library; the system's
// own archetype records are in archetype_records.h.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/form/enum_operation.h"
#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/value_label_items.h"
#include "core/templates/archetype_records.h"

namespace his {

// A JSON value shared by the nodes read from it; a node's `parent` points into the tree it was
// read from instead of holding a copy.
using SharedJson = std::shared_ptr<const Json>;

// Entries keyed by text, in the order of the reply.
template <class T> using KeyedList = std::vector<std::pair<std::string, T>>;

// The entry of the key; null when there is none.
template <class T> const T* findKeyed(const KeyedList<T>& list, std::string_view key) {
    for (const auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}

// The interface language code the localized look-ups use ("en" without preferences).
std::string templateLanguage();

// How a coded-text node offers its choices.
enum class CodedTextType { dropdown, radio, buttonGroup, multiSelect };
// The value whose name is exactly the text ("Dropdown" is none).
std::optional<CodedTextType> codedTextTypeFromString(std::string_view name);
std::string_view codedTextTypeName(CodedTextType type);

// One text in one language ("en", "mn").
struct TemplateLocalized : BaseBody {
    HIS_RECORD(TemplateLocalized, BaseBody)
    std::optional<std::string> id;
    std::optional<std::string> value;
};

// Numeric limits of an input.
struct TemplateValidator : BaseBody {
    HIS_RECORD(TemplateValidator, BaseBody)
    TemplateValidator() = default;
    TemplateValidator(std::optional<double> min, std::optional<std::string> minOp, std::optional<double> max,
                      std::optional<std::string> maxOp)
        : min(min), minOp(std::move(minOp)), max(max), maxOp(std::move(maxOp)) {}

    std::optional<double> min;
    std::optional<std::string> minOp;  // ">=" or ">"
    std::optional<double> max;
    std::optional<std::string> maxOp;  // "<=" or "<"

    // False when a bound with a known operator is broken; a bound without value or operator, or
    // with another operator, is not tested.
    bool isInRange(double number) const;
    // "Value must be between <min> and <max>".
    std::string toString() const;
};

// A clinical template's header.
struct Template : BaseTableVoid {
    HIS_RECORD(Template, BaseTableVoid)
    Template() = default;
    explicit Template(std::optional<std::string> id, std::optional<std::string> name = std::nullopt);

    std::optional<std::string> name;
    std::optional<std::string> abv;
    std::optional<std::string> description;
    std::optional<bool> isRequired;
    std::optional<std::string> openehrTemplateId;
    std::optional<std::string> version;
    std::optional<std::string> language;
    std::optional<std::vector<std::string>> languages;  // none: written as null
    std::optional<std::string> treeId;
    std::optional<std::string> treeName;
    std::optional<std::string> localizedName;
    std::optional<std::string> rmType;
    std::optional<std::string> nodeId;
    // Read as empty lists when absent; none (a record made here) is written as null.
    std::optional<std::vector<TemplateLocalized>> localizedNames;
    std::optional<std::vector<TemplateLocalized>> localizedDescriptions;
    std::optional<bool> isEmd;

    // The name in the interface language, else `name`.
    std::optional<std::string> getName() const;
    // The description in the interface language; none without one.
    std::optional<std::string> getDescription() const;
};

struct TemplateElementChild;
using TemplateNode = std::shared_ptr<TemplateElementChild>;
using TemplateNodes = std::vector<TemplateNode>;

// A show-if rule: the node is shown while the value of the node `key` passes `operation`
// against `value`.
struct TemplateElementChildCondition {
    std::optional<std::string> key;
    std::optional<EnumOperation> operation;
    std::optional<Json> value;

    // The rule in a JSON text; text that is not a JSON object gives the empty rule, which never
    // hides its node.
    static TemplateElementChildCondition fromJson(std::string_view text);
    // The rule from its decoded object.
    static TemplateElementChildCondition fromObject(const Json& rule);
    // {"key", "operation" ("EnumOperation.eq"), "value"}.
    Json toJson() const;
    // True shows the governed node: always without a path or deciding node; otherwise the
    // deciding node's value in `values` is compared by the operation.
    bool check(const std::optional<std::string>& path, const TemplateElementChild* node, const Json& values) const;
};

// One node of a template's element tree.
struct TemplateElementChild {
    static constexpr const char* kRecordName = "TemplateElementChild";

    std::optional<std::string> id;
    std::optional<std::string> abv;
    std::optional<std::string> name;
    std::optional<std::string> localizedName;
    std::optional<Json> min;  // a number as sent
    std::optional<Json> max;  // a number as sent; -1: unbounded
    std::optional<std::string> type;
    std::optional<bool> element;
    TemplateNodes childs;
    bool collapsed = false;
    std::optional<int> sort;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<int> row;
    std::optional<int> column;
    std::optional<std::string> collectionType{"column"};
    bool hidden = false;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::uint32_t> borderColor;  // ARGB
    std::optional<std::uint32_t> textColor;    // ARGB
    std::optional<std::string> valueSetType;
    std::optional<std::string> valueSetLink;
    std::optional<int> rowSpan;
    std::optional<int> tableRowLength;
    std::optional<int> columnSpan;
    std::optional<std::string> className;
    std::vector<std::string> classNames;
    std::optional<CodedTextType> codedTextType;
    std::optional<int> textLineCount;
    std::optional<std::string> aqlPath;
    std::optional<std::string> path;
    std::optional<bool> isEmd;
    std::optional<std::string> defaultValue;
    std::optional<TemplateElementChildCondition> visibleCondition;
    std::optional<std::string> divType;
    std::optional<std::string> parentAbv;  // "/a/b" of the ancestors; none at the top level
    int nestedLevel = 0;
    int index = -1;  // 0 for a node whose "max" is -1
    int count = 0;   // further instances added below this node
    SharedJson parent;  // the parent's JSON as read; none at the top level

    // One node and its subtree. `json` is copied once for the subtree to point into.
    static TemplateNode fromJson(const Json& json, int nestedLevel, SharedJson parent = nullptr,
                                 std::optional<std::string> parentAbv = std::nullopt);
    // The same, for a node inside `owner`'s tree: nothing is copied.
    static TemplateNode fromShared(const SharedJson& owner, const Json& json, int nestedLevel, SharedJson parent,
                                   std::optional<std::string> parentAbv);
    Json toJson() const;

    // `localizedName`, else `name`, else "".
    std::string getLabel() const;
    // A further instance: every field, with index n and count 0 through the whole subtree.
    TemplateElementChild copyWithIndex(int n) const;
    // The children sorted in place by `sort` (absent as 0), stable; the same list.
    TemplateNodes& getSortedChildren();
    // The children on the grid of their "row" and "column": as many rows and columns as the
    // largest given, each cell null or the last child placed there in list order. A child without
    // a column is left out; one without a row takes row 0 when that cell is still free.
    std::vector<TemplateNodes> getTableChilds() const;

    bool isRequired() const;         // min above 0
    bool isCanBeMultiple() const;    // max -1 or above 1
    bool isClusterParent() const;    // CLUSTER, SECTION
    bool isCluster() const;          // CLUSTER, OBSERVATION, ITEM_TREE, EVALUATION, SECTION
    bool renderClusterLabelBorder() const;  // CLUSTER, EVALUATION
    bool isExternalMultiSelect() const;     // multiSelect over a named value set
    bool canShowDiagnoseDialog() const;     // a DRG or ICD value set
    bool isFillable() const;                // a data-value kind
};

// The root of a template's element tree.
struct TemplateElement : BaseBody {
    HIS_TABLE(TemplateElement, BaseBody)
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<bool> isRequired;
    std::optional<std::string> localizedName;
    TemplateNodes childs;

    static TemplateElement fromJson(const Json& json);
    // The tree of `json` read in place: the nodes point into it.
    static TemplateElement fromShared(const SharedJson& json);
    Json toJson() const override;

    TemplateNodes& getSortedChildren();
    // Depth first, in order: a node's children are searched before its next sibling.
    static TemplateNode findByAqlPath(std::string_view aqlPath, const TemplateNodes& nodes);
    static TemplateNode findChildByAbv(std::string_view abv, const TemplateNodes& nodes);
};

// One coded choice of an input.
struct TemplateElementInputCode : BaseBody {
    HIS_RECORD(TemplateElementInputCode, BaseBody)
    std::optional<std::string> value;
    std::optional<std::string> label;
    std::optional<std::int64_t> ordinal;
    std::optional<TemplateValidator> precision;
    std::optional<TemplateValidator> range;
    std::optional<Json> length;
    std::vector<Json> allowedValues;
    std::optional<Json> pattern;
    std::optional<Json> temporal;
    std::vector<TemplateLocalized> localizedLabels;
    std::vector<TemplateLocalized> localizedDescriptions;

    // The label in the interface language, else `label`.
    std::optional<std::string> getLabel() const;
    std::optional<std::string> getDescription() const;
};

// One input of a node.
struct TemplateElementInput : BaseTableVoid {
    HIS_RECORD(TemplateElementInput, BaseTableVoid)
    std::optional<Json> suffix;
    std::optional<std::string> type;  // "CODED_TEXT": the units of a quantity
    std::optional<std::string> terminology{"external"};
    std::optional<std::string> defaultValue;
    std::optional<Json> listOpen;
    std::optional<TemplateValidator> precision;
    std::optional<TemplateValidator> range;
    std::optional<Json> length;
    std::vector<Json> allowedValues;
    std::optional<Json> pattern;
    std::optional<Json> temporal;
    std::vector<TemplateElementInputCode> codes;

    // The codes as choices: label, description ("" without), value = the code.
    std::vector<DropdownItem> convertToDropdownItems() const;
};

// The input description of one node abbreviation.
struct TemplateInput : BaseBody {
    HIS_TABLE(TemplateInput, BaseBody)
    std::vector<TemplateLocalized> localizedNames;
    std::vector<TemplateLocalized> localizedDescriptions;
    std::vector<TemplateLocalized> annotations;
    std::vector<TemplateElementInput> inputs;
    std::map<std::string, std::string> languageMap;  // language code -> name, from localizedNames

    static TemplateInput fromJson(const Json& json);
    Json toJson() const override;

    // The name in the interface language, else the "en" name; none without either.
    std::optional<std::string> getLabel() const;
    std::optional<std::string> getDescription() const;
};

// The reply of the template-elements and inputs-by-abbreviation requests: every entry read as
// an element tree and as an input description. An entry that is not an object is neither. The
// reply is kept as it came.
struct TemplateGrouped : BaseBody {
    static constexpr const char* kRecordName = "TemplateGrouped";
    Json raw = Json::object();
    KeyedList<TemplateElement> elements;
    KeyedList<TemplateInput> inputs;

    static TemplateGrouped fromJson(const Json& json);
    Json toJson() const override { return raw; }
};

// The reply of the composition-result endpoints: template id -> that template's saved results,
// newest first, each a flat map from node path to value. Only a reply that is not an object
// fails to read; the writer writes {}.
struct TemplateResult : BaseTableId {
    static constexpr const char* kRecordName = "TemplateResult";
    Json raw = Json::object();  // the results, as the reply holds them

    static TemplateResult fromJson(const Json& json);
    Json toJson() const override { return Json::object(); }

    const Json& results() const { return raw; }
    bool empty() const { return raw.empty(); }
    bool holds(std::string_view templateId) const;
    // The template's first result; null when the template is absent or has no result. A value that
    // is not a list of maps throws RecordReadError.
    const Json* firstResult(std::string_view templateId) const;
};

// A template filled in an encounter.
struct EncounterTemplate : BaseTableVoid {
    HIS_RECORD(EncounterTemplate, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> abv;
    std::optional<std::string> description;
    std::optional<std::string> templateId;
    std::optional<std::string> version;
    std::optional<std::string> language;
    std::vector<std::string> languages;
    std::optional<std::string> treeId;
    std::optional<std::string> treeName;
    std::optional<std::string> localizedName;
    std::optional<std::string> rmType;
    std::optional<std::string> nodeId;
    std::vector<TemplateLocalized> localizedNames;
    std::vector<TemplateLocalized> localizedDescriptions;

    // The name in the interface language, else `name`.
    std::optional<std::string> getName() const;
    // `name`, "" without one.
    std::string getLabel() const { return name.value_or(""); }
};

// The templates filled in encounters, in named groups (an encounter id, for the visits'
// reply), in the order of the reply; a key whose value is not a list is no group. The reply is
// kept whole and given back as it came.
struct EncounterTemplateGrouped : JsonRecordBase {
    static constexpr const char* kRecordName = "EncounterTemplateGrouped";
    static EncounterTemplateGrouped fromJson(const Json& json);
    std::vector<std::pair<std::string, std::vector<EncounterTemplate>>> groups;
};

// An entry of a speciality's template list; made on the workstation.
struct SpecialtyTemplateItem : BaseTableVoid {
    HIS_RECORD(SpecialtyTemplateItem, BaseTableVoid)
    std::optional<std::string> locationId;
    std::optional<std::string> organizationId;
    std::optional<std::string> childId;  // the template's id
    std::optional<std::int64_t> sort;
    std::optional<std::string> speciality;
    std::optional<bool> isDefault;
    std::optional<bool> isTemplate;
    std::optional<std::string> name;

    std::optional<std::string> getDescription() const { return std::nullopt; }
};

// A form made of several templates.
struct OpenEhrForm : BaseTableVoid {
    HIS_RECORD(OpenEhrForm, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::vector<Template> templates;
    std::optional<std::string> collectionType{"tab"};  // "tab", "row" or the column layout; not written

    // The record's JSON with its "collectionType" added, for the views that lay the form out.
    Json toViewJson() const;
};

// A filled template kept under a name; `data` is the JSON text of its value map.
struct TemplateLibrary : BaseTableVoid {
    HIS_RECORD(TemplateLibrary, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> templateId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> data;
};

// A filled template with its tree, kept for display and print:
// {"template", "values", "templateElement", "inputs"}.
struct LcOpenErhFullTemplate : BaseBody {
    static constexpr const char* kRecordName = "LcOpenErhFullTemplate";
    std::optional<Template> templateRecord;
    Json values = Json::object();  // node path -> value
    std::optional<TemplateElement> templateElement;
    KeyedList<TemplateInput> inputs;  // abbreviation -> input description

    static LcOpenErhFullTemplate fromJson(const Json& json);
    Json toJson() const override;
};

// One cell of a row of an AQL answer.
struct OpenEhrAqlResponseItem : BaseBody {
    static constexpr const char* kRecordName = "OpenEhrAqlResponseItem";
    OpenEhrAqlResponseItem() = default;
    OpenEhrAqlResponseItem(std::optional<std::string> value, std::optional<std::string> type,
                           std::optional<std::string> code)
        : value(std::move(value)), type(std::move(type)), code(std::move(code)) {}

    std::optional<std::string> value;
    std::optional<std::string> type;
    std::optional<std::string> code;

    // A cell as the repository sends it: null gives an empty item; an object gives its "value"
    // (a number or a flag as its text), its "_type" and the "code_string" of its "defining_code";
    // any other value gives its text with type "DV_TEXT". Never fails.
    static OpenEhrAqlResponseItem fromJson(const Json& cell);
    // {"value", "type", "code"}.
    Json toJson() const override;
};

// One row of an AQL answer: its cells in column order.
struct OpenEhrAqlResponseRowItem : BaseBody {
    static constexpr const char* kRecordName = "OpenEhrAqlResponseRowItem";
    std::vector<OpenEhrAqlResponseItem> items;

    // A row must be a JSON array (RecordReadError otherwise).
    static OpenEhrAqlResponseRowItem fromJson(const Json& row);
    // {"items": [each cell]}.
    Json toJson() const override;
    // The cell at the position; null past the row's end.
    const OpenEhrAqlResponseItem* itemAt(std::size_t position) const;
};

// The answer of an AQL query: the repository's metadata, the query as run, the selected columns
// ({"name": "#<position>", "path"}) and the rows.
struct OpenEhrAqlResponse : BaseBody {
    static constexpr const char* kRecordName = "OpenEhrAqlResponse";
    std::optional<Json> meta;
    std::optional<std::string> q;
    std::vector<Json> columns;
    std::vector<OpenEhrAqlResponseRowItem> rows;  // rows of another shape are left out

    // Throws RecordReadError when the answer is not an object or a key has the wrong kind; a row
    // that is not an array and a column that is not an object are left out with a log line.
    static OpenEhrAqlResponse fromJson(const Json& json);
    // {"meta", "q", "columns", "rows"} as held.
    Json toJson() const override;
    // The meta's "resultsize" and "fetch": whole numbers, 0 when absent, negative or not a number.
    std::int64_t resultSize() const;
    std::int64_t fetch() const;
};

} // namespace his
