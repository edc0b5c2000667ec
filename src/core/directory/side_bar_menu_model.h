#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"

namespace his {

struct TabModel;

// One entry of the sidebar menu; a non-empty subMenu makes it a group.
struct SideBarMenuModel {
    std::string title;  // translation key of the label and key of the icon
    std::string path;
    std::vector<SideBarMenuModel> subMenu;
    bool expanded = false;  // groups start closed; not part of the server's form

    // Throws std::runtime_error without a "title" and "path" text, or with a sub-entry that has none.
    static SideBarMenuModel fromJson(const Json& json);
    // The tab of the entry: its title and path, nothing else.
    TabModel toTabModel() const;
};

} // namespace his
