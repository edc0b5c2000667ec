/*
 * Asks for confirmation before a row is removed; a popup that returns no answer counts as a
 * refusal.
 */
#include "core/app/registry/registry_rows.h"

#include "core/app/ui_ports.h"

namespace his {
namespace RegistryRows {

QCoro::Task<bool> confirmRemoval() {
    const std::optional<bool> answer =
        co_await Ports::popup().confirmation(QStringLiteral("Warning"), QStringLiteral("Are_you_sure"));
    co_return answer.value_or(false);
}

} // namespace RegistryRows
} // namespace his
