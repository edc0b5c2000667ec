#include "ui/emr/form_explorer.h"

#include <exception>
#include <functional>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/emr/record_columns.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr FormListKind kKinds[] = {FormListKind::archTypes, FormListKind::archTypeTemplates, FormListKind::templates,
                                   FormListKind::openEhrForms, FormListKind::filledTemplates};
constexpr int kGap = 8;
constexpr int kMarkGap = 4;
constexpr int kSavingMarkSize = 20;

const char* viewName(FormListKind kind) {
    switch (kind) {
    case FormListKind::archTypes: return "archTypeList";
    case FormListKind::archTypeTemplates: return "archTypeTemplateList";
    case FormListKind::templates: return "templateList";
    case FormListKind::openEhrForms: return "openEhrFormList";
    case FormListKind::filledTemplates: return "filledTemplateList";
    }
    return "";
}

std::string textOf(const Json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<Json> templatesOf(const Json& form) {
    std::vector<Json> out;
    if (!form.is_object()) return out;
    const auto it = form.find("templates");
    if (it == form.end() || !it->is_array()) return out;
    for (const Json& t : *it) out.push_back(t);
    return out;
}

// "tab" when absent.
std::string collectionType(const Json& form) {
    const std::string type = textOf(form, "collectionType");
    return type.empty() ? std::string("tab") : type;
}

// The template's name in the interface language, else its "name".
QString displayName(const Json& tmpl) {
    try {
        if (const auto name = Template::fromJson(tmpl).getName()) return QString::fromStdString(*name);
    } catch (const std::exception&) {
    }
    return QString::fromStdString(textOf(tmpl, "name"));
}

bool holdsValues(const Json& values) { return values.is_object() && !values.empty(); }

} // namespace HIS_LOCAL
} // namespace

FormExplorerListView::FormExplorerListView(FormListKind kind, std::string visitId, QWidget* parent)
    : QWidget(parent), list_(new FormExplorerList(kind, std::move(visitId), this)) {
    setObjectName(QString::fromLatin1(HIS_LOCAL::viewName(kind)));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    column->setSpacing(t.space.sm);
    if (list_->hasField()) {
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("formListField"));
        field_->setPlaceholderText(translate(formListFieldLabel(kind)));
        column->addWidget(field_);
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        connect(field_, &QLineEdit::textChanged, this,
                [this](const QString& text) { list_->setText(text.toStdString()); });
    }
    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("formListEntries"));
    entries_->setFrameShape(QFrame::NoFrame);
    column->addWidget(entries_, 1);
    connect(entries_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = entries_->row(item);
        if (row >= 0 && std::size_t(row) < list_->rows().size()) emit entryChosen(list_->kind(), list_->rows()[row]);
    });
    connect(list_, &FormExplorerList::changed, this, &FormExplorerListView::render);
    list_->start();
}

void FormExplorerListView::render() {
    entries_->clear();
    for (std::size_t i = 0; i < list_->rows().size(); ++i)
        entries_->addItem(QString::fromStdString(list_->entryLabel(i)));
}

FormExplorerHandle::FormExplorerHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formExplorerHandle"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::SizeHorCursor);
}

void FormExplorerHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) lastX_ = event->globalPosition().x();
    QWidget::mousePressEvent(event);
}

void FormExplorerHandle::mouseMoveEvent(QMouseEvent* event) {
    if (lastX_) {
        const double x = event->globalPosition().x();
        const double dx = x - *lastX_;
        lastX_ = x;
        if (dx != 0) emit dragged(dx);
    }
    QWidget::mouseMoveEvent(event);
}

void FormExplorerHandle::mouseReleaseEvent(QMouseEvent* event) {
    lastX_.reset();
    QWidget::mouseReleaseEvent(event);
}

