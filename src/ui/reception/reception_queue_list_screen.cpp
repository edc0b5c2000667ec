/*
 * Builds the board's widgets once and refills them whenever its ReceptionQueueBoardState signals.
 * The constructor starts the state, builds the left side and the right panel from it, connects the
 * signals and then renders by hand. From then on `changed` leads to render(), which refreshes the
 * called area, both lists, the total and the time stamp; `called` starts the shake of the number
 * and `pageTurned` slides the carousel. Rows and call lines are deleted and made anew on each
 * render, so pointers to them are short-lived. The panel and carousel limits follow the size of
 * the window around the board.
 */
#include "ui/reception/reception_queue_list_screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/net/picture_cache.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/reception_board_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

namespace palette = theme::receptionBoard;

constexpr int kMargin = 12;
constexpr int kCallGap = 8;
constexpr int kIconSize = 50;
constexpr int kErrorIcon = 48;
constexpr int kSlideMs = 500;
constexpr int kShakeMs = 300;
// Largest sideways shift of the called number in pixels. sizeHint() reserves this much on both
// sides, so the two have to change together.
constexpr double kShakeAmplitude = 10.0;

QFont sized(double size, int weight = 500) { return theme::fontFor(theme::current(), {size, weight, 0}); }

QLabel* label(const QString& text, const char* name, double size, QWidget* parent, int weight = 500) {
    auto* out = new QLabel(text, parent);
    out->setObjectName(QString::fromLatin1(name));
    out->setFont(sized(size, weight));
    return out;
}

// Changes a copy of the widget's palette and sets it back; WindowText is the role a QLabel draws
// its text with.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

// A missing value becomes an empty string, so the callers need no check of their own before
// filling a label.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

QString codeOf(const std::optional<Patient>& patient) { return patient ? text(patient->code) : QString(); }

// A missing or empty status gives an empty label and skips the translation lookup.
QString statusLabel(const std::optional<std::string>& status) {
    if (!status || status->empty()) return {};
    return translate(capitalizeCode(QString::fromStdString(*status)));
}

// A status the colour table doesn't know, or no status at all, falls back to the palette's colour
// instead of leaving the chip without one.
QColor statusColor(const std::optional<std::string>& status) {
    const auto found = colorOfLowered(appointmentStatusColor(), text(status));
    return QColor::fromRgba(found.value_or(palette::statusFallback));
}

// Deletes the widgets at once along with their layout items. An item that holds a nested layout
// would lose only that layout and not the widgets in it, so the columns cleared here must take
// their rows as plain widgets.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// A scrolling list whose rows go into the returned column.
QScrollArea* scrollList(const char* name, QVBoxLayout*& rows, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    // The content follows the width of the viewport, which is why no horizontal bar is needed; the
    // top alignment below keeps a few rows together at the top instead of spreading them over the
    // height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    return scroll;
}

} // namespace HIS_LOCAL
} // namespace

// An id that gives no address ends in the failed phase at once, without a load. Otherwise the page
// stays blank in its loading phase until the coroutine below either stores the picture or shows
// the error icon.
BoardCarouselPage::BoardCarouselPage(const std::string& fileId, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardCarouselPage"));
    error_ = new AppGlyph(Glyph::brokenImage, HIS_LOCAL::kErrorIcon, &theme::Tokens::mutedText, this);
    error_->setObjectName(QStringLiteral("boardCarouselError"));
    error_->hide();
    const QUrl url = PictureCache::fileUrl(QString::fromStdString(fileId));
    if (url.isEmpty()) {
        phase_ = Phase::failed;
        error_->show();
        return;
    }
    // The page and the address are passed as parameters and not captured: the lambda object is
    // gone after this statement while the coroutine may still be waiting, and only parameters are
    // kept in the coroutine's own frame.
    [](QPointer<BoardCarouselPage> self, QUrl address) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(address);
        // The page can be deleted during the wait. The QPointer is then null and no member may be
        // touched.
        if (!self) co_return;
        QImage image;
        if (bytes) image.loadFromData(*bytes);
        // A failed load and bytes that don't decode both leave the image null, so one test covers
        // the two cases.
        if (image.isNull()) {
            self->phase_ = Phase::failed;
            self->error_->show();
        } else {
            self->phase_ = Phase::shown;
            self->image_ = std::move(image);
        }
        self->update();
    }(QPointer<BoardCarouselPage>(this), url);
}

