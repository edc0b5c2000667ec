#pragma once

// The episodes and referrals tabs of the doctor's work list: the practitioner's episodes, newest
// first and not dated (the range only renews the grid), a double tap opening the episode; and the
// work list's referrals, a grid that does not fetch, with its two row actions.

#include <memory>
#include <string>

#include "core/app/table/table_meta.h"

class QWidget;

namespace his {

class AppProvider;
class DayRangeTableTab;
class EmrOrderListProvider;

std::shared_ptr<AppTableMeta> episodesMeta(const AppProvider& app);
DayRangeTableTab* makeEpisodesTab(AppProvider& app, std::string dateRange, QWidget* parent);

// Over the number of referrals as page size and total.
std::shared_ptr<AppTableMeta> referralsMeta(int rowCount);
// Built afresh every time it is shown; `reload()` when the list changes.
DayRangeTableTab* makeReferralsTab(const EmrOrderListProvider& list, QWidget* parent);

} // namespace his
