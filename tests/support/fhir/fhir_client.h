#pragma once

// A plain FHIR client of the test server, for seeding and for checking what it holds: each call
// waits for its answer (from the test's thread or a stub's handler thread alike).

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"

namespace his::test {

using FhirParams = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=x%7Cy": names and values percent-encoded.
std::string fhirQueryText(const FhirParams& params);

struct FhirAnswer {
    int status = 0;  // 0: no answer
    std::string body;
    Json json() const;  // the body parsed; null when it is no JSON
    bool ok() const { return status >= 200 && status < 300; }
};

// A call the server refused: its status and the OperationOutcome's text.
struct FhirRefused : std::runtime_error {
    FhirRefused(int status, const std::string& body);
    int status;
};

class FhirClient {
public:
    explicit FhirClient(int port) : port_(port) {}

    int port() const { return port_; }
    // Paths are under "/fhir": "Patient/12", "Condition?subject=Patient/12".
    FhirAnswer get(const std::string& path) const;
    FhirAnswer post(const std::string& path, const Json& body) const;
    FhirAnswer put(const std::string& path, const Json& body) const;
    FhirAnswer remove(const std::string& type, const std::string& id) const;

    // The resource as stored (with its id and meta); FhirRefused when the server refuses it.
    Json create(const Json& resource) const;
    Json update(const Json& resource) const;
    Json read(const std::string& type, const std::string& id) const;

    // Every match of a search, page after page along the Bundle's "next" links (up to `limit`
    // resources): the resources in order, the pages read and the Bundle's total.
    struct Found {
        std::vector<Json> resources;
        int pages = 0;
        std::optional<long long> total;
    };
    Found search(const std::string& type, const FhirParams& params,
                 std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

private:
    int port_;
};

// "Patient/abc" of a stored resource.
std::string referenceOf(const Json& resource);

} // namespace his::test
