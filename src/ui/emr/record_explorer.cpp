/*
 * Lays out a visit's record as a card of tabs with a draggable height, template actions in the tab
 * corner and an expand toggle. The provider holds the height, the expanded flag, the summary and
 * the filled templates. Controls call into it, and its changed signal runs render, which copies
 * the values back into the widgets. Tabs are added in the order of kinds_, and page depends on
 * that to find a tab by its kind. The past history is built when its tab is first shown, and kept
 * entries are offered once the event loop runs.
 */
#include "ui/emr/record_explorer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QMouseEvent>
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
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/emr/emr_medication_tab.h"
#include "ui/emr/emr_past_history.h"
#include "ui/emr/form_print.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/uploaded_files_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The names become the pages' object names, by which a page can be looked up. The empty return at
// the end covers a value outside the listed kinds.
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

// One maker is shared by the whole program. Being a local static it is created on first use, so it
// can be installed from other start-up code without depending on initialisation order.
ExplorerPageMaker& installedFhirMaker() {
    static ExplorerPageMaker maker;
    return maker;
}

// The page is made without a parent and passes to the tab widget when it is added. The installed
// maker is asked here, once, so installing one later does not change pages already built. With no
// maker, or one that returns null, the FHIR page stays blank.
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

// The grey bar at the card's foot: a vertical drag tells each movement.
class HeightHandle final : public QWidget {
public:
    HeightHandle(std::function<void(double)> onDrag, QWidget* parent) : QWidget(parent), onDrag_(std::move(onDrag)) {
        setObjectName(QStringLiteral("recordExplorerHeightHandle"));
        setFixedHeight(RecordExplorer::kHandleHeight);
        setCursor(Qt::SplitVCursor);
        setAutoFillBackground(true);
        QPalette bar = palette();
        bar.setColor(QPalette::Window, theme::current().grey);
        setPalette(bar);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Global coordinates are needed because the bar moves with the card's lower edge as it is
        // dragged. Measured within the bar, its own movement would distort the distance.
        if (event->button() == Qt::LeftButton) lastY_ = event->globalPosition().y();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Move events carry the held buttons in buttons(); button() does not name one during a
        // move.
        if (!(event->buttons() & Qt::LeftButton)) return;
        const double y = event->globalPosition().y();
        const double delta = y - lastY_;
        // The reference moves with each event, so the callback gets steps, not the distance from
        // the press. A press at 500 followed by 512 and 509 reports 12 and then -3.
        lastY_ = y;
        // A purely sideways move has a step of zero and is not reported.
        if (delta != 0 && onDrag_) onDrag_(delta);
    }

private:
    std::function<void(double)> onDrag_;
    double lastY_ = 0;
};

// Clear only asks; whatever the answer, nothing is cleared.
QCoro::Task<void> askBeforeClearing() {
    (void)co_await Ports::popup().confirmation(QStringLiteral("Do_you_want_to_save_before_clearing?"),
                                               QStringLiteral("All_unsaved_datas_will_be_lost"));
}

// Each kept filled template: its element tree, inputs and values.
std::vector<print::FormPrint> filledTemplatePrints(const std::vector<Json>& filledTemplates) {
    std::vector<print::FormPrint> forms;
    for (const Json& filled : filledTemplates) {
        // Entries that are not objects are skipped, so the result can be shorter than the input.
        if (!filled.is_object()) continue;
        print::FormPrint form;
        // A part that is missing or of another type becomes an empty object, so printing gets an
        // object for each of the three parts.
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

// The forms are taken by value because the coroutine keeps running after the caller's expression
// has ended. An empty list ends it before the print step.
QCoro::Task<void> printFilledTemplates(std::vector<print::FormPrint> forms) {
    if (forms.empty()) co_return;
    (void)co_await print::printChosenForms(std::move(forms));
}

// The compositions among them, as their forms' saves report them.
std::vector<std::pair<std::string, Json>> savedCompositions(const std::vector<TemplateDraft>& drafts) {
    // Drafts of other kinds are left out. Archetype results are handled apart, by fetching them
    // again in offerKeptEntries.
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
    // The explorer may have been closed while the offer was waiting, so it is checked before use.
    // When nothing was taken there is nothing to refresh.
    if (!explorer || taken.empty()) co_return;
    // The column exists only if the templates tab was built, hence the second check. The task
    // returned is not awaited, so the summary request below does not wait for the results.
    if (holdsArchetypeResults(taken) && explorer->templatesColumn()) (void)explorer->templatesColumn()->state().getResult();
    (void)explorer->provider().getSummary();
    explorer->provider().onEntriesSaved(savedCompositions(taken));
}

} // namespace HIS_LOCAL
} // namespace

