/*
 * Builds the reception page as a stack of two pages, the loader at index 0 and the scrolling
 * content at index 1, around one SampleReception. Input goes one way: the calendar, the scan
 * field, a tapped row and the detail's close button call the state and leave the widgets alone.
 * The state's changed signal leads back through refresh(), which picks the stack page, passes the
 * list version to the rebuild host and then brings the detail in line with the selection.
 */
#include "ui/lab/lab_process.h"

#include <memory>

#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/base/base_filter.h"
#include "core/lab/sample_reception.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/rebuild_host.h"
#include "ui/lab/barcode_listener_input.h"
#include "ui/lab/lab_process_detail.h"
#include "ui/lab/lab_process_table.h"
#include "ui/lab/widget_width_resizer.h"
#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const QMargins kCardPadding(16, 8, 16, 8);

} // namespace HIS_LOCAL
} // namespace

// The filter is created here, not in the table, because host_ builds a new table for a new list
// version and hands each one this same object.
LabProcess::LabProcess(QWidget* parent)
    : QWidget(parent), reception_(new SampleReception(this)), gridFilter_(std::make_shared<BaseFilter>()) {
    setObjectName(QStringLiteral("labProcess"));
    setAutoFillBackground(true);
    theme::follow(this, [this] {  // the page's ground follows a theme switch
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::labReception::page));
        setPalette(palette);
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("labProcessBody"));
    outer->addWidget(body_);

    auto* loader = new QWidget(body_);
    loader->setObjectName(QStringLiteral("labProcessLoader"));
    auto* center = new QVBoxLayout(loader);
    center->addWidget(new AppLoadingAnimation(200, 200, loader), 0, Qt::AlignCenter);
    body_->addWidget(loader);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("labProcessPage"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);

    // The callbacks below are stored in child widgets; the guarded pointer turns them into no-ops
    // once the state is gone.
    QPointer<SampleReception> state(reception_);
    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    calendar_ = new AppSimpleCalendar(reception_->list().startDate(), std::nullopt,
                                      [state](const DateTime& start, const DateTime& end) {
                                          if (state) state->list().onChangeDate(start, end);
                                      },
                                      top);
    topRow->addWidget(calendar_);
    topRow->addStretch(1);
    scan_ = new BarcodeListenerInput(
        [state](const QString& code) {
            if (state) (void)state->scan(code);
        },
        top);
    topRow->addWidget(scan_);
    column->addWidget(new AppCard(top, {}, nullptr, HIS_LOCAL::kCardPadding, page));

    QPointer<LabProcess> self(this);
    host_ = new RebuildHost(
        [self](QWidget* parent) -> QWidget* {
            return new LabProcessTable(self->reception_->list(), self->gridFilter_,
                                       [self](const Specimen& s) {
                                           if (self) self->reception_->select(s);
                                       },
                                       parent);
        },
        reception_->list().listVersion());
    auto* listCard = new AppCard(host_, {}, nullptr, HIS_LOCAL::kCardPadding);
    resizer_ = new WidgetWidthResizer(listCard, nullptr, page);
    column->addWidget(resizer_, 1);
    scroll->setWidget(page);
    body_->addWidget(scroll);
    body_->setCurrentIndex(1);

    // Connected only now because refresh() reaches into body_, host_ and resizer_. The direct call
    // sets the first state without waiting for a signal.
    connect(reception_, &SampleReception::changed, this, &LabProcess::refresh);
    refresh();
}

// Qt deletes children in the order they were created, and the state was created before the body,
// so leaving the work to the base class would destroy the state under widgets that still refer to
// it.
LabProcess::~LabProcess() {
    // The list and the detail reach the state: they go first.
    delete body_;
    // A changed signal arriving after this point meets the null test in refresh() and stops there.
    body_ = nullptr;
}

// Asked of the host on each call, since a rebuild replaces the table; a pointer kept from an
// earlier call may be stale.
LabProcessTable* LabProcess::table() const { return host_ ? qobject_cast<LabProcessTable*>(host_->child()) : nullptr; }

void LabProcess::refresh() {
    if (!body_) return;
    body_->setCurrentIndex(reception_->isLoading() ? 0 : 1);
    host_->setRevision(reception_->list().listVersion());
    refreshDetail();
}

// Three outcomes: no selection removes the panel, the shown id leaves it alone, another id updates
// it. With "12" open, further changed signals for "12" return early; selecting "15" swaps the
// header and reloads the table.
void LabProcess::refreshDetail() {
    const std::optional<Specimen>& selected = reception_->selectedSpecimen();
    if (!selected) {
        if (resizer_->detailChild()) resizer_->setDetail(nullptr);
        detail_ = nullptr;
        detailTable_ = nullptr;
        detailId_.clear();
        return;
    }
    const std::string id = selected->id.value_or("");
    // The panel test matters for a specimen without an id: its "" equals the cleared detailId_,
    // and comparing ids alone would never open a panel for it.
    if (resizer_->detailChild() && id == detailId_) return;
    detailId_ = id;
    QPointer<SampleReception> state(reception_);
    if (!resizer_->detailChild()) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("labProcessPanel"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(10);
        detail_ = new LabProcessDetail(*selected, panel);
        column->addWidget(detail_);
        // Closing only tells the state; the panel goes when refreshDetail() next finds no
        // selection.
        detailTable_ = new LabProcessDetailTable(id, [state] {
            if (state) state->closeDetail();
        });
        column->addWidget(new AppCard(detailTable_, {}, nullptr, HIS_LOCAL::kCardPadding, panel), 1);
        resizer_->setDetail(panel);
        return;
    }
    // Another specimen: a header of its own, the same lines' table asked again.
    QWidget* panel = resizer_->detailChild();
    auto* column = qobject_cast<QVBoxLayout*>(panel->layout());
    auto* header = new LabProcessDetail(*selected, panel);
    delete column->replaceWidget(detail_, header);  // the old header's layout item is ours
    // Deletion waits for the event loop, and until then the old header is still a child of the
    // panel, so it is hidden to keep it from showing beside the new one.
    detail_->hide();
    detail_->deleteLater();
    detail_ = header;
    detailTable_->setSpecimenId(id);
}

} // namespace his

#include "moc_lab_process.cpp"
