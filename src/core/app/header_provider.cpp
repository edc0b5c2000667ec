/*
 * Loads the stored failed requests into memory and notifies listeners.
 */
#include "core/app/header_provider.h"

#include "core/store/hive_qor_impl.h"

namespace his {

HeaderProvider::HeaderProvider(QObject* parent) : QObject(parent) {}

void HeaderProvider::loadFailedRequests() {
    std::vector<FailedRequest> found;
    for (const Json& value : HiveQorImpl::getListData(HiveQorImpl::kFailedRequests)) {
        try {
            found.push_back(FailedRequest::fromJson(value));
        } catch (const std::exception&) {
            // Unreadable entries are not counted.
        }
    }
    // Replaces the whole list after the loop, so loading again does not add to the earlier entries
    // or expose a half-read list.
    failedRequests_ = std::move(found);
    emit changed();
}

} // namespace his

#include "moc_header_provider.cpp"
