#include "core/app/app_providers.h"

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/diet/diet_provider.h"
#include "core/lab/laboratory_provider.h"
#include "core/billing/payment_provider.h"
#include "core/day_service/enrolled_patient_detail_provider.h"
#include "core/app/side_bar_provider.h"

namespace his {

namespace {
QPointer<AppProviders>& appProvidersCurrent() {
    static QPointer<AppProviders> current;
    return current;
}
} // namespace

AppProviders::AppProviders(QObject* parent) : QObject(parent) {}

AppProviders::~AppProviders() = default;

AppProviders* AppProviders::current() { return appProvidersCurrent().data(); }

void AppProviders::makeCurrent() { appProvidersCurrent() = this; }

SideBarProvider& AppProviders::sideBar() {
    if (!sideBar_) sideBar_ = new SideBarProvider(this);
    return *sideBar_;
}

EnrolledPatientDetailProvider& AppProviders::enrolledPatientDetail() {
    if (!enrolled_) enrolled_ = new EnrolledPatientDetailProvider(QStringLiteral(""), this);
    return *enrolled_;
}

AppProvider& AppProviders::app() {
    if (!app_) app_ = new AppProvider(this);
    return *app_;
}

PaymentProvider& AppProviders::payment() {
    if (!payment_) payment_ = new PaymentProvider(this);
    return *payment_;
}

DietProvider& AppProviders::diet() {
    if (!diet_) diet_ = new DietProvider(this);
    return *diet_;
}

LaboratoryProvider& AppProviders::laboratory() {
    if (!laboratory_) laboratory_ = new LaboratoryProvider(this);
    return *laboratory_;
}

int AppProviders::createdCount() const {
    int n = 0;
    for (const QObject* o : std::initializer_list<const QObject*>{sideBar_, enrolled_, app_, payment_, diet_, laboratory_})
        if (o) ++n;
    return n;
}

} // namespace his