FormExplorer::FormExplorer(RecordExplorerProvider& explorer, QWidget* parent) : QWidget(parent), explorer_(explorer) {
    setObjectName(QStringLiteral("formExplorer"));
    new ContextScope<RecordExplorerProvider*>(this, &explorer);
    new ContextScope<TemplateFormContext>(this, recordTemplatesContext(explorer));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    handle_ = new FormExplorerHandle(this);
    connect(handle_, &FormExplorerHandle::dragged, this, &FormExplorer::dragBy);
    row->addWidget(handle_, 0, Qt::AlignTop);

    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("formExplorerColumn"));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PatientVitalSign(explorer.patientId(), std::nullopt, explorer.visitId(), column_));
    column->addSpacing(HIS_LOCAL::kGap);
    column->addWidget(new PatientDiagnose(explorer.patientId(), explorer.visitId(), column_));
    column->addSpacing(HIS_LOCAL::kGap);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("formExplorerTabArea"));
    area->setFixedHeight(kTabAreaHeight);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(area);
    tabs_->setObjectName(QStringLiteral("formExplorerTabs"));
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setFixedHeight(kTabBarHeight);
    for (FormListKind kind : HIS_LOCAL::kKinds) {
        auto* view = new FormExplorerListView(kind, explorer.visitId(), tabs_);
        connect(view, &FormExplorerListView::entryChosen, this,
                [this](FormListKind chosen, const Json& entry) { (void)open(chosen, entry); });
        tabs_->addTab(view, translate(formListLabel(kind)));
        views_.push_back(view);
    }
    tabs_->setCurrentIndex(0);
    areaColumn->addWidget(tabs_);
    auto* card = new AppCard(nullptr, translate("Form_explorer"), nullptr, theme::cardPadding(), column_);
    card->setObjectName(QStringLiteral("formExplorerCard"));
    card->setChild(area);
    card->setFixedHeight(kCardHeight);
    card_ = card;
    column->addWidget(card_);
    column->addStretch(1);
    row->addWidget(column_, 1, Qt::AlignTop);
    applyWidth();
}

void FormExplorer::dragBy(double dx) {
    if (width_ + dx < kMinWidth) return;
    width_ += dx;
    applyWidth();
}

void FormExplorer::applyWidth() {
    if (!followsSplitter_) column_->setFixedWidth(int(width_));
}

void FormExplorer::followSplitter(int minimumWidth) {
    followsSplitter_ = true;
    handle_->hide();
    column_->setMinimumWidth(0);
    column_->setMaximumWidth(QWIDGETSIZE_MAX);
    setMinimumWidth(minimumWidth);
    updateGeometry();
}

// As wide as the column's width, the drag edge included while it shows.
QSize FormExplorer::sizeHint() const {
    const int edge = followsSplitter_ ? 0 : FormExplorerHandle::kWidth;
    return {int(width_) + edge, QWidget::sizeHint().height()};
}

void FormExplorer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (followsSplitter_) width_ = column_->width();
}

FormExplorerListView* FormExplorer::listView(FormListKind kind) const {
    for (FormExplorerListView* view : views_)
        if (view->list().kind() == kind) return view;
    return nullptr;
}

QCoro::Task<void> FormExplorer::open(FormListKind kind, Json row) {
    FormOpenPlace place;
    place.patientId = explorer_.patientId();
    place.visitId = explorer_.visitId();
    place.explorerType = explorer_.emrType();
    if (const RecordContext* record = findContext<RecordContext>(this)) place.recordType = record->emrType;
    const FormOpening opening = formOpening(kind, row, place);
    const QPointer<FormExplorer> self(this);
    // The template forms answer true after a save; nothing here follows from it.
    (void)co_await openDialogFrom(listView(kind), opening.dialog, opening.arguments);
    if (!self) co_return;
    if (kind == FormListKind::archTypes || kind == FormListKind::archTypeTemplates) co_await explorer_.getSummary();
}

EmrFormContentTypeLine::EmrFormContentTypeLine(Qt::Orientation orientation, const std::vector<Json>& templates,
                                               QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    const bool row = orientation == Qt::Horizontal;
    setObjectName(row ? QStringLiteral("emrFormContentTypeRow") : QStringLiteral("emrFormContentTypeColumn"));
    auto* line = new QBoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (const Json& tmpl : templates) {
        auto* item = new QWidget(this);
        item->setObjectName(QStringLiteral("emrFormContentTypeItem"));
        auto* column = new QVBoxLayout(item);
        column->setContentsMargins(0, 0, HIS_LOCAL::kGap, 0);
        auto* name = new QLabel(QString::fromStdString(HIS_LOCAL::textOf(tmpl, "name")), item);
        name->setObjectName(QStringLiteral("emrFormContentTypeName"));
        column->addWidget(name);
        LTemplate::Args args;
        args.templateRecord = tmpl;
        args.scrolls = false;
        auto* form = new LTemplate(std::move(args), item);
        column->addWidget(form);
        forms_.push_back(form);
        line->addWidget(item, row ? 1 : 0, row ? Qt::AlignTop : Qt::Alignment());
    }
}

