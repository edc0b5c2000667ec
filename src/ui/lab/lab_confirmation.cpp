/*
 * Builds the result confirmation page and keeps it up to date: a toolbar card above a stack that
 * shows either visit tiles or the matrix. Input from the toolbar goes to the holder, and the
 * holder's changed signal runs render(), which writes its state back to the switch, pager,
 * counters and stack. renderTiles() then decides whether the tiles have to be made again. The
 * constructor depends on its order: the holder first, then the toolbar and body, and only then the
 * connection and the first render(), which uses them all.
 */
#include "ui/lab/lab_confirmation.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_multi_select.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/flow_layout.h"
#include "ui/common/table/pagination.h"
#include "ui/lab/lab_confirm_detail_dialog.h"
#include "ui/lab/lab_confirm_matrix_screen.h"
#include "ui/lab/lab_visit_patient_list_tile.h"
#include "ui/theme/lab_confirm_matrix_palette.h"
#include "ui/theme/lab_reception_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const QMargins kCardPadding(16, 8, 16, 8);
// sizeHint() and paintEvent() both use this gap; if they differed, the reserved width would no
// longer fit what is drawn.
constexpr int kBadgeGap = 6;

// A type without nameMn gives an empty text.
QString typeText(const LabTestType& type) { return QString::fromStdString(type.nameMn.value_or("")); }

// Makes a multi-choice field whose options come from searchLabTestType. The callback reaches the
// holder through a QPointer, so a choice made after the holder is gone is dropped.
AppMultiChooseWithAsync<LabTestType>* typeChoice(const QString& hint, QPointer<LaboratoryConfirmationProvider> state,
                                                 QWidget* parent) {
    AppMultiChooseWithAsync<LabTestType>::Options o;
    o.hintText = hint;
    o.search = [](QString text) { return AutoCompleteFunctions::searchLabTestType(std::move(text)); };
    o.onChanged = [state](const std::vector<LabTestType>& chosen) {
        if (state) state->onChooseType(chosen);
    };
    o.textOf = &typeText;
    return new AppMultiChooseWithAsync<LabTestType>(std::move(o), nullptr, parent);
}

} // namespace HIS_LOCAL
} // namespace

// ---- the counter ----

LabMarkCounter::LabMarkCounter(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // Presses pass through to what lies beneath, so the counter takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(36);
    // Never squeezed below its text and badge by a narrow toolbar.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void LabMarkCounter::setCount(int count) {
    // render() sets both counters on every notification, so an unchanged count must not cause a
    // new layout and repaint.
    if (count == count_) return;
    count_ = count;
    // The width from sizeHint() depends on the digits, so the layout has to measure again;
    // update() alone would repaint within the old width.
    updateGeometry();
    update();
}

QSize LabMarkCounter::sizeHint() const {
    const QFontMetrics metrics(font());
    // The badge is 10 px wider than its number but at least 20 px: a number 8 px wide gives 18,
    // raised to 20, while one 24 px wide gives 34. paintEvent() repeats this formula and has to
    // stay in step with it.
    const int badge = std::max(20, metrics.horizontalAdvance(QString::number(count_)) + 10);
    // The 32 px are the padding, about 16 on each side of the text and badge.
    return QSize(metrics.horizontalAdvance(text_) + 32 + HIS_LOCAL::kBadgeGap + badge, 36);
}

void LabMarkCounter::paintEvent(QPaintEvent*) {
    namespace c = theme::labConfirmMatrix;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1 px pen on whole pixels, so the straight edges stay sharp. At
    // a height of 36 the frame runs from 4.5 to 31.5, and the 20 px badge centred in it from 8 to
    // 28.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
    painter.setPen(QPen(QColor::fromRgba(c::countBorder), 1));
    painter.drawRoundedRect(frame, 8, 8);
    const QFontMetrics metrics(font());
    painter.setPen(QColor::fromRgba(c::countText));
    const QRectF label(frame.left() + 16, frame.top(), metrics.horizontalAdvance(text_), frame.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text_);
    const QString number = QString::number(count_);
    const qreal badgeWidth = std::max(20, metrics.horizontalAdvance(number) + 10);
    const QRectF badge(label.right() + HIS_LOCAL::kBadgeGap, frame.center().y() - 10, badgeWidth, 20);
    QPainterPath pill;
    // A radius of half the height gives round ends, and a full circle at the minimum width.
    pill.addRoundedRect(badge, 10, 10);
    painter.fillPath(pill, QColor::fromRgba(c::countText));
    painter.setPen(QColor::fromRgba(c::onCount));
    painter.drawText(badge, Qt::AlignCenter, number);
}

