/*
 * Turns a tree of template nodes into nested widgets and keeps them matched to the provider's
 * state. Content owns the WalkSetup that the whole walk shares and answers the provider's changed
 * signal by reconciling the root loop, from where the call runs down through lists, tiles,
 * clusters and leaves. TileList decides which tiles survive a changed child list, and a leaf waits
 * for its first paint or for buildAll before it gets its input. The setup has to learn of a change
 * before the walk starts, because leaves compare their answers through an index taken once per
 * change.
 */
#include "ui/templates/template_form_tree.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/style_extensions.h"
#include "core/emr/template_form_state.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/common/field_label.h"
#include "ui/common/form_scope.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/template_inputs.h"
#include "ui/templates/titled_border_frame.h"
#include "ui/theme/template_form_palette.h"
#include "ui/theme/theme.h"

namespace his::tmplform {
namespace {
namespace HIS_LOCAL {

constexpr int kLeafEstimate = 64;  // the height a leaf holds before it is built
constexpr int kLeafIconBox = 40;
constexpr int kClusterIconBox = 24;
constexpr int kIconSize = 16;
constexpr int kRowGap = 6;
constexpr int kTableGap = 2;
constexpr int kClusterAbove = 10;
constexpr int kClusterBelow = 4;
constexpr int kLeafGap = 4;
constexpr double kClusterLabelSize = 13;

void bare(QBoxLayout* layout, int spacing = 0) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

// A missing or non-numeric maximum counts as 1, so such a node is not offered for repeating. The
// callers read -1 as no limit.
double maxOf(const TemplateElementChild& node) {
    if (!node.max || !node.max->is_number()) return 1;
    return node.max->get<double>();
}

// Without a parent the answer is false, so nodes of the top level are listed one by one.
bool isMultipleChoice(const TemplateElementChild& node, const TemplateElementChild* parent) {
    return node.codedTextType == CodedTextType::multiSelect && parent && parent->isCanBeMultiple();
}

// The path under which the children of a tile's parent are listed: the tile's own at the top
// level, where a node is its own parent, else the tile's prefix.
std::string parentPathOf(const TemplateNode& node, const TemplateNode& parent, const std::string& prefix,
                         const std::string& path) {
    // A top-level node with path "a" and an empty prefix gives "a"; a node below it with prefix
    // "a" gives "a" as well.
    return node == parent ? path : prefix;
}

// In a dialog the input's label is translated as it is; elsewhere it first goes through the app's
// getInput, when app providers exist. A node without an input uses its own label and skips that
// step.
QString clusterLabel(const WalkSetup& setup, const TemplateElementChild& node) {
    const TemplateInput* input = setup.provider->inputOf(node.abv.value_or(""));
    if (!input) return translate(QString::fromStdString(node.getLabel()));
    const std::string label = input->getLabel().value_or("");
    if (setup.asDialog) return translate(QString::fromStdString(label));
    AppProviders* providers = AppProviders::current();
    return translate(QString::fromStdString(providers ? providers->app().getInput(label) : label));
}

// The result is not translated yet; the leaf does that when it makes its label. An input whose
// label is missing or empty falls back to the node's own.
std::string leafLabel(const TemplateElementChild& node, const TemplateInput* input) {
    if (input)
        if (std::optional<std::string> label = input->getLabel(); label && !label->empty()) return *label;
    const std::string own = node.getLabel();
    AppProviders* providers = AppProviders::current();
    return providers ? providers->app().getInput(own) : own;
}

theme::TextStyle styleOf(const TemplateElementChild& node, std::optional<double> size, int weight) {
    return theme::TextStyle{size.value_or(TailwindParser::fontSize(node.classNames)), weight, 0.5};
}

AppIconButton* iconButton(uint glyph, int box, std::function<void()> onPressed, const char* name, QWidget* parent) {
    AppIconButton::Options options;
    options.width = options.height = box;
    options.iconSize = kIconSize;
    options.color = QColor::fromRgba(theme::templateForm::repeatIcon);
    auto* button = new AppIconButton(glyph, std::move(onPressed), options, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The add and delete buttons of `node` below `parent` at the end of a label row; each is shown
// while it is offered and acts while `owner` lives. A delete first has the inputs of `owner` (the
// instance) write what they still wait to tell, so the removal takes it with the instance's
// answers instead of the going inputs writing it back under the freed index.
RepeatControls repeatControls(QWidget* owner, const WalkSetup& setup, QHBoxLayout* row, QWidget* labelRow, int box,
                              const TemplateNode& node, const TemplateNode& parent, const std::string& prefix,
                              const std::string& path) {
    RepeatControls controls;
    // Both pointers stay null in a view-only form, which is why the renderControls methods test
    // controls_.add first.
    if (!setup.editable()) return controls;
    const QPointer<QWidget> alive(owner);
    FormTemplateDialogProvider* provider = setup.provider;
    // The lambda holds its own copies of the node handles, so they stay usable when the tree drops
    // the nodes before the press.
    auto add = [alive, provider, node, parent] {
        if (alive) provider->addCount(*parent, *node);
    };
    // The parent path is fixed when the button is made, but the node's index is read at the press,
    // so an index that has shifted in between is taken as it then stands.
    auto remove = [alive, form = QPointer<FormScope>(setup.form), provider, node, parent,
                   at = parentPathOf(node, parent, prefix, path)] {
        if (!alive) return;
        if (form) form->save(alive);
        provider->removeCount(*parent, at, node->abv.value_or(""), node->index);
    };
    controls.add = iconButton(Glyph::plus, box, std::move(add), "templateAddRepeat", labelRow);
    controls.remove = iconButton(Glyph::remove, box, std::move(remove), "templateRemoveRepeat", labelRow);
    row->addWidget(controls.add, 0, Qt::AlignVCenter);
    row->addWidget(controls.remove, 0, Qt::AlignVCenter);
    return controls;
}

// A new child is hidden without being told so, and the layout of a shown parent shows it on the
// next turn of the event loop: only an explicit hide keeps it hidden.
void show(QWidget* widget, bool shown) {
    // A fresh child reports itself hidden with the explicit flag unset, so show(widget, false)
    // still calls setVisible once; a second such call finds the flag set and does nothing. A null
    // widget is accepted.
    if (!widget) return;
    const bool keptHidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (shown ? widget->isHidden() : !keptHidden) widget->setVisible(shown);
}

} // namespace HIS_LOCAL
} // namespace

// --- WalkSetup

const std::string& WalkSetup::answersOf(const std::string& path) const {
    // The index is built on the first question after a notify; indexed_ starts at -1 and
    // generation_ at 0, so the first call builds it too. Keys "a/b|x" and "a/b|y" both land under
    // "a/b", one line each, and a key without a bar is its own base. The returned reference lasts
    // only until the next rebuild, so a caller that keeps the text must copy it.
    if (indexed_ != generation_) {
        indexed_ = generation_;
        answers_.clear();
        const Json& values = provider->values();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::string& key = it.key();
            std::string& entry = answers_[key.substr(0, key.find('|'))];
            entry.append(key).push_back('=');
            entry.append(it->dump()).push_back('\n');
        }
    }
    // Static because a reference to it is returned when a path has no answers.
    static const std::string none;
    const auto found = answers_.find(path);
    return found == answers_.end() ? none : found->second;
}

// --- TileList

TileList::TileList(const WalkSetup& setup, QWidget* host, QVBoxLayout* lines)
    : setup_(setup), host_(host), lines_(lines) {}

// The position is the index in the full list, skipped nodes included: for A, a hidden B and C the
// cells are A at 0 and C at 2. Hiding or showing B therefore leaves C's position, and with it C's
// tile, alone.
std::vector<std::vector<WalkCell>> listCells(const TemplateNodes& nodes, const TemplateElementChild* parent) {
    std::vector<std::vector<WalkCell>> cells;
    cells.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TemplateNode& node = nodes[i];
        if (!node || node->hidden) continue;
        if (node->index > 0 && HIS_LOCAL::isMultipleChoice(*node, parent)) continue;
        cells.push_back({WalkCell{node, int(i)}});
    }
    return cells;
}

void TileList::sync(const std::vector<std::vector<WalkCell>>& grid, Arrangement how, const std::string& prefix,
                    const TemplateNode& parent, int gapAfter) {
    // The raw pointers serve only as identities to compare. A living tile holds its node shared,
    // so that address cannot pass to a different node in the meantime.
    std::vector<std::vector<std::pair<const TemplateElementChild*, int>>> shape;
    shape.reserve(grid.size());
    for (const auto& line : grid) {
        auto& out = shape.emplace_back();
        out.reserve(line.size());
        for (const WalkCell& cell : line) out.emplace_back(cell.node.get(), cell.position);
    }
    // With nothing moved, only the tiles themselves are brought up to date. gap_ starts at -1,
    // which no caller passes, so the first sync always goes the long way.
    if (shape == shape_ && how == how_ && gapAfter == gap_) {
        for (const auto& tile : tiles_)
            if (tile) tile->reconcile();
        return;
    }
    // The tiles of the nodes still listed at their positions are kept; the others go.
    std::unordered_map<const TemplateElementChild*, std::vector<TemplateChildTile*>> kept;
    // One node may stand at several positions, hence a list of tiles per node.
    for (const auto& tile : tiles_)
        if (tile) kept[tile->node().get()].push_back(tile);
    // A column that stays a column is edited in place: only the tiles that come or go move.
    const bool inPlace = how == Arrangement::column && how_ == Arrangement::column && gapAfter == gap_;
    if (!inPlace) {
        // Taking an item out of a layout and deleting it does not delete its widget: the tiles
        // stay children of the host and can be placed again below.
        while (QLayoutItem* item = lines_->takeAt(0)) {
            if (QLayout* inner = item->layout()) {
                while (QLayoutItem* cell = inner->takeAt(0)) delete cell;
            }
            delete item;
        }
    }
    std::vector<QPointer<TemplateChildTile>> tiles;
    // Finds the tile for a cell and takes it out of kept, so that whatever remains there
    // afterwards is no longer shown. Node and position must both match: when A is removed from A,
    // B, then B moves from 1 to 0 and gets a new tile.
    const auto tileFor = [&](const WalkCell& cell) {
        TemplateChildTile* tile = nullptr;
        auto found = kept.find(cell.node.get());
        if (found != kept.end()) {
            auto& candidates = found->second;
            const auto at = std::find_if(candidates.begin(), candidates.end(),
                                         [&](TemplateChildTile* t) { return t->position() == cell.position; });
            if (at != candidates.end()) {
                tile = *at;
                candidates.erase(at);
                tile->reconcile();
            }
        }
        // In a list without a parent each node acts as its own.
        if (!tile) tile = new TemplateChildTile(setup_, cell.node, prefix, cell.position, parent ? parent : cell.node, host_);
        tiles.emplace_back(tile);
        return tile;
    };
    // The stretch of a tile in its row: spans of 2 and 1 share the room two to one. A missing span
    // counts as 1, a negative one as 0.
    const auto share = [](const WalkCell& cell) {
        return cell.node->hidden ? 0 : std::max(0, cell.node->columnSpan.value_or(1));
    };
    // All cells are resolved before the layout is touched, since only then does kept hold just the
    // leftovers. With those taken out, the loop can compare layout index and tile index directly.
    if (inPlace) {
        for (const auto& line : grid)
            for (const WalkCell& cell : line) tileFor(cell);
        for (auto& [node, left] : kept)
            for (TemplateChildTile* tile : left) lines_->removeWidget(tile);
        // If B reappears between A and C, A matches at 0, B is inserted at 1 and pushes C to 2,
        // where it matches again. Tiles already in place are not moved.
        for (int i = 0; i < int(tiles.size()); ++i) {
            TemplateChildTile* tile = tiles[std::size_t(i)];
            QLayoutItem* at = lines_->itemAt(i);
            if (at && at->widget() == tile) continue;
            if (lines_->indexOf(tile) >= 0) lines_->removeWidget(tile);
            lines_->insertWidget(i, tile);
        }
    } else if (how == Arrangement::column) {
        for (const auto& line : grid)
            for (const WalkCell& cell : line) lines_->addWidget(tileFor(cell));
    } else {
        for (const auto& line : grid) {
            auto* row = new QHBoxLayout;
            HIS_LOCAL::bare(row);
            for (const WalkCell& cell : line) {
                // This test comes before tileFor and share, which both read the node.
                if (!cell.node) continue;
                if (how == Arrangement::table) row->addSpacing(HIS_LOCAL::kTableGap);
                row->addWidget(tileFor(cell), share(cell), Qt::AlignTop);
                if (how == Arrangement::table) row->addSpacing(HIS_LOCAL::kTableGap);
                else if (gapAfter > 0) row->addSpacing(gapAfter);
            }
            lines_->addLayout(row);
        }
    }
    for (auto& [node, left] : kept)
        for (TemplateChildTile* tile : left) {
            // Hidden at once and deleted from the event loop, because a tile that goes may contain
            // the button whose press led here.
            tile->hide();
            tile->deleteLater();
        }
    tiles_ = std::move(tiles);
    shape_ = std::move(shape);
    how_ = how;
    gap_ = gapAfter;
}

// --- TemplateLoopWidget

TemplateLoopWidget::TemplateLoopWidget(const WalkSetup& setup, TemplateNode owner, std::string prefix, QWidget* parent)
    : WalkPart(parent), setup_(setup), owner_(std::move(owner)), prefix_(std::move(prefix)), tiles_(setup, this, new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("templateLoop"));
    // The initializer of tiles_ made a QVBoxLayout on this widget, so layout() already returns it
    // and the cast holds.
    HIS_LOCAL::bare(static_cast<QBoxLayout*>(layout()));
    reconcile();
}

