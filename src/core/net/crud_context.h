#pragma once

// What the request pipeline needs of the application's stores: the session, the cache boxes,
// the connectivity monitor, the configured server and the status texts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

#include "core/base/json.h"
#include "core/base/json_view.h"

namespace his::crud_context {

std::optional<std::string> token();
std::optional<std::string> tenantId();
// Removes the stored login (a reply with status 401).
void clearLogin();
// The configured hospital server; the session headers go to its origin only.
QUrl hospitalServer();
// The workstation reports no network at all.
bool workstationOffline();
// The translated status-code table's text for a status.
std::optional<std::string> statusText(int status);

// A box whose records are kept in their record's form: a record stored or read is read by the
// record's reader and written again by its writer (`form`, which throws for one that does not
// read). One that does not read is left out with a line in the log, the others stay.
using BoxRecordForm = Json (*)(const Json& record);
bool keepBoxInForm(std::string box, BoxRecordForm form);
template <class R> bool keepBoxAs(std::string box) {
    return keepBoxInForm(std::move(box), [](const Json& record) { return R::fromJson(record).toJson(); });
}

void storeInBox(const std::string& box, const Json& object);
// A parsed reply: an object as the tree is stored, a list as the "data" of one.
void storeInBox(const std::string& box, const JsonView& reply);
std::optional<Json> readFromBox(const std::string& box, const std::string& key);
// The same, shared with the store's memo where the box keeps records as stored; null when absent.
std::shared_ptr<const Json> readSharedFromBox(const std::string& box, const std::string& key);
std::vector<Json> readBox(const std::string& box);

} // namespace his::crud_context
