#pragma once

// The review-of-systems sheet's fixed checklist and the pure steps over it: filling it from the
// template's input descriptions, which cell a node gets, whether a tick box shows ticked, what a
// tick, an untick and a choice write into the column's flat value map, and the map that is saved.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/templates/template_records.h"

namespace his {

// The nursing assessment template the sheet reads its inputs from and saves under.
inline constexpr const char* kReviewSystemsTemplateId = "01JT4WNR0R4NQNSRN9QS384KB1";
// Keys with this prefix belong to the screen (group markers, notes without a path); never saved.
inline constexpr std::string_view kLocalKeyPrefix = "system_local_key_";
// Display keys of the nursing-problem numbers shown in section 7; never saved.
inline constexpr std::string_view kDisplayKeyPrefix = "dt65/remove/";

enum class OeChildKind { checkBox, dropdown, plaintext };
enum class OeItemKind { none, multiple, dropdown, input, boolean, date };

// One node of the checklist.
struct OeVSMT {
    std::string label;
    std::string path;  // empty for a heading
    std::vector<OeVSMT> children;
    bool grey = false;  // the choice that records the normal finding
    std::optional<std::string> code;
    OeChildKind childKind = OeChildKind::checkBox;
    std::vector<DropdownItem> choices;
    std::optional<TemplateInput> input;
    std::optional<std::string> localKey;  // a group of mutually exclusive choices
    bool firstIsNormal = false;
    int rows = 1;
    int quarterTurns = 0;
    OeItemKind type = OeItemKind::none;

    // "system_local_key_" and the local key; empty without one.
    std::string getLocalKeyKey() const;
    // The label the label column shows: the input's label for a node with an input that is not
    // "multiple", else the own label.
    std::string shownLabel() const;
    // Rows this node takes in the sheet: its own for a leaf, its children's sum otherwise.
    int totalRows() const;
};

using OeItems = std::vector<OeVSMT>;
using InputsByAbv = std::map<std::string, TemplateInput>;

// The nine roots of the sheet, built afresh on every call.
OeItems reviewSystemsItems();
// Every node of the tree, depth first.
int countItems(const OeItems& items);

// The inputs of a reply by abbreviation (the first of an abbreviation wins).
InputsByAbv inputsByAbv(const KeyedList<TemplateInput>& inputs);

// One node per code, in order: label, code, the given local key, a plain tick box.
OeItems convertCodec(const std::vector<TemplateElementInputCode>& codes, const std::optional<std::string>& localKey);
// Attaches each node's input (by the last segment of its path) and turns the codes of the first
// input into the choices of a choice-list node or the children of a tick-box node.
void processData(OeItems& nodes, const OeVSMT* parent, const InputsByAbv& inputs);
// The parent of the first node (depth first) whose path is `path`; none for a root or no match.
const OeVSMT* findParentByKey(std::string_view path, const OeItems& nodes, const OeVSMT* parent = nullptr);

// The control of a leaf in the data column; `parent` is none for the children of a root.
enum class OeCell { dropdown, plaintext, input, checkBox };
OeCell cellOf(const OeVSMT& leaf, const OeVSMT* parent);

// Where a tick box keeps which member of its group is ticked: the local-key key, else the
// parent's path, else (a tick box right under a root) a screen-only key of its own.
std::string markerKey(const OeVSMT& node, const OeVSMT* parent);
// A "boolean" node is ticked when true is stored under its path, a tick box with a key of its own
// when true is stored there; any other when the stored marker is its code, or nothing is stored
// and it has no code. A value of another kind ticks nothing.
bool isTicked(const Json& column, const OeVSMT& node, const OeVSMT* parent);

// A tick or an untick of a tick box. A tick first withdraws what the group's ticked member wrote,
// then writes the node's label, code and "local" terminology under its parent's path, the
// parent's under the grandparent's path when the parent has a code, its own under its path for
// "multiple", true under its path for "boolean", and the marker. An untick removes all of that
// (an entry another ticked box also wrote stays). A node without a code writes nothing but the
// withdrawal. Keys lose a leading "/", nothing goes under an empty key or an unconfirmed path.
void onChangeCheckBox(Json& column, const OeItems& items, const OeVSMT& node, bool ticked, const OeVSMT* parent);
// A choice-list cell's choice: code, label and terminology (the input's, else "local") under the
// node's path; a code not among the choices removes them.
void onChooseChoice(Json& column, const OeVSMT& node, const std::optional<QString>& code);
// The code a choice-list cell shows: its stored code, none when none or not a text.
std::optional<QString> chosenCode(const Json& column, const OeVSMT& node);
// Where a note node's text goes: its path, or a screen-only key when it has none.
std::string noteKey(const OeVSMT& node);
// The text a read-only or note cell shows ("" when none or not a text).
std::string shownText(const Json& column, std::string_view key);

// Where a node sits in the sheet: its top below the head and its height, in pixels.
struct OeNodePlace {
    const OeVSMT* node;
    int depth;  // 0 for a root
    int y;
    int height;
};
// Every node in tree order with its place: a leaf is rows × row height tall, a node with children
// as tall as they are together, stacked from `top`.
std::vector<OeNodePlace> sheetGeometry(const OeItems& roots, int rowHeight, int top = 0);

// Paths that look like placeholders; nothing is written under them until they are confirmed.
bool isUnconfirmedPath(std::string_view key);
// The map that is sent: without the screen's keys, the display keys, "dateCreated", empty keys
// and unconfirmed paths, keys without a leading "/"; order kept.
Json reviewSystemsPayload(const Json& column);

} // namespace his
