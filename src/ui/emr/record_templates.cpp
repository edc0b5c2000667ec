/*
 * Builds two scrolling columns of foldable template forms, one for archetype templates with an
 * index beside it and one for a visit's filled openEHR templates, plus a single-form page for use
 * inside a larger template form. Each column owns a state object, connects to its signals before
 * starting it, and redraws when it reports a change. A fold panel passes its form's entered and
 * saved values to a draft tracker, shows them as marks, and can save the form when the panel
 * leaves the view. Patient, visit, maps, explorer and save handlers come from contexts looked up
 * around a widget, so widgets need their parent when constructed.
 */
#include "ui/emr/record_templates.h"

#include <exception>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/visibility_watch.h"
#include "ui/emr/template_form_view.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A saved result's time as "yyyy-MM-dd HH:mm" of local time; other text as it is.
QString filledDateOf(const Json& value) {
    // A value that is not a string is shown as its JSON text, so the number 42 gives "42". For a
    // parsed time the first 16 characters are kept: ten for the date, one space and five for hours
    // and minutes, which drops the seconds.
    if (!value.is_string()) return QString::fromStdString(value.dump());
    const auto parsed = DateTime::parseIso(value.get<std::string>());
    if (!parsed) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(parsed->toLocal().toPlainString().substr(0, 16));
}

// Strings come back without quotes and other values as JSON text, so 7 gives "7" and true gives
// "true". A missing key, a null value or data that is not an object gives an empty string.
QString textOf(const Json& data, const char* key) {
    if (!data.is_object()) return {};
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// The record's patient above `from`; "" outside a record.
std::string patientIdAbove(const QWidget* from) {
    const RecordContext* record = findContext<RecordContext>(from);
    return record ? record->patientId : std::string();
}

// The result points into `map`, so it holds only while that map lives unchanged. A key whose value
// is null still gives a pointer, to a null value; only a missing key or a map that is not an
// object gives nullptr.
const Json* member(const Json& map, const std::string& key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// The inputs, stored results and the template's element tree of the maps around a panel.
void takeMaps(TemplateFormArgs& form, const TemplateMapsContext* maps, const std::string& templateId) {
    // Each field is copied into the form's arguments, so the form does not depend on the maps
    // afterwards. A map that is absent or not an object leaves its field as it was.
    if (!maps) return;
    if (maps->inputs && maps->inputs->is_object()) form.inputs = *maps->inputs;
    if (maps->templateResults && maps->templateResults->is_object()) form.templateResults = *maps->templateResults;
    if (maps->elements)
        if (const Json* tree = member(*maps->elements, templateId)) form.templateElement = *tree;
}

// Hands a form's loaded template to the record's templates context around `view`, when it has a
// handler for it.
template <class View>
std::function<void(const Json&)> toldTemplateChanged(QPointer<View> view, std::string templateId) {
    // The context is looked up when the template has loaded, not when this function is made, so
    // the handler in force at that moment is the one called. The guarded pointer turns the call
    // into nothing once the view is gone.
    return [view, templateId](const Json& nodeByAbv) {
        if (!view) return;
        if (const auto* context = findContext<TemplateFormContext>(view); context && context->onTemplateChanged)
            context->onTemplateChanged(templateId, nodeByAbv);
    };
}

// How and where a panel's entries save.
TemplateDraft draftPlace(TemplateDraftKind kind, const std::string& templateId, const std::string& name,
                         const std::string& patientId, const std::string& visitId) {
    // The ids are all plain strings, so the compiler cannot catch two of them swapped at a call:
    // the parameters run template, name, patient, visit, which is not the order of the assignments
    // here.
    TemplateDraft where;
    where.kind = kind;
    where.visitId = visitId;
    where.templateId = templateId;
    where.patientId = patientId;
    where.name = name;
    return where;
}

// Auto-save holds unless the record's templates are shown to be viewed only.
bool savesAutomatically(const QWidget* from, bool autoSave) {
    // Without a templates context around the panel, `autoSave` alone decides. With one, either its
    // read-only flag or its view mode is enough to turn saving off.
    if (!autoSave) return false;
    const TemplateFormContext* context = findContext<TemplateFormContext>(from);
    return !context || (!context->readOnly && context->mode != DialogType::view);
}

RecordExplorerProvider* explorerAbove(const QWidget* from) {
    // The context's value is itself a pointer, so there are two ways to get null: no such context
    // above, or a context holding a null explorer.
    const auto* explorer = findContext<RecordExplorerProvider*>(from);
    return explorer ? *explorer : nullptr;
}

// `column` is an output: it receives the layout inside the scroll area, into which the caller
// inserts its panels.
QScrollArea* scrollingColumn(QWidget* parent, QVBoxLayout*& column) {
    const auto& t = theme::current();
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("templatesColumnBody"));
    column = new QVBoxLayout(body);
    // 8 before each form, 16 after the last.
    column->setContentsMargins(0, t.space.sm, 0, t.space.lg);
    column->setSpacing(t.space.sm);
    // The stretch takes the spare height and keeps the panels at the top. It has to stay last, so
    // panels are inserted at the count already placed: the first at 0, the second at 1, each
    // pushing the stretch down.
    column->addStretch(1);
    // The body gets its layout before it is handed to the scroll area; a layout added afterwards
    // could leave the body unsized and invisible.
    scroll->setWidget(body);
    return scroll;
}

// Behind the column, following the theme.
void paintColumnBackground(QWidget* widget, QColor theme::Tokens::* role) {
    widget->setAutoFillBackground(true);
    // The role is a pointer to a theme member rather than a colour, so each run of this function
    // reads the colour from the theme current at that time.
    theme::follow(widget, [widget, role] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, theme::current().*role);
        widget->setPalette(palette);
    });
}

