/*
 * Shows one archetype as an editable form, either inside a page or in a dialog frame.
 * ArchTypeWidget owns the provider that holds the values and rebuilds its content when the content
 * revision changes. The content is a grid of element widgets, and a group element holds a further
 * grid. The provider's changed signal comes back to the grids, which adjust repeats and
 * visibility, and to the form, which updates its loading state, buttons and dialog title. Saving
 * commits the form scope first and then runs the provider's save, whose success is read from a
 * shared counter.
 */
#include "ui/templates/archetype_form.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/base/log.h"
#include "core/base/style_extensions.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/common/field_label.h"
#include "ui/common/form_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/templates/archetype_inputs.h"
#include "ui/templates/dialog_arguments.h"
#include "ui/templates/oe_diagnosis.h"
#include "ui/templates/oe_progress_note.h"
#include "ui/templates/titled_border_frame.h"
#include "ui/theme/template_form_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kDialogWidthFactor = 0.7;
constexpr int kBodyGap = 30;
constexpr int kButtonGap = 8;
constexpr int kLoadingSize = 200;
// The grid's width is shared out in eight units; an element's column span says how many of them
// its cell takes.
constexpr int kColumns = 8;
constexpr int kColumnGap = 4;

// A string is taken without the quotes that dump would add, null gives an empty text, and other
// values appear as their JSON text, so the number 5 becomes "5".
QString textValue(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

QString labelOf(const ArchTypeElement& element) { return QString::fromStdString(element.label.value_or("")); }

constexpr int kLabelRowHeight = 35;
AppIconButton::Options icon() { return {.iconSize = 16, .width = 24, .height = 24}; }

theme::TextStyle labelStyle() {
    theme::TextStyle style = theme::current().bodyMedium;
    style.size = 13;
    style.weight = 600;
    return style;
}

// An element with no type, or with one outside this set, gets neither label nor input unless it is
// a group.
bool hasInput(const ArchTypeElement& element) {
    static const std::set<std::string> kTypes{"TEXT", "DATE", "BOOLEAN", "SELECT", "LINK", "DURATION"};
    return element.type && kTypes.count(*element.type) > 0;
}

} // namespace HIS_LOCAL
} // namespace

// Missing patient, visit and service ids become empty strings; setup later leaves an empty visit
// or service id unset.
ArchTypeWidgetArgs ArchTypeWidgetArgs::fromDialogArguments(const Json& arguments) {
    ArchTypeWidgetArgs args;
    args.isDialog = true;
    args.dialogType = dialogArgumentMode(arguments);
    if (const Json* whole = dialogArgument(arguments, "archType"); whole && whole->is_object()) {
        // An archetype that cannot be read is logged and left out, so the form opens with what the
        // other arguments give.
        try {
            args.archType = ArchType::fromJson(*whole);
        } catch (const std::exception& e) {
            diag::printError(std::string("Archetype argument: ") + e.what());
        }
    }
    // The first one present wins: "archetypeId", then "id", then the id of the archetype read
    // above, then an empty text. The archetype must be read before this line for the third choice
    // to work.
    args.archetypeId = dialogArgumentText(arguments, "archetypeId")
                           .value_or(dialogArgumentText(arguments, "id").value_or(
                               args.archType && args.archType->id ? *args.archType->id : std::string()));
    args.patientId = dialogArgumentText(arguments, "patientId").value_or("");
    args.visitId = dialogArgumentText(arguments, "visitId").value_or("");
    args.serviceId = dialogArgumentText(arguments, "serviceId").value_or("");
    args.encounterType = dialogArgumentEncounterType(arguments);
    // A value that is not a boolean is ignored and the default stays.
    if (const Json* shown = dialogArgument(arguments, "showButtons"); shown && shown->is_boolean())
        args.showButtons = shown->get<bool>();
    return args;
}

// --- The grid

ArchTypeElementsWidget::ArchTypeElementsWidget(ArchTypeProvider& provider, ArchTypeElements elements, FormScope* form,
                                               bool enabled, QWidget* parent)
    : QWidget(parent), provider_(provider), elements_(std::move(elements)), form_(form), enabled_(enabled) {
    setObjectName(QStringLiteral("archTypeElements"));
    // The cells take the width they are given: their fixed widths never widen the grid.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Placed before the cells are built, so that they find a scope for the unit width; resizeEvent
    // fills in the real number.
    new ContextScope<ArchTypeElementInheritWidget>(this, ArchTypeElementInheritWidget{});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    build();
    connect(&provider_, &ArchTypeProvider::changed, this, [this] {
        // Defaults come back for cleared values; the cells stay as the elements are.
        (void)provider_.getGroupedData(elements_);
        // Blank cells fail the cast and are passed over. Nested grids are not visited from here,
        // as each connects to the provider in its own constructor.
        for (const Cell& cell : placed_)
            if (auto* view = qobject_cast<ArchTypeElementWidget*>(cell.view)) view->reconcile();
    });
}

