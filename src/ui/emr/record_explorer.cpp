#include "ui/emr/record_explorer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/emr/record_contexts.h"
#include "core/emr/template_drafts.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/context_scope.h"
#include "ui/emr/form_print.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/uploaded_files_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const char* pageName(ExplorerTab tab) {
    switch (tab) {
    case ExplorerTab::emr: return "recordExplorerTemplates";
    case ExplorerTab::pastVisitHistory: return "recordExplorerPastHistory";
    case ExplorerTab::files: return "recordExplorerFiles";
    case ExplorerTab::fhir: return "recordExplorerFhir";
    case ExplorerTab::medication: return "recordExplorerMedication";
    }
    return "";
}

ExplorerPageMaker& installedFhirMaker() {
    static ExplorerPageMaker maker;
    return maker;
}

QWidget* emptyPage(ExplorerTab tab) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(pageName(tab)));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (tab == ExplorerTab::fhir)
        if (const auto& maker = installedFhirMaker())
            if (QWidget* view = maker(page)) layout->addWidget(view);
    return page;
}

constexpr int kTemplateButtonHeight = 22;

// Clear only asks; whatever the answer, nothing is cleared.
QCoro::Task<void> askBeforeClearing() {
    (void)co_await Ports::popup().confirmation(QStringLiteral("Do_you_want_to_save_before_clearing?"),
                                               QStringLiteral("All_unsaved_datas_will_be_lost"));
}

// Each kept filled template: its element tree, inputs and values.
std::vector<print::FormPrint> filledTemplatePrints(const std::vector<Json>& filledTemplates) {
    std::vector<print::FormPrint> forms;
    for (const Json& filled : filledTemplates) {
        if (!filled.is_object()) continue;
        print::FormPrint form;
        const auto part = [&filled](const char* key) {
            const auto it = filled.find(key);
            return it != filled.end() && it->is_object() ? *it : Json::object();
        };
        form.templateRoot = part("templateElement");
        form.values = part("values");
        form.inputs = part("inputs");
        forms.push_back(std::move(form));
    }
    return forms;
}

QCoro::Task<void> printFilledTemplates(std::vector<print::FormPrint> forms) {
    if (forms.empty()) co_return;
    (void)co_await print::printChosenForms(std::move(forms));
}

// The compositions among them, as their forms' saves report them.
std::vector<std::pair<std::string, Json>> savedCompositions(const std::vector<TemplateDraft>& drafts) {
    std::vector<std::pair<std::string, Json>> saved;
    for (const TemplateDraft& draft : drafts)
        if (draft.kind == TemplateDraftKind::composition) saved.emplace_back(draft.templateId, draft.values);
    return saved;
}

bool holdsArchetypeResults(const std::vector<TemplateDraft>& drafts) {
    for (const TemplateDraft& draft : drafts)
        if (draft.kind == TemplateDraftKind::archetypeResults) return true;
    return false;
}

// The entries kept from an earlier opening of the visit's record: offered, and what the server
// took shown as saved.
QCoro::Task<void> offerKeptEntries(QPointer<RecordExplorer> explorer, std::string visitId) {
    const std::vector<TemplateDraft> taken = co_await TemplateDrafts::offerKept(std::move(visitId));
    if (!explorer || taken.empty()) co_return;
    if (holdsArchetypeResults(taken) && explorer->templatesColumn()) (void)explorer->templatesColumn()->state().getResult();
    (void)explorer->provider().getSummary();
    explorer->provider().onEntriesSaved(savedCompositions(taken));
}

// Where the record's template forms save, and where their saved and loaded values are kept.
TemplateFormContext templatesContext(RecordExplorerProvider* provider) {
    const QPointer<RecordExplorerProvider> explorer(provider);
    TemplateFormContext context;
    context.mode = DialogType::create;
    context.visitId = provider->visitId();
    context.onTemplateSaved = [explorer](const std::string& templateId, const Json& values) {
        if (explorer) explorer->saveFilledTemplateData({{templateId, values}});
    };
    context.onResultLoaded = [explorer](const Json& filledTemplate) {
        if (explorer) explorer->onResultLoaded(filledTemplate);
    };
    context.onTemplateChanged = [](const std::string&, const Json&) {};
    return context;
}

} // namespace HIS_LOCAL
} // namespace

void installFhirPageMaker(ExplorerPageMaker maker) { HIS_LOCAL::installedFhirMaker() = std::move(maker); }

