// The sample hospital's ERP messages: a posted message joins its channel, and the ERP's web
// address serves the partners' pictures.
#include <string>

#include "demo_hospital.h"

namespace his::demo {

namespace {

// A letter's position in the table is its six-bit value; values gather in the buffer and a byte
// leaves once eight bits are there. "TW" gives 19 and 22, so the buffer holds 19 * 64 + 22 = 1238
// in 12 bits, and 1238 >> 4 = 77 is "M".
std::string base64Decoded(const std::string& text) {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char ch : text) {
        const auto at = letters.find(ch);
        // Padding "=" and line breaks are not in the table and are skipped; bits short of a full
        // byte at the end are dropped.
        if (at == std::string::npos) continue;
        buffer = (buffer << 6) | unsigned(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::string partnerName(DemoData& data, const Json& partner) {
    const Json* found = data.find("erp/res.partner", textOf(partner));
    return found ? textOf(found->value("name", Json(""))) : std::string();
}

} // namespace

void addMessagingActions(DemoActions& actions) {
    // "POST /odoo/odoo/mail-message/": the message posted to its channel, answered with its id.
    actions["postMessage"] = [](DemoCall& c) {
        if (!c.body.is_object()) return errorReply(400, "A message is expected");
        const std::string channelId = textOf(c.field("res_id"));
        Json* channel = c.data.find("erp/mail.channel", channelId);
        if (!channel) return errorReply(404, "No channel " + channelId);
        // The number is drawn after the body and channel checks, so a refused message uses up no
        // id.
        const long long id = c.data.nextNumber("id:erp/mail.message", 9001);
        const std::string name = partnerName(c.data, c.field("author_id"));
        Json message = c.body;
        // Set after the body is copied, so these values replace posted ones under the same names.
        message["id"] = id;
        message["author_id"] = Json::array({c.field("author_id"), name});
        message["display_name"] = name;
        std::string now = c.data.nowText();
        // Index 10 is the character right after a ten-character date such as 2024-05-01, where a
        // space now divides date and time.
        if (now.size() > 10) now[10] = ' ';
        message["create_date"] = now;
        message["attachment_ids"] = Json::array();
        c.data.add("erp/mail.message", message);
        if (!(*channel)["message_ids"].is_array()) (*channel)["message_ids"] = Json::array();
        (*channel)["message_ids"].push_back(id);
        c.data.keep("erp/mail.channel", *channel);
        return jsonReply(Json{{"id", id}});
    };
}

DemoReply erpWebReply(DemoData& data, const std::string& path) {
    // /mail/channel/{channel}/partner/{partner}/avatar_128
    const auto parts = split(path, '/');
    // split drops empty parts, so a leading or doubled slash does not change the count of six.
    if (parts.size() != 6 || parts[0] != "mail" || parts[1] != "channel" || parts[3] != "partner" ||
        parts[5] != "avatar_128")
        return errorReply(404, "Not found");
    const Json* partner = data.find("erp/res.partner", parts[4]);
    // The key must be known to exist before the read below, because operator[] on a const Json may
    // not be used with a missing key.
    if (!partner || !partner->contains("image_128")) return errorReply(404, "No picture");
    return DemoReply{200, base64Decoded(textOf((*partner)["image_128"])), "erp avatar"};
}

} // namespace his::demo