// ---- the screen ----

LabConfirmation::LabConfirmation(QWidget* parent)
    : QWidget(parent), provider_(new LaboratoryConfirmationProvider(this)) {
    setObjectName(QStringLiteral("labConfirmation"));
    // Without this a plain child widget would not paint the Window colour set below.
    setAutoFillBackground(true);
    theme::follow(this, [this] {  // the page's ground follows a theme switch
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::labReception::page));
        setPalette(palette);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addWidget(buildToolbar(this));

    // Page 0 is the tile list and page 1 the matrix. render() finds the list as widget(0), so it
    // has to be added first.
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("labConfirmationBody"));
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("labConfirmationTiles"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listPage = new QWidget(scroll->viewport());
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // The tiles get an inner layout in front of the stretch, so renderTiles() can simply append
    // and they stay packed at the top.
    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    listColumn->addLayout(list_);
    listColumn->addStretch(1);
    scroll->setWidget(listPage);
    body_->addWidget(scroll);
    matrix_ = new LabConfirmMatrixScreen(*provider_, body_);
    body_->addWidget(matrix_);
    column->addWidget(body_, 1);

    connect(provider_, &LaboratoryConfirmationProvider::changed, this, &LabConfirmation::render);
    // Shows the holder's present state without waiting for its first signal.
    render();
}

LabConfirmation::~LabConfirmation() {
    // The widgets' callbacks reach the holder: they go first.
    delete body_;
    // The matrix and the tiles lived inside the body and were deleted with it, so these pointers
    // must not be used any more.
    body_ = nullptr;
    matrix_ = nullptr;
    tiles_.clear();
}

QWidget* LabConfirmation::buildToolbar(QWidget* parent) {
    // The callbacks below capture this guarded pointer by value and check it before each call.
    QPointer<LaboratoryConfirmationProvider> state(provider_);
    auto* card = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, parent);
    card->setObjectName(QStringLiteral("labConfirmationToolbar"));
    auto* content = new QWidget(card);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    // The tools wrap onto a second line where the page is narrower than all of them.
    auto* tools = new QWidget(content);
    tools->setObjectName(QStringLiteral("labConfirmationTools"));
    auto* row = new FlowLayout(tools, 10, 8);
    std::vector<CalendarOption> periods{CalendarOption::day, CalendarOption::week, CalendarOption::customDay};
    calendar_ = new AppSimpleCalendar(provider_->periodStart(), periods,
                                      [state](const DateTime& start, const DateTime& end) {
                                          if (state) state->onChangeDate(start, end);
                                      },
                                      content);
    row->addWidget(calendar_);
    search_ = new QLineEdit(content);
    search_->setObjectName(QStringLiteral("labConfirmationSearch"));
    search_->setPlaceholderText(translate("Search"));
    search_->setFixedWidth(240);
    // textChanged fires for every edit, and also when code sets the text, so the holder receives
    // each intermediate search text.
    connect(search_, &QLineEdit::textChanged, this, [state](const QString& text) {
        if (state) state->search(text);
    });
    row->addWidget(search_);
    types_ = HIS_LOCAL::typeChoice(translate("Search_type"), state, content);
    types_->setObjectName(QStringLiteral("labConfirmationTypes"));
    types_->setFixedWidth(350);
    row->addWidget(types_);
    parameters_ = HIS_LOCAL::typeChoice(translate("Parameters"), state, content);
    parameters_->setObjectName(QStringLiteral("labConfirmationParameters"));
    parameters_->setFixedWidth(200);
    row->addWidget(parameters_);
    confirmed_ = new LabMarkCounter(translate("Confirmed"), content);
    confirmed_->setObjectName(QStringLiteral("labConfirmationConfirmedCount"));
    row->addWidget(confirmed_);
    retest_ = new LabMarkCounter(translate("Retest"), content);
    retest_->setObjectName(QStringLiteral("labConfirmationRetestCount"));
    row->addWidget(retest_);
    // The switch and its label stay together.
    auto* matrixChoice = new QWidget(content);
    auto* choiceRow = new QHBoxLayout(matrixChoice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(10);
    switch_ = new AppSwitch(matrixChoice);
    switch_->setObjectName(QStringLiteral("labConfirmationMatrixSwitch"));
    // Only passes the wish on; the position shown is set again from viewByMatrix() at the next
    // render().
    connect(switch_, &AppSwitch::clicked, this, [state](bool on) {
        if (state) (void)state->toggleViewByMatrix(on);
    });
    choiceRow->addWidget(switch_);
    auto* label = new QLabel(translate("View_by_matrix"), matrixChoice);
    label->setObjectName(QStringLiteral("labConfirmationMatrixLabel"));
    choiceRow->addWidget(label);
    row->addWidget(matrixChoice);
    rows->addWidget(tools);

    auto* pagerRow = new QHBoxLayout;
    pagerRow->addStretch(1);
    pager_ = new Pagination(6, [state](int page) {
        if (state) state->onChangePage(page);
    }, content);
    pager_->setObjectName(QStringLiteral("labConfirmationPager"));
    pagerRow->addWidget(pager_);
    rows->addLayout(pagerRow);
    card->setChild(content);
    return card;
}

