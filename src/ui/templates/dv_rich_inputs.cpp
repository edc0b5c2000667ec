/*
 * Lets the user tick several coded options or write formatted text, and keeps the result in the
 * template form's value map. The tick boxes hold their choices in a list that is rewritten to the
 * map as a whole on each tap, or handed to a callback when they were built without a form
 * provider. The rich-text editor fills itself from the map once the event loop runs, then gathers
 * edits behind a timer and writes its document as JSON text. Both find their path through the
 * input tile above them in the widget tree, and without that tile neither writes to the map.
 */
#include "ui/templates/dv_rich_inputs.h"

#include <iterator>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/emr/template_form_contexts.h"
#include "core/emr/template_form_state.h"
#include "core/store/translator.h"
#include "core/templates/multi_choice.h"
#include "core/templates/value_map.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/templates/quill_delta.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kHelpSize = 14;

// The toolbar's commands: the mark on the button (shown as it is) and what it does; the tip of
// each is the translation of the key at the same place below.
struct FormatCommand {
    const char* mark;
    void (*apply)(QTextCursor&);
};

// The order matters: the toolbar pairs each entry with the tip key at the same index. The two
// heading entries work as toggles by reading the block's present level, so H1 on a level 1 heading
// sets level 0 and on a level 2 heading sets level 1.
const FormatCommand kCommands[] = {
    {"B", QuillDelta::toggleBold},
    {"I", QuillDelta::toggleItalic},
    {"U", QuillDelta::toggleUnderline},
    {"S", QuillDelta::toggleStrike},
    {"H1", [](QTextCursor& c) { QuillDelta::setHeader(c, c.blockFormat().headingLevel() == 1 ? 0 : 1); }},
    {"H2", [](QTextCursor& c) { QuillDelta::setHeader(c, c.blockFormat().headingLevel() == 2 ? 0 : 2); }},
    {"\u2022", [](QTextCursor& c) { QuillDelta::toggleList(c, false); }},
    {"1.", [](QTextCursor& c) { QuillDelta::toggleList(c, true); }},
};

constexpr const char* kFormatTipTextKeys[] = {"Bold", "Italic", "Underline", "Strikethrough",
                                              "Heading_1", "Heading_2", "Bulleted_list", "Numbered_list"};
// This compares the counts only; two entries swapped in one of the tables still compile and give a
// button the wrong tip.
static_assert(std::size(kCommands) == std::size(kFormatTipTextKeys));

const FormTemplateInheritedWidget* tileOf(const QWidget* from) { return findContext<FormTemplateInheritedWidget>(from); }

// The leaf's path up to its last "/", then its abbreviation: the key whose last repeat index the
// choice keys replace.
std::string choicePath(const FormTemplateInheritedWidget& tile) {
    // Example: path "a/b/c:0" with the abbreviation "d" gives "a/b/d"; without an abbreviation the
    // path comes back unchanged.
    const std::size_t slash = tile.path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : tile.path.substr(0, slash);
    const std::optional<std::string> abv = tile.node ? tile.node->abv : std::nullopt;
    return abv ? parent + "/" + *abv : tile.path;
}

} // namespace HIS_LOCAL
} // namespace

// --- DvMultiCodedText

DvMultiCodedText::DvMultiCodedText(std::vector<DropdownItem> options, const Json& values,
                                   FormTemplateDialogProvider& provider, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), values_(values), provider_(&provider) {
    // A missing tile leaves the boxes enabled and without a caption, but toggle() then finds no
    // tile either and changes nothing.
    const FormTemplateInheritedWidget* tile = HIS_LOCAL::tileOf(this);
    build(tile ? QString::fromStdString(tile->label) : QString(), !tile || tile->enabled);
    if (values_.is_object() && !values_.empty()) buildFilledValues();
    render();
}

DvMultiCodedText::DvMultiCodedText(std::vector<DropdownItem> options, std::vector<DropdownItem> chosen, QString label,
                                   bool enabled, OnChosen onChosen, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), onChosen_(std::move(onChosen)), selected_(std::move(chosen)) {
    // The provider pointer stays null in this constructor, and that is how toggle() knows that the
    // choices belong to the caller.
    build(label, enabled);
    render();
}

