#include "ui/emr/form_explorer.h"

#include <functional>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/store/translator.h"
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
    for (const Json& row : list_->rows())
        entries_->addItem(QString::fromStdString(FormExplorerList::rowLabel(list_->kind(), row)));
}

FormExplorer::FormExplorer(RecordExplorerProvider& explorer, QWidget* parent) : QWidget(parent), explorer_(explorer) {
    setObjectName(QStringLiteral("formExplorer"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* title = new QLabel(translate("Form_explorer"), this);
    title->setObjectName(QStringLiteral("formExplorerTitle"));
    title->setFont(theme::fontFor(t, t.titleSmall));
    column->addWidget(title);
    column->addWidget(new PatientVitalSign(explorer.patientId(), std::nullopt, explorer.visitId(), this));
    column->addWidget(new PatientDiagnose(explorer.patientId(), explorer.visitId(), this));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("formExplorerTabs"));
    for (FormListKind kind : HIS_LOCAL::kKinds) {
        auto* view = new FormExplorerListView(kind, explorer.visitId(), tabs_);
        connect(view, &FormExplorerListView::entryChosen, this,
                [this](FormListKind chosen, const Json& row) { (void)open(chosen, row); });
        tabs_->addTab(view, translate(formListLabel(kind)));
        views_.push_back(view);
    }
    tabs_->setCurrentIndex(0);
    column->addWidget(tabs_, 1);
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
    co_await Ports::dialogs().open(opening.dialog, opening.arguments);
    if (!self) co_return;
    if (kind == FormListKind::archTypes || kind == FormListKind::archTypeTemplates) co_await explorer_.getSummary();
}

OpenEhrFormDialog::OpenEhrFormDialog(QWidget* parent, Json form, std::string patientId, std::string visitId)
    : DivavEduvAlertDialog(parent, QString::fromStdString(HIS_LOCAL::textOf(form, "name"))), form_(std::move(form)) {
    setObjectName(QStringLiteral("openEhrFormDialog"));
    // The dialog stands on the window: the record's templates context of the opener goes with it.
    if (const auto* around = parent ? findContext<TemplateFormContext>(parent) : nullptr)
        new ContextScope<TemplateFormContext>(this, *around);
    const std::string type = HIS_LOCAL::collectionType(form_);
    auto* body = new QWidget(this);
    QTabWidget* tabs = nullptr;
    QBoxLayout* line = nullptr;
    if (type == "tab") {
        // The "tab" body: one tab per template, labelled by its name.
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        tabs = new QTabWidget(body);
        tabs->setObjectName(QStringLiteral("emrFormContentTypeTab"));
        layout->addWidget(tabs);
    } else if (type == "row") {
        line = new QHBoxLayout(body);
    } else {
        line = new QVBoxLayout(body);
    }
    for (const Json& tmpl : HIS_LOCAL::templatesOf(form_)) {
        LTemplate::Args args;
        args.templateRecord = tmpl;
        args.patientId = patientId;
        args.visitId = visitId;
        TemplateFormView* view = new LTemplate(std::move(args), body);
        const std::string name = HIS_LOCAL::textOf(tmpl, "name");
        names_.push_back(name);
        forms_.push_back(view);
        if (tabs) tabs->addTab(view, QString::fromStdString(name));
        else line->addWidget(view);
    }
    addChild(body);
    failed_ = new QLabel(this);
    failed_->setObjectName(QStringLiteral("openEhrFormFailed"));
    failed_->setWordWrap(true);
    failed_->hide();
    addChild(failed_);
    auto* saveButton = new QPushButton(translate("Save"), this);
    saveButton->setObjectName(QStringLiteral("openEhrFormSave"));
    connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
    setActions({saveButton});
}

QCoro::Task<void> OpenEhrFormDialog::save() {
    if (saving_) co_return;
    saving_ = true;
    setLoading(true);
    std::vector<std::function<QCoro::Task<bool>()>> saves;
    for (TemplateFormView* view : forms_) {
        const QPointer<TemplateFormView> form(view);
        saves.push_back([form]() -> QCoro::Task<bool> {
            if (!form) co_return true;  // a form not built is skipped
            co_return co_await form->save();
        });
    }
    const QPointer<OpenEhrFormDialog> self(this);
    const std::vector<std::size_t> failed = co_await saveTogether(std::move(saves));
    if (!self) co_return;
    saving_ = false;
    setLoading(false);
    if (failed.empty()) {
        leave(true);
        co_return;
    }
    QStringList names;
    for (std::size_t index : failed) names << QString::fromStdString(names_[index]);
    failed_->setText(translate("Templates_not_saved") + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    failed_->show();
}

void registerFormExplorerDialogs(DialogRegistry& dialogs) {
    dialogs.add(kOpenEhrFormDialog, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        const Json form = arguments.is_object() && arguments.contains("form") ? arguments["form"] : Json::object();
        const std::string patientId = HIS_LOCAL::textOf(arguments, "patientId");
        const std::string visitId = HIS_LOCAL::textOf(arguments, "visitId");
        auto* dialog = new OpenEhrFormDialog(parent, form, patientId, visitId);
        co_await showModal(dialog);
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_form_explorer.cpp"
