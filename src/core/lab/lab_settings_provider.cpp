/*
 * Fills the tab list from the constructor, clearing it first so that a repeated onInit() does not
 * double the labels.
 */
#include "core/lab/lab_settings_provider.h"

#include "core/store/status_tables.h"

namespace his {

LabSettingsProvider::LabSettingsProvider(QObject* parent) : QObject(parent) { onInit(); }

void LabSettingsProvider::onInit() {
    tabs_.clear();
    for (const auto& [key, label] : labSettingsPages().rows()) tabs_.append(label);
}

} // namespace his

#include "moc_lab_settings_provider.cpp"
