#pragma once

// The card-terminal services that run on the workstation (TDB, Golomt, Databank). Every address
// comes whole from the workstation's terminal settings and is used unchanged. The requests carry
// neither the hospital's bearer token nor its tenant header, name no cache box, are never kept
// for a resend, and may wait as long as a terminal takes (the pipeline's terminal limit, 600 s)
// while other calls keep theirs. An answer that is not a JSON object fails the call.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct TdbTerminalInfo;
struct TdbPosTerminal;
struct TdbPosResponse;
struct CreateBodyTdbPosRequest;
struct GolomtPosResponse;
struct DatabankBaseResponse;
struct CreateBodyDatabank;

class TerminalPosRepoImpl : public BaseRepo {
public:
    static TerminalPosRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;

    // The connection check of the TDB terminal with the serial number.
    One<TdbTerminalInfo> getTdbPos(std::string tdbAddress, std::string serial);
    // The caller builds the whole address (the Golomt request in its query).
    One<GolomtPosResponse> requestGolomtPos(std::string address);
    One<TdbPosResponse> requestTdbPos(std::string tdbAddress, std::string serial,
                                              const CreateBodyTdbPosRequest& body);
    One<DatabankBaseResponse> requestDatabank(std::string address, const CreateBodyDatabank& body);
    // The terminals the TDB service knows; a bare array answer is the page's items.
    QCoro::Task<ResponseHelper<ListResponse<TdbPosTerminal>>> getTdbPoses(std::string tdbAddress);

    // The descriptions of the requests.
    static RequestHelper<TdbTerminalInfo> tdbInfoRequest(const std::string& tdbAddress, const std::string& serial);
    static RequestHelper<GolomtPosResponse> golomtRequest(const std::string& address);
    static RequestHelper<TdbPosResponse> tdbPurchaseRequest(const std::string& tdbAddress, const std::string& serial,
                                                            const CreateBodyTdbPosRequest& body);
    static RequestHelper<DatabankBaseResponse> databankRequest(const std::string& address, const CreateBodyDatabank& body);
    static RequestHelperSearch<TdbPosTerminal> tdbTerminalsRequest(const std::string& tdbAddress);
};

} // namespace his
