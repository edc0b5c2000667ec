#pragma once

// The printed walk of a filled template: the same tree and path keys as the form on screen, drawn
// as page elements of label and answer texts. The walk shows no inputs and applies no show-if
// rules; it prints nothing for transitions, hidden or unnamed nodes and their subtrees, and sorts
// only the children of clusters (in place).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/base/json.h"
#include "core/templates/template_records.h"
#include "ui/common/print/pdf_layout.h"

namespace his::tmplprint {

// What every element of one printed walk reads: the answers (path key → answer, keys with their
// leading "/"), the input descriptions (abbreviation → description) and the regular font.
class PrintSetup {
public:
    PrintSetup(const Json& answers, const Json& inputs, print::TextStyle font);

    // The answer under `key` as text: a text as it stands, another value in its text form, ""
    // when there is none.
    QString answer(std::string_view key) const;
    // The raw answer; null when there is none.
    const Json* rawAnswer(std::string_view key) const;
    // The description of `abv`; null without one.
    const TemplateInput* inputOf(const std::optional<std::string>& abv) const;
    // 8 pt, letter spacing 0.1, black.
    const print::TextStyle& rowStyle() const { return row_; }
    // 12 pt, letter spacing 0.1, black.
    const print::TextStyle& titleStyle() const { return title_; }

private:
    std::unordered_map<std::string_view, const Json*> answers_;
    std::unordered_map<std::string, TemplateInput> inputs_;
    print::TextStyle row_;
    print::TextStyle title_;
};

// A column of the tiles of `children`, centred across; each tile below `parent`, or below itself
// without one (the top level).
struct TemplateLoopWidget {
    const TemplateNodes& children;
    std::optional<std::string> prefix;
    TemplateNode parent;
    const PrintSetup& setup;

    print::El build() const;
};

// One node: nothing, a cluster, a list of its children or a leaf.
struct TemplateChildTile {
    TemplateNode node;
    const TemplateInput* input = nullptr;
    std::string prefix;
    TemplateNode parent;
    const PrintSetup& setup;

    // Null for a node that prints nothing.
    print::El build() const;
};

// A node that groups its children: the header band of a CLUSTER or EVALUATION, then the children
// in the node's layout ("row", "column", "table").
struct TemplateClusterLoop {
    TemplateNode node;
    std::string path;
    const PrintSetup& setup;

    print::El build() const;
};

// A leaf: its label and answer, by the node's data-value kind, across the full width.
struct FormTemplateListTile {
    TemplateNode node;
    const TemplateInput* input = nullptr;
    std::string path;
    const PrintSetup& setup;

    // Null for a node without a name.
    print::El build() const;
};

// The label, " : " in a part that takes only the width it needs, and the answer in the rest.
print::El labelAndAnswer(const QString& label, const QString& answer, const print::TextStyle& style);

// The nodes of a written tree's list, each with the repeat index it was written with.
TemplateNodes readPrintedNodes(const Json& children);

// The printed walk over the children of a template's root, as the filled-form print draws them.
print::El printTemplateChildren(const Json& children, const Json& inputs, const Json& values,
                                const print::TextStyle& font);

// Makes the filled-form print draw templates through this walk.
void installTemplatePrint();

} // namespace his::tmplprint
