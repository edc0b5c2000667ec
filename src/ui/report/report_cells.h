#pragma once

// What the report lists share: a visit's insurance claim line and the mark of an insured visit,
// the id of a chosen suggestion, a column without a header search.

#include <optional>
#include <string>

#include <QColor>
#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"

namespace his {

struct AutocompleteItem;
struct EmdDiagnosis;

// A claim line's seal number drawn like the grid's small texts, in a colour of its own, elided at
// the cell's end.
class ReportClaimNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    ReportClaimNumber(QString text, QColor color, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

// The "id" of the record a suggestion carries as JSON text; none when it does not read.
std::optional<std::string> reportChosenId(const AutocompleteItem& item);
// The column with its header search turned off.
AppTableColumnMeta reportUnsearched(AppTableColumnMeta column);

// The line's seal number in the line's colour; resting on it shows the line's card. Null
// without a line.
QObject* reportClaimCell(const EmdDiagnosis* line, const QString& name);
// The shield of an insured visit, "Даатгалтай үзлэг" as its tooltip; null for another visit.
QObject* reportInsuredCell(bool insured);

} // namespace his
