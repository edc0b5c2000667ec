#pragma once

#include <QObject>

#include <utility>
#include <vector>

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
    AppProvider& app();
    // The area holders; each is defined beside its holder, in the area's folder.
    EnrolledPatientDetailProvider& enrolledPatientDetail();
    PaymentProvider& payment();
    DietProvider& diet();
    LaboratoryProvider& laboratory();

    // How many holders exist yet (tests).
    int createdCount() const;

private:
    // The area holder of type T, made by make(this) at its first read. T is a QObject class
    // with Q_OBJECT; its meta-object keys the slot.
    template <class T, class Make>
    T& holder(Make make) {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a holder's own meta-object keys its slot");
        QObject* found = findHolder(&T::staticMetaObject);
        if (!found) found = keepHolder(&T::staticMetaObject, make(this));
        return *static_cast<T*>(found);
    }
    template <class T>
    T& holder() {
        return holder<T>([](QObject* parent) { return new T(parent); });
    }
    QObject* findHolder(const QMetaObject* type) const;
    QObject* keepHolder(const QMetaObject* type, QObject* made);

    SideBarProvider* sideBar_ = nullptr;
    AppProvider* app_ = nullptr;
    std::vector<std::pair<const QMetaObject*, QObject*>> holders_;
};

} // namespace his