// The first value of a map holds something: neither null nor empty text.
bool firstValueEntered(const Json& values) {
    // An empty map counts as nothing entered. {"a": ""} and {"a": null} give false, while {"a": 0}
    // and {"a": false} give true, because only null and empty text count as blank.
    if (!values.is_object() || values.empty()) return false;
    const Json& first = values.begin().value();
    return !first.is_null() && !(first.is_string() && first.get_ref<const std::string&>().empty());
}

QWidget* mark(uint codePoint, QColor theme::Tokens::* role, const char* name, QWidget* parent) {
    constexpr int kMarkSize = 15;
    auto* glyph = new AppGlyph(codePoint, kMarkSize, role, parent);
    glyph->setObjectName(QString::fromLatin1(name));
    return glyph;
}

// The template's first saved result, for its hover card; null when none.
Json firstResult(const EmrArchTypeTemplatesState& state, const std::string& templateId) {
    // The result is a copy, so the hover card does not depend on the state's map. It is the first
    // in the container's own order; no times are compared.
    const auto it = state.resultsByTemplate().find(templateId);
    if (it == state.resultsByTemplate().end() || it->second.empty()) return Json();
    return it->second.begin()->second;
}

} // namespace HIS_LOCAL
} // namespace

FilledInfo::FilledInfo(const Json& data, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("filledInfo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Indexing a const JSON object needs the key to exist, so `contains` has to be tested before
    // the null check. When there is no date, the practitioner line is left out too and the card
    // has no lines.
    if (!data.is_object() || !data.contains("dateCreated") || data["dateCreated"].is_null()) return;
    lines_ << translate("Filled_date") + QStringLiteral(" : ") + HIS_LOCAL::filledDateOf(data["dateCreated"]);
    lines_ << translate("Practitioner") + QStringLiteral(" : ") + HIS_LOCAL::textOf(data, "creatorUserId");
    for (const QString& line : lines_) {
        auto* label = new QLabel(line, this);
        theme::follow(label, [label] {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, theme::current().onHoverCard);
            label->setPalette(palette);
        });
        column->addWidget(label);
    }
}

TemplateIndexEntry::TemplateIndexEntry(QString name, bool filled, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), filled_(filled), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("templateIndexEntry"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(name_);
}

// The width is that of the index column and the height is one text line with the small space above
// and below: a font 16 high with a space of 8 gives 130 by 32.
QSize TemplateIndexEntry::sizeHint() const {
    const auto& t = theme::current();
    return {EmrArchTypeTemplates::kIndexWidth, fontMetrics().height() + 2 * t.space.sm};
}

void TemplateIndexEntry::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    // An entry that is not filled paints no background, so the index's card colour shows through.
    if (filled_) painter.fillRect(rect(), t.templateFilled);
    painter.setPen(filled_ ? t.onTemplateFilled : t.templateHeading);
    // The text is elided to the width left between the side spaces: 130 with a space of 8 on each
    // side leaves 114. The tool tip set in the constructor still carries the full name.
    const QRect text = rect().adjusted(t.space.sm, 0, -t.space.sm, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(name_, Qt::ElideRight, text.width()));
}

