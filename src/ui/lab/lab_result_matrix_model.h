#pragma once

// The laboratory result matrix as a table model: the analysis, its unit and reference range, then
// one column per confirmation date and, for undated results, a last "no date" column. A flagged
// result carries its mark ("H" red and an upward arrow, "L" green and a downward one).

#include <QAbstractTableModel>

#include "core/base/date_time.h"

namespace his {

class TestResultsHolder;
struct LabResultSimple;

class LabResultMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFixedColumns = 3;
    // The result's flag ("H", "L" or "") under this role.
    static constexpr int FlagRole = Qt::UserRole + 1;

    explicit LabResultMatrixModel(const TestResultsHolder& holder, QObject* parent = nullptr);

    // Shows the holder's grouping again (after each of its revisions).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "yyyy.MM.dd HH:mm" of a date column.
    static QString columnDate(const DateTime& date);
    // The analysis name of a result: its Mongolian name, else the English one, else its code.
    static QString analysisName(const LabResultSimple& result);
    // The result text and its mark.
    static QString resultText(const LabResultSimple& result);
    static QString flagOf(const LabResultSimple& result);
    // The mark after a flagged result: a red upward arrow for "H", a green downward one for "L".
    static QVariant flagMark(const LabResultSimple& result);
    static constexpr int kMarkSize = 16;

private:
    const TestResultsHolder& holder_;
};

} // namespace his
