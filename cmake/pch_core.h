#pragma once
// Precompiled by his_core_base and reused by the other core libraries, the core tests, the
// benchmarks and the fuzz targets: only what most unity batches include.
// Network, timer and file headers stay with the few files that use them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The checkout's own path, compiled into every precompiled header: a compiler cache shared by
// several checkouts then never hands one checkout's header (which names that checkout's files)
// to another, where every header it holds would be defined a second time.
namespace his::pch_detail {
inline constexpr char kCheckoutPath[] = __FILE__;
} // namespace his::pch_detail

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/record.h"
#include "core/base/schema.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>
