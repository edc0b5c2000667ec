#pragma once

// One visit card of the laboratory's visit lists: the patient's picture, the patient's and the
// visit's labelled values, and, where the options ask for them, one chip per test type coloured
// by how far its orders have come and the two small buttons. The whole card reacts to a tap.

#include <functional>
#include <optional>

#include <QFrame>

#include "core/lab/lab_visit_provider.h"

namespace his {

class AppCircleAvatar;

class LabVisitPatientListTile : public QFrame {
    Q_OBJECT
public:
    struct Options {
        bool chips = true;
        bool buttons = true;
    };

    LabVisitPatientListTile(const std::optional<Patient>& patient, const LabOrderGroups& groups, const LabVisit& visit,
                            Options options, std::function<void()> onTap, QWidget* parent = nullptr);

    // The labelled values shown, in order ("Name" → the value).
    const std::vector<std::pair<QString, QString>>& values() const { return values_; }
    // The chips' texts and colours, in order.
    const std::vector<std::pair<QString, Argb>>& chips() const { return chips_; }
    AppCircleAvatar* avatar() const { return avatar_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    std::vector<std::pair<QString, QString>> values_;
    std::vector<std::pair<QString, Argb>> chips_;
    AppCircleAvatar* avatar_ = nullptr;
};

} // namespace his
