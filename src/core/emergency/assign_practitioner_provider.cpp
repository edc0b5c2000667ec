#include "core/emergency/assign_practitioner_provider.h"

#include "core/app/ui_ports.h"
#include "core/store/translator.h"

namespace his {

AssignPractitionerProvider::AssignPractitionerProvider(QObject* parent) : QObject(parent) { onAddMorePractitioner(); }

std::optional<QString> AssignPractitionerProvider::roleOf(int row) const {
    const Row* r = rows_.at(row);
    if (!r) return std::nullopt;
    const auto& values = r->values;
    const auto at = values.find(roleField);
    if (at == values.end() || at->second.isEmpty()) return std::nullopt;
    return at->second;
}

void AssignPractitionerProvider::onAddMorePractitioner() {
    rows_.add();
    emit changed();
}

void AssignPractitionerProvider::onUpdatePractitioner(int row, std::map<int, QString> values) {
    Row* r = rows_.at(row);
    if (!r) return;
    r->values = std::move(values);
    if (roleOf(row)) r->practitionerEnabled = true;
    emit changed();
}

void AssignPractitionerProvider::removePractitioner(int row) {
    if (rows_.remove(row)) emit changed();
}

bool AssignPractitionerProvider::validate() {
    if (rows_.empty() || !roleOf(0)) {
        (void)Ports::popup().error(QStringLiteral("Please_select_practitioner"));
        return false;
    }
    return true;
}

std::vector<PractitionerAssignment> AssignPractitionerProvider::assignments() const {
    std::vector<PractitionerAssignment> out;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto role = roleOf(int(i));
        if (!role) continue;
        PractitionerAssignment a;
        a.role = role->toStdString();
        const auto& values = rows_.rows()[i].values;
        const auto at = values.find(practitionerField);
        if (at != values.end() && !at->second.isEmpty()) a.practitionerId = at->second.toStdString();
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace his

#include "moc_assign_practitioner_provider.cpp"