EmrFormContentTypeTab::EmrFormContentTypeTab(const std::vector<Json>& templates, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emrFormContentTypeTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QTabBar(this);
    bar_->setObjectName(QStringLiteral("emrFormContentTypeTabBar"));
    bar_->setUsesScrollButtons(true);
    bar_->setExpanding(false);
    column->addWidget(bar_);
    column->addSpacing(HIS_LOCAL::kGap);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("emrFormContentTypePages"));
    column->addWidget(pages_);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        LTemplate::Args args;
        args.templateRecord = templates[i];
        args.onChanged = [this, i](const Json& values) { onChanged(i, values); };
        args.onSaved = [this, i] { onSaved(i); };
        auto* page = new LTemplate(std::move(args), pages_);
        pages_->addWidget(page);
        forms_.push_back(page);
        statuses_.push_back(TemplateFillStatus::none);
        bar_->addTab(HIS_LOCAL::displayName(templates[i]));
        // The name, 4, then the mark of the status; the place of the mark is kept without one.
        auto* marks = new QWidget(bar_);
        marks->setObjectName(QStringLiteral("emrFormTabMarks"));
        marks->setFixedSize(HIS_LOCAL::kMarkGap + kMarkSize, kMarkSize);
        auto* row = new QHBoxLayout(marks);
        row->setContentsMargins(HIS_LOCAL::kMarkGap, 0, 0, 0);
        row->setSpacing(0);
        auto* saved = new AppGlyph(Glyph::savedCheck, kMarkSize, &theme::Tokens::success, marks);
        saved->setObjectName(QStringLiteral("emrFormTabSavedMark"));
        auto* filling = new AppGlyph(Glyph::unsavedChange, kMarkSize, &theme::Tokens::danger, marks);
        filling->setObjectName(QStringLiteral("emrFormTabFillingMark"));
        row->addWidget(saved);
        row->addWidget(filling);
        bar_->setTabButton(int(i), QTabBar::RightSide, marks);
        marks_.push_back(saved);
        marks_.push_back(filling);
        renderMark(i);
    }
    connect(bar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

AppGlyph* EmrFormContentTypeTab::mark(std::size_t index) const {
    switch (statuses_.at(index)) {
    case TemplateFillStatus::saved: return marks_[index * 2];
    case TemplateFillStatus::filling: return marks_[index * 2 + 1];
    case TemplateFillStatus::none: break;
    }
    return nullptr;
}

void EmrFormContentTypeTab::setPageHeight(int height) { pages_->setFixedHeight(height); }

void EmrFormContentTypeTab::markUnsaved(std::size_t index) {
    if (index >= statuses_.size()) return;
    statuses_[index] = TemplateFillStatus::filling;
    renderMark(index);
}

void EmrFormContentTypeTab::onChanged(std::size_t index, const Json& values) {
    statuses_[index] = HIS_LOCAL::holdsValues(values) ? TemplateFillStatus::filling : TemplateFillStatus::none;
    renderMark(index);
}

void EmrFormContentTypeTab::onSaved(std::size_t index) {
    statuses_[index] = TemplateFillStatus::saved;
    if (int(index) + 1 < bar_->count()) bar_->setCurrentIndex(int(index) + 1);
    renderMark(index);
}

void EmrFormContentTypeTab::renderMark(std::size_t index) {
    const TemplateFillStatus status = statuses_[index];
    marks_[index * 2]->setVisible(status == TemplateFillStatus::saved);
    marks_[index * 2 + 1]->setVisible(status == TemplateFillStatus::filling);
}

OpenEhrFormDialog::OpenEhrFormDialog(QWidget* opener, Json form, std::string patientId, std::string visitId)
    : DivavEduvAlertDialog(opener, QString::fromStdString(HIS_LOCAL::textOf(form, "name"))), form_(std::move(form)) {
    setObjectName(QStringLiteral("openEhrFormDialog"));
    setBarrierDismissible(false);
    // The record's holders and templates context around the opener reach the template forms.
    if (opener && !opener->isWindow()) setLogicalParent(this, opener);
    setBodyWidthFactor(kWidthFactor);
    // The maps start empty: every template form loads its own tree and the visit's last fill.
    FormTemplateDialogInheritedWidget around;
    around.dialogType = DialogType::create;
    around.isDialog = true;
    around.patientId = patientId;
    around.visitId = visitId;
    around.templateName = HIS_LOCAL::textOf(form_, "name");
    new ContextScope<FormTemplateDialogInheritedWidget>(this, std::move(around));

    const std::vector<Json> templates = HIS_LOCAL::templatesOf(form_);
    for (const Json& tmpl : templates) names_.push_back(HIS_LOCAL::textOf(tmpl, "name"));
    const std::string type = HIS_LOCAL::collectionType(form_);
    if (type == "tab") {
        tabLayout_ = new EmrFormContentTypeTab(templates, body());
        forms_ = tabLayout_->forms();
        addChild(tabLayout_);
    } else {
        lineLayout_ = new EmrFormContentTypeLine(type == "row" ? Qt::Horizontal : Qt::Vertical, templates, body());
        forms_ = lineLayout_->forms();
        addChild(lineLayout_);
    }
    failed_ = new QLabel(body());
    failed_->setObjectName(QStringLiteral("openEhrFormFailed"));
    failed_->setWordWrap(true);
    failed_->hide();
    addChild(failed_);

    savingMark_ = new AppLoadingAnimation(HIS_LOCAL::kSavingMarkSize, HIS_LOCAL::kSavingMarkSize, this);
    savingMark_->setObjectName(QStringLiteral("openEhrFormSaving"));
    // What Clear should clear is not settled: it does nothing.
    auto* clear = new AppOutlinedButton(translate("Clear"), {}, this);
    clear->setObjectName(QStringLiteral("openEhrFormClear"));
    auto* saveButton = new AppSolidButton(translate("Save"), [self = QPointer<OpenEhrFormDialog>(this)]() -> QCoro::Task<void> {
        if (self) co_await self->save();
    }, this);
    saveButton->setObjectName(QStringLiteral("openEhrFormSave"));
    setActions({savingMark_, clear, saveButton});
    render();
}

void OpenEhrFormDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    if (tabLayout_) tabLayout_->setPageHeight(int(size.height() * EmrFormContentTypeTab::kPageHeightFactor));
}