void TemplateLoopWidget::reconcile() {
    // An owner takes precedence over the tree; without either, the list is empty. The static list
    // keeps the reference valid in that case.
    TemplateElement* root = setup_.provider->templateElement();
    static const TemplateNodes none;
    const TemplateNodes& children = owner_ ? owner_->getSortedChildren() : root ? root->getSortedChildren() : none;
    tiles_.sync(listCells(children, owner_.get()), TileList::Arrangement::column, prefix_, owner_, 0);
}

// --- TemplateChildTile

TemplateChildTile::TemplateChildTile(const WalkSetup& setup, TemplateNode node, std::string prefix, int position,
                                     TemplateNode parent, QWidget* host)
    : WalkPart(host),
      setup_(setup),
      node_(std::move(node)),
      prefix_(std::move(prefix)),
      position_(position),
      parent_(std::move(parent)),
      path_(ValueMap::nodePath(prefix_, *parent_, *node_)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("templateChildTile"));
    // path_ is computed once from prefix_, parent_ and node_, so these must stay declared before
    // it. It does not change during the tile's life, which is one reason a node at a new position
    // needs a new tile.
    setProperty("templatePath", QString::fromStdString(path_));
    HIS_LOCAL::bare(column_);
    kind_ = kindNow();
    // The reserved height gives the empty tile an area to paint, and that paint is what gets the
    // leaf built. It also keeps the scroll range near its later size.
    if (kind_ == Kind::leaf) setMinimumHeight(HIS_LOCAL::kLeafEstimate);
    else build();
}

