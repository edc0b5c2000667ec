#pragma once

// The bed board of one ward: a tab per bed status with its counter over the ward's rooms, laid
// out as blocks that flow and wrap; each block places the room's bed cards on its grid of rows and
// columns, with empty placeholders where no shown bed sits. A right click on a card offers the
// status changes of its status (and "Admit" on a free bed); the tag chooser changes its tag.

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/er_bed_management_provider.h"
#include "core/inpatient/inpatient_records.h"

class QScrollArea;

namespace his {

class AppLoadingAnimation;
class ElidedLabel;
class FlowLayout;

// One status tab: its label and the counter in a small tinted box, 140 x 30.
class BedTabbarTab : public QAbstractButton {
    Q_OBJECT
public:
    BedTabbarTab(QString label, int count, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    QSize sizeHint() const override { return {140, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
};

// One bed: its pictogram and tag chooser, the patient's red dot, the patient's name or the
// status's label and the age, and the bed's code in an amber circle. 148 x 76.
class BedLocationCard : public QFrame {
    Q_OBJECT
public:
    BedLocationCard(const BedPatient& bed, ErBedManagementProvider* provider, QWidget* parent = nullptr);
    QString nameText() const;
    bool showsPatientDot() const;
    // Offers the bed's status menu at the global position.
    void showTableMenu(QPoint globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void chosen(const QString& value);

    BedPatient bed_;
    QPointer<ErBedManagementProvider> provider_;
    ElidedLabel* name_ = nullptr;
    QWidget* dot_ = nullptr;
};

// One room: its name over a frame holding its grid of bed cards and placeholders.
class BedLocationSimple : public QWidget {
    Q_OBJECT
public:
    BedLocationSimple(const BedsWithLocation& room, int tab, ErBedManagementProvider* provider, QWidget* parent = nullptr);
    const BedGrid& grid() const { return grid_; }

private:
    BedGrid grid_;
};

class ErBedManagement : public QWidget {
    Q_OBJECT
public:
    ErBedManagement(BedListType type, std::optional<Location> ward, QWidget* parent = nullptr);

    ErBedManagementProvider& provider() { return provider_; }
    const std::vector<BedTabbarTab*>& tabs() const { return tabs_; }

private:
    void render();

    ErBedManagementProvider provider_;
    std::vector<BedTabbarTab*> tabs_;
    QScrollArea* scroll_ = nullptr;
    QWidget* rooms_ = nullptr;
    FlowLayout* flow_ = nullptr;
    AppLoadingAnimation* loading_ = nullptr;
};

} // namespace his
