#pragma once

// A right-click menu port that answers every menu with the scripted value (nothing when none),
// recording the labels it was offered. Installed while it lives.

#include <optional>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "core/base/value_label_items.h"
#include "ui/common/context_menu_port.h"

class QWidget;

namespace his::test {

class ScriptedMenu final : public ContextMenuPort {
public:
    ScriptedMenu() { install(this); }
    ~ScriptedMenu() override { install(nullptr); }
    void open(QWidget*, const std::vector<DropdownItem>& items, QPoint, Chosen chosen) override {
        offered.clear();
        for (const auto& item : items) offered.push_back(item.label);
        if (answer) chosen(*answer);
    }
    std::optional<QString> answer;
    QStringList offered;
};

} // namespace his::test
