#pragma once

// The state of one patient profile's view tree. The profile screen makes it and hands it down
// (a ContextScope<PatientProvider*>); views below it read whether the profile is shown inside a
// dialog.

#include <QObject>

namespace his {

class PatientProvider : public QObject {
    Q_OBJECT
public:
    explicit PatientProvider(bool inDialog = false, QObject* parent = nullptr) : QObject(parent), inDialog_(inDialog) {}

    bool inDialog() const { return inDialog_; }

signals:
    void changed();

private:
    bool inDialog_;
};

} // namespace his