void TemplateIndexEntry::mouseReleaseEvent(QMouseEvent* event) {
    // The release must be of the left button and land inside the entry, so pressing and then
    // sliding off cancels the tap. An empty callback is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

CollapsibleTemplate::CollapsibleTemplate(std::string templateId, QWidget* parent)
    : QWidget(parent), templateId_(std::move(templateId)), foldTimer_(new DelayTimer(this)) {
    // Each fold restarts this single-shot timer, so of several folds within 10 ms only the last
    // one reaches `isExpanded_`.
    foldTimer_->setSingleShot(true);
    foldTimer_->setInterval(kFoldDelay);
    connect(foldTimer_, &DelayTimer::timeout, this, [this] { isExpanded_ = pendingExpanded_; });
}

// Gives null when no form could be made, and also once the form has been destroyed, since the
// pointer is guarded.
TemplateFormView* CollapsibleTemplate::form() const { return form_; }

CollapsibleTemplate::~CollapsibleTemplate() {
    // The watch and the form's signals go first: taking the panel apart must not reach it. What
    // the form entered unsaved goes with the tracker.
    delete visibility_;
    visibility_ = nullptr;
    // The form is a descendant of the panel and is destroyed by the base class, after this class's
    // members. A signal it sent while going down would otherwise run a handler that uses the
    // tracker already freed.
    if (form_) disconnect(form_, nullptr, this, nullptr);
    disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
}

// Meant to be called once, from a subclass constructor, since it creates the layout, the marks,
// the tracker and the connections. The panel must already have its parent, because the contexts
// are looked up from it here. A null form still gives a panel, with nothing to save.
void CollapsibleTemplate::build(const QString& title, TemplateFormView* form, bool autoSave, TemplateDraft where) {
    form_ = form;
    autoSave_ = autoSave;
    // The tracker is made before any signal is connected, because the handlers below use it
    // unchecked. Whether it may save on its own is settled here, from the context around the panel
    // at this moment.
    drafts_ = std::make_unique<TemplateDraftTracker>(std::move(where), HIS_LOCAL::savesAutomatically(this, autoSave));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* marks = new QWidget;
    auto* marksRow = new QHBoxLayout(marks);
    marksRow->setContentsMargins(0, 0, 0, 0);
    marksRow->setSpacing(theme::current().space.xs);
    savedMark_ = HIS_LOCAL::mark(Glyph::savedCheck, &theme::Tokens::success, "templateSavedMark", marks);
    changedMark_ = HIS_LOCAL::mark(Glyph::unsavedChange, &theme::Tokens::danger, "templateChangedMark", marks);
    marksRow->addWidget(savedMark_);
    marksRow->addWidget(changedMark_);
    // The panel starts in the state of `isExpanded_`, which is unfolded at first. When it folds,
    // the callback only notes the wanted state and starts the timer, so `isExpanded()` still gives
    // the old value for the next 10 ms.
    panel_ = new CustomExpansionPanel({title, form, isExpanded_}, marks, [this](bool expanded) {
        pendingExpanded_ = expanded;
        foldTimer_->start();
    });
    column->addWidget(panel_);
    if (form) {
        connect(form, &TemplateFormView::saved, this, [this](const Json& values) {
            // The tracker learns of the save first, since `onFormSaved` may run handlers from
            // outside this class.
            drafts_->saved(values);
            onFormSaved(values);
        });
        connect(form, &TemplateFormView::valuesChanged, this, [this](const Json& values) { drafts_->entered(values); });
    }
    // A quitting program answers no save any more: what is unsaved is kept for the next opening.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { drafts_->keepUnsaved(); });
    // The saved mark depends on the explorer's data and not on this panel, so it has to be drawn
    // again whenever the explorer changes.
    if (RecordExplorerProvider* explorer = HIS_LOCAL::explorerAbove(this))
        connect(explorer, &RecordExplorerProvider::changed, this, &CollapsibleTemplate::renderMarks);
    // The record's expand-all flag folds and unfolds every panel.
    if (auto* scope = findContextScope<TemplateFormContext>(this)) {
        followedExpanded_ = scope->value().expanded;
        // The panel was created unfolded, so only a flag that is off needs action here.
        // `setExpanded` uses `panel_`, which is why this comes after the panel is made.
        if (!followedExpanded_) setExpanded(false);
        const QPointer<ContextScope<TemplateFormContext>> held(scope);
        connect(scope, &ContextScopeBase::changed, this, [this, held] {
            // The context can change for reasons other than the flag, so only a flip of the flag
            // is followed. If the user folds one panel while the flag is on, a change of another
            // field leaves that panel folded; turning the flag off and on again unfolds it.
            if (!held || held->value().expanded == followedExpanded_) return;
            followedExpanded_ = held->value().expanded;
            setExpanded(followedExpanded_);
        });
    }
    visibility_ = new VisibilityWatch(this);
    // After the event that moved it out, and never once the panel is gone.
    connect(visibility_, &VisibilityWatch::leftView, this, [this] {
        if (autoSave_) QTimer::singleShot(0, this, [this] { (void)save(); });
    });
    renderMarks();
}

void CollapsibleTemplate::onFormSaved(const Json&) { renderMarks(); }

void CollapsibleTemplate::setChanged(bool changed) {
    changed_ = changed;
    renderMarks();
}

void CollapsibleTemplate::renderMarks() {
    const RecordExplorerProvider* explorer = HIS_LOCAL::explorerAbove(this);
    // Without an explorer above, the saved mark stays hidden. The two marks are independent, so
    // both show when a template has saved values and newer unsaved entries.
    savedMark_->setVisible(explorer && explorer->hasSavedValues(templateId_));
    changedMark_->setVisible(changed_);
}

// The panel and its form may both be destroyed while the save is awaited, so the guarded pointers
// live in the coroutine and `self` is tested before a member is touched again. A standard
// exception from the form is logged and becomes false, which lets callers start a save without
// awaiting it.
QCoro::Task<bool> CollapsibleTemplate::save() {
    const QPointer<TemplateFormView> form = form_;
    if (!form) co_return true;
    const QPointer<CollapsibleTemplate> self(this);
    // Every start is paired with `saveEnded` below, for a failed save as well, unless the panel is
    // gone by then and its tracker with it.
    drafts_->saveStarted();
    bool saved = false;
    try {
        saved = co_await form->save();
    } catch (const std::exception& e) {
        diag::printError(std::string("Template save failed: ") + e.what());
    }
    if (self) drafts_->saveEnded();
    co_return saved;
}

void CollapsibleTemplate::expand() { setExpanded(true); }

void CollapsibleTemplate::setExpanded(bool expanded) {
    // A fold still waiting out its 10 ms is dropped, so it cannot overwrite the state set here.
    // Both flags are set together, and `isExpanded()` is right as soon as this returns.
    foldTimer_->stop();
    isExpanded_ = pendingExpanded_ = expanded;
    panel_->setExpanded(expanded);
}

SimpleCollapseAbleArcheTypeTemplate::SimpleCollapseAbleArcheTypeTemplate(Args args, QWidget* parent)
    : CollapsibleTemplate(args.templateId, parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("simpleCollapseAbleArcheTypeTemplate"));
    ArchTypeTemplateFormArgs form;
    form.templateId = args_.templateId;
    form.templateRecord = args_.record.toJson();
    form.patientId = args_.patientId;
    form.visitId = args_.visitId;
    form.emrType = args_.emrType;
    // The callback goes to the form itself; the base class's handling of a save only redraws the
    // marks.
    form.onSaved = args_.onSaved;
    build(QString::fromStdString(args_.name), makeArchTypeTemplateForm(form, nullptr), args_.autoSave,
          HIS_LOCAL::draftPlace(TemplateDraftKind::archetypeResults, args_.templateId, args_.name, args_.patientId,
                                args_.visitId));
}

