// Replies of the loopback stub read through the request pipeline: the same bytes answer every
// path, so the entity join reads them too.

#include <mutex>
#include <string>

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include "fuzz_targets.h"
#include "support/stub_server.h"

#include "core/appointment/appointment.h"
#include "core/net/crud.h"
#include "core/patient/patient.h"
#include "core/directory/service.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/injector.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

namespace his::fuzz {
namespace {

// Feeds one input to the request pipeline as the body of whatever the stub server is asked for.
// The workstation is set up once and reused, while the reply, environment and record store are
// renewed for each input. The input then goes through a single record, a page of records, rows
// read from arrays and a plain base request, and what was read is walked as JSON. The stub's
// handler and the code that sets the reply take the same mutex, so a reply is not read half
// written.
struct FuzzWorkstation {
    test::StubServer stub;
    QTemporaryDir storeFolder;
    std::mutex mutex;
    std::string reply;

    FuzzWorkstation() {
        stub.onAny([this](const test::RecordedRequest&) {
            std::lock_guard lock(mutex);
            return test::StubReply::json(reply);
        });
        // Both limits are five seconds, so a request that gets no usable answer ends instead of
        // holding up the run.
        Crud::setTimeLimits({std::chrono::seconds(5), std::chrono::seconds(5)});
        auto prefs = std::make_shared<SharedPref>(std::make_unique<MemoryKeyValueStore>(),
                                                  std::make_shared<MemorySecretStore>());
        // Preferences live in memory and are awaited before they are registered, so whoever asks
        // the injector finds them ready.
        QCoro::waitFor(prefs->init());
        Injector::instance().registerSharedPref(prefs);
        setConnectivityMonitor(std::make_unique<FakeConnectivityMonitor>());
    }

    QUrl url(const char* path) const { return QUrl(stub.baseUrl() + QLatin1String(path)); }
};

FuzzWorkstation& fuzzWorkstation() {
    // Built on the heap and not deleted: the handler has captured its address, and nothing is torn
    // down during static destruction.
    static FuzzWorkstation* w = new FuzzWorkstation;
    return *w;
}

} // namespace

int fuzzPipeline(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzWorkstation();
    {
        std::lock_guard lock(w.mutex);
        // Assigned by length, so zero bytes inside the input stay part of the reply.
        w.reply.assign(reinterpret_cast<const char*>(data), size);
    }
    // Every input starts from an empty record store and a fresh environment.
    Env::loadFromText("BASE_URL=" + w.stub.baseUrl().toStdString() + "\n");
    HiveQorImpl::init(w.storeFolder.path());
    // The store folder is shared by all inputs, so records kept from an earlier one could
    // otherwise change how this one runs.
    HiveQorImpl::clearHives();

    RequestHelper<Appointment> one{"GET", w.url("/main/appointment/1"), std::nullopt, readerOf<Appointment>()};
    const auto appointment = QCoro::waitFor(Crud::request(std::move(one)));
    if (appointment.result) walkJson(appointment.result->toJson());

    RequestHelperSearch<Patient> page{"POST", w.url("/main/patient/search"), Json::object(),
                                      readerOf<Patient>(), {}, std::string("patients")};
    const auto patients = QCoro::waitFor(Crud::requestSearch(std::move(page)));
    if (patients.result)
        for (const auto& p : patients.result->data) walkJson(p.toJson());

    // The record reader is left empty here; the rows go through the function given last, which
    // reads each from an array.
    RequestHelperSearch<AppointmentAudit> rows{"GET", w.url("/main/appointment/audit/1"), std::nullopt, {},
                                               [](const Json& row) { return AppointmentAudit::fromArray(row); }};
    (void)QCoro::waitFor(Crud::requestSearch(std::move(rows)));

    const auto stored = QCoro::waitFor(Crud::baseRequest("GET", w.url("/main/service/1"), {}, std::string("services")));
    if (stored.validation) walkJson(*stored.validation);

    // The replies are deleted later; let that happen before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pairs with the init above, which the next input calls again.
    HiveQorImpl::close();
    return 0;
}

} // namespace his::fuzz