// Makes one horizontal line per row that the provider groups. It appends to the layout and to
// placed_ without clearing them, so it is meant to run once per widget, from the constructor; a
// second run would add the rows again.
void ArchTypeElementsWidget::build() {
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    for (const std::vector<ArchTypeGridCell>& row : provider_.getGroupedData(elements_)) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        std::vector<QWidget*> views;
        for (const ArchTypeGridCell& cell : row) {
            QWidget* view = nullptr;
            int units = 1;
            if (cell.element) {
                view = new ArchTypeElementWidget(provider_, *cell.element, form_, enabled_, this);
                // A span that is missing, zero or negative counts as one unit.
                units = int(std::max<std::int64_t>(1, cell.element->columnSpan.value_or(1)));
            } else {
                view = new QWidget(this);
                view->setObjectName(QStringLiteral("archTypeBlankCell"));
            }
            line->addWidget(view, 0, Qt::AlignTop);
            placed_.push_back(Cell{view, units});
            views.push_back(view);
        }
        // Takes up the space the cells leave, so a short row stays to the left.
        line->addStretch(1);
        column->addLayout(line);
        cellViews_.push_back(std::move(views));
    }
    applyUnit();
}

// A width of 832 gives 832 / 8 - 4 = 100 per unit, so a cell spanning three units becomes 300
// wide. Eight units then fill 800 and leave 32 for the gaps.
void ArchTypeElementsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double unit = double(event->size().width()) / HIS_LOCAL::kColumns - HIS_LOCAL::kColumnGap;
    // A change of height alone gives the same unit, and the cells need no new widths.
    if (unit == unit_) return;
    unit_ = unit;
    applyUnit();
    // The stored unit is renewed before the scope and the signal pass it on, so listeners see the
    // same number the cells were sized with.
    if (auto* scope = findContextScope<ArchTypeElementInheritWidget>(this))
        scope->set(ArchTypeElementInheritWidget{unit_});
    emit unitWidthChanged(unit_);
}

// Rounding down keeps a row from growing wider than the grid. A very narrow grid makes the unit
// negative, as 16 / 8 - 4 = -2, and such a width is raised to zero.
void ArchTypeElementsWidget::applyUnit() {
    for (const Cell& cell : placed_) cell.view->setFixedWidth(std::max(0, int(std::floor(unit_ * cell.units))));
}

// --- One element

ArchTypeElementWidget::ArchTypeElementWidget(ArchTypeProvider& provider, ArchTypeElement element, FormScope* form,
                                             bool enabled, QWidget* parent)
    : QWidget(parent), provider_(provider), element_(std::move(element)), form_(form), enabled_(enabled) {
    const std::string code = element_.code.value_or("");
    setObjectName(QStringLiteral("archTypeElement:") + QString::fromStdString(code));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(theme::current().space.xs);
    // An element with children becomes a titled box around a nested grid and is finished here; the
    // repeat blocks further down are for elements without children.
    if (element_.elements && !element_.elements->empty()) {
        auto* box = new TitledBorderFrame(QColor::fromRgba(theme::templateForm::clusterBorder),
                                          QColor::fromRgba(theme::templateForm::labelGround), this);
        box->setObjectName(QStringLiteral("archTypeGroupBox"));
        auto* title = new QWidget(box);
        auto* row = new QHBoxLayout(title);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new FieldLabel(HIS_LOCAL::labelOf(element_), element_.required.value_or(false),
                                     HIS_LOCAL::labelStyle(), {}, title);
        label->setObjectName(QStringLiteral("archTypeElementLabel"));
        label->setLabelColor(QColor::fromRgba(TailwindParser::getColor(element_.classNames())));
        row->addWidget(label);
        // On a group the add icon needs an enabled form as well as a repeatable element.
        if (enabled_ && element_.repeatable.value_or(false)) {
            auto* add = new AppIconButton(Glyph::plus, [this, code] { provider_.onAddElement(code); },
                                          HIS_LOCAL::icon(), title);
            add->setObjectName(QStringLiteral("archTypeElementAdd"));
            row->addWidget(add);
        }
        box->setTitle(title);
        // The inner grid uses the same provider and form scope, and its elements may be groups
        // again, so nesting follows the archetype to its full depth.
        box->body()->addWidget(new ArchTypeElementsWidget(provider_, *element_.elements, form_, enabled_, box));
        column_->addWidget(box);
        return;
    }
    simple_ = HIS_LOCAL::hasInput(element_);
    reconcile();
}