void DvMultiCodedText::build(const QString& label, bool enabled) {
    setObjectName(QStringLiteral("dvMultiCodedText"));
    enabled_ = enabled;
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("templateInputLabel"));
        caption->setFont(theme::fontFor(t, t.bodySmall));
        column->addWidget(caption);
    }
    AppCheckboxOptions boxOptions;
    boxOptions.enabled = enabled;
    // Each box is bound to its option by index, so boxes_ and options_ must keep the same length
    // and order; render() and toggle() rely on it. The boxes start unticked and get their ticks
    // from render().
    for (std::size_t i = 0; i < options_.size(); ++i) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(t.space.sm);
        const QPointer<DvMultiCodedText> self(this);
        auto* box = new AppCheckbox(false, [self, i](bool) { if (self) self->toggle(i); }, boxOptions, row);
        box->setObjectName(QStringLiteral("dvMultiCodedTextOption"));
        box->setEnabled(enabled);
        boxes_.push_back(box);
        line->addWidget(box);
        line->addWidget(new QLabel(options_[i].label, row));
        if (!options_[i].description.isEmpty()) {
            auto* help = new AppGlyph(Glyph::help, HIS_LOCAL::kHelpSize, &theme::Tokens::mutedText, row);
            help->setObjectName(QStringLiteral("dvMultiCodedTextHelp"));
            help->setToolTip(options_[i].description);
            line->addWidget(help);
        }
        line->addStretch(1);
        column->addWidget(row);
    }
}

void DvMultiCodedText::setValues(const Json& values) {
    values_ = values;
    if (values_.is_object() && !values_.empty()) buildFilledValues();
}

// Replaces the whole selection with what the values hold. The option count goes along because
// toggle() uses the positions from 0 up to that count and no others.
void DvMultiCodedText::buildFilledValues() {
    const FormTemplateInheritedWidget* tile = HIS_LOCAL::tileOf(this);
    if (!tile) return;
    selected_ = MultiChoice::storedChoices(values_, HIS_LOCAL::choicePath(*tile), options_.size());
    render();
}

// Works in two ways. Without a provider the new selection is only shown and reported to the
// callback. With one, the node's stored choices are removed and written again from the selection,
// so the positions stay without gaps.
void DvMultiCodedText::toggle(std::size_t option) {
    if (!provider_) {
        if (!enabled_ || option >= options_.size()) return;
        selected_ = MultiChoice::toggled(std::move(selected_), options_[option]);
        render();
        if (onChosen_) onChosen_(selected_);
        return;
    }
    FormTemplateDialogProvider& provider = *provider_;
    const FormTemplateInheritedWidget* tile = HIS_LOCAL::tileOf(this);
    // In view mode the boxes take no tap.
    if (!tile || !tile->enabled || option >= options_.size()) return;
    const std::string path = HIS_LOCAL::choicePath(*tile);
    // Without a repeat index every position has the same key: one choice at a time.
    if (ValueMap::choiceKey(path, 0) == ValueMap::choiceKey(path, 1) && !MultiChoice::isChosen(selected_, options_[option]))
        selected_.clear();
    selected_ = MultiChoice::toggled(std::move(selected_), options_[option]);
    // A tile without an input description still writes, with an empty one.
    const TemplateInput input = tile->input.value_or(TemplateInput{});
    // Every position is removed first, as the selection may have become shorter. Example: of three
    // options, A is stored at 0 and C at 1; a tap on A leaves C alone, which is then written at 0.
    // Without the removal, C would also remain at position 1.
    for (std::size_t i = 0; i < options_.size(); ++i) provider.removeValue(ValueMap::choiceKey(path, int(i)));
    for (std::size_t i = 0; i < selected_.size(); ++i) {
        const std::optional<QString>& code = selected_[i].value;
        provider.onCodedTextChange(ValueMap::choiceKey(path, int(i)),
                                    code ? std::optional<std::string>(code->toStdString()) : std::nullopt, input);
    }
    // With nothing chosen the loop above reports no coded text at all, so the visibility check and
    // the change check are asked for here directly.
    if (selected_.empty()) {
        provider.visibilityCheckAllItems();
        provider.hasChangeValues();
    }
    // The copy is renewed after the writes, so that a later buildFilledValues() starts from what
    // was just stored.
    values_ = provider.values();
    render();
}

// The ticks follow selected_ alone; whatever changes the selection has to call this afterwards.
void DvMultiCodedText::render() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setValue(MultiChoice::isChosen(selected_, options_[i]));
}

// --- DvQuill

