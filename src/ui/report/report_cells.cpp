#include "ui/report/report_cells.h"

#include <QLabel>
#include <QPalette>

#include "core/orders/emd_records.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/table/cell_glyph.h"
#include "ui/common/table/table_cells.h"

namespace his {

QObject* reportClaimCell(const EmdDiagnosis* line, const QString& name) {
    if (!line) return nullptr;
    const QString number = QString::fromStdString(line->parentServiceNumber.value_or(""));
    auto* text = new QLabel(number);
    text->setObjectName(name + QStringLiteral("Number"));
    text->setAccessibleName(number);
    QPalette tone = text->palette();
    tone.setColor(QPalette::WindowText, toColor(line->color()));
    text->setPalette(tone);
    auto* hover = new AppHover(text, new EmdDiagnoseHover(*line));
    hover->setObjectName(name);
    return hover;
}

QObject* reportInsuredCell(bool insured) {
    if (!insured) return nullptr;
    return new CellGlyph(Glyph::healthAndSafety, QStringLiteral("reportInsured"), translate("Даатгалтай үзлэг"));
}

} // namespace his