// Brings the blocks in line with the provider's repeat count. While the count stays the same the
// widgets are kept, so typing does not replace the input being edited. At least one block is
// shown, even for a count of zero.
void ArchTypeElementWidget::reconcile() {
    if (!simple_) return;
    const std::string code = element_.code.value_or("");
    const int count = std::max(1, provider_.repeatCount(code));
    if (int(blocks_.size()) != count) {
        // A block may be running its own icon's click: it goes when the event is done.
        for (QWidget* old : blocks_) {
            // Hiding and detaching take the old block out of the layout at once, although its
            // deletion waits.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        blocks_.clear();
        // The blocks are made anew as a whole, because index and count are fixed in them: going
        // from one to two also gives the first block a remove icon.
        for (int i = 0; i < count; ++i) {
            blocks_.push_back(block(i, count));
            column_->addWidget(blocks_.back());
        }
    }
    // Visibility belongs to the element's code, so its repeats appear and disappear together. The
    // inputs then show their state again, also when the blocks were kept.
    const bool shown = provider_.isVisible(code);
    for (QWidget* one : blocks_) {
        one->setVisible(shown);
        for (ArchTypeInput* input : one->findChildren<ArchTypeInput*>()) input->showState();
    }
}

QWidget* ArchTypeElementWidget::block(int index, int count) {
    const std::string code = element_.code.value_or("");
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("archTypeRepeat:%1").arg(index));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xs);
    auto* head = new QWidget(box);
    head->setFixedHeight(HIS_LOCAL::kLabelRowHeight);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new FieldLabel(HIS_LOCAL::labelOf(element_), element_.required.value_or(false),
                                 HIS_LOCAL::labelStyle(), {}, head);
    label->setObjectName(QStringLiteral("archTypeElementLabel"));
    label->setLabelColor(QColor::fromRgba(TailwindParser::getColor(element_.classNames())));
    row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The icons are offered in view mode too.
    const bool repeats = element_.repeatable.value_or(false) && element_.divType != "MULTISELECT";
    // An element of the MULTISELECT kind gets no repeat icons, even when it is marked repeatable.
    if (repeats) {
        auto* add = new AppIconButton(Glyph::plus, [this, code] { provider_.onAddElement(code); }, HIS_LOCAL::icon(), head);
        add->setObjectName(QStringLiteral("archTypeElementAdd"));
        row->addWidget(add);
    }
    // The last remaining block cannot be removed. The captured index stays right because a change
    // of count replaces the blocks along with their icons.
    if (repeats && count > 1) {
        auto* remove = new AppIconButton(Glyph::remove, [this, code, index] { provider_.onRemoveElement(code, index); },
                                         HIS_LOCAL::icon(), head);
        remove->setObjectName(QStringLiteral("archTypeElementRemove"));
        row->addWidget(remove);
    }
    column->addWidget(head);
    column->addWidget(input(index, box));
    return box;
}

QWidget* ArchTypeElementWidget::input(int index, QWidget* parent) {
    QWidget* made = makeArchTypeInput(provider_, element_, index, enabled_, form_, parent);
    // The factory's result is tested before it is named, as it may be null.
    if (made) made->setObjectName(QStringLiteral("archTypeInput:%1").arg(index));
    return made;
}

// --- The form