// The tests go from exclusion to detail: a hidden node or one without a localized name shows
// nothing even if it has children. A childless node also needs a name to become a leaf.
TemplateChildTile::Kind TemplateChildTile::kindNow() const {
    if (node_->type == "ISM_TRANSITION" || node_->hidden || !node_->localizedName) return Kind::nothing;
    if (node_->childs.empty()) return node_->name ? Kind::leaf : Kind::nothing;
    return node_->isCluster() ? Kind::cluster : Kind::list;
}

// Also replaces content that is already there, as happens when the node's kind changes.
void TemplateChildTile::build() {
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        // Cleared by hand because the guarded pointer would turn null only once the deferred
        // deletion has run.
        content_ = nullptr;
    }
    switch (kind_) {
    case Kind::nothing: break;
    // A cluster needs both paths: prefix_ for deleting one of its instances and path_ as the
    // prefix of its children. A plain list has no such buttons and takes path_ alone.
    case Kind::cluster: content_ = new TemplateClusterLoop(setup_, node_, prefix_, path_, parent_, this); break;
    case Kind::list: content_ = new TemplateLoopWidget(setup_, node_, path_, this); break;
    case Kind::leaf:
        content_ = new FormTemplateListTile(setup_, node_, parent_, prefix_, path_, position_, this);
        break;
    }
    // From here the content decides the height; the estimate would otherwise stretch a smaller
    // leaf.
    setMinimumHeight(0);
    if (content_) column_->addWidget(content_);
}

