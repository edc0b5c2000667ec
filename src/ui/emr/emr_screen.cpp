#include "ui/emr/emr_screen.h"

#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_screen_watch.h"
#include "ui/common/app_loading.h"
#include "ui/emr/emr_emd_process.h"
#include "ui/emr/emr_header.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/emr_table.h"
#include "ui/emr/form_explorer.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kExplorerGap = 8;  // the handle between the record explorer and the form explorer

QWidget* slotWidget(const char* name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

// The claim line's insurance process id; nothing when it has none.
std::optional<std::string> processIdOf(const std::optional<EmdDiagnosis>& line) {
    if (!line || !line->insuranceProcessId || line->insuranceProcessId->empty()) return std::nullopt;
    return line->insuranceProcessId;
}

} // namespace HIS_LOCAL
} // namespace

EmrScreen::EmrScreen(EmrScreenInputs inputs, EmrProvider* handedIn, std::vector<QWidget*> headerActions,
                     QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("emrScreen"));
    if (handedIn) {
        record_ = handedIn;
    } else {
        record_ = new EmrProvider(inputs_.recordArgs(), this);
    }
    for (QWidget* action : headerActions) headerActions_.emplace_back(action);

    recordScope_ = new ContextScope<RecordContext>(this, {});
    // The open record for the views below that read it at the moment of use.
    new ContextScope<EmrProvider*>(this, record_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("emrContent"));
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    headerSlot_ = HIS_LOCAL::slotWidget("emrHeaderSlot", content_);
    stripSlot_ = HIS_LOCAL::slotWidget("emrStripSlot", content_);
    column->addWidget(headerSlot_);
    column->addWidget(stripSlot_);
    strip_ = new EmrEmdProcess(stripSlot_);
    stripSlot_->layout()->addWidget(strip_);

    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("emrScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll_->viewport());
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The record panes take the height the order table leaves: both in view while their least
    // heights fit, the box scrolling only below that.
    explorerSlot_ = HIS_LOCAL::slotWidget("emrExplorerSlot", body);
    bodyColumn->addWidget(explorerSlot_, 1);
    buildExplorer();
    if (inputs_.showOrderTable) {
        orderTableSlot_ = HIS_LOCAL::slotWidget("emrOrderTableSlot", body);
        orderTableScope_ = new ContextScope<OrderTableContext>(orderTableSlot_, orderTableContext());
        orderTableSlot_->layout()->addWidget(new EmrTable(orderTableSlot_));
        bodyColumn->addWidget(orderTableSlot_);
    } else {
        bodyColumn->addStretch(1);
    }
    scroll_->setWidget(body);
    column->addWidget(scroll_, 1);

    // Over this screen only: the other tabs stay usable while the record loads.
    loading_ = new AppFullScreenLoader(this);
    loading_->setObjectName(QStringLiteral("emrLoading"));

    if (AppProviders* providers = AppProviders::current())
        new RecordScreenWatch(providers->app(), *record_, this);
    connect(record_, &EmrProvider::changed, this, &EmrScreen::render);
    render();
    // After the first render, so the header finds the record's context; it renders after the
    // screen on every change.
    const QPointer<EmrScreen> self(this);
    header_ = new EmrHeader(
        *record_, [self](int index) { if (self) self->selectExplorerTab(index); }, headerActions_, headerSlot_);
    headerSlot_->layout()->addWidget(header_);
}

// An own record state goes with the screen as its child; a handed-in one stays.
EmrScreen::~EmrScreen() = default;

void EmrScreen::selectExplorerTab(int index) {
    if (explorerTabSelector_) explorerTabSelector_(index);
}

void EmrScreen::buildExplorer() {
    RecordExplorerArgs args;
    args.patientId = inputs_.patientId;
    args.visitId = inputs_.visitId;
    args.parentVisitId = inputs_.parentVisitId.value_or(std::string());
    args.emrType = inputs_.emrType;
    args.emd = inputs_.emd.value_or(false);
    const QPointer<EmrProvider> record = record_;
    args.onSummary = [record](const std::string& text) {
        if (record) record->setEmdDescription(text);
    };
    // The explorer takes the width the form explorer beside it leaves; the handle between them
    // moves the border, down to each pane's least width.
    panes_ = new QSplitter(Qt::Horizontal, explorerSlot_);
    panes_->setObjectName(QStringLiteral("emrPanes"));
    panes_->setChildrenCollapsible(false);
    panes_->setHandleWidth(HIS_LOCAL::kExplorerGap);
    explorer_ = new RecordExplorer(std::move(args), inputs_.admissionId, panes_);
    explorer_->setMinimumWidth(kExplorerMinWidth);
    formExplorer_ = new FormExplorer(explorer_->provider(), panes_);
    formExplorer_->followSplitter(kSideColumnMinWidth);
    panes_->addWidget(explorer_);
    panes_->addWidget(formExplorer_);
    panes_->setStretchFactor(0, 1);
    panes_->setStretchFactor(1, 0);
    explorerSlot_->layout()->addWidget(panes_);
    const QPointer<RecordExplorer> explorer = explorer_;
    setExplorerTabSelector([explorer](int index) {
        if (explorer) explorer->onSelectExplorerTab(index);
    });
}

OrderTableContext EmrScreen::orderTableContext() const {
    OrderTableContext c;
    c.visitId = inputs_.visitId;
    c.patientId = inputs_.patientId;
    c.type = emrTypeCode(inputs_.emrType);
    c.emd = inputs_.emd.value_or(false);
    c.specialityId = inputs_.specialityId;
    if (record_) {
        c.readOnly = record_->visitStatus() == VisitStatus::Complete;
        c.patient = record_->patient();
        if (record_->visit()) {
            c.parentId = record_->visit()->parentId;
            c.episodeId = record_->visit()->episodeId;
        }
        c.episode = record_->episode();
    }
    return c;
}

void EmrScreen::render() {
    if (!record_) return;
    const bool loading = record_->isLoading();
    loading_->setVisible(loading);
    if (loading) loading_->raise();
    content_->setVisible(!loading);

    RecordContext rc;
    rc.hideProfileCard = inputs_.hideProfileCard;
    rc.visitId = inputs_.visitId;
    rc.patientId = inputs_.patientId;
    rc.emrType = inputs_.emrType;
    rc.emd = inputs_.emd.value_or(false);
    rc.emergencyCaseId = inputs_.emergencyCaseId;
    recordScope_->set(std::move(rc));
    if (orderTableScope_) orderTableScope_->set(orderTableContext());
    const auto processId = HIS_LOCAL::processIdOf(record_->emdDiagnosis());
    stripSlot_->setVisible(processId.has_value());
    if (processId) strip_->setInsuranceProcessId(processId);
}

} // namespace his

#include "moc_emr_screen.cpp"
