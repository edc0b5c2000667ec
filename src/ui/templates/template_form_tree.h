#pragma once

// The walk from a template's element tree to its form: the content lists the top-level nodes,
// each node is a tile that becomes a cluster box, a plain list of its children or a leaf with its
// label row and input. Widgets hold their nodes shared, never a bare pointer into the tree, and
// are kept in line with the state on every notify: a raised refresh key rebuilds the content
// (its host), a list whose children changed rebuilds only itself and keeps the tiles of the nodes
// it still shows, and each built leaf refreshes its input from the values unless it has focus.
// A leaf builds its label row and input when it is first painted (scrolled into view) or when
// the whole form is needed (validation).

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/emr/template_form_contexts.h"
#include "core/store/app_enums.h"
#include "core/templates/template_records.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace his {

class AppIconButton;
class FieldLabel;
class FormScope;
class FormTemplateDialogProvider;

namespace tmplform {

// What every widget of one walk shares.
struct WalkSetup {
    FormTemplateDialogProvider* provider = nullptr;
    FormScope* form = nullptr;
    DialogType mode = DialogType::create;
    bool asDialog = false;

    bool editable() const { return mode != DialogType::view; }
    // The entries of `values` whose base (the key before "|") is `path`, as one text; taken
    // once per notify.
    const std::string& answersOf(const std::string& path) const;
    // A new notify; `written` are the keys the inputs themselves wrote since the last one.
    void valuesChanged(std::set<std::string> written) {
        ++generation_;
        written_ = std::move(written);
    }
    // The input of `path` wrote its answers itself: it shows them already.
    bool wroteItself(const std::string& path) const { return written_.contains(path); }

private:
    std::set<std::string> written_;
    mutable int generation_ = 0;
    mutable int indexed_ = -1;
    mutable std::unordered_map<std::string, std::string> answers_;
};

// A widget of the walk, brought in line with the tree and the state on every notify.
class WalkPart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void reconcile() = 0;
};

class TemplateChildTile;

// One cell of a list: the node and its position in its parent's list; an empty cell has no node.
struct WalkCell {
    TemplateNode node;
    int position = 0;
};

// The tiles of a list of nodes, one per line ("column"), in one row by `columnSpan` shares
// ("row") or in a grid of rows ("table"); a tile is kept while its node and position stay.
class TileList {
public:
    enum class Arrangement { column, row, table };
    TileList(const WalkSetup& setup, QWidget* host, QVBoxLayout* lines);

    void sync(const std::vector<std::vector<WalkCell>>& grid, Arrangement how, const std::string& prefix,
              const TemplateNode& parent, int gapAfter);
    const std::vector<QPointer<TemplateChildTile>>& tiles() const { return tiles_; }

private:
    const WalkSetup& setup_;
    QWidget* host_;
    QVBoxLayout* lines_;
    std::vector<QPointer<TemplateChildTile>> tiles_;
    std::vector<std::vector<std::pair<const TemplateElementChild*, int>>> shape_;
    Arrangement how_ = Arrangement::column;
    int gap_ = -1;
};

// The cells of a plain list: one line per node that is not hidden; the further choices of a
// multiple-choice node are shown by its first.
std::vector<std::vector<WalkCell>> listCells(const TemplateNodes& nodes, const TemplateElementChild* parent);

// A vertical list of the children of `owner` (the tree's top level without one) under `prefix`,
// below `owner` as parent (each top-level node its own).
class TemplateLoopWidget : public WalkPart {
    Q_OBJECT
public:
    TemplateLoopWidget(const WalkSetup& setup, TemplateNode owner, std::string prefix, QWidget* parent);
    void reconcile() override;
    const TileList& tiles() const { return tiles_; }

private:
    const WalkSetup& setup_;
    TemplateNode owner_;
    std::string prefix_;
    TileList tiles_;
};

