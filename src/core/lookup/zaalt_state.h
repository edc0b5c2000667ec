#pragma once

// The indication of an insurance visit: a health-service type, one of its sub-types and a
// description. Saving needs both the type and the sub-type.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/orders/solr_response.h"

namespace his {

struct ZaaltAnswer {
    int typeCode = 0;
    int subTypeCode = 0;
    std::string description;
};

class ZaaltState : public QObject {
    Q_OBJECT
public:
    explicit ZaaltState(std::optional<std::string> descriptions, QObject* parent = nullptr);

    const std::optional<HsSubType>& type() const { return type_; }
    const std::optional<std::string>& subType() const { return subType_; }
    const std::string& description() const { return description_; }
    const std::vector<DropdownItem>& subTypes() const { return subTypes_; }

    // Chooses the type (nothing clears it) and clears the sub-type choice; the type's sub-types
    // replace the list once they are read, a failed read keeps the list as it was.
    QCoro::Task<void> choose(std::optional<HsSubType> type);
    void chooseSubType(std::optional<std::string> code);
    void setDescription(std::string text);

    // The sub-types under the type's first parent code (at most 200), sorted by first name; an
    // empty list without a parent code, nothing when the read failed. Never throws.
    static QCoro::Task<std::optional<std::vector<DropdownItem>>> getSubTypes(HsSubType type);
    // The codes as integers and the description; without both choices (or with a code that is
    // no integer) the error popup "Please select both subtypes" and nothing.
    std::optional<ZaaltAnswer> save();

signals:
    void changed();

private:
    std::optional<HsSubType> type_;
    std::optional<std::string> subType_;
    std::string description_;
    std::vector<DropdownItem> subTypes_;
    LoadSlot subTypeSlot_{this};
};

} // namespace his
