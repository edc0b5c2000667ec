#pragma once

// The theatre manager's dashboard: the range chooser, the surgery counts, the period chart,
// today's doctors' and nurses' time tables, the theatres with their surgery under way and the
// procedures performed.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

#include "core/theatre/ot_dashboard_provider.h"

class QVBoxLayout;

namespace his {

class AppSimpleCalendar;
class AppTable;
class GraphCard;
class InfoCard;
class InfoCardLittle;
class PractitionerTimeTable;
struct AppTableMeta;

class OTDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableHeight = 400;

    // With load false nothing is requested.
    explicit OTDashboardScreen(QWidget* parent = nullptr, bool load = true);

    OtDashboardProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    GraphCard* chart() const { return chart_; }
    AppTable* theatreTable() const { return theatres_; }
    AppTable* procedureTable() const { return procedures_; }
    PractitionerTimeTable* doctorTable() const { return doctors_; }
    PractitionerTimeTable* nurseTable() const { return nurses_; }
    // "Total_procedure", "Emergency", "Routine", "Queued", "Planned", "In_surgery", "Completed".
    QString cardValue(int index) const;

private:
    QWidget* buildCards(QWidget* parent);
    QWidget* buildColumns(QWidget* parent);
    static std::shared_ptr<AppTableMeta> theatreMeta();
    static std::shared_ptr<AppTableMeta> procedureMeta();
    void render();
    void renderChart();

    OtDashboardProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    std::vector<InfoCardLittle*> littleCards_;
    std::vector<InfoCard*> cards_;
    QVBoxLayout* chartSlot_ = nullptr;
    GraphCard* chart_ = nullptr;
    std::vector<std::pair<double, std::optional<DateTime>>> chartShown_;
    QString chartPeriod_;
    AppTable* theatres_ = nullptr;
    AppTable* procedures_ = nullptr;
    PractitionerTimeTable* doctors_ = nullptr;
    PractitionerTimeTable* nurses_ = nullptr;
};

} // namespace his