void OpenEhrFormDialog::render() { savingMark_->setVisible(saving_); }

QCoro::Task<void> OpenEhrFormDialog::save() {
    // A form without templates has nothing to save and stays.
    if (saving_ || forms_.empty()) co_return;
    saving_ = true;
    failed_->hide();
    render();
    std::vector<std::function<QCoro::Task<bool>()>> saves;
    for (LTemplate* view : forms_) {
        const QPointer<LTemplate> form(view);
        saves.push_back([form]() -> QCoro::Task<bool> {
            if (!form) co_return true;  // a form not built is skipped
            co_return co_await form->save();
        });
    }
    const QPointer<OpenEhrFormDialog> self(this);
    const std::vector<std::size_t> failed = co_await saveTogether(std::move(saves));
    if (!self) co_return;
    saving_ = false;
    render();
    if (failed.empty()) {
        leave(true);
        co_return;
    }
    QStringList names;
    for (std::size_t index : failed) {
        names << QString::fromStdString(names_[index]);
        if (tabLayout_) tabLayout_->markUnsaved(index);
    }
    failed_->setText(translate("Templates_not_saved") + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    failed_->show();
}

void registerFormExplorerDialogs(DialogRegistry& dialogs) {
    dialogs.add(emr_dialogs::kOpenEhrForm, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        const Json form = arguments.is_object() && arguments.contains("form") ? arguments["form"] : Json::object();
        const std::string patientId = HIS_LOCAL::textOf(arguments, "patientId");
        const std::string visitId = HIS_LOCAL::textOf(arguments, "visitId");
        const std::optional<QVariant> answer = co_await showModal(new OpenEhrFormDialog(parent, form, patientId, visitId));
        if (answer && answer->toBool()) co_return Json(true);
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_form_explorer.cpp"
