#pragma once

// What the record screen follows of the application state while "/emr-home" is the current
// location: a refresh mark of that path reloads the record once in every open screen of the
// shown visit, and a patient picked in a shared list opens that patient's order history.

#include <QObject>
#include <QPointer>

namespace his {

class AppProvider;
class EmrProvider;

class RecordScreenWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRecordPath = "/emr-home";

    // Ends with `parent` (the screen); the record state may belong to someone else.
    RecordScreenWatch(AppProvider& app, EmrProvider& record, QObject* parent);

private:
    void onAppChanged();
    // After the current frame: the order history of the first picked patient, then the list
    // emptied. A list another screen already took leaves nothing to do.
    void openPickedPatient();
    // The current location's visit is this screen's.
    bool showsOwnVisit() const;
    void clearRefreshMark();

    QPointer<AppProvider> app_;
    QPointer<EmrProvider> record_;
    bool patientPosted_ = false;
    bool refreshTaken_ = false;  // this screen reloaded for the mark still set
};

} // namespace his