SimpleCollapseAbleTemplate::SimpleCollapseAbleTemplate(Args args, QWidget* parent)
    : CollapsibleTemplate(args.templateId, parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("simpleCollapseAbleTemplate"));
    TemplateFormArgs form;
    form.templateRecord = Json{{"id", args_.templateId}, {"name", args_.name}};
    form.patientId = args_.patientId;
    form.visitId = args_.visitId;
    // The maps come from the scope around the panel and are read here once, so that scope has to
    // be filled before the panel is made.
    HIS_LOCAL::takeMaps(form, findContext<TemplateMapsContext>(this), args_.templateId);
    // The last stored map is the current one.
    const Json* stored = HIS_LOCAL::member(form.templateResults, args_.templateId);
    // With the stored list [{"a": 1}, {"a": 2}] the form opens on {"a": 2}. A missing template, an
    // empty list or a last item that is not an object opens it on an empty object.
    form.initialValues = stored && stored->is_array() && !stored->empty() && stored->back().is_object()
                             ? stored->back()
                             : Json::object();
    const QPointer<SimpleCollapseAbleTemplate> self(this);
    form.onTemplateLoaded = HIS_LOCAL::toldTemplateChanged(self, args_.templateId);
    build(QString::fromStdString(args_.name), makeTemplateForm(form, nullptr), args_.autoSave,
          HIS_LOCAL::draftPlace(TemplateDraftKind::composition, args_.templateId, args_.name, args_.patientId,
                                args_.visitId));
    // The local `form` arguments hide the method of the same name, hence the qualified call. This
    // connection is made after the one in `build`, so the tracker records the values before the
    // red mark is set.
    if (TemplateFormView* view = CollapsibleTemplate::form())
        connect(view, &TemplateFormView::valuesChanged, this, [this](const Json& values) {
            if (HIS_LOCAL::firstValueEntered(values)) setChanged(true);
        });
}

