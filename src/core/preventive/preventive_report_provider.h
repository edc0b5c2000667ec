#pragma once

// The preventive report screen's lists: the titles of the statistical reports and the
// exclusion-reason points. Both are fixed when the holder is made; no server call feeds them yet.

#include <vector>

#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"

namespace his {

class PreventiveReportProvider : public QObject {
    Q_OBJECT
public:
    explicit PreventiveReportProvider(QObject* parent = nullptr);

    // The six report titles, in the order the screen lists them.
    const std::vector<QString>& reportNames() const { return reportNames_; }
    // The sample exclusion reasons (x 0, the count, the reason).
    const std::vector<ChartData>& exclusionReasons() const { return exclusionReasons_; }
    // Whether the figures come from the programme's data; until a source exists they do not, and
    // the screen shows no figure as real.
    bool hasFigures() const { return false; }

signals:
    void changed();

private:
    std::vector<QString> reportNames_;
    std::vector<ChartData> exclusionReasons_;
};

} // namespace his
