#pragma once

#include <QObject>

namespace his {

class AppProvider;
class DietProvider;
class EnrolledPatientDetailProvider;
class LaboratoryProvider;
class PaymentProvider;
class SideBarProvider;

// The six application-wide state holders, provided above the root view. Each is created at
// its first read and lives as long as this object (the process, in the program).
class AppProviders : public QObject {
    Q_OBJECT
public:
    explicit AppProviders(QObject* parent = nullptr);
    ~AppProviders() override;

    // The holders of the running application; null before one is made current.
    static AppProviders* current();
    void makeCurrent();

    SideBarProvider& sideBar();
    EnrolledPatientDetailProvider& enrolledPatientDetail();
    AppProvider& app();
    PaymentProvider& payment();
    DietProvider& diet();
    LaboratoryProvider& laboratory();

    // Which holders exist yet, in the order above (tests).
    int createdCount() const;

private:
    SideBarProvider* sideBar_ = nullptr;
    EnrolledPatientDetailProvider* enrolled_ = nullptr;
    AppProvider* app_ = nullptr;
    PaymentProvider* payment_ = nullptr;
    DietProvider* diet_ = nullptr;
    LaboratoryProvider* laboratory_ = nullptr;
};

} // namespace his