// Replaces a maker installed earlier. It has to run before an explorer is constructed for that
// explorer's FHIR page to use it.
void installFhirPageMaker(ExplorerPageMaker maker) { HIS_LOCAL::installedFhirMaker() = std::move(maker); }

RecordExplorer::RecordExplorer(RecordExplorerArgs args, std::optional<std::string> admissionId, QWidget* parent)
    : QWidget(parent),
      provider_(nullptr),
      kinds_(explorerTabs(args.emrType, admissionId)) {
    setObjectName(QStringLiteral("recordExplorer"));
    // The values needed further down are copied here because args is moved into the provider
    // below. The tab kinds were read from it in the initialiser list for the same reason, with
    // provider_ left null until then.
    const std::string visitId = args.visitId;
    const std::string parentVisitId = args.parentVisitId;
    const EMRType emrType = args.emrType;
    provider_ = new RecordExplorerProvider(std::move(args), this);
    new ContextScope<RecordExplorerProvider*>(this, provider_);
    // Both scopes are in place before the first tab page is made. render later updates the
    // expanded flag in this one.
    templatesScope_ = new ContextScope<TemplateFormContext>(this, recordTemplatesContext(*provider_));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("recordExplorerCard"));
    card_->setAutoFillBackground(true);
    QPalette white = card_->palette();
    white.setColor(QPalette::Window, t.card);
    card_->setPalette(white);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    tabs_ = new QTabWidget(card_);
    tabs_->setObjectName(QStringLiteral("recordExplorerTabs"));
    tabs_->setUsesScrollButtons(true);
    cardColumn->addWidget(tabs_, 1);
    // The controls hold a guarded pointer, so one that fires during teardown finds null instead of
    // a destroyed provider.
    const QPointer<RecordExplorerProvider> held = provider_;
    // The bar does not resize the card itself. It passes the step to the provider, and render
    // applies the height that the provider then holds.
    handle_ = new HIS_LOCAL::HeightHandle([held](double delta) {
        if (held) held->onUpdateExplorerHeight(delta);
    }, card_);
    cardColumn->addWidget(handle_);
    column->addWidget(card_);
    heightToggle_ = new AppIconButton(Glyph::arrowCircleDown, [held] {
        if (held) held->toggleHeight();
    }, this);
    heightToggle_->setObjectName(QStringLiteral("recordExplorerHeightToggle"));
    column->addWidget(heightToggle_, 0, Qt::AlignHCenter);
    // The card has a fixed height, so the stretch takes up what remains and keeps the card and its
    // toggle at the top.
    column->addStretch(1);

    corner_ = new QWidget(tabs_);
    corner_->setObjectName(QStringLiteral("recordExplorerCorner"));
    auto* cornerRow = new QHBoxLayout(corner_);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(t.space.md);
    // Groups the summary length and the template buttons so that renderCorner can hide them with
    // one call while the expand button stays visible.
    actions_ = new QWidget(corner_);
    actions_->setObjectName(QStringLiteral("recordExplorerTemplateActions"));
    auto* actionsRow = new QHBoxLayout(actions_);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(t.space.md);
    summaryLength_ = new QLabel(actions_);
    summaryLength_->setObjectName(QStringLiteral("recordExplorerSummaryLength"));
    actionsRow->addWidget(summaryLength_);
    // Stays empty unless the templates tab is offered; buildTemplatesColumn adds the Clear, Save
    // and Print buttons to it.
    cornerActions_ = new QHBoxLayout;
    cornerActions_->setSpacing(t.space.sm);
    actionsRow->addLayout(cornerActions_);
    cornerRow->addWidget(actions_);
    expandAll_ = new AppIconButton(Glyph::doubleArrowUp, [held] {
        if (held) held->toggleExpanded();
    }, AppIconButton::Options{.iconSize = 20, .width = 32, .height = 32}, corner_);
    expandAll_->setObjectName(QStringLiteral("recordExplorerExpandAll"));
    cornerRow->addWidget(expandAll_);
    tabs_->setCornerWidget(corner_, Qt::TopRightCorner);

    // Each pass adds exactly one tab, which keeps a tab's index equal to its position in kinds_.
    // Skipping a kind here or inserting a tab elsewhere would make page return the wrong widget.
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
            // The tab just added is the last one, so its index is the count less one.
            tabs_->tabBar()->setTabButton(tabs_->count() - 1, QTabBar::RightSide, filesBadge_);
            continue;
        }
        if (tab == ExplorerTab::medication) {
            auto* medication = new EmrMedicationTab(visitId, parentVisitId);
            medication->setObjectName(QString::fromLatin1(HIS_LOCAL::pageName(tab)));
            tabs_->addTab(medication, translate(explorerTabLabel(tab)));
            continue;
        }
        // The page has to be in the tab widget before the templates column is built, because
        // buildTemplatesColumn looks it up through page and uses it as a parent.
        addTab(tab);
        if (tab == ExplorerTab::emr) buildTemplatesColumn(emrType, visitId);
    }
    // Connected after the loop, so the change of current tab caused by adding the first page does
    // not reach these slots. The render call below draws the corner for the starting tab.
    connect(tabs_, &QTabWidget::currentChanged, this, &RecordExplorer::renderCorner);
    connect(tabs_, &QTabWidget::currentChanged, this, &RecordExplorer::showPastHistory);
    connect(provider_, &RecordExplorerProvider::changed, this, &RecordExplorer::render);
    render();
    // Without a visit there is nothing to look up kept entries by. The zero timer defers the offer
    // to the event loop, and having this as its context drops the call if the explorer is
    // destroyed first.
    if (!visitId.empty()) {
        // Once the screen around it is built.
        QTimer::singleShot(0, this, [this, visitId] { (void)HIS_LOCAL::offerKeptEntries(this, visitId); });
    }
}

