#pragma once

// The sick-leave certificate report: the period whose certificates the grid lists, and the two
// steps of a certificate, confirmed in the signed-in practitioner's name, then sent on to the
// state insurance service. After either step the grid shows the same period again from its
// first page.

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/orders/emd_records.h"

namespace his {

class AppProvider;
struct ResponseMeta;

class EmdListReportModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Today as the period.
    explicit EmdListReportModel(AppProvider& app, QObject* parent = nullptr);

    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    // Rises whenever the grid is to load afresh from its first page.
    int gridRevision() const { return gridRevision_; }
    bool busy() const { return busy_; }

    // "dateCreated" "BET" the period, newest first, 16 to a page.
    BaseFilter initialFilter() const;

    // A period with another start or end loads the grid afresh.
    void onChangeDateValue(DateTime start, DateTime end);
    // Asks, then puts the signed-in practitioner's id and full name on the certificate. Without a
    // practitioner: the error toast and nothing sent.
    QCoro::Task<void> confirm(EmdList certificate);
    // Asks, then sends the certificate's visit to the insurance service.
    QCoro::Task<void> send(EmdList certificate);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void finish(const ResponseMeta& reply, const char* failedKey);

    AppProvider& app_;
    DateTime start_;
    DateTime end_;
    int gridRevision_ = 0;
    bool busy_ = false;
};

} // namespace his
