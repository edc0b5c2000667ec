/*
 * Presents grouped laboratory results as a read-only Qt table: three fixed columns, then the
 * columns of the grouping itself. The model keeps no data of its own; its methods read the
 * holder's matrix, whose rows and cells are indexes into the holder's result list. The holder must
 * therefore outlive the model, and reload() must follow a regrouping. Text, icon and colour of a
 * result cell go through flagOf(), so they agree on what counts as flagged.
 */
#include "ui/lab/lab_result_matrix_model.h"

#include <QColor>

#include "core/lab/lab_result_matrix.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"
#include "ui/theme/patient_card_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

} // namespace HIS_LOCAL
} // namespace

LabResultMatrixModel::LabResultMatrixModel(const TestResultsHolder& holder, QObject* parent)
    : QAbstractTableModel(parent), holder_(holder) {}

// The pair is empty because counts and cells are read live from the holder; the reset only makes
// attached views drop their indexes and ask again.
void LabResultMatrixModel::reload() {
    beginResetModel();
    endResetModel();
}

// A flat table has no children, so a valid parent gets 0, as Qt expects of table models.
int LabResultMatrixModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(holder_.matrix().rows().size());
}

// With four columns in the matrix this gives 3 + 4 = 7.
int LabResultMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFixedColumns + int(holder_.matrix().columnCount());
}

QString LabResultMatrixModel::columnDate(const DateTime& date) {
    return QString::asprintf("%04d.%02d.%02d %02d:%02d", date.year(), date.month(), date.day(), date.hour(), date.minute());
}

QString LabResultMatrixModel::analysisName(const LabResultSimple& result) {
    // An empty name counts as missing, so it falls through to the next choice instead of leaving
    // the cell blank.
    if (result.nameMn && !result.nameMn->empty()) return HIS_LOCAL::text(result.nameMn);
    if (result.nameEn && !result.nameEn->empty()) return HIS_LOCAL::text(result.nameEn);
    return HIS_LOCAL::text(result.code);
}

QString LabResultMatrixModel::flagOf(const LabResultSimple& result) {
    // Case and outer spaces are ignored, so " h" becomes "H"; other marks, such as "N" or "HH",
    // become an empty string.
    const QString flag = HIS_LOCAL::text(result.flag).trimmed().toUpper();
    return flag == QLatin1String("H") || flag == QLatin1String("L") ? flag : QString();
}

QString LabResultMatrixModel::resultText(const LabResultSimple& result) {
    const QString flag = flagOf(result);
    const QString value = HIS_LOCAL::text(result.result);
    // A value "5.4" flagged "H" reads "5.4 H".
    return flag.isEmpty() ? value : value + QStringLiteral(" ") + flag;
}

QVariant LabResultMatrixModel::flagMark(const LabResultSimple& result) {
    const QString flag = flagOf(result);
    if (flag == QLatin1String("H"))
        return Glyph::icon(Glyph::arrowUpward, kMarkSize, QColor::fromRgba(theme::patientCard::resultHigh));
    if (flag == QLatin1String("L"))
        return Glyph::icon(Glyph::arrowDownward, kMarkSize, QColor::fromRgba(theme::patientCard::resultLow));
    return {};
}

QVariant LabResultMatrixModel::data(const QModelIndex& index, int role) const {
    const LabResultMatrix& matrix = holder_.matrix();
    if (!index.isValid() || std::size_t(index.row()) >= matrix.rows().size()) return {};
    const auto& row = matrix.rows()[std::size_t(index.row())];
    const auto& results = holder_.results();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (index.column() < kFixedColumns) {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        // Name, unit and reference come from the one result the row names as last, so they do not
        // vary with the date columns.
        const LabResultSimple& last = results[row.last];
        switch (index.column()) {
        case 0: return analysisName(last);
        case 1: return HIS_LOCAL::text(last.unit);
        default: return HIS_LOCAL::text(last.reference);
        }
    }
    // The fixed columns are taken off first: table column 5 is matrix column 2. A row without a
    // result in that column yields an empty cell.
    const auto cell = matrix.cell(std::size_t(index.row()), std::size_t(index.column() - kFixedColumns));
    if (!cell) return {};
    const LabResultSimple& result = results[*cell];
    switch (role) {
    case Qt::DisplayRole: return resultText(result);
    case FlagRole: return flagOf(result);
    case Qt::DecorationRole: return flagMark(result);
    case Qt::ForegroundRole: {
        const QString flag = flagOf(result);
        if (flag == QLatin1String("H")) return QColor::fromRgba(theme::patientCard::resultHigh);
        if (flag == QLatin1String("L")) return QColor::fromRgba(theme::patientCard::resultLow);
        return {};
    }
    default: return {};
    }
}

QVariant LabResultMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::FontRole && section == 0) {
        const auto& t = theme::current();
        return theme::fontFor(t, t.titleMedium);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case 0: return translate("Шинжилгээ");
    case 1: return translate("Units");
    case 2: return translate("Reference_result");
    default: break;
    }
    const auto& dates = holder_.matrix().dates();
    const auto column = std::size_t(section - kFixedColumns);
    if (column < dates.size()) return columnDate(dates[column]);
    // With two dates and three matrix columns, section 5 gives column 2, which is past the dates
    // and so is the undated one; a section beyond that has no title.
    return column < holder_.matrix().columnCount() ? translate("No_date") : QVariant();
}

} // namespace his

#include "moc_lab_result_matrix_model.cpp"
