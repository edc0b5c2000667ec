/*
 * Sets up and takes down the process-wide state that a test against the stub server relies on.
 * SetUp loads the environment with the stub's address, registers the preferences once their init
 * has finished, opens the record store, and then installs a fake connectivity monitor and a log
 * sink. TearDown lets network replies finish before it undoes any of this. In between, setNetwork
 * drives the installed monitor, and the printed checks search the lines the sink has collected.
 */
#include "support/server_fixture.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "core/net/crud.h"

#include "core/store/injector.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/base/log.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

namespace his::test {

void ServerFixture::SetUp() {
    // Kept as a copy so that url() still works after stopServer() has destroyed the stub.
    baseUrl_ = stub->baseUrl();
    Env::loadFromText("BASE_URL=" + baseUrl_.toStdString() + "\n");
    auto pref = std::make_shared<SharedPref>(std::make_unique<MemoryKeyValueStore>(),
                                             std::make_shared<MemorySecretStore>());
    QCoro::waitFor(pref->init());
    Injector::instance().registerSharedPref(pref);
    ASSERT_TRUE(HiveQorImpl::init(storeDir_.path()));
    auto monitor = std::make_unique<FakeConnectivityMonitor>();
    // Ownership moves away on the next line; this pointer is for setNetwork() and is good only
    // while that monitor stays installed.
    network_ = monitor.get();
    setConnectivityMonitor(std::move(monitor));
    diag::setSink([this](diag::Stream s, std::string_view line) {
        (s == diag::Stream::Out ? out : err).emplace_back(line);
    });
}

void ServerFixture::TearDown() {
    // Requests still in flight would end in a later test (against a stub that is gone) and
    // reach that test's notifier: let them finish here.
    (void)waitForReplies(3000);
    // The sink captures this fixture, so it has to go before the fixture does.
    diag::setSink({});
    setConnectivityMonitor(nullptr);
    HiveQorImpl::close();
    Injector::instance().reset();
    Env::reset();
}

bool ServerFixture::waitForReplies(int timeoutMs) {
    // A handled reply is deleted later; the deletion shows that its awaiting code has resumed.
    return his::test::waitFor([] {
        // A finished reply stays a child of the network manager until its deferred delete is
        // delivered, which would keep the list below from emptying.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Crud::network().findChildren<QNetworkReply*>().isEmpty();
    }, timeoutMs);
}

SharedPref& ServerFixture::prefs() { return sharedPref(); }

void ServerFixture::setNetwork(bool online) {
    network_->setKinds({online ? QStringLiteral("wifi") : QStringLiteral("none")});
}

QString ServerFixture::url(const std::string& path) const {
    return baseUrl_ + QString::fromStdString(path);
}

void ServerFixture::stopServer() { stub.reset(); }

// Searching backwards from position 0 can match only at the start of a line: "abc" finds "abc: 1"
// but not "x abc".
bool ServerFixture::printed(const std::string& prefix) const {
    for (const auto& line : out)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

bool ServerFixture::printedError(const std::string& prefix) const {
    for (const auto& line : err)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace his::test
