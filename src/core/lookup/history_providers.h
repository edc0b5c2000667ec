#pragma once

// The holders of the history dialogs: the audit feed of a record, the black-list reasons of a
// patient and the diagnosis history of a patient. Each starts its load when made and drops the
// reply when it has gone.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_audit.h"
#include "core/base/json.h"
#include "core/directory/practitioner.h"
#include "core/net/load_slot.h"

namespace his {

struct ArcheTypeResult;

// ---- Audit feed

// One changed field of a feed block, as shown: the value of the entry listed before, an arrow,
// this entry's value and the field's label.
struct AuditFieldLine {
    std::string field;  // the field's path, nested names joined with "."
    QString label;      // "(" + label + ")" on screen
    QString newText;
    bool newIsNull = false;
    QString oldText;
};

// One entry of the feed.
struct AuditFeedBlock {
    QString date;
    QString actorName;
    QString actorCode;  // "#" + the actor's code
    QString actorImage;
    bool created = false;  // an "ADD" entry
    std::vector<AuditFieldLine> lines;
};

// "MMMM dd, yyyy HH:mm", or the Mongolian pattern for "mn".
std::string auditDatePattern(const std::string& language);
// The label of a field name: "blackListReason" → translation of "Black_list_reason".
QString auditFieldLabel(const std::string& field);
// How a value of a changed field is shown: a list as its text; a "yyyy-MM-ddTHH:mm:ss" text as a
// date in the language's pattern; null as "null"; anything else translated with every word
// capitalised ("REGISTERED" → translation of "Registered").
QString auditValueText(const Json& value, const std::string& language);
// The blocks of the feed: each entry compared with the one listed before it.
std::vector<AuditFeedBlock> auditFeed(const std::vector<BaseAudit>& audits, const std::map<std::string, Json>& users,
                                      const std::string& language);

class AuditHistoryProvider : public QObject {
    Q_OBJECT
public:
    // Reads the interface language and starts loading the history under the path.
    explicit AuditHistoryProvider(std::string auditPath, QObject* parent = nullptr);

    const std::string& auditPath() const { return auditPath_; }
    const std::vector<BaseAudit>& audits() const { return audits_; }
    const std::map<std::string, Json>& users() const { return users_; }
    bool isLoading() const { return isLoading_; }
    const std::string& language() const { return language_; }
    std::vector<AuditFeedBlock> feed() const { return auditFeed(audits_, users_, language_); }

    QCoro::Task<void> load();

signals:
    void changed();

private:
    std::string auditPath_;
    std::vector<BaseAudit> audits_;
    std::map<std::string, Json> users_;
    bool isLoading_ = true;
    std::string language_ = "mn";
    LoadSlot slot_{this};
};

// ---- Black-list reasons

// One state of the patient record that carried a black-list reason.
struct LcBlackListReasons {
    std::optional<std::string> reason;
    DateTime createdAt;
    std::optional<Practitioner> createdBy;

    // {"reason", "createdAt" (ISO text), "createdBy" (left out without a practitioner)}.
    Json toJson() const;
};

// The rows of the entries whose data holds a "blackListReason" that is not null, in entry order;
// the author is the user under the entry's "modifierUserId".
std::vector<LcBlackListReasons> blackListReasons(const std::vector<BaseAudit>& audits,
                                                 const std::map<std::string, Json>& users);

inline constexpr const char* kPatientAuditPath = "main/patient-audit/entity/audit/";

// The audit path of one patient record, the id as one percent-encoded segment (an empty id makes
// the path unusable, so its request fails).
std::string patientAuditPath(const std::string& patientId);

class BlackListReasonsProvider : public QObject {
    Q_OBJECT
public:
    // Starts loading the patient's reasons.
    explicit BlackListReasonsProvider(std::string patientId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::vector<LcBlackListReasons>& reasons() const { return reasons_; }
    bool isLoading() const { return isLoading_; }

    // Appends the reasons of the patient's audit history; loading ends however the load ends.
    QCoro::Task<void> getList();
    // After a reason was saved: the rows are emptied and read again.
    void reload();

signals:
    void changed();

private:
    std::string patientId_;
    std::vector<LcBlackListReasons> reasons_;
    bool isLoading_ = true;
    LoadSlot slot_{this};
};

// ---- Diagnosis history

// The diagnoses of one visit of the patient, as the history's table shows them.
struct DiagnoseHistoryRow {
    std::optional<std::string> visitId;
    std::optional<std::string> dateCreated;
    std::optional<std::string> creatorUserId;
    std::vector<std::string> primaryDiagnoses;
    std::vector<std::string> secondaryDiagnoses;
    std::vector<std::string> complication;
    std::vector<std::string> differentialDiagnosis;
};

// The diagnosis archetypes the history asks for.
const std::vector<std::string>& diagnoseHistoryArchetypes();
// One row per visit of the patient's results, in the order of each visit's first result; results
// of another patient or of another archetype are left out. The texts are the "a5" values.
std::vector<DiagnoseHistoryRow> readDiagnoseHistory(const std::vector<ArcheTypeResult>& results,
                                                    const std::string& patientId);

class DiagnoseHistoryProvider : public QObject {
    Q_OBJECT
public:
    // Starts loading the patient's history.
    explicit DiagnoseHistoryProvider(std::string patientId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::vector<DiagnoseHistoryRow>& diagnoses() const { return diagnoses_; }
    const std::map<std::string, Json>& users() const { return users_; }
    bool isLoading() const { return isLoading_; }

    QCoro::Task<void> load();

signals:
    void changed();

private:
    std::string patientId_;
    std::vector<DiagnoseHistoryRow> diagnoses_;
    std::map<std::string, Json> users_;
    bool isLoading_ = true;
    LoadSlot slot_{this};
};

} // namespace his
