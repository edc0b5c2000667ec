#pragma once

// The nurse's outpatient tab: the period's appointments, paged by the server sixteen at a time,
// with each visit's vital signs, consultation note and diagnosis; a row opens the nursing
// workspace of its appointment, takes notes, vital signs, an arrival or a black-list reason, and
// a double click shows the patient with the vital-sign form in a side panel beside the table.

#include <string>

#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/appointment/appointment.h"
#include "core/nursing/nurse_patients_provider.h"

namespace his {

class AppTable;
class SimpleProfileCard;
class TemplateFormView;

// The side panel of one appointment: its patient and, for a visit, the vital-sign form in place.
class NursingOpdPatientSidebar : public QFrame {
    Q_OBJECT
public:
    NursingOpdPatientSidebar(const Appointment& appointment, std::function<void()> onClose, QWidget* parent = nullptr);
    SimpleProfileCard* profileCard() const { return profile_; }
    // Null for an appointment without a visit (a notice stands there).
    TemplateFormView* vitalSignForm() const { return form_; }

private:
    SimpleProfileCard* profile_ = nullptr;
    TemplateFormView* form_ = nullptr;
};

// The 1 px handle between the table and the panel; a horizontal drag reports its distance.
class NursingPanelHandle : public QWidget {
    Q_OBJECT
public:
    explicit NursingPanelHandle(QWidget* parent = nullptr);

signals:
    void dragged(double distance);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double lastX_ = 0;
};

class TabViewOpdAppointmentsNursing : public QWidget {
    Q_OBJECT
public:
    TabViewOpdAppointmentsNursing(std::string periodText, QWidget* parent = nullptr);

    NurseOpdAppointmentsProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    NursingOpdPatientSidebar* sidebar() const { return sidebar_; }
    NursingPanelHandle* handle() const { return handle_; }
    // The screen's rebuild with the period: a new period searches again, on the same page.
    void setPeriodText(std::string periodText) { provider_.setPeriodText(std::move(periodText)); }

    // The row actions and the "S" cell.
    void openWorkspace(const Appointment& appointment);
    QCoro::Task<void> createNote(Appointment appointment);
    QCoro::Task<void> viewNotes(Appointment appointment);
    QCoro::Task<void> showVitalSignDialog(Appointment appointment);
    QCoro::Task<void> addToBlackList(Appointment appointment);
    // The table's description (its columns, row actions and paging handlers).
    std::shared_ptr<AppTableMeta> tableMeta();

private:
    void render();
    void renderSidebar();

    NurseOpdAppointmentsProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    NursingPanelHandle* handle_ = nullptr;
    NursingOpdPatientSidebar* sidebar_ = nullptr;
    std::string sidebarFor_;
};

} // namespace his
