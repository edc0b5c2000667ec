#pragma once

// The day-service work screen ("/dayService"): the server's episodes of care in a grid, each row
// leading to its details, the consent form, the clinical record, the nurse workstation and the
// end-of-day check; a patient handed over by another screen is offered for enrolment. And its two
// companion lists, the patient list and the queue, which have no data yet.

#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/day_service/day_service_provider.h"
#include "core/patient/patient.h"

namespace his {

class AppCard;
class AppTable;
class HandOverWatcher;
struct AppTableMeta;

class DayServiceScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/dayService";
    static constexpr int kHeightMargin = 172;  // the grid is the window's height less this
    static constexpr int kRowsPerPage = 10;

    explicit DayServiceScreen(QWidget* parent = nullptr);
    ~DayServiceScreen() override;

    DayServiceProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

    // Pushes a route path, with the row's record as its argument when given.
    static void navigateTo(const QString& path, const QVariant& extra = {});
    QCoro::Task<void> showConsentDialog();
    QCoro::Task<void> showFinishDialog();
    // The enrolment dialog for the first of the patients.
    QCoro::Task<void> showEnrollDialog(std::vector<Patient> patients);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void applyHeight();

    DayServiceProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    HandOverWatcher* handOver_ = nullptr;
};

// A card over an empty grid of DayServiceQueue rows; the grid is the window's height less the
// screen's margin.
class DayServiceRowsScreen : public QWidget {
    Q_OBJECT
public:
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

protected:
    DayServiceRowsScreen(QWidget* parent, const char* objectName, const char* titleKey,
                         std::shared_ptr<AppTableMeta> meta, int heightMargin);
    ~DayServiceRowsScreen() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyHeight();

    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    int heightMargin_;
};

class DayServicePatientListScreen : public DayServiceRowsScreen {
    Q_OBJECT
public:
    static constexpr int kHeightMargin = 150;
    explicit DayServicePatientListScreen(QWidget* parent = nullptr);
    DayServicePatientListProvider& provider() { return provider_; }

private:
    static std::shared_ptr<AppTableMeta> tableMeta();
    DayServicePatientListProvider provider_;
};

class DayServiceQueueScreen : public DayServiceRowsScreen {
    Q_OBJECT
public:
    static constexpr int kHeightMargin = 300;
    explicit DayServiceQueueScreen(QWidget* parent = nullptr);
    DayServiceQueueProvider& provider() { return provider_; }

private:
    static std::shared_ptr<AppTableMeta> tableMeta();
    DayServiceQueueProvider provider_;
};

} // namespace his
