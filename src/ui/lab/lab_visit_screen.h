#pragma once

// The laboratory's visit list ("/lab/visit"): the period chooser and the pager in one card, the
// search by patient, then one card per visit of the page; a tap opens the visit's collection
// dialog, and its closing reloads the list. The screen owns its own visit list.

#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_visit_provider.h"

class QLineEdit;
class QVBoxLayout;

namespace his {

class AppSimpleCalendar;
class LabVisitPatientListTile;
class Pagination;

class LabVisitScreen : public QWidget {
    Q_OBJECT
public:
    explicit LabVisitScreen(QWidget* parent = nullptr);

    LabVisitProvider& provider() { return *provider_; }
    QLineEdit* searchField() const { return search_; }
    Pagination* pagination() const { return pager_; }
    QWidget* searchSpinner() const { return searchSpinner_; }
    QWidget* loader() const { return loader_; }
    const std::vector<LabVisitPatientListTile*>& tiles() const { return tiles_; }

    // Opens the collection dialog of the row, waits until it closes and reloads the list.
    QCoro::Task<void> showDetailsDialog(LabVisit visit, LabOrderGroups groups);

private:
    void refresh();

    LabVisitProvider* provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    Pagination* pager_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* searchSpinner_ = nullptr;
    QWidget* loader_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<LabVisitPatientListTile*> tiles_;
};

} // namespace his
