#include "ui/report/report_cells.h"

#include <QLabel>

#include "core/orders/emd_records.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/table/cell_glyph.h"
#include "ui/common/table/table_cells.h"
#include "ui/theme/theme.h"

namespace his {

QObject* reportClaimCell(const EmdDiagnosis* line, const QString& name) {
    if (!line) return nullptr;
    const QString number = QString::fromStdString(line->parentServiceNumber.value_or(""));
    auto* text = new QLabel(number);
    text->setObjectName(name + QStringLiteral("Number"));
    text->setAccessibleName(number);
    // The grid's small text in the line's colour, over the application's label rule.
    const theme::Tokens& t = theme::current();
    text->setFont(theme::fontFor(t, t.bodySmall));
    const QColor ink = toColor(line->color());
    text->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(ink.red()).arg(ink.green()).arg(ink.blue()).arg(ink.alpha()));
    auto* hover = new AppHover(text, new EmdDiagnoseHover(*line));
    hover->setObjectName(name);
    return hover;
}

QObject* reportInsuredCell(bool insured) {
    if (!insured) return nullptr;
    return new CellGlyph(Glyph::healthAndSafety, QStringLiteral("reportInsured"), translate("Даатгалтай үзлэг"));
}

} // namespace his
