#pragma once

// Stands in for the laboratory's result view of one visit until the laboratory builds it: names
// the visit.

#include <string>

#include <QLabel>

namespace his {

class LabResultScreen : public QLabel {
    Q_OBJECT
public:
    explicit LabResultScreen(std::string visitId, QWidget* parent = nullptr);
    const std::string& visitId() const { return visitId_; }

private:
    std::string visitId_;
};

} // namespace his
