#include "core/store/secret_store.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace his {

KeychainSecretStore::KeychainSecretStore(std::string service) : service_(std::move(service)) {}

namespace {

SecretStatus secretStoreStatusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return SecretStatus::Ok;
    case QKeychain::EntryNotFound: return SecretStatus::NotFound;
    default: return SecretStatus::Unavailable;
    }
}

} // namespace

QCoro::Task<SecretRead> KeychainSecretStore::read(std::string key) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    job->setAutoDelete(true);
    job->setKey(QString::fromStdString(key));
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    SecretRead result;
    result.status = secretStoreStatusOf(job->error());
    if (result.status == SecretStatus::Ok) result.value = job->textData().toStdString();
    else result.error = job->errorString().toStdString();
    co_return result;
}

QCoro::Task<SecretStatus> KeychainSecretStore::write(std::string key, std::string value) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
    job->setAutoDelete(true);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(value));
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return secretStoreStatusOf(job->error());
}

QCoro::Task<SecretStatus> KeychainSecretStore::remove(std::string key) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
    job->setAutoDelete(true);
    job->setKey(QString::fromStdString(key));
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const auto status = secretStoreStatusOf(job->error());
    co_return status == SecretStatus::NotFound ? SecretStatus::Ok : status;
}

QCoro::Task<SecretRead> MemorySecretStore::read(std::string key) {
    if (unavailable_) co_return SecretRead{SecretStatus::Unavailable, {}, "no credential service"};
    const auto it = entries_.find(key);
    if (it == entries_.end()) co_return SecretRead{SecretStatus::NotFound, {}, {}};
    co_return SecretRead{SecretStatus::Ok, it->second, {}};
}

QCoro::Task<SecretStatus> MemorySecretStore::write(std::string key, std::string value) {
    if (unavailable_) co_return SecretStatus::Unavailable;
    ++writes_;
    entries_[std::move(key)] = std::move(value);
    co_return SecretStatus::Ok;
}

QCoro::Task<SecretStatus> MemorySecretStore::remove(std::string key) {
    if (unavailable_) co_return SecretStatus::Unavailable;
    entries_.erase(key);
    co_return SecretStatus::Ok;
}

} // namespace his
