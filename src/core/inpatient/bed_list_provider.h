#pragma once

// The bed list of one ward: the ward's rooms, then their beds with their patients a page at a
// time, newest first, searched from the table's header; every bed tag, and a bed's tag change.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

class BedListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Loads the ward's rooms and then their beds (nothing without a ward), and every tag.
    BedListProvider(BedListType type, std::optional<Location> ward, QObject* parent = nullptr);

    BedListType bedListType() const { return type_; }
    const std::optional<Location>& ward() const { return ward_; }
    const std::vector<BedPatient>& beds() const { return beds_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    bool isLoading() const { return isLoading_; }
    const BaseFilter& filter() const { return filter_; }
    const std::vector<BedTag>& bedTags() const { return bedTags_; }
    const std::vector<std::string>& roomIds() const { return roomIds_; }

    QCoro::Task<void> getWardLocations();
    QCoro::Task<void> searchBedTag();
    QCoro::Task<void> searchBedPatient();
    void onChangePage(int page);
    // The table's header search: a new search starts at the first page.
    void setSearchBody(BaseFilter filter);
    // Sends the bed's new tag; the success or the server's message shows in a popup. The list is
    // not reloaded. True on success.
    QCoro::Task<bool> updateTag(std::string bedId, std::string tagId);

signals:
    void changed();

private:
    BedListType type_;
    std::optional<Location> ward_;
    std::vector<BedPatient> beds_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    bool isLoading_ = false;
    BaseFilter filter_;
    std::vector<BedTag> bedTags_;
    std::vector<std::string> roomIds_;
    LoadSlot rooms_{this};
    LoadSlot bedSearch_{this};
    LoadSlot tags_{this};
};

} // namespace his
