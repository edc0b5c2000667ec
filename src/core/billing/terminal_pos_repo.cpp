/*
 * Builds HTTP requests for the card-terminal services and turns their replies into typed answers.
 * Each call runs in two stages: a static function describes the request without sending it, then a
 * coroutine sends that description and checks the reply. Single-record calls share terminalCall
 * and answerOf, while the TDB terminal list has its own builder and its own check. The requests
 * all take the terminal time limit, and a call that succeeded without a readable result is turned
 * into a failure before the caller sees it.
 */
#include "core/billing/terminal_pos_repo.h"

#include "core/billing/terminal_records.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these.
namespace terminal_detail {

QUrl terminalAddress(const std::string& address) { return QUrl(QString::fromStdString(address)); }

// The address followed by "/terminal/<serial>/<action>", the serial as one encoded segment.
QUrl tdbAddress(const std::string& address, const std::string& serial, const char* action) {
    // Only the serial fills the {} placeholder; the address and the action are joined into the
    // pattern as they are.
    return terminalAddress(endpoint(address + "/terminal/{}/" + action, {serial}));
}

template <class T> RequestHelper<T> terminalCall(const char* method, QUrl url, std::optional<Json> body) {
    auto d = buildRequest<T>(method, url, std::move(body), BodyRule::cleaned, std::nullopt, false);
    // Set on this one request, so the limits of other calls stay as they were.
    d.timeLimit = Crud::timeLimits().terminal;
    return d;
}

constexpr const char* kNotAnObject = "The terminal's answer is not a JSON object";

// Takes the request by value because the coroutine outlives the caller's temporary; a reference
// could dangle once the task suspends.
template <class T> QCoro::Task<ResponseHelper<T>> answerOf(RequestHelper<T> d) {
    auto answer = co_await send(std::move(d));
    // A call that already failed skips this and keeps its own error.
    if (answer.isSuccess && !answer.result) answer.fail(kNotAnObject);
    co_return answer;
}

} // namespace terminal_detail

TerminalPosRepoImpl& TerminalPosRepoImpl::instance() {
    // Built on first use and shared from then on; C++ makes this initialisation thread-safe.
    static TerminalPosRepoImpl repo;
    return repo;
}

RequestHelper<TdbTerminalInfo> TerminalPosRepoImpl::tdbInfoRequest(const std::string& tdbAddress,
                                                                   const std::string& serial) {
    return terminal_detail::terminalCall<TdbTerminalInfo>("GET", terminal_detail::tdbAddress(tdbAddress, serial, "info"),
                                                          std::nullopt);
}

RequestHelper<GolomtPosResponse> TerminalPosRepoImpl::golomtRequest(const std::string& address) {
    return terminal_detail::terminalCall<GolomtPosResponse>("GET", terminal_detail::terminalAddress(address), std::nullopt);
}

RequestHelper<TdbPosResponse> TerminalPosRepoImpl::tdbPurchaseRequest(const std::string& tdbAddress,
                                                                      const std::string& serial,
                                                                      const CreateBodyTdbPosRequest& body) {
    return terminal_detail::terminalCall<TdbPosResponse>(
        "POST", terminal_detail::tdbAddress(tdbAddress, serial, "purchase"), body.toJson());
}

RequestHelper<DatabankBaseResponse> TerminalPosRepoImpl::databankRequest(const std::string& address,
                                                                         const CreateBodyDatabank& body) {
    return terminal_detail::terminalCall<DatabankBaseResponse>("POST", terminal_detail::terminalAddress(address),
                                                               body.toJson());
}

RequestHelperSearch<TdbPosTerminal> TerminalPosRepoImpl::tdbTerminalsRequest(const std::string& tdbAddress) {
    auto d = buildSearch<TdbPosTerminal>("GET", terminal_detail::terminalAddress(tdbAddress), std::nullopt, std::nullopt,
                                         false);
    // The list may arrive as a bare array or as a page, so this reader replaces the builder's
    // mapper and must be set before the request is sent.
    d.mapper = replyReader<TdbPosTerminal>();
    d.timeLimit = Crud::timeLimits().terminal;
    return d;
}

TerminalPosRepoImpl::One<TdbTerminalInfo> TerminalPosRepoImpl::getTdbPos(std::string tdbAddress, std::string serial) {
    return terminal_detail::answerOf(tdbInfoRequest(tdbAddress, serial));
}

TerminalPosRepoImpl::One<GolomtPosResponse> TerminalPosRepoImpl::requestGolomtPos(std::string address) {
    return terminal_detail::answerOf(golomtRequest(address));
}

TerminalPosRepoImpl::One<TdbPosResponse> TerminalPosRepoImpl::requestTdbPos(std::string tdbAddress, std::string serial,
                                                                        const CreateBodyTdbPosRequest& body) {
    // Not a coroutine itself: the body is turned into JSON before the task is returned, so the
    // caller's body need not outlive this call.
    return terminal_detail::answerOf(tdbPurchaseRequest(tdbAddress, serial, body));
}

TerminalPosRepoImpl::One<DatabankBaseResponse> TerminalPosRepoImpl::requestDatabank(std::string address,
                                                                                const CreateBodyDatabank& body) {
    return terminal_detail::answerOf(databankRequest(address, body));
}

QCoro::Task<ResponseHelper<ListResponse<TdbPosTerminal>>> TerminalPosRepoImpl::getTdbPoses(std::string tdbAddress) {
    auto found = co_await send(tdbTerminalsRequest(tdbAddress));
    // The list does not pass through answerOf, so the check for a missing result is repeated here
    // with a message that fits a list.
    if (found.isSuccess && !found.result) found.fail("The terminal list is not a JSON array or page");
    co_return found;
}

} // namespace his