// Copies the holder's state into the widgets. It runs on every notification, so each step has to
// be cheap or harmless when nothing has changed.
void LabConfirmation::render() {
    const LaboratoryConfirmationProvider& p = *provider_;
    {
        // Setting the switch from code must not send signals that would reach toggleViewByMatrix()
        // again.
        const QSignalBlocker blocker(switch_);
        switch_->setChecked(p.viewByMatrix());
    }
    pager_->setValues(p.currentPage(), p.pageCount(), p.totalCount(), LaboratoryConfirmationProvider::kPageSize);
    confirmed_->setCount(int(p.confirmKeys().size()));
    retest_->setCount(int(p.retestKeys().size()));
    // A counter shows only in the matrix view and only above zero: with 3 confirm keys and no
    // retest keys, just the first one appears.
    confirmed_->setVisible(p.viewByMatrix() && !p.confirmKeys().empty());
    retest_->setVisible(p.viewByMatrix() && !p.retestKeys().empty());
    body_->setCurrentWidget(p.viewByMatrix() ? static_cast<QWidget*>(matrix_) : body_->widget(0));
    // Runs in the matrix view too, so the tiles are already current when the user switches back.
    renderTiles();
}

void LabConfirmation::renderTiles() {
    std::vector<std::string> ids;
    for (const LabVisit& visit : *provider_->visits()) ids.push_back(visit.id.value_or(""));
    // The tiles stay only if both the ids and the list object are the same. A new list with equal
    // ids still rebuilds them, because each tile was made from the old visit data.
    if (tilesBuilt_ && ids == tileIds_ && provider_->visits().get() == tileList_) return;
    tilesBuilt_ = true;
    tileIds_ = ids;
    tileList_ = provider_->visits().get();
    for (LabVisitPatientListTile* tile : tiles_) {
        // Deletion waits for the event loop, since a tile may still be handling an event. Hiding
        // it now keeps old tiles from showing beside the new ones.
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    QPointer<LabConfirmation> self(this);
    LabVisitPatientListTile::Options bare;
    bare.chips = false;
    bare.buttons = false;
    for (const LabVisit& visit : *provider_->visits()) {
        // The tap callback keeps its own copy of the visit, so it still works after the holder
        // replaces its list.
        auto* tile = new LabVisitPatientListTile(visit.patient, {}, visit, bare, [self, visit] {
            if (self) (void)self->showDetailsDialog(visit);
        }, list_->parentWidget());
        list_->addWidget(tile);
        tiles_.push_back(tile);
    }
}

// The visit is taken by value because the coroutine outlives the call: the tile that started it
// may be gone while the dialog is open.
QCoro::Task<void> LabConfirmation::showDetailsDialog(LabVisit visit) {
    co_await LabConfirmDetailDialog::open(this, std::move(visit));
}

} // namespace his

#include "moc_lab_confirmation.cpp"
