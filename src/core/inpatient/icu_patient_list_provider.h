#pragma once

// The intensive-care unit's admitted stays ("/icu-admission-list"): base type "ICU", status
// "ADMITTED", newest admission first, sixteen to a page at the pager's page. Each page's rows get
// the ICD-10 entry of their request's primary diagnosis in one lookup. A stay is opened in the
// inpatient details tab, moved to another bed of its ward, or discharged.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

class ICUPatientListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Searches at once.
    explicit ICUPatientListProvider(QObject* parent = nullptr);

    const BaseFilter& searchBody() const { return searchBody_; }
    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    int totalPage() const { return totalPage_; }
    const std::vector<Admission>& admissions() const { return admissions_; }
    bool isLoading() const { return isLoading_; }
    bool isSending() const { return sending_ > 0; }

    // The current page; a failed search keeps the rows and total.
    QCoro::Task<void> searchAdmission();
    void onChangePage(int page);
    // The header search's filter; back to page 0, the fixed terms added again.
    void setSearchBody(BaseFilter filter);
    // Moves the stay to the bed; success shows the toast and loads the page again, a failure
    // shows the server's message. True on success.
    QCoro::Task<bool> saveBed(Admission admission, std::string bedId);

    // Opens the stay's details in a tab "ICU (" + name + ")".
    static void openDetails(const Admission& admission);
    static std::string detailsTabTitle(const Admission& admission);
    // "/idp-details?id=" + the admission id, encoded.
    static std::string detailsTabPath(const Admission& admission);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    QCoro::Task<void> getIcds(LoadSlot::Ticket ticket);

    BaseFilter searchBody_;
    int page_ = 0;
    int totalCount_ = 0;
    int totalPage_ = 0;
    std::vector<Admission> admissions_;
    bool isLoading_ = false;
    int sending_ = 0;
    LoadSlot search_{this};
};

} // namespace his
