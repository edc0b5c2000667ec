#pragma once

// The patient management screen's state: the search panel's modes and text (kept, never
// searched), and the merge-request table with its delete by a typed reason.

#include <functional>
#include <memory>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/net/load_slot.h"

namespace his {

struct MergeRequest;

class PatientManageSearchState : public QObject {
    Q_OBJECT
public:
    enum class Mode { name, birthDate, nationalId };

    explicit PatientManageSearchState(QObject* parent = nullptr) : QObject(parent) {}

    Mode mode() const { return mode_; }
    bool isTicked(Mode mode) const { return mode_ == mode; }
    // Ticking a box makes it the one mode; unticking the ticked box changes nothing.
    void tick(Mode mode, bool ticked);
    const QString& text() const { return text_; }
    void setText(QString text);

signals:
    void changed();

private:
    Mode mode_ = Mode::name;
    QString text_;
};

// The primary patient's age in whole calendar years; "" without a primary patient or birth date.
QString mergeRequestAgeText(const TableRow& row);

class PatientListTableController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 15;
    static constexpr const char* kTableKey = "main_patient_management_table";
    static constexpr const char* kAuditPath = "main/patient-audit/entity/audit";

    // onDelete: the row menu's "Delete" (the screen asks for the reason).
    explicit PatientListTableController(std::function<void(const MergeRequest&)> onDelete, QObject* parent = nullptr);

    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }
    const QString& reason() const { return reason_; }
    void setReason(QString reason) { reason_ = std::move(reason); }

    // Deletes with the reason held (empty as ""); a success or "Failed" popup while the holder
    // lives. The table is not reloaded.
    QCoro::Task<void> deleteRequest(std::string id);

private:
    std::shared_ptr<AppTableMeta> meta_;
    QString reason_;
    LoadSlot delete_{this};
};

} // namespace his
