#pragma once

// The add-to-plan form's state: the plan values by field id, the surgical team by role (the four
// roles the form edits and the assistant surgeons, so a save keeps them), the theatre's
// priorities and the body sites once loaded, and the save as an update of the surgery. A role
// holds each practitioner once; entries with no practitioner chosen are never sent.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/directory/practitioner.h"
#include "core/store/app_enums.h"
#include "core/theatre/theatre_records.h"

namespace his {

class OtAddToPlanProvider : public QObject {
    Q_OBJECT
public:
    using SurgeryPtr = std::shared_ptr<Surgery>;

    // The form's field ids.
    enum Field { priority = 1, icd9 = 2, service = 3, icd10 = 4, theatre = 5, date = 6, time = 7, duration = 9 };

    struct Member {
        std::string id;  // empty for a row with no practitioner chosen yet
        std::string name;
        bool operator==(const Member&) const = default;
    };
    using Members = std::vector<Member>;

    // The role columns in their order; "assistantSurgeons" is kept and shown beside the others.
    static constexpr const char* kRoles[] = {"surgeon", "assistantSurgeons", "anethetist", "surgeryNurses",
                                             "anesthesiaNurses"};

    // Starts the plan values at once; the team, the priorities and the body sites follow.
    OtAddToPlanProvider(SurgeryPtr surgery, DialogType mode, QObject* parent = nullptr);

    const SurgeryPtr& surgery() const { return surgery_; }
    DialogType mode() const { return mode_; }
    bool isEditable() const { return mode_ != DialogType::view; }
    const std::map<int, std::string>& planValues() const { return planValues_; }
    // The members of a role key of kRoles; none for any other key, and for every key until the
    // team is joined.
    const Members* members(const std::string& role) const;
    bool isTeamLoaded() const { return teamLoaded_; }
    // The server's priority codes and their shown labels, in order.
    const std::vector<std::string>& priorities() const { return priorities_; }
    std::vector<QString> priorityLabels() const;
    // The position of the surgery's priority among them; none without a priority or a list.
    std::optional<int> prioritySelection() const;
    const std::vector<QString>& bodySites() const { return bodySites_; }
    const QString& orderNote() const { return orderNote_; }
    void setOrderNote(QString note) { orderNote_ = std::move(note); }

    // A new row for the role: the practitioner given, else an empty one (at most one per role).
    void addMoreItem(const std::string& role, const std::optional<Practitioner>& initial = std::nullopt);
    void removeMember(const std::string& role, int index);
    // The practitioner chosen in a row replaces that row's entry (an empty id empties it); an
    // entry of the same practitioner elsewhere in the role goes.
    void onChangeMember(const std::string& role, int index, const std::string& id, const std::string& name);
    // The form's values by id, as the form reports them.
    void onChangeSurgeonValues(const std::map<int, QString>& values);

    // The body of the save from the plan values and the team.
    CreateSurgeryRequestModel planBody() const;
    // Sends the plan (the form was validated before); the saved surgery, or none when refused
    // (the error popup shows the server's message).
    QCoro::Task<std::optional<Surgery>> save();

signals:
    void changed();

private:
    QCoro::Task<void> initTeam();
    // One row per practitioner the surgery names in each role, or an empty row.
    void fillTeam(const Surgery::TeamPractitioners& found);
    QCoro::Task<void> getEnums();
    QCoro::Task<void> getBodySite();
    void initSurgeryValue();
    Members* membersOf(const std::string& role);

    SurgeryPtr surgery_;
    DialogType mode_;
    std::map<int, std::string> planValues_;
    std::map<std::string, Members> team_;
    bool teamLoaded_ = false;
    std::vector<std::string> priorities_;
    std::vector<QString> bodySites_;
    QString orderNote_;
};

} // namespace his