LTemplate::LTemplate(Args args, QWidget* parent) : TemplateFormView(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("lTemplate"));
    // An id that is missing or not a string leaves `templateId_` empty, and that empty id is what
    // the handlers below receive.
    if (const Json* id = HIS_LOCAL::member(args_.templateRecord, "id"); id && id->is_string())
        templateId_ = id->get<std::string>();
    TemplateFormArgs form;
    form.templateRecord = args_.templateRecord;
    form.mode = DialogType::create;
    form.showButtons = form.showLibrary = false;
    form.patientId = args_.patientId;
    form.visitId = args_.visitId;
    // A surrounding template form takes precedence: its ids replace those from `args_`, even where
    // they are empty, and its maps fill the form.
    if (const auto* around = findContext<FormTemplateDialogInheritedWidget>(this)) {
        form.patientId = around->patientId;
        form.visitId = around->visitId;
        form.inputs = around->inputs;
        form.templateResults = around->templateResults;
        if (const Json* tree = HIS_LOCAL::member(around->elements, templateId_)) form.templateElement = *tree;
    }
    const QPointer<LTemplate> self(this);
    form.onTemplateLoaded = HIS_LOCAL::toldTemplateChanged(self, templateId_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (args_.scrolls) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("lTemplateScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(scroll);
        form_ = makeTemplateForm(form, scroll);
        // When no form could be made the constructor stops with `form_` null: no signal is
        // connected and `save()` answers true.
        if (!form_) return;
        scroll->setWidget(form_);
    } else {
        form_ = makeTemplateForm(form, this);
        if (!form_) return;
        column->addWidget(form_);
    }
    // The inner form's signals are sent on as this widget's own, so whoever holds it can treat it
    // like any other template form.
    connect(form_, &TemplateFormView::valuesChanged, this, [this](const Json& values) {
        if (args_.onChanged) args_.onChanged(values);
        emit valuesChanged(values);
    });
    connect(form_, &TemplateFormView::saved, this, [this](const Json& values) {
        // `onSaved` is foreign code that may close the page and destroy this widget, so the guard
        // is tested before `this` is used again.
        const QPointer<LTemplate> alive(this);
        if (args_.onSaved) args_.onSaved();
        if (!alive) return;
        if (const auto* context = findContext<TemplateFormContext>(this); context && context->onTemplateSaved)
            context->onTemplateSaved(templateId_, values);
        emit saved(values);
    });
}

QCoro::Task<bool> LTemplate::save() {
    const QPointer<TemplateFormView> form = form_;
    if (!form) co_return true;
    // An exception from the inner form passes through to the caller here, whereas
    // `CollapsibleTemplate::save` catches it.
    co_return co_await form->save();
}

void SimpleCollapseAbleTemplate::onFormSaved(const Json& values) {
    // The base version is not called, because `setChanged(false)` redraws the marks itself.
    if (const auto* context = findContext<TemplateFormContext>(this); context && context->onTemplateSaved)
        context->onTemplateSaved(args_.templateId, values);
    setChanged(false);
}