// A height of 0, the initial value, means the whole page. The icon is placed again at once because
// no resize needs to follow.
void BoardCarouselPage::setErrorBoxHeight(int height) {
    errorBoxHeight_ = height;
    placeError();
}

void BoardCarouselPage::placeError() {
    // The error icon is centred in a box of the given height at the page's top.
    const int box = errorBoxHeight_ > 0 ? qMin(errorBoxHeight_, height()) : height();
    // With a page of 800 by 600, a box of 400 and an icon 48 pixels square, the icon goes to x 376
    // and y 176.
    error_->move((width() - error_->width()) / 2, (box - error_->height()) / 2);
}

void BoardCarouselPage::resizeEvent(QResizeEvent*) { placeError(); }

// Draws nothing until a picture is there. The picture keeps its proportions and is centred: one of
// 1000 by 500 on a page of 800 by 600 is drawn 800 by 400, starting at y 100.
void BoardCarouselPage::paintEvent(QPaintEvent*) {
    if (phase_ != Phase::shown || image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, image_);
}

// The pages are in no layout; place() alone gives them size, position and visibility, so each
// change of width or page has to go through it.
BoardCarousel::BoardCarousel(const std::vector<std::string>& fileIds, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardCarousel"));
    // Made before the pages, so it goes before them.
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(HIS_LOCAL::kSlideMs);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    slide_->setEasingCurve(curve);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { place(value.toDouble()); });
    // The slide is over: forgetting the outgoing page lets place() hide it and keeps the current
    // one at x 0.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        previous_ = -1;
        place(1.0);
    });
    for (const std::string& id : fileIds) {
        auto* page = new BoardCarouselPage(id, this);
        page->hide();
        pages_.push_back(page);
    }
    // Shows the first page at rest; without files this does nothing.
    place(1.0);
}

// Page numbers may grow past the number of files, since the remainder picks the file: with 3 files
// a turn from page 2 to page 3 sends file 2 out and brings file 0 in. They must not be negative,
// as a negative remainder matches no page.
void BoardCarousel::turnTo(int page) {
    if (pages_.empty()) return;
    const int count = int(pages_.size());
    previous_ = page_ % count;
    page_ = page;
    // Both numbers lead to the same file, as with a single picture. Without an outgoing page
    // place() holds the current one still while the animation runs.
    if (previous_ == page_ % count) previous_ = -1;
    // Stopping in mid-slide doesn't emit finished, so the previous_ set above survives, and the
    // new slide starts from 0.
    slide_->stop();
    slide_->start();
}

void BoardCarousel::setErrorBoxHeight(int height) {
    for (auto* page : pages_) page->setErrorBoxHeight(height);
}

// In mid-slide the pages are laid out for the progress reached so far, so that a resize doesn't
// make them jump to the end position.
void BoardCarousel::resizeEvent(QResizeEvent*) { place(slide_->state() == QAbstractAnimation::Running ? slide_->currentValue().toDouble() : 1.0); }

// Lays out every page for a slide progress from 0 to 1: the current one enters from the right, the
// previous one leaves to the left, and the others are hidden.
void BoardCarousel::place(double progress) {
    if (pages_.empty()) return;
    const int count = int(pages_.size());
    const int current = page_ % count;
    const int w = width();
    for (int i = 0; i < count; ++i) {
        BoardCarouselPage* page = pages_[std::size_t(i)];
        page->resize(size());
        if (i == current) {
            // At a width of 800 and a progress of 0.25 the current page stands at x 600 and the
            // previous one at -200, edge to edge. The factor 0 pins the page at x 0 when there is
            // nothing to slide out.
            page->move(int(std::lround(w * (1.0 - progress))) * (previous_ >= 0 ? 1 : 0), 0);
            page->show();
        } else if (i == previous_) {
            page->move(int(std::lround(-w * progress)), 0);
            page->show();
        } else {
            page->hide();
        }
    }
}

ShakingNumber::ShakingNumber(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardCalledNumber"));
    setFont(HIS_LOCAL::sized(50, 700));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShakingNumber::setText(const QString& text) {
    text_ = text;
    // The width in sizeHint() depends on the text, so the layout has to be told to ask again.
    updateGeometry();
    update();
}

void ShakingNumber::setOffset(double offset) {
    offset_ = offset;
    update();
}

// Keeps room for the full shake on both sides of the text, so that the moved number isn't cut off
// at the widget's edge.
QSize ShakingNumber::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 2 * int(HIS_LOCAL::kShakeAmplitude) + 2, metrics.height()};
}