// Does nothing for other kinds or once there is content, so the paint timer and buildAll may both
// call it in either order.
void TemplateChildTile::ensureBuilt() {
    if (kind_ == Kind::leaf && !content_) build();
}

void TemplateChildTile::paintEvent(QPaintEvent* event) {
    WalkPart::paintEvent(event);
    if (kind_ != Kind::leaf || content_ || buildPosted_) return;
    // Painted means in view: the leaf is built once this paint is over.
    buildPosted_ = true;
    // Further paints before the timer fires are held off by buildPosted_. The timer is bound to
    // this tile, so it is dropped if the tile is destroyed first.
    QTimer::singleShot(0, this, [this] {
        buildPosted_ = false;
        ensureBuilt();
    });
}

void TemplateChildTile::reconcile() {
    // After a change of kind the walk stops here, because new content reads the current state
    // while it is constructed.
    const Kind now = kindNow();
    if (now != kind_) {
        const bool wasBuilt = content_ != nullptr || kind_ != Kind::leaf;
        kind_ = now;
        if (kind_ != Kind::leaf || wasBuilt) build();
        else setMinimumHeight(HIS_LOCAL::kLeafEstimate);
        return;
    }
    // A leaf still waiting has nothing to update; it reads the answers when it is built.
    if (content_) content_->reconcile();
}

