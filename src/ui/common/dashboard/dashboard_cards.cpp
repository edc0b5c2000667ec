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

void paintCard(QWidget* widget) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

// A number card's picture, in the token colour given; without one, a picture drawn in white only
// (made for a coloured ground, it would not show on the card) in the brand colour. It follows theme
// changes.
AppSvg* cardPicture(const QString& picture, int size, QColor theme::Tokens::* tint, QWidget* parent) {
    auto* svg = new AppSvg(picture, size, size, std::nullopt, parent);
    if (!tint && svg->drawsWhiteOnly()) tint = &theme::Tokens::primaryTone;
    if (tint) theme::follow(svg, [svg, tint] { svg->setTint(theme::current().*tint); });
    return svg;
}

} // namespace HIS_LOCAL
} // namespace

QLabel* dashboardLabel(const QString& value, const char* name, const theme::TextStyle& style, QWidget* parent,
                       QColor theme::Tokens::* role) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QString::fromLatin1(name));
    theme::follow(label, [label, style, role] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, style));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, t.*role);
        label->setPalette(palette);
    });
    return label;
}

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
    if (style.width)
        setFixedWidth(*style.width);
    else
        setMinimumWidth(200);
    const int icon = style.iconSize.value_or(kIconSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.sm);
    auto* top = new QHBoxLayout;
    QLabel* titleLabel = dashboardLabel(title, "infoCardTitle", {14, 500, 0}, this, &theme::Tokens::figureTitle);
    titleLabel->setWordWrap(style.wrapTitle);
    // Room for the second line in every such card, so that a row of them stays even.
    if (style.wrapTitle) titleLabel->setMinimumHeight(2 * QFontMetrics(titleLabel->font()).lineSpacing());
    top->addWidget(titleLabel, style.wrapTitle ? 1 : 0);
    if (!style.wrapTitle) top->addStretch(1);
    top->addWidget(HIS_LOCAL::cardPicture(picture, icon, style.iconTint, this));
    column->addLayout(top);
    value_ = dashboardLabel(value, "infoCardValue", style.valueStyle.value_or(theme::TextStyle{28, 700, 0}), this);
    column->addWidget(value_);
    if (!subtitle.isEmpty())
        column->addWidget(dashboardLabel(subtitle, "infoCardSubtitle", {12, 500, 0}, this, &theme::Tokens::mutedText));
    column->addStretch(1);
}

void InfoCard::setValue(const QString& value) { value_->setText(value); }

void InfoCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

void InfoCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void InfoCard::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

InfoCardLittle::InfoCardLittle(const QString& title, const QString& picture, const QString& value, QWidget* parent)
    : InfoCardLittle(title, picture, value, QString(), kDefaultGap, parent) {}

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
    named->addWidget(HIS_LOCAL::cardPicture(picture, HIS_LOCAL::kLittlePicture, nullptr, this));
    auto* name = dashboardLabel(title, "infoCardLittleTitle", {13, 500, 0}, this, &theme::Tokens::figureTitle);
    // A long title takes a second line before it widens the card past its share of a row.
    name->setWordWrap(true);
    named->addWidget(name, 1);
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
    column->addWidget(dashboardLabel(title, (std::string(name) + "Title").c_str(), {16, 700, 0}, this));
    list_ = new QVBoxLayout;
    list_->setSpacing(rowSpacing);
    column->addLayout(list_);
    column->addStretch(1);
}

void DashboardListCard::clearRows() {
    for (QWidget* row : rows_) {
        list_->removeWidget(row);
        delete row;
    }
    rows_.clear();
}

void DashboardListCard::addRow(QWidget* line) {
    list_->addWidget(line);
    rows_.push_back(line);
}

void DashboardListCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

} // namespace his

#include "moc_dashboard_cards.cpp"
