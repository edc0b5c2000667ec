/*
 * Builds the on-screen tree of a template: a content column asks one factory for a tile per node,
 * and the factory returns a cluster tile, which builds its own children the same way, or an input
 * tile for a leaf. Tiles share the provider from the setup, follow its change signal for their
 * visibility and extend the path of their parent. Repeat buttons sit on the child but change the
 * count of the parent node; afterwards a callback makes the parent cluster rebuild its children.
 * That rebuild is deferred, because it removes the tile whose button was clicked.
 */
#include "ui/templates/template_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/emr/template_form_state.h"
#include "core/templates/value_map.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/template_inputs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kIconBox = 28;

// A repeatable parent whose `max` is absent counts it as 2.
double maxOf(const TemplateElementChild& node) {
    // A `max` that is not a number is treated like an absent one. The result is a double, so it
    // can be compared directly with the -1 that repeatButtons takes as no limit.
    if (!node.max || !node.max->is_number()) return 2;
    return node.max->get<double>();
}

// Both conditions are needed: a multi-select node under a parent that cannot repeat gets an
// ordinary input. Where this holds, one input stands for all repeats, so the tile has no repeat
// buttons and further repeats are skipped in buildChildren.
bool isMultipleChoice(const TemplateElementChild& node, const TemplateElementChild* parent) {
    return node.codedTextType == CodedTextType::multiSelect && parent && parent->isCanBeMultiple();
}

// The same three conditions as in the printed walk; if they drift apart, screen and paper show
// different nodes.
bool showsNothing(const TemplateElementChild& node) {
    return node.type == "ISM_TRANSITION" || node.hidden || !node.localizedName;
}

QString labelOf(const TemplateElementChild& node, const TemplateInput* input) {
    if (input)
        if (const std::optional<std::string> label = input->getLabel()) return QString::fromStdString(*label);
    return QString::fromStdString(node.getLabel());
}

void setSpacing(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

} // namespace HIS_LOCAL
} // namespace

// Returns null for a node that shows nothing, so callers check before adding to a layout.
// `position` reaches input tiles only, and `onRepeatsChanged` runs after a repeat button of the
// new tile has changed the parent's count.
QWidget* makeTemplateTile(const TemplateTileSetup& setup, const TemplateNode& node, TemplateElementChild* parent,
                          const std::string& parentPath, int position, std::function<void()> onRepeatsChanged,
                          QWidget* parentWidget) {
    if (!node || HIS_LOCAL::showsNothing(*node)) return nullptr;
    std::string path = ValueMap::nodePath(parentPath, *node);
    if (!node->childs.empty())
        return new TemplateClusterTile(setup, node, parent, std::move(path), std::move(onRepeatsChanged), parentWidget);
    return new TemplateInputTile(setup, node, parent, std::move(path), position, std::move(onRepeatsChanged),
                                 parentWidget);
}

TemplateContent::TemplateContent(const TemplateTileSetup& setup, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("templateContent"));
    auto* column = new QVBoxLayout(this);
    HIS_LOCAL::setSpacing(column, theme::current().space.md);
    TemplateElement* tree = setup.provider ? setup.provider->templateElement() : nullptr;
    if (tree) {
        int position = 0;
        // Top-level nodes get no parent and an empty callback, so they have no repeat buttons. The
        // position advances for nodes without a tile too: with the second of three hidden, the
        // tiles get 0 and 2.
        for (const TemplateNode& node : tree->getSortedChildren())
            if (QWidget* tile = makeTemplateTile(setup, node, nullptr, "", position++, {}, this)) column->addWidget(tile);
    }
    // The stretch takes up the spare height, which keeps the tiles together at the top.
    column->addStretch(1);
}

// Only later changes are connected here; the derived constructors call renderVisibility themselves
// once their contents exist.
TemplateNodeTile::TemplateNodeTile(const TemplateTileSetup& setup, TemplateNode node, TemplateElementChild* parent,
                                   std::string path, std::function<void()> onRepeatsChanged, QWidget* parentWidget)
    : QFrame(parentWidget),
      setup_(setup),
      node_(std::move(node)),
      parent_(parent),
      path_(std::move(path)),
      onRepeatsChanged_(std::move(onRepeatsChanged)) {
    setProperty("templatePath", QString::fromStdString(path_));
    if (setup_.provider)
        connect(setup_.provider, &FormTemplateDialogProvider::changed, this, &TemplateNodeTile::renderVisibility);
}

