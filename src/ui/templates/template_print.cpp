/*
 * Turns the JSON of a filled template into page elements. The installed entry point reads the
 * nodes, indexes answers and input descriptions in one setup object, and starts a recursive walk:
 * a loop makes a tile per node, and a tile becomes a cluster, a nested loop or a leaf. Paths grow
 * on the way down, and a leaf uses its finished path to look up its answers. The setup is shared
 * by reference through the whole walk and points into the answers JSON, so both must outlive the
 * building of the elements.
 */
#include "ui/templates/template_print.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QMarginsF>

#include "core/base/date_extensions.h"
#include "core/base/date_time.h"
#include "core/base/json_text.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/emr/form_print.h"
#include "ui/theme/print_ink.h"
#include "ui/theme/template_form_palette.h"

namespace his::tmplprint {

using namespace his::print;

namespace {
namespace HIS_LOCAL {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Takes the font by value, so the family of the caller's font carries over while size, weight,
// colour and spacing are set for print on a copy.
TextStyle sized(TextStyle font, qreal size) {
    font.size = size;
    font.bold = false;
    font.color = theme::printInk();
    font.letterSpacing = 0.1;
    return font;
}

// The written repeat index of each node, which the reader does not take over.
void restoreIndex(TemplateElementChild& node, const Json& json) {
    // The JSON tree and the parsed tree are walked side by side, with children paired by their
    // position in the list. A missing, non-integer or out-of-range index leaves the node's index
    // as the reader set it.
    const auto index = json.find("index");
    if (index != json.end() && index->is_number_integer()) {
        const auto value = index->get<std::int64_t>();
        // The range check comes before the cast, so a huge written number cannot be cut down to a
        // wrong int: 1000000 is accepted, 1000001 is ignored.
        if (value >= -1 && value <= 1'000'000) node.index = static_cast<int>(value);
    }
    const auto childs = json.find("childs");
    if (childs == json.end() || !childs->is_array()) return;
    // The shorter list sets the limit, so neither side is read past its end when their lengths
    // differ.
    const std::size_t n = std::min(childs->size(), node.childs.size());
    for (std::size_t i = 0; i < n; ++i)
        if (node.childs[i] && (*childs)[i].is_object()) restoreIndex(*node.childs[i], (*childs)[i]);
}

// Text that is absent, not a string or not readable as an ISO date gives an empty answer, so the
// label prints with nothing after it. With the pattern "dd/MM/yyyy HH:mm", the answer
// "2024-03-05T14:30:00" prints as 05/03/2024 14:30.
QString dateAnswer(const PrintSetup& setup, const std::string& path, std::string_view pattern) {
    const Json* raw = setup.rawAnswer(path);
    if (!raw || !raw->is_string()) return {};
    const auto at = DateTime::parseIso(raw->get_ref<const std::string&>());
    if (!at) return {};
    return qs(DateTimeFormatting::formatPattern(*at, pattern));
}

// Accepts a JSON boolean as well as the texts "true" and "false", and translates both forms to Yes
// or No. Another value is printed in its text form rather than dropped.
QString booleanAnswer(const PrintSetup& setup, const std::string& path) {
    const Json* raw = setup.rawAnswer(path);
    if (!raw) return {};
    if (raw->is_boolean()) return translate(raw->get<bool>() ? "Yes" : "No");
    const QString value = setup.answer(path);
    if (value == QLatin1String("true")) return translate("Yes");
    if (value == QLatin1String("false")) return translate("No");
    return value;
}

// The label of the input description wins, then the localized name, then the plain name. Tiles
// reached through TemplateChildTile have a localized name, so the last step matters only for a
// leaf built directly.
QString leafLabel(const TemplateElementChild& node, const TemplateInput* input) {
    if (input)
        if (auto label = input->getLabel()) return qs(*label);
    if (node.localizedName) return qs(*node.localizedName);
    return qs(node.name.value_or(""));
}

} // namespace HIS_LOCAL
} // namespace

// The row style copies the font and the title style then moves it. This relies on row_ being
// declared before title_, because members are initialised in declaration order; swapped, the row
// style would be made from a moved-from font.
PrintSetup::PrintSetup(const Json& answers, const Json& inputs, TextStyle font)
    : row_(HIS_LOCAL::sized(font, 8)), title_(HIS_LOCAL::sized(std::move(font), 12)) {
    if (answers.is_object()) {
        const auto& entries = answers.get_ref<const Json::object_t&>();
        answers_.reserve(entries.size());
        // Neither key nor value is copied: the map holds a view of the key and a pointer to the
        // value, both inside `answers`, which must therefore stay alive and unchanged as long as
        // this object is used.
        for (const auto& [key, value] : entries) answers_.emplace(key, &value);
    }
    if (inputs.is_object()) {
        for (const auto& [abv, description] : inputs.get_ref<const Json::object_t&>()) {
            if (!description.is_object()) continue;
            try {
                // Parsed descriptions are owned by the map, unlike the answers. It is filled only
                // here, so the pointers handed out by inputOf stay valid for the life of the
                // setup.
                inputs_.emplace(abv, TemplateInput::fromJson(description));
            } catch (const std::exception&) {
                // A description that does not read is none: the node's own name is printed.
            }
        }
    }
}

const Json* PrintSetup::rawAnswer(std::string_view key) const {
    const auto it = answers_.find(key);
    // A key stored with JSON null is treated like a missing key, so callers need a single null
    // check.
    if (it == answers_.end() || it->second->is_null()) return nullptr;
    return it->second;
}

QString PrintSetup::answer(std::string_view key) const {
    const Json* raw = rawAnswer(key);
    if (!raw) return {};
    if (raw->is_string()) return HIS_LOCAL::qs(raw->get_ref<const std::string&>());
    return HIS_LOCAL::qs(textForm(*raw));
}

const TemplateInput* PrintSetup::inputOf(const std::optional<std::string>& abv) const {
    if (!abv) return nullptr;
    const auto it = inputs_.find(*abv);
    return it == inputs_.end() ? nullptr : &it->second;
}

El labelAndAnswer(const QString& label, const QString& answer, const TextStyle& style) {
    return row({flexible(text(label + QStringLiteral(" : "), style)), hgap(4), expanded(text(answer, style))});
}

// At the top level there is no parent, so each child is passed as its own parent and the prefix is
// empty. Children keep the order of the list; sorting happens in the cluster tile only.
El TemplateLoopWidget::build() const {
    Els tiles;
    tiles.reserve(children.size());
    for (const TemplateNode& child : children) {
        if (!child) continue;
        tiles.push_back(
            TemplateChildTile{child, setup.inputOf(child->abv), prefix.value_or(""), parent ? parent : child, setup}
                .build());
    }
    return column(std::move(tiles), CrossAlign::center);
}

El TemplateChildTile::build() const {
    if (!node) return nullptr;
    // This test comes before the look at the children, so a node that is left out takes its whole
    // subtree with it.
    if (node->type == "ISM_TRANSITION" || node->hidden || !node->localizedName) return nullptr;
    const std::string path = ValueMap::nodePath(prefix, parent ? *parent : *node, *node);
    // Having children decides between group and leaf; the data-value type is looked at only in the
    // leaf. A group that is no cluster adds its path but draws no heading of its own.
    if (!node->childs.empty()) {
        if (node->isCluster()) return TemplateClusterLoop{node, path, setup}.build();
        return TemplateLoopWidget{node->childs, path, node, setup}.build();
    }
    return FormTemplateListTile{node, input, path, setup}.build();
}

El TemplateClusterLoop::build() const {
    Els parts;
    if (node->renderClusterLabelBorder()) {
        const TemplateInput* input = setup.inputOf(node->abv);
        const std::string label = input ? input->getLabel().value_or("") : std::string();
        BoxStyle band;
        band.padding = QMarginsF(4, 4, 4, 4);
        band.borders = Borders::all(1);
        band.borders.color = QColor::fromRgba(theme::templateForm::printHeaderBorder);
        band.ground = QColor::fromRgba(theme::templateForm::printHeaderGround);
        band.fillWidth = true;
        parts.push_back(box(text(HIS_LOCAL::qs(label), setup.rowStyle()), band));
    }
    // The reference is to the node's own list, which has just been put in order, so the row and
    // column branches below see sorted children. The table branch asks the node for its grid
    // instead.
    TemplateNodes& children = node->getSortedChildren();
    const auto tileOf = [this](const TemplateNode& child) {
        return TemplateChildTile{child, setup.inputOf(child->abv), path, node, setup}.build();
    };
    // A layout that is not set lays its children out in a column, as the form does.
    const std::string how = node->collectionType.value_or("column");
    if (how == "row") {
        Els cells;
        for (const TemplateNode& child : children) {
            if (!child) continue;
            El tile = tileOf(child);
            // An empty tile is skipped before the gap is added, so a hidden child leaves no extra
            // space: with the middle one of three hidden, the row holds two cells and one 12-unit
            // gap.
            if (!tile) continue;
            if (!cells.empty()) cells.push_back(hgap(12));
            cells.push_back(flexible(std::move(tile)));
        }
        parts.push_back(row(std::move(cells), MainAlign::start, CrossAlign::start));
    } else if (how == "column") {
        Els lines;
        for (const TemplateNode& child : children)
            if (child) lines.push_back(tileOf(child));
        parts.push_back(column(std::move(lines), CrossAlign::center));
    } else if (how == "table") {
        Els lines;
        for (const TemplateNodes& gridRow : node->getTableChilds()) {
            Els cells;
            for (const TemplateNode& cell : gridRow) {
                if (!cell) continue;
                // The span becomes the cell's weight in its row. A missing span counts as 1, 0 or
                // a negative one is raised to 1, and 5000 is cut to 1000.
                const int span = std::clamp(cell->columnSpan.value_or(1), 1, 1000);
                cells.push_back(expanded(tileOf(cell), span));
            }
            lines.push_back(row(std::move(cells), MainAlign::start, CrossAlign::start));
        }
        parts.push_back(column(std::move(lines)));
    }
    return column(std::move(parts), CrossAlign::start);
}

El FormTemplateListTile::build() const {
    if (!node || !node->name) return nullptr;
    const QString label = HIS_LOCAL::leafLabel(*node, input);
    const std::string type = node->type.value_or("");
    const TextStyle& style = setup.rowStyle();
    // Composite values are stored as several answers beside each other, keyed by the leaf's path
    // plus a suffix: for the path "/a/b" the magnitude is looked up under "/a/b|magnitude".
    const auto part = [this](const char* suffix) { return setup.answer(path + suffix); };
    El content;
    if (type == "DV_DATE") {
        content = labelAndAnswer(label, HIS_LOCAL::dateAnswer(setup, path, "yyyy-MM-dd"), style);
    } else if (type == "DV_DATE_TIME") {
        content = labelAndAnswer(label, HIS_LOCAL::dateAnswer(setup, path, "dd/MM/yyyy HH:mm"), style);
    } else if (type == "DV_ORDINAL" || type == "DV_CODED_TEXT" || type == "CODE_PHRASE") {
        content = labelAndAnswer(label, part("|value"), style);
    } else if (type == "DV_BOOLEAN") {
        content = labelAndAnswer(label, HIS_LOCAL::booleanAnswer(setup, path), style);
    } else if (type == "DV_QUANTITY") {
        // Number and unit share the line three to one, since a unit needs less room than the label
        // with its number.
        content = row({expanded(labelAndAnswer(label, part("|magnitude"), style), 3), hgap(8),
                       expanded(labelAndAnswer(QStringLiteral("Unit"), part("|units"), style), 1)},
                      MainAlign::start, CrossAlign::end);
    } else if (type == "REFERENCE_RANGE") {
        content = column({text(label, setup.titleStyle()),
                          row({expanded(labelAndAnswer(QStringLiteral("MIN"), part("|lower"), style)), hgap(24),
                               expanded(labelAndAnswer(QStringLiteral("MAX"), part("|higher"), style))})});
    } else if (type == "DV_IDENTIFIER") {
        content = column({text(label, setup.titleStyle()),
                          row({expanded(labelAndAnswer(QStringLiteral("ID"), part("|id"), style)), hgap(8),
                               expanded(labelAndAnswer(QStringLiteral("Type"), part("|type"), style)), hgap(8),
                               expanded(labelAndAnswer(QStringLiteral("Issuer"), part("|issuer"), style)), hgap(8),
                               expanded(labelAndAnswer(QStringLiteral("Assigner"), part("|assigner"), style))})});
    } else {
        // Types without a branch of their own, such as DV_TEXT or DV_COUNT, keep a single answer
        // under the bare path.
        content = labelAndAnswer(label, setup.answer(path), style);
    }
    BoxStyle frame;
    frame.padding = QMarginsF(2, 2, 2, 2);
    frame.fillWidth = true;
    return box(std::move(content), frame);
}

// Keeps the order of the list and drops entries that are not objects or do not parse. Input that
// is no array gives an empty list, which prints as an empty column.
TemplateNodes readPrintedNodes(const Json& children) {
    TemplateNodes nodes;
    if (!children.is_array()) return nodes;
    nodes.reserve(children.size());
    for (const Json& child : children) {
        if (!child.is_object()) continue;
        // The try block sits inside the loop so that a failure costs one node and not the list.
        try {
            TemplateNode node = TemplateElementChild::fromJson(child, 0);
            if (!node) continue;
            HIS_LOCAL::restoreIndex(*node, child);
            nodes.push_back(std::move(node));
        } catch (const std::exception&) {
            // A node that does not read prints nothing; its neighbours still print.
        }
    }
    return nodes;
}

El printTemplateChildren(const Json& children, const Json& inputs, const Json& values, const TextStyle& font) {
    // The loop widget holds references to both locals, so it has to be built before this function
    // returns.
    const TemplateNodes nodes = readPrintedNodes(children);
    const PrintSetup setup(values, inputs, font);
    return TemplateLoopWidget{nodes, std::nullopt, nullptr, setup}.build();
}

void installTemplatePrint() { print::installTemplatePrintRenderer(&printTemplateChildren); }

} // namespace his::tmplprint
