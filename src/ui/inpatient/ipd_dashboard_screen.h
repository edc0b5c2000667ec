#pragma once

// The inpatient dashboard ("/idp-dashboard"): the counter cards, the strip of the next seven days
// with the stays due for discharge, today's admissions beside it and the three sample tables.
// The page renders its holder; each part fills in when its load answers.

#include <memory>
#include <vector>

#include <QFrame>
#include <QWidget>

#include "core/inpatient/ipd_dashboard_provider.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace his {

class AppTable;
class FlowLayout;
struct AppTableMeta;

// A titled list of stays: a bordered header with the title and, when there are stays, a list
// 210 high of two-line entries (the patient's name with a hover card, the bed). A click on an
// entry opens the stay's details in a tab.
class TitleWithPatientList : public QFrame {
    Q_OBJECT
public:
    static constexpr int kListHeight = 210;
    static constexpr int kProfileWidth = 600;
    TitleWithPatientList(const QString& title, std::vector<Admission> admissions, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    int entryCount() const { return int(entries_.size()); }
    QWidget* entry(int index) const { return entries_.at(std::size_t(index)); }

private:
    QWidget* buildEntry(const Admission& admission, QWidget* parent);

    QLabel* title_;
    std::vector<QWidget*> entries_;
};

class IPDDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 16;
    static constexpr int kStripHeight = 300;
    static constexpr int kTileWidth = 140;
    static constexpr int kTodayWidth = 350;
    static constexpr int kTableHeight = 200;

    explicit IPDDashboardScreen(QWidget* parent = nullptr);
    ~IPDDashboardScreen() override;

    IPDDashboardProvider& holder() { return holder_; }
    QWidget* cardsBox() const { return cards_; }
    QWidget* daysBox() const { return days_; }
    QWidget* todayBox() const { return today_; }
    std::vector<TitleWithPatientList*> dayTiles() const;
    TitleWithPatientList* todayList() const;
    AppTable* sampleTable(int index) const { return tables_.at(std::size_t(index)); }

private:
    QWidget* buildCards(QWidget* parent);
    QWidget* buildStrip(QWidget* parent);
    QWidget* buildTables(QWidget* parent);
    void render();
    void renderCards();
    void renderDays();
    void renderToday();

    IPDDashboardProvider holder_;
    QWidget* cards_ = nullptr;
    FlowLayout* cardFlow_ = nullptr;
    QWidget* days_ = nullptr;
    QHBoxLayout* dayRow_ = nullptr;
    QWidget* today_ = nullptr;
    QVBoxLayout* todayColumn_ = nullptr;
    std::vector<AppTable*> tables_;
    std::vector<std::shared_ptr<AppTableMeta>> metas_;
};

} // namespace his