void ShakingNumber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(theme::current().primary);
    // Only the drawing is shifted; the widget stays where the layout put it, so a shake costs
    // repaints but no new layout.
    p.drawText(QRectF(rect()).translated(offset_, 0), Qt::AlignCenter, text_);
}

// The text colour is just kept for textColor(). The screen colours the row's labels itself through
// setTextColor().
BoardRow::BoardRow(QColor fill, QColor text, QWidget* parent) : QWidget(parent), fill_(fill), text_(text) {}

void BoardRow::paintEvent(QPaintEvent*) {
    // A default-made QColor is invalid and stands for a row without background.
    if (!fill_.isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // The fill leaves the 4 pixels below the row free.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -4), 8, 8);
}

ReceptionQueueListScreen::ReceptionQueueListScreen(QWidget* parent)
    : ReceptionQueueListScreen(ReceptionQueueBoardState::PractitionerSource(), parent) {}

// The state is moved in and started here, so a board is live as soon as it is constructed.
ReceptionQueueListScreen::ReceptionQueueListScreen(ReceptionQueueBoardState::PractitionerSource practitioner,
                                                   QWidget* parent)
    : QWidget(parent), state_(std::move(practitioner)) {
    setObjectName(QStringLiteral("receptionQueueListScreen"));
    // Shapes the strength of the shake: an InElastic curve stays close to 0 at first and swings
    // out towards the end of the run.
    elastic_.setPeriod(0.4);
    elastic_.setAmplitude(1.0);
    shake_ = new QVariantAnimation(this);
    shake_->setDuration(HIS_LOCAL::kShakeMs);
    shake_->setStartValue(0.0);
    shake_->setEndValue(1.0);
    connect(shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // One full sine wave over the run, scaled by the elastic curve. The sine is back at 0 when
        // t reaches 1, where the curve is at its full 1, so the number ends at its place and not
        // 10 pixels beside it.
        const double amplitude = elastic_.valueForProgress(t) * HIS_LOCAL::kShakeAmplitude;
        number_->setOffset(amplitude * std::sin(2 * std::numbers::pi * t));
    });
    // Clears the tiny remainder that the floating-point sine leaves at the end.
    connect(shake_, &QVariantAnimation::finished, this, [this] { number_->setOffset(0); });
    // The environment is read before the parts are built: the mode and the pictures shape them.
    state_.start();
    build();
    // Connected only after build(), because the handlers use the widgets made there. Anything the
    // state already holds from start() is drawn by the render() call at the end.
    connect(&state_, &ReceptionQueueBoardState::changed, this, &ReceptionQueueListScreen::render);
    connect(&state_, &ReceptionQueueBoardState::called, this, &ReceptionQueueListScreen::startShake);
    connect(&state_, &ReceptionQueueBoardState::pageTurned, this, [this](int page) {
        // A hidden carousel skips the turn and keeps its page; the next turn it gets while visible
        // slides straight from that page to the new number.
        if (carousel_->isVisible()) carousel_->turnTo(page);
    });
    render();
}

void ReceptionQueueListScreen::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(HIS_LOCAL::kMargin, HIS_LOCAL::kMargin, HIS_LOCAL::kMargin, HIS_LOCAL::kMargin);
    row->setSpacing(HIS_LOCAL::kMargin);
    // The left side takes all width that is left over; the panel has no stretch because
    // applySizes() fixes its width.
    row->addWidget(buildLeft(), 1);
    row->addWidget(buildPanel(), 0);
}