void RecordExplorer::buildTemplatesColumn(EMRType type, const std::string& visitId) {
    // An empty id is turned into nullopt, so the templates column sees "no visit" and not a visit
    // with a blank id.
    std::optional<std::string> visit;
    if (!visitId.empty()) visit = visitId;
    templates_ = new EmrArchTypeTemplates(type, visit, false, page(ExplorerTab::emr));
    page(ExplorerTab::emr)->layout()->addWidget(templates_);
    clear_ = new AppOutlinedButton(translate("Clear"), [] { (void)HIS_LOCAL::askBeforeClearing(); }, actions_);
    clear_->setObjectName(QStringLiteral("recordExplorerClearTemplates"));
    clear_->setFixedHeight(HIS_LOCAL::kTemplateButtonHeight);
    cornerActions_->addWidget(clear_);
    auto* save = new QPushButton(translate("Save"), actions_);
    save->setObjectName(QStringLiteral("recordExplorerSaveTemplates"));
    const QPointer<EmrArchTypeTemplates> column = templates_;
    // Saving is left to the column; the button only triggers it, and does nothing once the column
    // is gone.
    connect(save, &QPushButton::clicked, this, [column] {
        if (column) column->saveAll();
    });
    cornerActions_->addWidget(save);
    const QPointer<RecordExplorerProvider> explorer = provider_;
    // The filled templates are read at the moment of the click. The lambda is not a coroutine
    // itself: it returns the task of printFilledTemplates, which holds its forms by value, so a
    // running print does not depend on the captured pointer.
    print_ = new AppSolidButton(translate("Print"), [explorer]() -> QCoro::Task<void> {
        if (!explorer) return HIS_LOCAL::printFilledTemplates({});
        return HIS_LOCAL::printFilledTemplates(HIS_LOCAL::filledTemplatePrints(explorer->filledTemplates()));
    }, actions_);
    print_->setObjectName(QStringLiteral("recordExplorerPrintTemplates"));
    print_->setBox(std::nullopt, HIS_LOCAL::kTemplateButtonHeight);
    cornerActions_->addWidget(print_);
}