// One node below `parent` under `prefix`: nothing, a cluster box, a list or a leaf.
class TemplateChildTile : public WalkPart {
    Q_OBJECT
public:
    enum class Kind { nothing, cluster, list, leaf };
    TemplateChildTile(const WalkSetup& setup, TemplateNode node, std::string prefix, int position,
                      TemplateNode parent, QWidget* host);

    const TemplateNode& node() const { return node_; }
    const TemplateNode& parentNode() const { return parent_; }
    const std::string& path() const { return path_; }
    int position() const { return position_; }
    Kind kind() const { return kind_; }
    bool isBuilt() const { return content_ != nullptr || kind_ == Kind::nothing; }
    WalkPart* content() const { return content_; }
    // Builds a leaf that waits for its first paint.
    void ensureBuilt();
    void reconcile() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kindNow() const;
    void build();

    const WalkSetup& setup_;
    TemplateNode node_;
    std::string prefix_;
    int position_;
    TemplateNode parent_;
    std::string path_;
    Kind kind_ = Kind::nothing;
    QVBoxLayout* column_;
    QPointer<WalkPart> content_;
    bool buildPosted_ = false;
};

// The add and delete controls of a node below its parent.
struct RepeatControls {
    AppIconButton* add = nullptr;
    AppIconButton* remove = nullptr;
};

// A node with children whose type groups them: its children in its layout and, for a CLUSTER
// or EVALUATION, a bordered box with its label row over the top line.
class TemplateClusterLoop : public WalkPart {
    Q_OBJECT
public:
    TemplateClusterLoop(const WalkSetup& setup, TemplateNode node, std::string prefix, std::string path,
                        TemplateNode parent, QWidget* host);
    void reconcile() override;
    const TemplateNode& node() const { return node_; }
    const std::string& path() const { return path_; }
    FieldLabel* label() const { return label_; }
    AppIconButton* addButton() const { return controls_.add; }
    AppIconButton* removeButton() const { return controls_.remove; }
    const TileList& tiles() const { return tiles_; }

private:
    void renderControls();

    const WalkSetup& setup_;
    TemplateNode node_;
    std::string prefix_;
    std::string path_;
    TemplateNode parent_;
    FieldLabel* label_ = nullptr;
    RepeatControls controls_;
    QVBoxLayout* lines_ = nullptr;
    TileList tiles_;
};

// A leaf: its label row (label, add, delete), its context and its input.
class FormTemplateListTile : public WalkPart {
    Q_OBJECT
public:
    FormTemplateListTile(const WalkSetup& setup, TemplateNode node, TemplateNode parent, std::string prefix,
                         std::string path, int position, QWidget* host);
    void reconcile() override;
    const TemplateNode& node() const { return node_; }
    const std::string& path() const { return path_; }
    FieldLabel* label() const { return label_; }
    QWidget* input() const { return input_; }
    AppIconButton* addButton() const { return controls_.add; }
    AppIconButton* removeButton() const { return controls_.remove; }

private:
    void buildInput();
    void renderControls();

    const WalkSetup& setup_;
    TemplateNode node_;
    TemplateNode parent_;
    std::string prefix_;
    std::string path_;
    FormTemplateInheritedWidget context_;
    FieldLabel* label_ = nullptr;
    RepeatControls controls_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> input_;
    std::string shown_;  // the answers the input was built from
};

// The form body: the walk over the tree's sorted top-level nodes, kept in line with its state.
class Content : public QWidget {
    Q_OBJECT
public:
    Content(FormTemplateDialogProvider* provider, FormScope* form, DialogType mode, QWidget* parent);
    const WalkSetup& setup() const { return setup_; }
    TemplateLoopWidget* loop() const { return loop_; }
    // Builds every leaf still waiting (the form's validation reaches every input).
    void buildAll();
    void reconcile();

private:
    WalkSetup setup_;
    TemplateLoopWidget* loop_ = nullptr;
    bool reconciling_ = false;
    bool again_ = false;
};

} // namespace tmplform
} // namespace his
