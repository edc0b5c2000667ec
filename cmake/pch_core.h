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
