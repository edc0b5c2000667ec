#pragma once

// The intensive-care dashboard ("/icu-dashboard") and the three unit lists: pages with fixed
// sample content that fetch nothing and change nothing; each says that its figures are samples.

#include <vector>

#include <QFrame>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace his {

class AppTable;
class InfoCard;

// A card taking an equal share of its row: the title over the value in a large type.
class RenderInfoItem : public QFrame {
    Q_OBJECT
public:
    RenderInfoItem(const QString& title, const QString& value, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* value_;
};

class ICUDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScheduleHeight = 250;
    static constexpr int kStaffRows = 16;
    static constexpr int kCellWidth = 200;

    explicit ICUDashboardScreen(QWidget* parent = nullptr);

    const std::vector<InfoCard*>& counterCards() const { return counters_; }
    // The schedule box of "Doctor" or "Nurse".
    QScrollArea* scheduleBox(bool doctors) const { return doctors ? doctorBox_ : nurseBox_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCounters(QWidget* parent);
    QWidget* buildChartRow(QWidget* parent);
    QWidget* buildLowerRow(QWidget* parent);
    QWidget* buildScheduleCard(const char* titleKey, bool doctors, QWidget* parent);
    void fitCounters();

    std::vector<InfoCard*> counters_;
    QScrollArea* doctorBox_ = nullptr;
    QScrollArea* nurseBox_ = nullptr;
};

// The table layout of one kind of intensive-care unit's patients.
class IcuUnitList : public QWidget {
    Q_OBJECT
public:
    enum class Kind { cardiac, pediatric, surgicalTrauma };
    IcuUnitList(Kind kind, QWidget* parent = nullptr);
    AppTable* table() const { return table_; }

private:
    AppTable* table_ = nullptr;
};

class CardiacIntensiveCUList : public IcuUnitList {
    Q_OBJECT
public:
    explicit CardiacIntensiveCUList(QWidget* parent = nullptr) : IcuUnitList(Kind::cardiac, parent) {}
};

class PediatricIntensiveList : public IcuUnitList {
    Q_OBJECT
public:
    explicit PediatricIntensiveList(QWidget* parent = nullptr) : IcuUnitList(Kind::pediatric, parent) {}
};

class SurgicalTraumaIntensiveList : public IcuUnitList {
    Q_OBJECT
public:
    explicit SurgicalTraumaIntensiveList(QWidget* parent = nullptr) : IcuUnitList(Kind::surgicalTrauma, parent) {}
};

} // namespace his