// --- TemplateClusterLoop

TemplateClusterLoop::TemplateClusterLoop(const WalkSetup& setup, TemplateNode node, std::string prefix,
                                         std::string path, TemplateNode parent, QWidget* host)
    : WalkPart(host),
      setup_(setup),
      node_(std::move(node)),
      prefix_(std::move(prefix)),
      path_(std::move(path)),
      parent_(std::move(parent)),
      tiles_(setup, this, lines_ = new QVBoxLayout) {
    // lines_ is assigned inside the initializer of tiles_. This works because lines_ is declared
    // before tiles_; the other way round, its null default would overwrite the pointer.
    setObjectName(QStringLiteral("templateClusterLoop"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, HIS_LOCAL::kClusterAbove, 0, HIS_LOCAL::kClusterBelow);
    outer->setSpacing(0);
    HIS_LOCAL::bare(lines_);
    // Only a bordered cluster has a title row, so without the border label_ and both repeat
    // buttons stay null.
    if (node_->renderClusterLabelBorder()) {
        auto* box = new TitledBorderFrame(QColor::fromRgba(node_->borderColor.value_or(theme::templateForm::clusterBorder)),
                                          QColor::fromRgba(theme::templateForm::labelGround), this);
        box->setObjectName(QStringLiteral("templateClusterBox"));
        auto* title = new QWidget(box);
        title->setObjectName(QStringLiteral("templateClusterTitle"));
        auto* row = new QHBoxLayout(title);
        HIS_LOCAL::bare(row);
        label_ = new FieldLabel(HIS_LOCAL::clusterLabel(setup_, *node_), node_->isRequired(),
                                HIS_LOCAL::styleOf(*node_, HIS_LOCAL::kClusterLabelSize, 700), {}, title);
        label_->setObjectName(QStringLiteral("templateClusterLabel"));
        label_->setLabelColor(QColor::fromRgba(TailwindParser::getColor(node_->classNames)));
        row->addWidget(label_);
        controls_ = HIS_LOCAL::repeatControls(this, setup_, row, title, HIS_LOCAL::kClusterIconBox, node_, parent_, prefix_,
                                              path_);
        box->setTitle(title);
        box->body()->addLayout(lines_);
        outer->addWidget(box);
    } else {
        outer->addLayout(lines_);
    }
    // Comes last because reconcile reads controls_ and fills lines_.
    reconcile();
}

void TemplateClusterLoop::renderControls() {
    if (!controls_.add) return;
    const TemplateElementChild& parent = *parent_;
    const double max = HIS_LOCAL::maxOf(*node_);
    // Its instances: the nodes of its abbreviation in the parent, and itself when it is its own parent.
    int instances = node_ == parent_ ? 1 : 0;
    for (const TemplateNode& sibling : parent.childs)
        if (sibling && sibling->abv == node_->abv) ++instances;
    // With a maximum of 3 the add button shows for two instances and goes at three; with -1 it
    // stays.
    HIS_LOCAL::show(controls_.add, max == -1 || instances < max);
    HIS_LOCAL::show(controls_.remove, parent.count != 0 && node_->index != -1);
}

void TemplateClusterLoop::reconcile() {
    // Hides the cluster inside its tile, while the children below are still reconciled, so they
    // are current when it shows again.
    HIS_LOCAL::show(this, setup_.provider->isVisible(node_->id.value_or("")));
    renderControls();
    const std::string how = node_->collectionType.value_or("");
    TemplateNodes& children = node_->getSortedChildren();
    // listCells gives lines of exactly one cell, so front() is valid and the lines can be joined
    // into one. The gap between tiles is used only when the parent's count is above 1.
    if (how == "row") {
        std::vector<WalkCell> line;
        for (const auto& cells : listCells(children, node_.get())) line.push_back(cells.front());
        tiles_.sync({line}, TileList::Arrangement::row, path_, node_, parent_->count > 1 ? HIS_LOCAL::kRowGap : 0);
    } else if (how == "column") {
        tiles_.sync(listCells(children, node_.get()), TileList::Arrangement::column, path_, node_, 0);
    } else if (how == "table") {
        std::vector<std::vector<WalkCell>> grid;
        std::unordered_map<const TemplateElementChild*, int> positions;
        // Table rows hold nodes without positions, so these are looked up in the sorted children.
        // For a node listed twice, emplace keeps the first position.
        for (std::size_t i = 0; i < children.size(); ++i) positions.emplace(children[i].get(), int(i));
        for (const TemplateNodes& row : node_->getTableChilds()) {
            auto& line = grid.emplace_back();
            // Empty cells are left out, so the remaining ones share the whole row. Hidden nodes
            // are not filtered here: such a cell gets a tile that shows nothing, with a share of
            // 0.
            for (const TemplateNode& cell : row)
                if (cell) line.push_back(WalkCell{cell, positions[cell.get()]});
        }
        tiles_.sync(grid, TileList::Arrangement::table, path_, node_, 0);
    } else {
        // "grid", "stack" and any other layout show no children.
        tiles_.sync({}, TileList::Arrangement::column, path_, node_, 0);
    }
}

// --- FormTemplateListTile

FormTemplateListTile::FormTemplateListTile(const WalkSetup& setup, TemplateNode node, TemplateNode parent,
                                           std::string prefix, std::string path, int position, QWidget* host)
    : WalkPart(host),
      setup_(setup),
      node_(std::move(node)),
      parent_(std::move(parent)),
      prefix_(std::move(prefix)),
      path_(std::move(path)) {
    setObjectName(QStringLiteral("formTemplateListTile"));
    setProperty("templatePath", QString::fromStdString(path_));
    const TemplateInput* input = setup_.provider->inputOf(node_->abv.value_or(""));
    // The context is filled completely before the scope and the input are made from it.
    context_.label = HIS_LOCAL::leafLabel(*node_, input);
    context_.style.bold = node_->bold.value_or(false);
    context_.style.italic = node_->italic.value_or(false);
    context_.style.color = TailwindParser::getColor(node_->classNames);
    context_.enabled = setup_.editable();
    // Taken from the parent, unlike a cluster, which asks its own node.
    context_.required = parent_->isRequired();
    context_.position = position;
    if (input) context_.input = *input;
    context_.node = node_;
    context_.path = path_;
    new ContextScope<FormTemplateInheritedWidget>(this, context_);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(HIS_LOCAL::kLeafGap, HIS_LOCAL::kLeafGap, HIS_LOCAL::kLeafGap, HIS_LOCAL::kLeafGap);
    column_->setSpacing(HIS_LOCAL::kLeafGap);
    auto* labelRow = new QWidget(this);
    labelRow->setObjectName(QStringLiteral("templateLabelRow"));
    auto* row = new QHBoxLayout(labelRow);
    HIS_LOCAL::bare(row);
    const QString help = input ? QString::fromStdString(input->getDescription().value_or("")) : QString();
    label_ = new FieldLabel(translate(QString::fromStdString(context_.label)), context_.required,
                            HIS_LOCAL::styleOf(*node_, std::nullopt, 500), help, labelRow);
    label_->setObjectName(QStringLiteral("templateLeafLabel"));
    label_->setLabelColor(QColor::fromRgba(*context_.style.color));
    row->addWidget(label_, 1);
    // Without buttons controls_ stays null, and renderControls returns at once for a multi-select
    // leaf.
    if (node_->codedTextType != CodedTextType::multiSelect) {
        controls_ = HIS_LOCAL::repeatControls(this, setup_, row, labelRow, HIS_LOCAL::kLeafIconBox, node_, parent_, prefix_,
                                              path_);
    }
    column_->addWidget(labelRow);
    buildInput();
    renderControls();
    HIS_LOCAL::show(this, setup_.provider->isVisible(node_->id.value_or("")));
}

// Used for the first input and for each replacement, so column_ must exist before the call. The
// factory may give no input, in which case the leaf shows only its label row.
void FormTemplateListTile::buildInput() {
    if (input_) {
        column_->removeWidget(input_);
        input_->hide();
        input_->deleteLater();
    }
    // A copy, since the index behind the returned reference is emptied at the next rebuild.
    shown_ = setup_.answersOf(path_);
    input_ = makeDataValueInput(context_, *setup_.provider, setup_.form, parent_->isCanBeMultiple(), this);
    if (input_) column_->addWidget(input_);
}

void FormTemplateListTile::renderControls() {
    if (!controls_.add) return;
    const TemplateElementChild& parent = *parent_;
    const double max = HIS_LOCAL::maxOf(parent);
    // Here the limit is the parent's, not the node's: with a maximum of 3 the add button shows at
    // a count of 0 or 1 and goes at 2.
    HIS_LOCAL::show(controls_.add, max == -1 || max - 1 > parent.count);
    HIS_LOCAL::show(controls_.remove, parent.count > 0 && node_->index != -1);
}

void FormTemplateListTile::reconcile() {
    HIS_LOCAL::show(this, setup_.provider->isVisible(node_->id.value_or("")));
    renderControls();
    // The input starts again from the answers when someone else changed them, unless the user
    // is in it; a change it made itself it shows already.
    const std::string& answers = setup_.answersOf(path_);
    // Comparing the joined text spares untouched leaves a rebuild when an answer elsewhere in the
    // form changes.
    if (answers == shown_) return;
    // The multiple choice follows the values itself.
    if (input_ && input_->findChild<DvMultiCodedText*>()) return;
    const QWidget* focused = QApplication::focusWidget();
    // Focus often sits in a widget nested inside the input, so descendants count as well.
    const bool inUse = input_ && focused && (focused == input_ || input_->isAncestorOf(focused));
    if (inUse || setup_.wroteItself(path_)) {
        // The new text is taken as shown, so this same change does not rebuild the input later,
        // even after the focus has left.
        shown_ = answers;
        return;
    }
    buildInput();
}

// --- Content

Content::Content(FormTemplateDialogProvider* provider, FormScope* form, DialogType mode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("templateContent"));
    setup_.provider = provider;
    setup_.form = form;
    setup_.mode = mode;
    // A surrounding dialog overrides the mode passed in. This has to be settled before the loop is
    // made, because the tiles ask editable() while they are built.
    if (const auto* dialog = findContext<FormTemplateDialogInheritedWidget>(parent)) {
        setup_.mode = dialog->dialogType;
        setup_.asDialog = dialog->isDialog;
    }
    auto* column = new QVBoxLayout(this);
    HIS_LOCAL::bare(column);
    // No owner and an empty prefix mean the top level of the tree.
    loop_ = new TemplateLoopWidget(setup_, nullptr, "", this);
    column->addWidget(loop_);
    column->addStretch(1);
    // Connected once loop_ exists, since reconcile uses it without a test.
    connect(provider, &FormTemplateDialogProvider::changed, this, &Content::reconcile);
}

void Content::reconcile() {
    // A notify from inside a reconcile (an input's write) runs once this one ends.
    if (setup_.provider->isTemplateLoading()) return;
    // If an input writes during the first pass, the nested call only sets again_ and returns. The
    // second pass then runs with that input's key among the written ones, so its leaf accepts the
    // new answers without being rebuilt.
    if (reconciling_) {
        again_ = true;
        return;
    }
    reconciling_ = true;
    do {
        again_ = false;
        // Starts a new generation, which makes the answer index stale, and so must precede the
        // walk in each pass.
        setup_.valuesChanged(setup_.provider->takeInputWrites());
        loop_->reconcile();
    } while (again_);
    reconciling_ = false;
}

void Content::buildAll() {
    // Tiles of the other kinds build their content as soon as they are made, so the waiting leaves
    // are all in the tree already and one pass reaches them.
    for (TemplateChildTile* tile : findChildren<TemplateChildTile*>()) tile->ensureBuilt();
}

} // namespace his::tmplform

#include "moc_template_form_tree.cpp"
