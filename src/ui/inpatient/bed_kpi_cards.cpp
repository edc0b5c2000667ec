/*
 * Turns optional bed numbers into text and draws them on cards. Two formatting functions hold the
 * number rules, and the cards go through them, so a missing or non-finite figure becomes a dash in
 * one place. The occupancy card writes into labels it keeps pointers to, while the other figures
 * share one hover card class whose kind picks the title, the unit and the tooltip. New figures
 * enter through setFigures or setFigure, which the constructors also use for their first values.
 */
#include "ui/inpatient/bed_kpi_cards.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/language_follow.h"
#include "ui/theme/bed_board_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const QString kNoBedFigure = QStringLiteral("—");
constexpr int kFigureCardHeight = 60;

QString countText(const std::optional<int>& count) { return count ? QString::number(*count) : kNoBedFigure; }

// Builds a number over its caption and hands the number label back through the reference, so the
// caller can update it later; the box itself belongs to the parent. The caption is translated
// again when the language changes. The callback keeps the key pointer and not a copy of the text,
// so the key must outlive the caption, as a string literal does.
QWidget* countColumn(QLabel*& number, const char* key, const char* name, Qt::Alignment align, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    number = dashboardLabel(kNoBedFigure, name, {16, 700, 0}, box);
    number->setAlignment(align);
    column->addWidget(number);
    QLabel* caption = dashboardLabel(translate(key), "bedOccupancyCaption", {12, 400, 0}, box, &theme::Tokens::mutedText);
    caption->setAlignment(align);
    column->addWidget(caption);
    followLanguage(caption, [caption, key](const QString&, const QString&) { caption->setText(translate(key)); });
    return box;
}

// There is no default case, so a compiler can warn when a new kind is not handled; the interval
// title after the switch keeps a return on every path.
const char* titleKey(BedFigureCard::Kind kind) {
    switch (kind) {
    case BedFigureCard::Kind::turnOver: return "Beds_turn_over_rate";
    case BedFigureCard::Kind::averageStay: return "Avg. Length_of_stay";
    case BedFigureCard::Kind::turnoverInterval: break;
    }
    return "Turnover_interval";
}

} // namespace HIS_LOCAL
} // namespace

QString bedFigureText(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return HIS_LOCAL::kNoBedFigure;
    return QString::number(*value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString bedRateText(const std::optional<double>& rate) {
    if (!rate || !std::isfinite(*rate)) return HIS_LOCAL::kNoBedFigure;
    // A rate is a real number: a whole one keeps its decimal point ("0.0%").
    const QString text = bedFigureText(rate);
    // bedFigureText has already dropped the decimals of a whole rate, so they are put back here:
    // 75 passes through as "75" and ends as "75.0%", while 66.666 ends as "66.67%".
    return (text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0")) + QStringLiteral("%");
}

// The three label pointers have no initial value, so the body must create all of them before it
// calls setFigures.
BedOccupancyRateCard::BedOccupancyRateCard(std::optional<double> height, std::optional<double> rate, std::optional<int> occupied,
                                           std::optional<int> beds, QWidget* parent)
    : AppCard(nullptr, translate("Bed_occupancy_rate"), nullptr, theme::cardPadding(), parent) {
    setObjectName(QStringLiteral("bedOccupancyRateCard"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* rateRow = new QWidget(body);
    auto* rateLine = new QHBoxLayout(rateRow);
    rateLine->setContentsMargins(0, 0, 0, 0);
    rateLine->addStretch(1);
    auto* arrow = new AppGlyph(Glyph::arrowDownward, 50, QColor::fromRgba(theme::bedBoard::figureArrow), rateRow);
    arrow->setObjectName(QStringLiteral("bedOccupancyArrow"));
    rateLine->addWidget(arrow);
    rate_ = dashboardLabel(HIS_LOCAL::kNoBedFigure, "bedOccupancyRate", {20, 700, 0}, rateRow);
    rateLine->addWidget(rate_);
    rateLine->addStretch(1);
    column->addWidget(rateRow);

    auto* counts = new QWidget(body);
    auto* countLine = new QHBoxLayout(counts);
    countLine->setContentsMargins(0, 0, 0, 0);
    countLine->addStretch(1);
    countLine->addWidget(HIS_LOCAL::countColumn(occupied_, "Occupied", "bedOccupancyOccupied", Qt::AlignRight, counts));
    auto* divider = new QFrame(counts);
    divider->setObjectName(QStringLiteral("bedOccupancyDivider"));
    divider->setFrameShape(QFrame::VLine);
    countLine->addWidget(divider);
    countLine->addWidget(HIS_LOCAL::countColumn(beds_, "Beds", "bedOccupancyBeds", Qt::AlignLeft, counts));
    countLine->addStretch(1);
    column->addWidget(counts);
    column->addStretch(1);
    setChild(body);
    // The real figures go in before the height is fixed, because the size hint below depends on
    // the text in the labels.
    setFigures(rate, occupied, beds);
    // The height asked for, or what the arrow, the rate and the counts need when that is more.
    setFixedHeight(std::max(static_cast<int>(height.value_or(kDefaultHeight)), minimumSizeHint().height()));
}

void BedOccupancyRateCard::setFigures(std::optional<double> rate, std::optional<int> occupied, std::optional<int> beds) {
    rate_->setText(bedRateText(rate));
    occupied_->setText(HIS_LOCAL::countText(occupied));
    beds_->setText(HIS_LOCAL::countText(beds));
}

BedFigureCard::BedFigureCard(Kind kind, std::optional<double> value, QWidget* parent)
    : HoverCard(QString::fromLatin1(HIS_LOCAL::titleKey(kind)), HIS_LOCAL::kNoBedFigure, HIS_LOCAL::kFigureCardHeight, {}, {}, parent),
      kind_(kind) {
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    setFigure(value);
    // The unit and the tooltip are translated when they are written, so a language change has to
    // run setFigure again with the stored number.
    followLanguage(this, [this](const QString&, const QString&) { setFigure(figure_); });
}

void BedFigureCard::setFigure(std::optional<double> value) {
    figure_ = value;
    const QString bare = value ? bedFigureText(value) : HIS_LOCAL::kNoBedFigure;
    // The unit is added only to a given value, so a missing one stays a plain dash: 3.5 reads as
    // "3.5" for the turnover rate and as 3.5 followed by the translated unit for the average stay.
    const QString days = value ? bare + QStringLiteral(" ") + translate("Day(s)") : bare;
    switch (kind_) {
    case Kind::turnOver: setValue(bare, translate("Bed_turnover_explanation"), bare); break;
    case Kind::averageStay: setValue(days, translate("Average_of_length_of_stay"), days); break;
    case Kind::turnoverInterval: setValue(days, translate("Turnover_interval_explanation"), bare); break;
    }
}

} // namespace his

#include "moc_bed_kpi_cards.cpp"