void TemplateNodeTile::renderVisibility() {
    const bool shown = !setup_.provider || setup_.provider->isVisible(node_->id.value_or(""));
    // isHidden() reports the tile's own state, whereas isVisible() would also be false under a
    // hidden ancestor. Equal values mean the state is the opposite of what is wanted, so
    // setVisible runs only when something must change.
    if (shown == isHidden()) setVisible(shown);
}

// Gives null when the parent cannot repeat, in view mode, for a multiple choice, or when neither
// button would apply. The buttons reflect the count at the time of building; the rebuild after a
// click brings them up to date.
QWidget* TemplateNodeTile::repeatButtons(QWidget* parent) {
    if (!parent_ || !parent_->isCanBeMultiple() || setup_.mode == DialogType::view ||
        HIS_LOCAL::isMultipleChoice(*node_, parent_))
        return nullptr;
    const double max = HIS_LOCAL::maxOf(*parent_);
    // `count` holds the repeats beyond the first instance, hence the minus one. With a max of 3,
    // adding is possible at counts 0 and 1 and stops at 2; an absent max counts as 2 and allows a
    // single repeat; -1 sets no limit.
    const bool canAdd = max == -1 || parent_->count < max - 1;
    const bool canRemove = parent_->count > 0;
    if (!canAdd && !canRemove) return nullptr;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("templateRepeatButtons"));
    auto* layout = new QHBoxLayout(row);
    HIS_LOCAL::setSpacing(layout, 0);
    AppIconButton::Options options;
    options.width = options.height = HIS_LOCAL::kIconBox;
    options.iconSize = 18;
    // Both change the instances of the parent, which builds its children again after this event.
    const QPointer<TemplateNodeTile> self(this);
    // The zero timer lets the click handler finish before the rebuild discards this tile and its
    // button. The timer's context is the parent widget, which stays through the rebuild, so the
    // call still runs if the tile goes first. The guarded pointer covers a tile already destroyed
    // during the provider call.
    const auto changedLater = [self] {
        if (!self || !self->onRepeatsChanged_) return;
        QTimer::singleShot(0, self->parentWidget(), self->onRepeatsChanged_);
    };
    if (canAdd) {
        add_ = new AppIconButton(
            Glyph::plus,
            [this, changedLater] {
                setup_.provider->addCount(*parent_, *node_);
                changedLater();
            },
            options, row);
        add_->setObjectName(QStringLiteral("templateAddRepeat"));
        layout->addWidget(add_);
    }
    if (canRemove) {
        options.colorRole = &theme::Tokens::danger;
        remove_ = new AppIconButton(
            Glyph::remove,
            [this, changedLater] {
                // A negative index marks a node without a repeat number, and removing it is passed
                // on as removing instance 0.
                setup_.provider->removeCount(*parent_, node_->index < 0 ? 0 : node_->index);
                changedLater();
            },
            options, row);
        remove_->setObjectName(QStringLiteral("templateRemoveRepeat"));
        layout->addWidget(remove_);
    }
    return row;
}