void RecordExplorer::addTab(ExplorerTab tab) { tabs_->addTab(HIS_LOCAL::emptyPage(tab), translate(explorerTabLabel(tab))); }

// Finds the tab by its position in kinds_: with the kinds emr and files, asking for files gives
// the widget at index 1. A kind that is not offered gives null, which callers must allow for
// unless they know the tab exists.
QWidget* RecordExplorer::page(ExplorerTab tab) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i] == tab) return tabs_->widget(int(i));
    return nullptr;
}

void RecordExplorer::onSelectExplorerTab(int index) {
    // An index outside the existing tabs is ignored and the current tab stays.
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void RecordExplorer::showPastHistory() {
    QWidget* past = page(ExplorerTab::pastVisitHistory);
    // Returns if the view was already built, if the tab is not offered, or if another tab is
    // current. The history is thus created on the first visit to its tab and kept for later ones.
    if (pastHistory_ || !past || tabs_->currentWidget() != past) return;
    pastHistory_ = new EmrPastHistory(provider_->patientId(), past);
    past->layout()->addWidget(pastHistory_);
}

void RecordExplorer::setFilesCount(int count) {
    filesCount_ = count;
    // The count is stored even when there is no badge to show it.
    if (filesBadge_) filesBadge_->setText(QString::number(count));
}

void RecordExplorer::render() {
    // The provider's height is fractional and is cut to whole pixels before the fixed extra is
    // added, so 412.7 counts as 412.
    card_->setFixedHeight(int(provider_->explorerHeight()) + kCardExtra);
    // The arrow points up only above the initial height. At exactly that height, or below it, it
    // points down.
    heightToggle_->setCodePoint(provider_->explorerHeight() > RecordExplorerProvider::kInitialHeight
                                    ? Glyph::arrowCircleUp
                                    : Glyph::arrowCircleDown);
    expandAll_->setCodePoint(provider_->isExpanded() ? Glyph::doubleArrowUp : Glyph::doubleArrowDown);
    // The context is copied, changed in one field and set again, so what recordTemplatesContext
    // put into the other fields is preserved.
    TemplateFormContext context = templatesScope_->value();
    context.expanded = provider_->isExpanded();
    templatesScope_->set(std::move(context));
    renderCorner();
}

void RecordExplorer::renderCorner() {
    // The check goes by position, not by kind, so these actions match the templates page as long
    // as that kind comes first in kinds_.
    actions_->setVisible(tabs_->currentIndex() == 0);
    const QString summary = QString::fromStdString(provider_->summary());
    // The length is counted on the QString, in UTF-16 units and not in bytes. A two-letter
    // Cyrillic word counts as 2, although it takes 4 bytes in the provider's UTF-8 text.
    summaryLength_->setText(QString::number(summary.size()) + QStringLiteral("/") + QString::number(kSummaryLimit));
    summaryLength_->setToolTip(QString::fromStdString(provider_->emdDescriptionForFront()));
    // The button exists only with the templates tab, and it stays hidden until at least one filled
    // template is held.
    if (print_) print_->setVisible(!provider_->filledTemplates().empty());
}

} // namespace his

#include "moc_record_explorer.cpp"
