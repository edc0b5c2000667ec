#pragma once
// Precompiled for his_core and reused by the core tests: only what most unity batches include.
// Network, timer and file headers stay with the few files that use them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>
