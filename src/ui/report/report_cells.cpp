/*
 * Builds the cells that report grids share: a claim's number in its line's colour with a hover
 * card, and the glyph of an insured visit. Both cell builders return null when there is nothing to
 * show, so a caller must accept a null cell.
 */
#include "ui/report/report_cells.h"

#include <utility>

#include <QFontMetrics>
#include <QPainter>

#include "core/base/json_parse.h"
#include "core/base/value_label_items.h"
#include "core/orders/emd_records.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/table/cell_glyph.h"
#include "ui/common/table/table_cells.h"
#include "ui/theme/theme.h"

namespace his {

ReportClaimNumber::ReportClaimNumber(QString text, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(std::move(color)) {}

// The width is the text plus the left and right insets that paintEvent takes off again, so at this
// size the number fits without an ellipsis. Change the insets in both places together.
QSize ReportClaimNumber::sizeHint() const {
    const theme::Tokens& t = theme::current();
    const QFontMetrics metrics(theme::fontFor(t, t.bodySmall));
    return {metrics.horizontalAdvance(text_) + t.space.m + t.space.xs, metrics.height()};
}

void ReportClaimNumber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const theme::Tokens& t = theme::current();
    p.setFont(theme::fontFor(t, t.bodySmall));
    p.setPen(color_);
    const QRect area = rect().adjusted(t.space.m, 0, -t.space.xs, 0);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, area.width()));
}

std::optional<std::string> reportChosenId(const AutocompleteItem& item) {
    const Json record = parseJsonOrDiscarded(item.value.toStdString());
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find("id");
    // A numeric id counts as none, since reading it as a string would throw.
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

AppTableColumnMeta reportUnsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

QObject* reportClaimCell(const EmdDiagnosis* line, const QString& name) {
    if (!line) return nullptr;
    // A line without a number still gets a cell, with empty text and its hover card.
    const QString number = QString::fromStdString(line->parentServiceNumber.value_or(""));
    auto* text = new ReportClaimNumber(number, toColor(line->color()));
    // The inner text has "Number" appended to its name and the outer hover keeps the plain name,
    // so a lookup can reach either.
    text->setObjectName(name + QStringLiteral("Number"));
    text->setAccessibleName(number);
    auto* hover = new AppHover(text, new EmdDiagnoseHover(*line));
    hover->setObjectName(name);
    return hover;
}

QObject* reportInsuredCell(bool insured) {
    if (!insured) return nullptr;
    return new CellGlyph(Glyph::healthAndSafety, QStringLiteral("reportInsured"), translate("Даатгалтай үзлэг"));
}

} // namespace his

#include "moc_report_cells.cpp"
