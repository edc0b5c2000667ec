#pragma once

// The nursing-problems column of the review-of-systems sheet: a head, then one block per group of
// fixed height, with a tick line per problem the template offers or a note area.

#include <QWidget>

#include "core/emr/review_systems_state.h"

class QPlainTextEdit;
class QVBoxLayout;

namespace his {

class OeMonitoringCell;

class OeMonitoringNursingProblems : public QWidget {
    Q_OBJECT
public:
    // The state stays owned by the sheet; the column shows it and forwards the ticks and notes.
    OeMonitoringNursingProblems(int headHeight, NursingProblemsState& state, const InputsByAbv& inputs,
                                QWidget* parent = nullptr);
    // One block per group, in order.
    const std::vector<OeMonitoringCell*>& blocks() const { return blocks_; }
    OeMonitoringCell* head() const { return head_; }

private:
    void buildBlock(const NursingProblemGroup& group, OeMonitoringCell* block);

    NursingProblemsState& state_;
    const InputsByAbv& inputs_;
    OeMonitoringCell* head_;
    std::vector<OeMonitoringCell*> blocks_;
};

} // namespace his
