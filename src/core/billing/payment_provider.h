#pragma once

#include <QObject>

namespace his {

// The application-wide payment state (filled by the billing screens).
class PaymentProvider : public QObject {
    Q_OBJECT
public:
    explicit PaymentProvider(QObject* parent = nullptr);
signals:
    void changed();
};

} // namespace his
