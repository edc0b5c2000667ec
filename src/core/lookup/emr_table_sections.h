#pragma once

// The sections of the clinical record's order table: each loads its records for the table's
// patient and visit and turns them into display rows. The order table's state makes them from
// the table's context and reads the visit once for its print.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/order_table/lc_emr_table_section.h"
#include "core/appointment/appointment.h"
#include "core/emr/record_contexts.h"
#include "core/net/load_slot.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/reception/visit.h"

namespace his {

// What every section view shows and asks of its section.
class EmrTableSectionState : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowLimit = 100;

    EmrTableSectionState(int orderKey, OrderTableContext table, QObject* parent = nullptr);

    int orderKey() const { return orderKey_; }
    const std::string& title() const { return model().title; }
    bool isCollapsed() const { return model().isCollapsed; }
    void toggleCollapsed();
    const std::vector<EmrTableModelRowLocal>& rows() const { return model().rows; }
    bool loading() const { return loading_; }
    const OrderTableContext& table() const { return table_; }
    void setTable(OrderTableContext table) { table_ = std::move(table); }

    // A section without a source never sends a request.
    virtual bool loads() const = 0;
    // Loads the section again and redraws it; a newer search drops this one's reply, and a
    // failed reply leaves the rows as they were. Never throws.
    virtual QCoro::Task<void> search() = 0;

signals:
    void changed();

protected:
    virtual const LcEmrTableSectionRows& model() const = 0;
    virtual LcEmrTableSectionRows& model() = 0;
    void setLoading(bool loading);

    LoadSlot searches_{this};

private:
    int orderKey_;
    OrderTableContext table_;
    bool loading_ = false;
};

// A section of one record type: "patientId" EQ the patient, "visitId" EQ the visit and the
// table's further visits, the section's own filters, newest first; one row per record.
template <class R> class EmrTableRecordSection : public EmrTableSectionState {
public:
    EmrTableRecordSection(LcEmrTableSection<R> section, int orderKey, OrderTableContext table, QObject* parent = nullptr);

    const LcEmrTableSection<R>& section() const { return section_; }
    const std::vector<R>& items() const { return section_.items; }
    bool loads() const override { return bool(section_.search); }
    QCoro::Task<void> search() override;
    // The body of the next search.
    virtual BaseFilter searchFilter() const;

protected:
    const LcEmrTableSectionRows& model() const override { return section_; }
    LcEmrTableSectionRows& model() override { return section_; }

private:
    LcEmrTableSection<R> section_;
};

// The visit's prescriptions: "patientId" EQ the patient and "visitId" EQ this visit alone, no
// sort; each prescription's drug lines are the rows under it.
class EmrTablePrescriptionSection : public EmrTableRecordSection<Prescription> {
public:
    EmrTablePrescriptionSection(OrderTableContext table, QObject* parent = nullptr);
    BaseFilter searchFilter() const override;
};

// The appointments and queue entries of the episode's visits. Follow-ups (a "basedOnId") go
// under one last group row, "Additional_consultation".
class EmrTableConsultationSection : public EmrTableSectionState {
public:
    EmrTableConsultationSection(OrderTableContext table, QObject* parent = nullptr);

    bool loads() const override { return true; }
    // Nothing is sent while the kept visits give no visit id.
    QCoro::Task<void> search() override;
    // Takes the episode's visits when their number differs from the kept ones (no episode: none)
    // and answers whether a new search is due.
    bool takeEpisode(const std::optional<Episode>& episode);
    const std::vector<Visit>& visits() const { return visits_; }
    const std::vector<Appointment>& items() const { return appointments_; }
    // The body of the next search: one group, "patientId" EQ and "visitId" EQ the kept visits.
    BaseFilter searchFilter() const;

protected:
    const LcEmrTableSectionRows& model() const override { return model_; }
    LcEmrTableSectionRows& model() override { return model_; }

private:
    std::vector<std::string> visitIds() const;

    LcEmrTableSectionRows model_;
    std::vector<Visit> visits_;
    std::vector<Appointment> appointments_;
};

// The order table's state: its sections in order-key order and the visit read once.
class EmrTableState : public QObject {
    Q_OBJECT
public:
    explicit EmrTableState(OrderTableContext table, QObject* parent = nullptr);

    const std::vector<EmrTableSectionState*>& sections() const { return sections_; }
    EmrTableSectionState* section(std::string_view title) const;
    EmrTableConsultationSection* consultation() const { return consultation_; }
    const std::optional<Visit>& visit() const { return visit_; }

    // Reads the table's visit; a failure leaves it unread. Never throws.
    QCoro::Task<void> getVisit();
    // A newer context of the same visit: every section takes it; answers whether the
    // consultation section is due for a new search.
    bool setTable(const OrderTableContext& table);

signals:
    void visitChanged();

private:
    std::vector<EmrTableSectionState*> sections_;
    EmrTableConsultationSection* consultation_ = nullptr;
    std::string visitId_;
    std::optional<Visit> visit_;
    LoadSlot visitRead_{this};
};

} // namespace his
