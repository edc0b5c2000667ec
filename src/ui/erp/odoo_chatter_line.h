#pragma once

// One message of the ERP chatter: the author, the time the line shows and the body. Shows only
// what it is given.

#include <vector>

#include <QWidget>

#include "core/messaging/mail_records.h"

namespace his {

class OdooChatterLine : public QWidget {
    Q_OBJECT
public:
    OdooChatterLine(const MailMessage& message, std::vector<MailTracking> trackings, QWidget* parent = nullptr);

    const std::vector<MailTracking>& trackings() const { return trackings_; }

private:
    std::vector<MailTracking> trackings_;
};

} // namespace his