ArchTypeWidget::ArchTypeWidget(ArchTypeWidgetArgs args, QWidget* parent, DivavEduvAlertDialog* frame)
    : TemplateFormView(parent), args_(std::move(args)), frame_(args_.isDialog ? frame : nullptr), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("archTypeWidget"));
    // Published before any content exists, so that widgets built inside the form can find the mode
    // and visit and report a saved template through the form's onSaved.
    TemplateFormContext defaults;
    defaults.mode = args_.dialogType;
    defaults.visitId = args_.visitId;
    defaults.readOnly = args_.dialogType == DialogType::view;
    const QPointer<ArchTypeWidget> self(this);
    defaults.onTemplateSaved = [self](const std::string&, const Json&) {
        if (self && self->args_.onSaved) self->args_.onSaved();
    };
    new ContextScope<TemplateFormContext>(this, std::move(defaults));

    // Must come before the content host, whose revision and builder both read the provider.
    provider_ = new ArchTypeProvider(*this, setup(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    loading_ = new AppLoadingAnimation(HIS_LOCAL::kLoadingSize, HIS_LOCAL::kLoadingSize, this);
    loading_->setObjectName(QStringLiteral("archTypeLoading"));
    column->addWidget(loading_, 0, Qt::AlignCenter);
    content_ = new RebuildHost([this](QWidget* p) { return buildContent(p); }, contentRevision(), this);
    content_->setObjectName(QStringLiteral("archTypeContentHost"));
    column->addWidget(content_);
    // In a dialog the form places itself in the frame's body and its buttons become the frame's
    // actions; elsewhere the buttons follow the content in the form's own column.
    if (frame_) {
        frame_->setBodyWidthFactor(HIS_LOCAL::kDialogWidthFactor);
        filledTime_ = new QLabel(frame_);
        filledTime_->setObjectName(QStringLiteral("archTypeFilledTime"));
        filledTime_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
        frame_->setHeader(filledTime_);
        frame_->addChild(this);
        frame_->bodyLayout()->addSpacing(HIS_LOCAL::kBodyGap);
        buildButtons(frame_);
        frame_->setActions({buttonRow_});
    } else {
        buildButtons(this);
        column->addWidget(buttonRow_);
    }
    // Connected last, because render uses the loading animation, the content host and the button
    // row without testing them.
    connect(provider_, &ArchTypeProvider::changed, this, &ArchTypeWidget::render);
    render();
}

ArchTypeWidget::~ArchTypeWidget() {
    // The inputs call into the state: they go first.
    delete content_;
    content_ = nullptr;
    delete provider_;
    // saving_ is a second pointer to the same provider, so the two are cleared together; render
    // and save test them.
    provider_ = saving_ = nullptr;
}

// The callbacks hold the form through a QPointer, since the provider may call them around an
// awaited save.
ArchTypeFormSetup ArchTypeWidget::setup() {
    ArchTypeFormSetup s;
    s.archType = args_.archType;
    s.archetypeId = args_.archetypeId;
    s.dialogType = args_.dialogType;
    s.isDialog = args_.isDialog;
    const QPointer<ArchTypeWidget> self(this);
    const std::shared_ptr<int> saves = saves_;
    s.onSaved = [self, saves] {
        // Counted before the form is tested, so a save that finishes after the form is gone still
        // counts for the waiting caller.
        ++*saves;
        if (!self) return;
        emit self->saved(self->provider_ ? self->provider_->values() : Json::object());
        // Tested again because a receiver of the signal may have destroyed the form.
        if (self && self->args_.onSaved) self->args_.onSaved();
    };
    s.patientId = args_.patientId;
    // An empty id is left unset instead of being passed on as an empty text.
    if (!args_.visitId.empty()) s.visitId = args_.visitId;
    if (!args_.serviceId.empty()) s.serviceId = args_.serviceId;
    s.encounterType = args_.encounterType;
    s.onChanged = [self](const std::shared_ptr<Json>& values) {
        if (!self) return;
        if (self->args_.onChanged) self->args_.onChanged(values);
        if (self) emit self->valuesChanged(*values);
    };
    s.showButtons = args_.showButtons;
    s.initialResult = args_.initialResult;
    return s;
}

// Puts the form version and the loaded state into one number: version 3 gives 6 while loading and
// 7 once loaded, and version 4 starts at 8. A change in either one therefore gives a new revision.
int ArchTypeWidget::contentRevision() const { return provider_->formVersion() * 2 + (provider_->isLoading() ? 0 : 1); }

// The progress note and the diagnosis have widgets of their own and are chosen by id before the
// loading state is looked at. Other archetypes give no content while loading; the revision changes
// when loading ends, and the grid is built then.
QWidget* ArchTypeWidget::buildContent(QWidget* parent) {
    const std::string& id = provider_->archetypeId();
    if (id == progressNoteTemplateId()) return new OeProgressNote({provider_->values(), args_.dialogType}, parent);
    if (id == diagnosisTemplateId()) return new OeDiagnosis({provider_->values(), args_.dialogType}, parent);
    if (provider_->isLoading()) return nullptr;
    return new ArchTypeElementsWidget(*provider_, provider_->sortedElements(), form_,
                                      args_.dialogType != DialogType::view, parent);
}

void ArchTypeWidget::buildButtons(QWidget* parent) {
    buttonRow_ = new QWidget(parent);
    buttonRow_->setObjectName(QStringLiteral("archTypeButtonRow"));
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Set before the early returns below, so save() works for a caller even when the form shows no
    // buttons.
    saving_ = provider_;
    if (!args_.showButtons) return;
    // The report repository renders templates by their documents, not a single archetype: a
    // viewed form offers no Print.
    const bool view = args_.dialogType == DialogType::view;
    // The row stays empty for a viewed form or a static template, and render hides a row with
    // nothing in it.
    if (view || provider_->isStaticTemplate()) return;
    row->addStretch(1);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_->clear(); }, buttonRow_);
    clear_->setObjectName(QStringLiteral("archTypeClear"));
    row->addWidget(clear_);
    row->addSpacing(HIS_LOCAL::kButtonGap);
    // The task is started and its result dropped; the button does not wait for the outcome.
    save_ = new AppOutlinedButton(translate("Save"), [self = QPointer<ArchTypeWidget>(this)] {
        if (self) (void)self->save();
    }, buttonRow_);
    save_->setObjectName(QStringLiteral("archTypeSave"));
    row->addWidget(save_);
}