QWidget* ReceptionQueueListScreen::buildLeft() {
    left_ = new QWidget(this);
    left_->setObjectName(QStringLiteral("boardLeft"));
    auto* column = new QVBoxLayout(left_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kCallGap);
    carouselCard_ = new QFrame(left_);
    carouselCard_->setObjectName(QStringLiteral("boardCarouselCard"));
    carouselCard_->setAttribute(Qt::WA_StyledBackground);
    // As high as the board allows up to its share of the window, never more: the call list
    // under it keeps its room and the board never outgrows its window.
    carouselCard_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Lets the card shrink to nothing, so that in a low window the call list below it gets its
    // height first.
    carouselCard_->setMinimumSize(0, 0);
    auto* cardLayout = new QVBoxLayout(carouselCard_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // The pictures are read from the state just this once; a render doesn't change the carousel's
    // pages.
    carousel_ = new BoardCarousel(state_.fileIds(), carouselCard_);
    cardLayout->addWidget(carousel_);
    column->addWidget(carouselCard_, 1);
    callList_ = new QFrame(left_);
    callList_->setObjectName(QStringLiteral("boardCallList"));
    callList_->setAttribute(Qt::WA_StyledBackground);
    callLines_ = new QVBoxLayout(callList_);
    callLines_->setContentsMargins(HIS_LOCAL::kMargin, HIS_LOCAL::kMargin, HIS_LOCAL::kMargin, HIS_LOCAL::kMargin);
    column->addWidget(callList_);
    column->addStretch(0);
    return left_;
}

// Top to bottom: the called box, the appointments, a divider, the queue tickets, the total line
// and the time of the last render. The parts are made once here and later only filled, shown or
// hidden.
QWidget* ReceptionQueueListScreen::buildPanel() {
    const auto& t = theme::current();
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("boardPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(t.space.md, t.space.md, t.space.md, t.space.md);
    column->setSpacing(0);

    calledBox_ = new QWidget(panel_);
    calledBox_->setObjectName(QStringLiteral("boardCalledBox"));
    auto* called = new QVBoxLayout(calledBox_);
    called->setContentsMargins(0, 32, 0, 32);
    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch(1);
    calledIcon_ = new AppGlyph(Glyph::call, HIS_LOCAL::kIconSize, QColor::fromRgba(HIS_LOCAL::palette::calledIcon), calledBox_);
    calledIcon_->setObjectName(QStringLiteral("boardCalledIcon"));
    numberRow->addWidget(calledIcon_);
    number_ = new ShakingNumber(calledBox_);
    numberRow->addWidget(number_);
    numberRow->addStretch(1);
    called->addLayout(numberRow);
    calledText_ = HIS_LOCAL::label(translate("Board_called_text"), "boardCalledText", 24, calledBox_);
    calledText_->setAlignment(Qt::AlignCenter);
    calledText_->setWordWrap(true);
    called->addWidget(calledText_);
    column->addWidget(calledBox_);

    // scrollList() hands back the row column through its second argument. Both lists have stretch
    // 1 and share the free height; when one is hidden, the other takes it all.
    appointmentScroll_ = HIS_LOCAL::scrollList("boardAppointmentList", appointmentList_, panel_);
    column->addWidget(appointmentScroll_, 1);
    auto* divider = new AppDivider(1, panel_);
    divider->setObjectName(QStringLiteral("boardDivider"));
    column->addWidget(divider);
    queueScroll_ = HIS_LOCAL::scrollList("boardQueueList", queueList_, panel_);
    column->addWidget(queueScroll_, 1);

    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(t.space.sm);
    totalRow->addStretch(1);
    totalRow->addWidget(HIS_LOCAL::label(translate("Total"), "boardTotalCaption", 20, panel_));
    total_ = HIS_LOCAL::label(QStringLiteral("0"), "boardTotal", 24, panel_, 700);
    totalRow->addWidget(total_);
    totalRow->addWidget(HIS_LOCAL::label(translate("Board_total_unit"), "boardTotalUnit", 20, panel_));
    totalRow->addStretch(1);
    column->addLayout(totalRow);
    rebuilt_ = HIS_LOCAL::label(QString(), "boardRebuilt", 24, panel_);
    rebuilt_->setAlignment(Qt::AlignCenter);
    column->addWidget(rebuilt_);

    // The panel and its cards are the theme's surface (white in the light theme), in the stylesheet.
    return panel_;
}

// The panel is 32 % of the window's width and the carousel at most 75 % of its width and 76 % of
// its height, all bounded by the board's own room: a board in a narrow frame lays out smaller
// instead of widening its window.
void ReceptionQueueListScreen::applySizes() {
    const QSize window = this->window()->size();
    // Three margins are taken off: the two outer edges and the gap between the left side and the
    // panel. In a narrow board this can fall below zero, hence the lower bound.
    const int room = std::max(0, width() - 3 * HIS_LOCAL::kMargin);
    // A board filling a window 1920 wide has room for 1884, so the panel gets 614 pixels; a board
    // only 400 wide inside the same window gets 364.
    panel_->setFixedWidth(std::min(int(window.width() * 0.32), room));
    carouselCard_->setMaximumSize(int(window.width() * 0.75), int(window.height() * 0.76));
    carousel_->setErrorBoxHeight(int(window.height() * 0.7));
}

void ReceptionQueueListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySizes();
}

// The sizes depend on window(), which can change when the board is put into another parent without
// a resize of its own, so they are worked out again when it appears.
void ReceptionQueueListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applySizes();
}