EmrArchTypeTemplates::EmrArchTypeTemplates(EMRType type, std::optional<std::string> visitId, bool flag, QWidget* parent)
    : QWidget(parent), state_(new EmrArchTypeTemplatesState(type, std::move(visitId), this)), flag_(flag) {
    setObjectName(QStringLiteral("emrArchTypeTemplates"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, this);
    outer->addWidget(loading_);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("templatesColumn"));
    HIS_LOCAL::paintColumnBackground(content_, &theme::Tokens::templateColumn);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    index_ = new QWidget(content_);
    index_->setObjectName(QStringLiteral("templateIndex"));
    index_->setFixedWidth(kIndexWidth);
    HIS_LOCAL::paintColumnBackground(index_, &theme::Tokens::card);
    indexColumn_ = new QVBoxLayout(index_);
    indexColumn_->setContentsMargins(0, 0, 0, 0);
    indexColumn_->setSpacing(0);
    indexColumn_->addStretch(1);
    row->addWidget(index_);
    forms_ = HIS_LOCAL::scrollingColumn(content_, formsColumn_);
    forms_->setObjectName(QStringLiteral("templateForms"));
    row->addWidget(forms_, 1);
    outer->addWidget(content_, 1);

    // The animation drives the scroll bar's own `value` property, so the column moves with it and
    // no handler is needed for each step.
    scroll_ = new QPropertyAnimation(forms_->verticalScrollBar(), "value", this);
    scroll_->setDuration(int(kScrollDuration.count()));
    scroll_->setEasingCurve(QEasingCurve::InOutCubic);

    connect(state_, &EmrArchTypeTemplatesState::changed, this, &EmrArchTypeTemplates::render);
    // The first render shows the state before loading, and the connection is already in place when
    // `start()` runs, so a change reported straight away is not missed. The task is dropped on
    // purpose: results arrive through `changed`.
    render();
    (void)state_->start();
}

void EmrArchTypeTemplates::render() {
    loading_->setVisible(state_->isLoading());
    content_->setVisible(!state_->isLoading());
    // The forms are built before the index, so position i of the index and `wrappers_[i]` stand
    // for the same template when an entry is tapped.
    buildWrappers();
    renderIndex();
}

void EmrArchTypeTemplates::renderIndex() {
    // Only the placed widgets are deleted, while `entries_` is merely cleared. A hover card
    // therefore has to own the entry and the info given to it, or they would leak here.
    for (QWidget* placed : indexItems_) delete placed;
    indexItems_.clear();
    entries_.clear();
    const auto& templates = state_->templates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const std::string id = EmrArchTypeTemplatesState::idOf(templates[i]);
        const bool filled = state_->isFilled(id);
        const QPointer<EmrArchTypeTemplates> self(this);
        auto* entry = new TemplateIndexEntry(translate(templates[i].name.value_or(std::string())), filled, [self, i] {
            if (self) self->onTap(int(i));
        });
        entries_.push_back(entry);
        QWidget* placed = entry;
        // A filled entry is wrapped in a hover card, and the card rather than the entry goes into
        // the layout. `entries_` keeps the bare entry either way.
        if (filled) placed = new AppHover(entry, new FilledInfo(HIS_LOCAL::firstResult(*state_, id)), index_);
        placed->setParent(index_);
        indexColumn_->insertWidget(int(i), placed);
        indexItems_.push_back(placed);
    }
}

void EmrArchTypeTemplates::buildWrappers() {
    std::vector<std::string> ids;
    for (const ArchTypeTemplate& record : state_->templates()) ids.push_back(EmrArchTypeTemplatesState::idOf(record));
    // This runs on every change of the state, but the forms are rebuilt only when the ids or their
    // order differ, so a change of results keeps the open forms and what was typed in them. Ids a,
    // b followed by a, b return here; b, a rebuilds every form.
    if (ids == builtIds_) return;
    builtIds_ = ids;
    for (auto* wrapper : wrappers_) delete wrapper;
    wrappers_.clear();
    const std::string patientId = HIS_LOCAL::patientIdAbove(this);
    const QPointer<EmrArchTypeTemplates> self(this);
    for (const ArchTypeTemplate& record : state_->templates()) {
        SimpleCollapseAbleArcheTypeTemplate::Args args;
        args.templateId = EmrArchTypeTemplatesState::idOf(record);
        args.name = record.name.value_or(std::string());
        args.shown = true;
        args.autoSave = state_->autoSave();
        args.record = record;
        args.emrType = emrTypeCode(state_->type());
        args.patientId = patientId;
        args.visitId = state_->visitId().value_or(std::string());
        // After a save the results are asked for again, so the index can show the template as
        // filled, and the explorer above is asked for its summary. Neither is awaited, and the
        // guard covers a save that ends after the column is gone.
        args.onSaved = [self] {
            if (!self) return;
            (void)self->state_->getResult();
            if (RecordExplorerProvider* explorer = HIS_LOCAL::explorerAbove(self)) (void)explorer->getSummary();
        };
        auto* wrapper = new SimpleCollapseAbleArcheTypeTemplate(std::move(args), forms_->widget());
        formsColumn_->insertWidget(int(wrappers_.size()), wrapper);
        wrappers_.push_back(wrapper);
    }
}

