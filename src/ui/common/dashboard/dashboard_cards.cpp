/*
 * Builds the parts dashboards are made of: number cards, a loading placeholder, a day stepper and
 * a base for cards of rows. Texts made by dashboardLabel() get an object name and go through
 * followStyle(), which ties font and colour to the theme. The framed cards share paintCard() for
 * their background. Cards hold no data of their own beyond labels and rows: setters write straight
 * into a label, and a subclass of the list card fills it by clearing and adding rows.
 */
#include "ui/common/dashboard/dashboard_cards.h"

#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kLittlePicture = 18;

// Call this only from the widget's own paintEvent, since Qt allows a painter on a widget only
// there.
void paintCard(QWidget* widget) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    // A pen one pixel wide is centred on its path, so the rectangle is moved in by half a pixel: a
    // card 250 wide is outlined from 0.5 to 249.5. On the bare rectangle the outer half of the
    // line would be cut off.
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

// A number card's picture, in the token colour given; without one, a picture drawn in white only
// (made for a coloured ground, it would not show on the card) in the brand colour. It follows theme
// changes.
AppSvg* cardPicture(const QString& picture, int size, QColor theme::Tokens::* tint, QWidget* parent) {
    auto* svg = new AppSvg(picture, size, size, std::nullopt, parent);
    if (!tint && svg->drawsWhiteOnly()) tint = &theme::Tokens::primaryTone;
    // The token is captured, not its colour, so each run reads the theme that is current then. A
    // tint still null here means a picture with colours of its own, which stays as drawn.
    if (tint) theme::follow(svg, [svg, tint] { svg->setTint(theme::current().*tint); });
    return svg;
}

// The label's type and colour, again at every change of theme.
void followStyle(QLabel* label, const theme::TextStyle& style, QColor theme::Tokens::* role) {
    theme::follow(label, [label, style, role] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, style));
        // Starting from the label's own palette leaves its other colour roles as they were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, t.*role);
        label->setPalette(palette);
    });
}

// The value of a number card: it keeps its whole text and draws it cut with an ellipsis when the
// card is too narrow for it.
class CardValue : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel's own minimum would be as wide as the whole text and would keep the layout from
    // squeezing the label. One digit and an ellipsis is enough here; the height stays QLabel's.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("0\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    // The cut is made afresh at each paint for the width at hand, so a wider label shows more
    // again and text() still returns the full value.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect area = contentsRect();
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace HIS_LOCAL
} // namespace

QLabel* dashboardLabel(const QString& value, const char* name, const theme::TextStyle& style, QWidget* parent,
                       QColor theme::Tokens::* role) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QString::fromLatin1(name));
    HIS_LOCAL::followStyle(label, style, role);
    return label;
}

// Both labels are children of the returned box, so deleting the box removes the whole figure.
QWidget* dashboardFigure(const char* key, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xxs);
    column->addWidget(dashboardLabel(translate(key), "dashboardFigureCaption", {12, 500, 0}, box, &theme::Tokens::mutedText));
    column->addWidget(dashboardLabel(value, "dashboardFigureValue", {16, 700, 0}, box));
    return box;
}


InfoCard::InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
                   QWidget* parent)
    : InfoCard(title, picture, value, subtitle, InfoCardStyle{}, parent) {}

InfoCard::InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
                   const InfoCardStyle& style, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("infoCard"));
    const auto& t = theme::current();
    // A style's width of 320 fixes the card at 320; without one kWidth gives 250. The icon size
    // and the value's type fall back in the same way.
    setFixedWidth(style.width.value_or(kWidth));
    const int icon = style.iconSize.value_or(kIconSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.sm);
    // The title on a line of its own; one longer than the card takes a second line.
    QLabel* titleLabel = dashboardLabel(title, "infoCardTitle", {14, 500, 0}, this, &theme::Tokens::figureTitle);
    titleLabel->setWordWrap(true);
    // Room for the second line in every such card, so that a row of them stays even.
    if (style.wrapTitle) titleLabel->setMinimumHeight(2 * QFontMetrics(titleLabel->font()).lineSpacing());
    column->addWidget(titleLabel);
    // Under it, aligned at the bottom: the picture, then at the far end the value (cut with an
    // ellipsis when too long for the card) and the subtitle.
    auto* figures = new QHBoxLayout;
    figures->setSpacing(t.space.sm);
    figures->addWidget(HIS_LOCAL::cardPicture(picture, icon, style.iconTint, this), 0, Qt::AlignBottom);
    figures->addStretch(1);
    auto* shown = new HIS_LOCAL::CardValue(value, this);
    shown->setObjectName(QStringLiteral("infoCardValue"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    HIS_LOCAL::followStyle(shown, style.valueStyle.value_or(theme::TextStyle{kValueSize, t.headlineLarge.weight, 0}),
                           &theme::Tokens::text);
    // Kept as a plain QLabel, since setText() is all that callers need; the cutting happens in the
    // paint override.
    value_ = shown;
    // The right alignment keeps the label at its hinted width at the far end of its cell. When the
    // cell is narrower than that, the label shrinks and draws an ellipsis.
    figures->addWidget(value_, 1, Qt::AlignBottom | Qt::AlignRight);
    // An empty subtitle gets no label at all, so it takes no spacing in the row either.
    if (!subtitle.isEmpty())
        figures->addWidget(dashboardLabel(subtitle, "infoCardSubtitle", {12, 500, 0}, this, &theme::Tokens::mutedText), 0,
                           Qt::AlignBottom);
    column->addLayout(figures);
    column->addStretch(1);
}

// QLabel schedules a repaint by itself, and the new text is cut to fit there.
void InfoCard::setValue(const QString& value) { value_->setText(value); }

void InfoCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

// An empty function switches the tap off and brings the arrow cursor back.
void InfoCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void InfoCard::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // A copy is called because the callback may itself call setOnTap(), which would otherwise
        // destroy the function while it runs. No member is used after the call.
        const auto tap = onTap_;
        tap();
        return;
    }
    // Other releases take the default way: the base ignores the event, so a parent widget can
    // still handle it.
    QFrame::mouseReleaseEvent(event);
}

