#pragma once

// How far a visit's insurance claim has come: the steps read from the log of its insurance
// process (sealing started, seal created, seal closed, errors).

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"

namespace his {

class EmdRepo;

struct EmdProcessStep {
    enum class Icon { pending, pendingActions, checkMark, error, checkCircle };
    Icon icon = Icon::pending;
    // A small caption under the circle; without one the step shows `title` instead.
    std::optional<QString> caption;
    QString title;
    // Shown on the line that leads to the next step.
    QString lineLabel;

    bool operator==(const EmdProcessStep&) const = default;
};

// Appends the step unless the last one has no caption (a plain title ends the strip) or has the
// same caption.
void addEmdProcessStep(std::vector<EmdProcessStep>& steps, EmdProcessStep step);

// The steps of a process log: the logs sorted by creation time, oldest first (a log without one
// counts as `now`), each turned into at most one step.
std::vector<EmdProcessStep> emdProcessSteps(std::vector<EmdLog> logs, const DateTime& now);

class EmdProcessState : public QObject {
    Q_OBJECT
public:
    explicit EmdProcessState(QObject* parent = nullptr, EmdRepo* repo = nullptr);

    // Loads the process when the id is given and differs from the last one.
    void setInsuranceProcessId(std::optional<std::string> id);
    const std::optional<std::string>& insuranceProcessId() const { return processId_; }

    const std::optional<EmdProcess>& process() const { return process_; }
    const std::vector<EmdProcessStep>& steps() const { return steps_; }
    // Whether the strip has anything to show.
    bool hasSteps() const { return process_ && !steps_.empty(); }

    QCoro::Task<void> getProcess();

signals:
    void changed();

private:
    EmdRepo& repo() const;

    EmdRepo* repo_ = nullptr;
    std::optional<std::string> processId_;
    std::optional<EmdProcess> process_;
    std::vector<EmdProcessStep> steps_;
    LoadSlot load_{this};
};

} // namespace his