RecordExplorer::RecordExplorer(RecordExplorerArgs args, std::optional<std::string> admissionId, QWidget* parent)
    : QWidget(parent),
      provider_(nullptr),
      kinds_(explorerTabs(args.emrType, admissionId)) {
    setObjectName(QStringLiteral("recordExplorer"));
    const std::string visitId = args.visitId;
    const EMRType emrType = args.emrType;
    provider_ = new RecordExplorerProvider(std::move(args), this);
    new ContextScope<RecordExplorerProvider*>(this, provider_);
    new ContextScope<TemplateFormContext>(this, HIS_LOCAL::templatesContext(provider_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("recordExplorerTabs"));
    column->addWidget(tabs_);

    corner_ = new QWidget(tabs_);
    corner_->setObjectName(QStringLiteral("recordExplorerCorner"));
    auto* cornerRow = new QHBoxLayout(corner_);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(theme::current().space.md);
    summaryLength_ = new QLabel(corner_);
    summaryLength_->setObjectName(QStringLiteral("recordExplorerSummaryLength"));
    cornerRow->addWidget(summaryLength_);
    cornerActions_ = new QHBoxLayout;
    cornerActions_->setSpacing(theme::current().space.sm);
    cornerRow->addLayout(cornerActions_);
    tabs_->setCornerWidget(corner_, Qt::TopRightCorner);

    for (ExplorerTab tab : kinds_) {
        if (tab == ExplorerTab::files) {
            const QPointer<RecordExplorer> self(this);
            filesTab_ = new UploadedFilesTab(visitId, [self](int count) {
                if (self) self->setFilesCount(count);
            });
            filesTab_->setObjectName(QString::fromLatin1(HIS_LOCAL::pageName(tab)));
            tabs_->addTab(filesTab_, translate(explorerTabLabel(tab)));
            filesBadge_ = new QLabel(QStringLiteral("0"));
            filesBadge_->setObjectName(QStringLiteral("recordExplorerFilesBadge"));
            filesBadge_->setAlignment(Qt::AlignCenter);
            filesBadge_->setFont(theme::fontFor(theme::current(), theme::current().labelSmall));
            // Raised beside the label, as the badge sits 12 right and 7 up of the tab text.
            filesBadge_->setContentsMargins(0, 0, 0, 7);
            tabs_->tabBar()->setTabButton(tabs_->count() - 1, QTabBar::RightSide, filesBadge_);
            continue;
        }
        addTab(tab);
        if (tab == ExplorerTab::emr) buildTemplatesColumn(emrType, visitId);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &RecordExplorer::renderCorner);
    connect(provider_, &RecordExplorerProvider::changed, this, &RecordExplorer::renderCorner);
    renderCorner();
    if (!visitId.empty()) {
        // Once the screen around it is built.
        QTimer::singleShot(0, this, [this, visitId] { (void)HIS_LOCAL::offerKeptEntries(this, visitId); });
    }
}

void RecordExplorer::buildTemplatesColumn(EMRType type, const std::string& visitId) {
    std::optional<std::string> visit;
    if (!visitId.empty()) visit = visitId;
    templates_ = new EmrArchTypeTemplates(type, visit, false, page(ExplorerTab::emr));
    page(ExplorerTab::emr)->layout()->addWidget(templates_);
    clear_ = new AppOutlinedButton(translate("Clear"), [] { (void)HIS_LOCAL::askBeforeClearing(); }, corner_);
    clear_->setObjectName(QStringLiteral("recordExplorerClearTemplates"));
    clear_->setFixedHeight(HIS_LOCAL::kTemplateButtonHeight);
    cornerActions_->addWidget(clear_);
    auto* save = new QPushButton(translate("Save"), corner_);
    save->setObjectName(QStringLiteral("recordExplorerSaveTemplates"));
    const QPointer<EmrArchTypeTemplates> column = templates_;
    connect(save, &QPushButton::clicked, this, [column] {
        if (column) column->saveAll();
    });
    cornerActions_->addWidget(save);
    const QPointer<RecordExplorerProvider> explorer = provider_;
    print_ = new AppSolidButton(translate("Print"), [explorer]() -> QCoro::Task<void> {
        if (!explorer) return HIS_LOCAL::printFilledTemplates({});
        return HIS_LOCAL::printFilledTemplates(HIS_LOCAL::filledTemplatePrints(explorer->filledTemplates()));
    }, corner_);
    print_->setObjectName(QStringLiteral("recordExplorerPrintTemplates"));
    print_->setBox(std::nullopt, HIS_LOCAL::kTemplateButtonHeight);
    cornerActions_->addWidget(print_);
}

void RecordExplorer::addTab(ExplorerTab tab) { tabs_->addTab(HIS_LOCAL::emptyPage(tab), translate(explorerTabLabel(tab))); }

QWidget* RecordExplorer::page(ExplorerTab tab) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i] == tab) return tabs_->widget(int(i));
    return nullptr;
}

void RecordExplorer::onSelectExplorerTab(int index) {
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void RecordExplorer::setFilesCount(int count) {
    filesCount_ = count;
    if (filesBadge_) filesBadge_->setText(QString::number(count));
}

void RecordExplorer::renderCorner() {
    const bool first = tabs_->currentIndex() == 0;
    corner_->setVisible(first);
    const QString summary = QString::fromStdString(provider_->summary());
    summaryLength_->setText(QString::number(summary.size()) + QStringLiteral("/") + QString::number(kSummaryLimit));
    summaryLength_->setToolTip(summary);
    if (print_) print_->setVisible(!provider_->filledTemplates().empty());
}

} // namespace his

#include "moc_record_explorer.cpp"
