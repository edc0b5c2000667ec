#include "core/messaging/mail_channel.h"

#include "core/base/schema.h"

namespace his {

void MailChannel::describe(Schema<MailChannel>& s) {
    s.custom(
         "name",
         [](MailChannel& c, const Json& v) {
             if (v.is_string()) c.name = v.get<std::string>();
         },
         [](const MailChannel& c, Json& out) {
             out = c.name ? Json(*c.name) : Json();
             return true;
         })
        .custom(
            "write_date",
            [](MailChannel& c, const Json& v) {
                if (v.is_string()) c.writeDate = readDateTime(v, DateRead::KeepZoneLenient);
            },
            [](const MailChannel& c, Json& out) {
                out = writeDateTime(c.writeDate);
                return true;
            });
}
HIS_RECORD_DEFAULTS(MailChannel)

} // namespace his