InfoCardLittle::InfoCardLittle(const QString& title, const QString& picture, const QString& value, QWidget* parent)
    : InfoCardLittle(title, picture, value, QString(), kDefaultGap, parent) {}

// The picture and title sit in a row of their own, so that `gap` applies between them only and the
// card's spacing applies before the figures.
InfoCardLittle::InfoCardLittle(const QString& title, const QString& picture, const QString& value,
                               const QString& subtitle, int gap, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("infoCardLittle"));
    const auto& t = theme::current();
    setMinimumWidth(200);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.md, t.space.sm, t.space.md, t.space.sm);
    row->setSpacing(t.space.sm);
    auto* named = new QHBoxLayout;
    named->setSpacing(gap);
    // No tint is asked for, so only a picture drawn in white alone is recoloured.
    named->addWidget(HIS_LOCAL::cardPicture(picture, HIS_LOCAL::kLittlePicture, nullptr, this));
    auto* name = dashboardLabel(title, "infoCardLittleTitle", {13, 500, 0}, this, &theme::Tokens::figureTitle);
    // A long title takes a second line before it widens the card past its share of a row.
    name->setWordWrap(true);
    named->addWidget(name, 1);
    // Title and row both have a stretch of 1, so spare width goes to the title while value and
    // subtitle stay at the right edge.
    row->addLayout(named, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    value_ = dashboardLabel(value, "infoCardLittleValue", {18, 700, 0}, this);
    figures->addWidget(value_, 0, Qt::AlignRight);
    if (!subtitle.isEmpty()) {
        figures->addWidget(dashboardLabel(subtitle, "infoCardLittleSubtitle", {12, 500, 0}, this, &theme::Tokens::mutedText),
                           0, Qt::AlignRight);
    }
    row->addLayout(figures);
}

void InfoCardLittle::setValue(const QString& value) { value_->setText(value); }

void InfoCardLittle::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

DashboardLoading::DashboardLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardLoading"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(new AppLoadingAnimation(200, 200, this), 0, Qt::AlignCenter);
}

// The arrows only report to the callbacks and leave the shown day alone; the owner works out the
// new day and passes it to setDate().
DateChange::DateChange(std::function<void()> onSubtract, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dateChange"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    back_ = new AppIconButton(Glyph::chevronLeft, std::move(onSubtract), this);
    back_->setObjectName(QStringLiteral("dashboardDateBack"));
    row->addWidget(back_);
    date_ = dashboardLabel(QString(), "dashboardDate", {16, 700, 0}, this);
    row->addWidget(date_);
    on_ = new AppIconButton(Glyph::chevronRight, std::move(onAdd), this);
    on_->setObjectName(QStringLiteral("dashboardDateOn"));
    row->addWidget(on_);
    followLanguage(this, [this](const QString&, const QString&) { showDate(); });
}

void DateChange::setDate(const DateTime& date) {
    shown_ = date;
    showDate();
}

void DateChange::showDate() {
    // A language change can arrive before the first setDate(); the label then stays empty.
    if (!shown_) return;
    date_->setText(QString::fromStdString(
        DateTimeFormatting::formatPattern(*shown_, translatedPattern("Date_pattern_day", "MMM dd, yyyy"))));
}

DashboardListCard::DashboardListCard(const char* name, const QString& title, int rowSpacing, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QString::fromLatin1(name));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    // A card named "visits" gets a title label named "visitsTitle". The joined string is
    // temporary, which is fine because dashboardLabel() copies the name into a QString before
    // returning.
    column->addWidget(dashboardLabel(title, (std::string(name) + "Title").c_str(), {16, 700, 0}, this));
    list_ = new QVBoxLayout;
    list_->setSpacing(rowSpacing);
    column->addLayout(list_);
    // The stretch under the rows keeps them at the top when the card is taller than its content.
    column->addStretch(1);
}

// Rows are deleted at once, so pointers obtained from row() are invalid afterwards. Each one
// leaves the layout first, and emptying the vector brings rowCount() back to 0.
void DashboardListCard::clearRows() {
    for (QWidget* row : rows_) {
        list_->removeWidget(row);
        delete row;
    }
    rows_.clear();
}

// The layout makes the line a child of the card, which owns it from then on. Layout and vector
// grow together, so row(0) is the topmost row.
void DashboardListCard::addRow(QWidget* line) {
    list_->addWidget(line);
    rows_.push_back(line);
}

void DashboardListCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

} // namespace his

#include "moc_dashboard_cards.cpp"