// Starting over lets a second call during a shake be seen as a new one; start() alone does nothing
// while the animation runs.
void ReceptionQueueListScreen::startShake() {
    shake_->stop();
    shake_->start();
}

void ReceptionQueueListScreen::render() {
    renderCalled();
    renderLists();
    total_->setText(QString::number(state_.total()));
    // The moment of this render, whatever signal led to it, and not a time taken from the data.
    rebuilt_->setText(QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::now(), "yyyy-MM-dd HH:mm")));
}

// Fills the called box of the individual mode and the call list of the group mode. The icon stands
// for a patient in service and the text for a called one, so the box can show either or both.
void ReceptionQueueListScreen::renderCalled() {
    const bool anyCalled = !state_.calledPatients().empty();
    const bool anyInService = !state_.inServicePatients().empty();
    calledBox_->setVisible(state_.individual() && (anyCalled || anyInService));
    calledIcon_->setVisible(anyInService);
    number_->setText(QString::fromStdString(state_.calledNumber()));
    calledText_->setVisible(anyCalled);

    // Emptied before the mode is tested, so no lines of an earlier render stay behind when the
    // board isn't in group mode.
    HIS_LOCAL::clearLayout(callLines_);
    callList_->setVisible(state_.group() && anyCalled);
    if (!state_.group()) return;
    for (const Patient& patient : state_.calledPatients()) {
        // Both values go into a single arg() call, which replaces them in one pass; a percent sign
        // with a digit inside a patient's code can't be taken for a place marker.
        const QString line = translate("Board_call_line")
                                 .arg(HIS_LOCAL::text(patient.code),
                                      QString::fromStdString(state_.patientRoom(patient.id.value_or(std::string()))));
        auto* text = HIS_LOCAL::label(line, "boardCallLine", 20, callList_);
        text->setWordWrap(true);
        callLines_->addWidget(text);
    }
}

QWidget* ReceptionQueueListScreen::appointmentRow(const Appointment& appointment, QWidget* parent) {
    const auto& t = theme::current();
    // Comparing with an engaged optional makes a missing status simply unequal, so it needs no
    // check of its own.
    const bool inService = appointment.status == std::optional<std::string>("IN_SERVICE");
    const QColor fill = inService ? QColor::fromRgba(HIS_LOCAL::palette::inServiceFill) : QColor();
    const QColor ink = inService ? QColor::fromRgba(HIS_LOCAL::palette::onFilled) : t.primary;
    auto* row = new BoardRow(fill, ink, parent);
    row->setObjectName(QStringLiteral("boardAppointmentRow"));
    auto* items = new QHBoxLayout(row);
    // The bottom margin is 4 larger than the top one because BoardRow leaves its lowest 4 pixels
    // unpainted; the content is thus centred in the fill.
    items->setContentsMargins(4, 4, 4, 8);
    items->setSpacing(8);
    QString start;
    if (appointment.appointmentSlot && appointment.appointmentSlot->startDateTime)
        start = QString::fromStdString(DateTimeFormatting::toStringFormatted(*appointment.appointmentSlot->startDateTime, "HH:mm"));
    QList<QLabel*> labels;
    labels << HIS_LOCAL::label(start, "boardRowTime", 22, row);
    items->addWidget(labels.back());
    items->addStretch(1);
    // The place is shown in group mode only.
    if (state_.group()) {
        labels << HIS_LOCAL::label(appointment.location ? HIS_LOCAL::text(appointment.location->name) : QString(),
                                   "boardRowLocation", 22, row);
        items->addWidget(labels.back());
    }
    // Without a patient, or without a code, the label is just the "#" sign.
    labels << HIS_LOCAL::label(QStringLiteral("#") + HIS_LOCAL::codeOf(appointment.patient), "boardRowCode", 22, row);
    labels.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    items->addWidget(labels.back());
    for (QLabel* label : labels) HIS_LOCAL::setTextColor(label, ink);
    auto* status = new StatusCard(HIS_LOCAL::statusLabel(appointment.status), HIS_LOCAL::statusColor(appointment.status),
                                  {QMargins(8, 4, 8, 4), 18.0}, row);
    status->setObjectName(QStringLiteral("boardRowStatus"));
    items->addWidget(status);
    return row;
}