DvQuill::DvQuill(FormTemplateDialogProvider& provider, FormScope* form, QWidget* parent)
    : QFrame(parent), provider_(provider), builtUnder_(provider.refreshKey()), timer_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("dvQuill"));
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(kHeight);
    // The path and the enabled state are taken once, here. Without a tile the path stays unset and
    // flush() drops every change, although the editor accepts typing.
    if (const FormTemplateInheritedWidget* tile = HIS_LOCAL::tileOf(parent)) path_ = tile->path;
    timer_->setSingleShot(true);
    timer_->setInterval(kDebounce);
    connect(timer_, &DelayTimer::timeout, this, &DvQuill::flush);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = buildToolbar();
    column->addWidget(toolbar_);
    editor_ = new QTextEdit(this);
    editor_->setObjectName(QStringLiteral("dvQuillEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    // Pasted content comes in as plain text, so formatting is made with the toolbar's commands.
    editor_->setAcceptRichText(false);
    const FormTemplateInheritedWidget* tile = HIS_LOCAL::tileOf(parent);
    editor_->setReadOnly(tile && !tile->enabled);
    toolbar_->setEnabled(!tile || tile->enabled);
    column->addWidget(editor_, 1);
    // Connected before load() runs; loading_ keeps the filling of the document from counting as an
    // edit.
    connect(editor_->document(), &QTextDocument::contentsChanged, this, &DvQuill::onChanged);
    if (form) form->add(this);
    // A zero timer runs load() from the event loop after construction. With this object as its
    // context, the call is dropped if the editor is destroyed before then.
    QTimer::singleShot(0, this, &DvQuill::load);
}

DvQuill::~DvQuill() {
    // The editor and its document are child widgets and are deleted only after this body, by the
    // base class, so they can still be read here. The provider is held by reference and must
    // outlive this object for the same write.
    flush();
    timer_->stop();
}

QWidget* DvQuill::buildToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dvQuillToolbar"));
    auto* row = new QHBoxLayout(bar);
    const auto& t = theme::current();
    row->setContentsMargins(t.space.xs, t.space.xs, t.space.xs, t.space.xs);
    row->setSpacing(t.space.xs);
    for (std::size_t i = 0; i < std::size(HIS_LOCAL::kCommands); ++i) {
        const HIS_LOCAL::FormatCommand& command = HIS_LOCAL::kCommands[i];
        const char* tip = HIS_LOCAL::kFormatTipTextKeys[i];
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("dvQuillFormat:") + QString::fromLatin1(tip));
        button->setText(QString::fromUtf8(command.mark));
        button->setToolTip(translate(tip));
        button->setAutoRaise(true);
        const auto apply = command.apply;
        connect(button, &QToolButton::clicked, this, [this, apply] {
            // textCursor() returns a copy, so the changed cursor is set back for the editor to
            // take over its position and format. The focus returns to the editor because the click
            // may have moved it to the button.
            QTextCursor cursor = editor_->textCursor();
            apply(cursor);
            editor_->setTextCursor(cursor);
            editor_->setFocus();
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    return bar;
}

// The stored value has to be a string whose text parses to a JSON array, the form flush() writes.
// With anything else the editor keeps its empty document and no change is pending.
void DvQuill::load() {
    const Json& values = provider_.values();
    const auto it = values.find(path_.value_or(""));
    if (it == values.end() || !it->is_string()) return;
    const JsonParsed parsed = parseJsonLimited(it->get_ref<const std::string&>());
    if (!parsed.ok() || !parsed.value.is_array()) return;
    loading_ = true;
    // A change list that cannot be converted leaves an empty document, not a half filled one.
    if (!QuillDelta::toDocument(parsed.value, *editor_->document())) editor_->document()->clear();
    loading_ = false;
    update();
}

void DvQuill::onChanged() {
    if (loading_) return;
    pending_ = true;
    // Each edit starts the wait again: edits at 0, 300 and 600 ms lead to one write, at about 1100
    // ms.
    timer_->start();
}

// Reached from the timer, from the form's save() and from the destructor; it does nothing unless
// an edit is waiting.
void DvQuill::flush() {
    if (!pending_) return;
    // Cleared before the write, so that a flush() called in answer to the write does not write a
    // second time.
    pending_ = false;
    timer_->stop();
    // After a Clear the form's fields were built afresh: what this editor held is not written back.
    if (!path_ || provider_.refreshKey() != builtUnder_) return;
    // The change list is dumped to text, so the map holds a string and not an array; load() parses
    // it back.
    provider_.onSimpleValueChanged(*path_, QuillDelta::fromDocument(*editor_->document()).dump());
}

void DvQuill::focusInput() { editor_->setFocus(); }

} // namespace his

#include "moc_dv_rich_inputs.cpp"
