#pragma once

// The patient management screen ("/patient-management"): the search panel, whose button opens
// the merge-request list, over the merge-request table, the whole page scrolling.

#include <QFrame>
#include <QPointer>
#include <QScrollArea>

#include "core/app/registry/patient_management.h"

class QAbstractButton;

namespace his {

class AppCheckbox;
class AppInputField;
class AppTable;
struct MergeRequest;

class PatientManageSearch : public QFrame {
    Q_OBJECT
public:
    using Mode = PatientManageSearchState::Mode;
    explicit PatientManageSearch(QWidget* parent = nullptr);
    PatientManageSearchState& state() { return state_; }
    AppCheckbox* modeBox(Mode mode) const;
    AppInputField* searchField() const { return field_; }
    QAbstractButton* reviewButton() const { return review_; }

private:
    void render();

    PatientManageSearchState state_;
    AppCheckbox* boxes_[3] = {};
    AppInputField* field_ = nullptr;
    QAbstractButton* review_ = nullptr;
};

class PatientListTable : public QFrame {
    Q_OBJECT
public:
    explicit PatientListTable(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    PatientListTableController& controller() { return controller_; }
    // The "Delete" popup for the request: its reason field, "No" and "Yes".
    void onDelete(const MergeRequest& request);

private:
    PatientListTableController controller_;
    AppTable* table_ = nullptr;
};

class PatientManagement : public QScrollArea {
    Q_OBJECT
public:
    explicit PatientManagement(QWidget* parent = nullptr);
    PatientManageSearch* search() const { return search_; }
    PatientListTable* listTable() const { return table_; }

private:
    PatientManageSearch* search_ = nullptr;
    PatientListTable* table_ = nullptr;
};

} // namespace his