TemplateClusterTile::TemplateClusterTile(const TemplateTileSetup& setup, TemplateNode node,
                                         TemplateElementChild* parent, std::string path,
                                         std::function<void()> onRepeatsChanged, QWidget* parentWidget)
    : TemplateNodeTile(setup, std::move(node), parent, std::move(path), std::move(onRepeatsChanged), parentWidget) {
    setObjectName(QStringLiteral("templateClusterTile"));
    const auto& t = theme::current();
    if (node_->renderClusterLabelBorder()) {
        setFrameShape(QFrame::StyledPanel);
        setProperty("bordered", true);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    column->setSpacing(t.space.sm);
    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    HIS_LOCAL::setSpacing(headRow, t.space.sm);
    auto* label = new QLabel(QString::fromStdString(node_->getLabel()), head);
    label->setObjectName(QStringLiteral("templateClusterLabel"));
    label->setWordWrap(true);
    label->setFont(theme::fontFor(t, node_->isClusterParent() ? t.titleSmall : t.bodySmall));
    headRow->addWidget(label, 1);
    if (QWidget* buttons = repeatButtons(head)) headRow->addWidget(buttons);
    column->addWidget(head);
    // The children live in a widget of their own, so a rebuild can empty its layout without
    // touching the heading and its buttons.
    children_ = new QWidget(this);
    children_->setObjectName(QStringLiteral("templateClusterChildren"));
    column_ = new QVBoxLayout(children_);
    column_->setContentsMargins(t.space.md, 0, 0, 0);
    column_->setSpacing(t.space.sm);
    column->addWidget(children_);
    // Needs children_ and column_ to be in place, as it fills that layout straight away.
    buildChildren();
    renderVisibility();
}

// Runs once from the constructor and again after each repeat change, so it first clears what the
// last run left.
void TemplateClusterTile::buildChildren() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Hiding takes effect at once, while deletion waits for the event loop; without it the
            // old tiles could show beside the new ones. takeAt hands over the layout item but not
            // the widget, so the item is deleted separately.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const QPointer<TemplateClusterTile> self(this);
    // Each child tile keeps a copy of this callback, and a copy may run after the cluster is gone,
    // hence the guarded pointer instead of a plain `this`.
    const auto rebuild = [self] {
        if (self) self->buildChildren();
    };
    int position = 0;
    for (const TemplateNode& child : node_->getSortedChildren()) {
        // The choices of a multiple-choice node are its repeats: one input shows them all.
        if (child && child->index > 0 && HIS_LOCAL::isMultipleChoice(*child, node_.get())) continue;
        if (QWidget* tile = makeTemplateTile(setup_, child, node_.get(), path_, position++, rebuild, children_))
            column_->addWidget(tile);
    }
}

TemplateInputTile::TemplateInputTile(const TemplateTileSetup& setup, TemplateNode node, TemplateElementChild* parent,
                                     std::string path, int position, std::function<void()> onRepeatsChanged,
                                     QWidget* parentWidget)
    : TemplateNodeTile(setup, std::move(node), parent, std::move(path), std::move(onRepeatsChanged), parentWidget) {
    setObjectName(QStringLiteral("templateInputTile"));
    const TemplateInput* input = setup_.provider ? setup_.provider->inputOf(node_->abv.value_or("")) : nullptr;
    FormTemplateInheritedWidget context;
    context.label = HIS_LOCAL::labelOf(*node_, input).toStdString();
    context.style.bold = node_->bold.value_or(false);
    context.style.italic = node_->italic.value_or(false);
    context.style.color = node_->textColor;
    context.enabled = setup_.mode != DialogType::view;
    context.required = parent_ && parent_->isRequired();
    context.position = position;
    if (input) context.input = *input;
    context.node = node_;
    context.path = path_;
    // The inputs read their node, path and label from this context through their parent, so it has
    // to be attached before inputFor creates them.
    new ContextScope<FormTemplateInheritedWidget>(this, context);
    auto* row = new QHBoxLayout(this);
    HIS_LOCAL::setSpacing(row, theme::current().space.sm);
    if (setup_.provider) input_ = inputFor(context);
    // A type without a widget leaves input_ null; the tile then still exists and can carry repeat
    // buttons.
    if (input_) row->addWidget(input_, 1);
    if (QWidget* buttons = repeatButtons(this)) row->addWidget(buttons, 0, Qt::AlignBottom);
    renderVisibility();
}

QWidget* TemplateInputTile::inputFor(const FormTemplateInheritedWidget& context) {
    FormTemplateDialogProvider& provider = *setup_.provider;
    if (HIS_LOCAL::isMultipleChoice(*node_, parent_)) {
        std::vector<DropdownItem> options;
        // The choices come from the first entry of the input description; without a description or
        // entries the list is empty.
        if (context.input && !context.input->inputs.empty()) options = context.input->inputs.front().convertToDropdownItems();
        auto* choices = new DvMultiCodedText(std::move(options), provider.values(), provider, this);
        // The input covers several repeats, so it receives the full set of values again on every
        // change. Passing `choices` as the context object ends the connection when that widget is
        // destroyed, for instance by a rebuild.
        connect(&provider, &FormTemplateDialogProvider::changed, choices,
                [choices, &provider] { choices->setValues(provider.values()); });
        return choices;
    }
    // Must come before the general factory, which would give any DV_TEXT the plain text input.
    if (node_->type == "DV_TEXT" && node_->divType == "html") return new DvQuill(provider, setup_.form, this);
    return makeDataValueInput(context, provider, setup_.form, this);
}

} // namespace his
