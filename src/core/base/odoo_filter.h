#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// One ERP domain condition: [field, operator, value], or a lone symbol such as "|" (the ERP's OR
// of the next two conditions), in which case field, operator and value are ignored.
struct BaseFilterOdooMapRequest {
    std::string field;
    std::string op;  // the ERP operator: "=", "in", ">", ">=", "<=", "like", "ilike"
    Json value;
    std::optional<std::string> symbol;

    Json toJson() const;
};

// One search of ERP records, turned into the positional arguments of the ERP search call.
struct BaseOdooFilter {
    std::vector<BaseFilterOdooMapRequest> filter;
    std::vector<std::string> fields;  // empty: the ERP's default set
    int count = 20;                   // the ERP's limit
    int page = 0;                     // from 0
    std::optional<std::vector<std::string>> groupBy;

    // Always appends, even when the field is already there.
    void setFilterAnd(std::string field, std::string op, Json value, std::optional<std::string> symbol = {});
    void setRange(int pageSize, int pageNumber) {
        count = pageSize;
        page = pageNumber;
    }
    // [domain, fields, offset, count, false], or [domain, fields, groupBy, offset, count, false].
    Json toJsonRpc() const;
};

// Base of the ERP records that carry the ERP's mail-thread fields. Integers are read leniently
// through their text form (the ERP's false reads as 0).
struct BaseOdooMail : BaseBody {
    HIS_RECORD(BaseOdooMail, BaseBody)

    std::int64_t id = 0;
    std::optional<bool> messageIsFollower;
    std::vector<std::int64_t> messageFollowerIds;
    std::vector<std::int64_t> messagePartnerIds;
    std::vector<std::int64_t> messageIds;
    std::optional<bool> hasMessage;
    std::optional<bool> messageNeedaction;
    std::int64_t messageNeedactionCounter = 0;
    std::optional<bool> messageHasError;
    std::int64_t messageHasErrorCounter = 0;
    std::int64_t messageAttachmentCount = 0;
    std::vector<std::int64_t> messageMainAttachmentId;
    std::vector<std::int64_t> websiteMessageIds;

    // The value written under "message_has_sms_error": the base keeps none of its own.
    virtual std::optional<bool> messageHasSmsErrorValue() const { return std::nullopt; }
};

// The ERP records every goods-issue picking is made with: partner, picking type, source and
// destination locations and responsible user.
struct StockPickingIds {
    std::int64_t partnerId = 3;
    std::int64_t pickingTypeId = 2;
    std::int64_t locationId = 8;
    std::int64_t locationDestId = 5;
    std::int64_t userId = 2;
};

// The goods-issue picking the ward pharmacy order asks the ERP to create. The partner, picking
// type, locations and user are those of StockPickingIds unless the deployment sets its own.
struct CreateBodyStockPicking : BaseBody {
    HIS_BODY(CreateBodyStockPicking, BaseBody)
    CreateBodyStockPicking(DateTime scheduledDate, std::vector<Json> moveLineNosuggestIds,
                           std::vector<Json> moveLineIdsWithoutPackage, std::vector<Json> packageLevelIdsDetails,
                           std::vector<Json> moveIdsWithoutPackage, std::vector<Json> packageLevelIds,
                           std::optional<std::string> note, bool isSigned, std::string signature,
                           std::string qorVisitId);

    const DateTime& scheduledDate() const { return scheduledDate_; }
    const StockPickingIds& ids() const { return ids_; }
    void setIds(StockPickingIds ids) { ids_ = ids; }

private:
    StockPickingIds ids_;
    DateTime scheduledDate_;
    std::vector<Json> moveLineNosuggestIds_, moveLineIdsWithoutPackage_, packageLevelIdsDetails_,
        moveIdsWithoutPackage_, packageLevelIds_;
    std::optional<std::string> note_;
    bool isSigned_;
    std::string signature_;
    std::string qorVisitId_;
};

} // namespace his