void EmrArchTypeTemplates::onTap(int index) {
    if (state_->showAsDialog()) return;
    // The index comes from outside, so one that is negative or past the built forms is ignored.
    if (index < 0 || std::size_t(index) >= wrappers_.size()) return;
    wrappers_[index]->expand();
    int offset = 0;
    // The target is the summed height of the panels before the tapped one: heights of 200 and 150
    // give 350 for index 2, and index 0 gives 0. The scroll bar limits its value to its range, so
    // a target past the end stops at the bottom.
    for (int i = 0; i < index; ++i) offset += wrappers_[i]->height();
    // A second tap during the 500 ms stops the running scroll and starts from where the column
    // stands, so it does not jump back first.
    scroll_->stop();
    scroll_->setStartValue(forms_->verticalScrollBar()->value());
    scroll_->setEndValue(offset);
    scroll_->start();
}

void EmrArchTypeTemplates::saveAll() {
    // The results are dropped here, which relies on `CollapsibleTemplate::save` logging a failure
    // itself.
    for (SimpleCollapseAbleArcheTypeTemplate* wrapper : wrappers_) (void)wrapper->save();
}

EmrTemplates::EmrTemplates(std::string visitId, bool flag, QWidget* parent)
    : QWidget(parent), state_(nullptr), flag_(flag) {
    setObjectName(QStringLiteral("emrTemplates"));
    state_ = new EmrTemplatesState(std::move(visitId), HIS_LOCAL::explorerAbove(this), this);
    // The scope has to exist before the first render, which fills it, and before any panel, which
    // looks for it above itself.
    maps_ = new ContextScope<TemplateMapsContext>(this, {});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, this);
    outer->addWidget(loading_);
    scroll_ = HIS_LOCAL::scrollingColumn(this, column_);
    scroll_->setObjectName(QStringLiteral("emrTemplatesColumn"));
    HIS_LOCAL::paintColumnBackground(scroll_->widget(), &theme::Tokens::templateColumn);
    outer->addWidget(scroll_, 1);
    connect(state_, &EmrTemplatesState::itemsRead, this, &EmrTemplates::buildWrappers);
    connect(state_, &EmrTemplatesState::changed, this, &EmrTemplates::render);
    render();
    (void)state_->start();
}

void EmrTemplates::render() {
    loading_->setVisible(state_->isLoading());
    scroll_->setVisible(!state_->isLoading());
    TemplateMapsContext maps;
    maps.inputs = state_->inputs();
    maps.elements = state_->elements();
    maps_->set(std::move(maps));
}

void EmrTemplates::buildWrappers() {
    // The panels read the maps when they are made.
    render();
    // Unlike the archetype column, no ids are compared: each reading of the items replaces every
    // panel, and two items with the same `childId` get a panel each.
    for (auto* wrapper : wrappers_) delete wrapper;
    wrappers_.clear();
    const std::string patientId = HIS_LOCAL::patientIdAbove(this);
    for (const FilledTemplateItem& item : state_->items()) {
        SimpleCollapseAbleTemplate::Args args;
        args.templateId = item.childId;
        args.name = item.name.empty() ? translate("No name").toStdString() : item.name;
        args.shown = true;
        args.autoSave = state_->autoSave();
        args.patientId = patientId;
        args.visitId = state_->visitId();
        auto* wrapper = new SimpleCollapseAbleTemplate(std::move(args), scroll_->widget());
        column_->insertWidget(int(wrappers_.size()), wrapper);
        wrappers_.push_back(wrapper);
    }
}

} // namespace his

#include "moc_record_templates.cpp"