// Like appointmentRow(), with the priority in place of the time and a second fill for tickets on
// hold. A ticket without a fill is written in the theme's primary colour.
QWidget* ReceptionQueueListScreen::queueRow(const QueueEntry& entry, QWidget* parent) {
    const auto& t = theme::current();
    const bool inService = entry.status == std::optional<std::string>("IN_SERVICE");
    const bool onHold = entry.status == std::optional<std::string>("ON_HOLD");
    QColor fill;
    if (onHold) fill = QColor::fromRgba(HIS_LOCAL::palette::onHoldFill);
    if (inService) fill = QColor::fromRgba(HIS_LOCAL::palette::inServiceFill);
    const bool filled = inService || onHold;
    const QColor ink = filled ? QColor::fromRgba(HIS_LOCAL::palette::onFilled) : t.primary;
    auto* row = new BoardRow(fill, ink, parent);
    row->setObjectName(QStringLiteral("boardQueueRow"));
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(4, 4, 4, 8);
    items->setSpacing(0);
    QList<QLabel*> labels;
    labels << HIS_LOCAL::label(entry.priority ? QString::number(*entry.priority) : QString(), "boardRowPriority", 22, row);
    items->addWidget(labels.back());
    items->addStretch(1);
    if (state_.group()) {
        labels << HIS_LOCAL::label(entry.location ? HIS_LOCAL::text(entry.location->name) : QString(), "boardRowLocation",
                                   22, row);
        items->addWidget(labels.back());
    }
    labels << HIS_LOCAL::label(QStringLiteral("#") + HIS_LOCAL::codeOf(entry.patient) + QStringLiteral("  "),
                               "boardRowCode", 22, row);
    labels.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    items->addWidget(labels.back());
    items->addSpacing(6);
    for (QLabel* label : labels) HIS_LOCAL::setTextColor(label, ink);
    // On a filled row the chip takes the row's text colour, as the status' own colour could vanish
    // against the fill.
    const QColor statusColour = filled ? QColor::fromRgba(HIS_LOCAL::palette::onFilled) : HIS_LOCAL::statusColor(entry.status);
    auto* status = new StatusCard(HIS_LOCAL::statusLabel(entry.status), statusColour, {QMargins(8, 4, 8, 4), 18.0}, row);
    status->setObjectName(QStringLiteral("boardRowStatus"));
    items->addWidget(status);
    return row;
}

// Both lists are rebuilt from scratch in the order the state gives. The rows are made with the
// scroll content as parent, the widget whose layout they join.
void ReceptionQueueListScreen::renderLists() {
    HIS_LOCAL::clearLayout(appointmentList_);
    HIS_LOCAL::clearLayout(queueList_);
    QWidget* appointmentContent = appointmentScroll_->widget();
    for (const Appointment& appointment : state_.appointments())
        appointmentList_->addWidget(appointmentRow(appointment, appointmentContent));
    QWidget* queueContent = queueScroll_->widget();
    for (const QueueEntry& entry : state_.queueEntries()) queueList_->addWidget(queueRow(entry, queueContent));
    // An empty list is hidden, which hands its height to the other one.
    appointmentScroll_->setVisible(!state_.appointments().empty());
    queueScroll_->setVisible(!state_.queueEntries().empty());
}

// Collected from the layout in display order. The pointers are good until the next render, which
// deletes the rows.
std::vector<BoardRow*> ReceptionQueueListScreen::appointmentRows() const {
    std::vector<BoardRow*> rows;
    for (int i = 0; i < appointmentList_->count(); ++i)
        if (auto* row = qobject_cast<BoardRow*>(appointmentList_->itemAt(i)->widget())) rows.push_back(row);
    return rows;
}

std::vector<BoardRow*> ReceptionQueueListScreen::queueRows() const {
    std::vector<BoardRow*> rows;
    for (int i = 0; i < queueList_->count(); ++i)
        if (auto* row = qobject_cast<BoardRow*>(queueList_->itemAt(i)->widget())) rows.push_back(row);
    return rows;
}

// Empty outside group mode, as renderCalled() then adds no lines; otherwise one label for each
// called patient, again valid until the next render.
std::vector<QLabel*> ReceptionQueueListScreen::callLines() const {
    std::vector<QLabel*> lines;
    for (int i = 0; i < callLines_->count(); ++i)
        if (auto* line = qobject_cast<QLabel*>(callLines_->itemAt(i)->widget())) lines.push_back(line);
    return lines;
}

} // namespace his

#include "moc_reception_queue_list_screen.cpp"
