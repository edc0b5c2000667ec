#pragma once

// The sections of the clinical record's order table: each loads its records for the table's
// patient and visit and turns them into display rows. The order table's state makes them from
// the table's context and reads the visit once for its print.

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/app/order_table/lc_emr_table_section.h"
#include "core/appointment/appointment.h"
#include "core/base/base_audit.h"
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
    // The record behind a row as its map; nothing when no record of the section has the id.
    virtual std::optional<Json> itemJson(const std::string& id) const;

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
    std::optional<Json> itemJson(const std::string& id) const override;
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
    std::optional<Json> itemJson(const std::string& id) const override;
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

// The notes written to the visit, read from its audit: one row per time stamp, "MMM dd yyyy - "
// and the note; a later entry of the same time stamp replaces the text in its place.
class EmrTableNoteSection : public EmrTableSectionState {
public:
    static constexpr const char* kAuditPath = "main/visit-audit/entity/audit/";

    EmrTableNoteSection(OrderTableContext table, QObject* parent = nullptr);

    bool loads() const override { return true; }
    QCoro::Task<void> search() override;
    const std::vector<BaseAudit>& items() const { return entries_; }
    static std::vector<EmrTableModelRowLocal> noteRows(const std::vector<BaseAudit>& entries);

protected:
    const LcEmrTableSectionRows& model() const override { return model_; }
    LcEmrTableSectionRows& model() override { return model_; }

private:
    LcEmrTableSectionRows model_;
    std::vector<BaseAudit> entries_;
};

// The rows a section's frame has selected for deletion. Selecting a row starts the selection,
// which stays on until it is cancelled or its deletion succeeds.
class EmrTableSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::set<std::string>& selectedIds() const { return selectedIds_; }
    bool selecting() const { return selecting_; }
    bool isSelected(const std::string& id) const { return selectedIds_.count(id) != 0; }
    void toggle(const std::string& id);
    void cancel();
    // Deletes the selected order lines of the visit: nothing is sent while none is selected.
    // Success ends the selection and answers true; a failure shows the server's message and
    // keeps the selection. Never throws.
    QCoro::Task<bool> deleteMany(std::string visitId);

signals:
    void changed();

private:
    std::set<std::string> selectedIds_;
    bool selecting_ = false;
    bool deleting_ = false;
};

// The order table's state: its sections in order-key order, their refresh keys and the visit
// read once.
class EmrTableState : public QObject {
    Q_OBJECT
public:
    explicit EmrTableState(OrderTableContext table, QObject* parent = nullptr);

    // The eleven refresh keys by section name ("Treatment" has no section).
    const std::map<std::string, int, std::less<>>& refreshKeys() const { return refreshKeys_; }
    int refreshKey(std::string_view name) const;
    // Raises each named key by one, then tells the change once.
    void refresh(std::initializer_list<std::string_view> names);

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
    void refreshed();

private:
    std::map<std::string, int, std::less<>> refreshKeys_;
    std::vector<EmrTableSectionState*> sections_;
    EmrTableConsultationSection* consultation_ = nullptr;
    std::string visitId_;
    std::optional<Visit> visit_;
    LoadSlot visitRead_{this};
};

} // namespace his