// Runs on each change the provider signals. The part after the frame test applies to dialogs
// alone: the title and the time the form was filled.
void ArchTypeWidget::render() {
    if (!provider_) return;
    const bool loading = provider_->isLoading();
    loading_->setVisible(loading);
    content_->setVisible(!loading);
    content_->setRevision(contentRevision());
    buttonRow_->setVisible(args_.showButtons && buttonRow_->layout()->count() > 0);
    if (!frame_) return;
    frame_->setTitle(provider_->label());
    const Json& values = provider_->values();
    // The slash is part of the key: find looks for a member of exactly this name and does not
    // follow a path.
    const auto created = values.find("/dateCreated");
    const bool filled = created != values.end() && !created->is_null();
    filledTime_->setVisible(filled);
    if (filled)
        filledTime_->setText(translate("Filled_time") + QStringLiteral(": ") +
                             DateFieldText::formatStored(HIS_LOCAL::textValue(*created).toStdString(), DateFieldText::kDateTime));
}

// Returns whether a save was reported while it waited. A viewed form has nothing to save and
// answers true.
QCoro::Task<bool> ArchTypeWidget::save() {
    if (args_.dialogType == DialogType::view || !saving_) co_return true;
    // Lets the fields hand over their pending values before the provider saves.
    form_->save();
    // The provider pointer and the counter are copied into the coroutine, because the form may be
    // destroyed during the wait; nothing of the widget is read afterwards.
    ArchTypeProvider* state = saving_;
    const std::shared_ptr<int> saves = saves_;
    const int before = *saves;
    try {
        co_await state->save();
    } catch (const std::exception& e) {
        diag::printError(std::string("Error saving template: ") + e.what());
    }
    // The counter grows in the onSaved callback. A save that throws, or that ends without that
    // callback, leaves it unchanged and gives false.
    co_return *saves > before;
}

QStringList ArchTypeWidget::validateFields() { return form_->validate(); }

void ArchTypeWidget::resetFields() { form_->reset(); }

// The true passed here is the answer openArchTypeDialog waits for. Outside a dialog nothing
// happens.
void ArchTypeWidget::closeSaved() {
    if (frame_) frame_->leave(QVariant(true));
}

// Looks at the whole window, so a form hidden inside a visible window still counts as shown.
bool ArchTypeWidget::isStillShown() const {
    const QWidget* top = window();
    return top && top->isVisible();
}

QString ArchTypeWidget::writeDrawing(const QByteArray& picture) {
    return writeCapture(picture, QStringLiteral("drawing"), this);
}

void ArchTypeWidget::removeDrawing(const QString& path) { (void)removeCapture(path); }

// Gives Json(true) when the dialog is left with a true answer, as closeSaved does, and nullopt
// when it closes in another way.
QCoro::Task<std::optional<Json>> openArchTypeDialog(QWidget* parent, ArchTypeWidgetArgs args) {
    // Set before the form is built, since its constructor takes the frame only for a dialog.
    args.isDialog = true;
    auto* frame = new DivavEduvAlertDialog(parent);
    frame->setObjectName(QStringLiteral("archTypeDialogFrame"));
    frame->setBarrierDismissible(false);
    // The pointer is not kept: the frame's body is the form's parent and owns it.
    new ArchTypeWidget(std::move(args), frame->body(), frame);
    const std::optional<QVariant> answer = co_await showModal(frame);
    if (answer && answer->toBool()) co_return Json(true);
    co_return std::nullopt;
}

} // namespace his

#include "moc_archetype_form.cpp"
