#pragma once

#include <QObject>

namespace his {

// The application-wide laboratory state (filled by the laboratory screens).
class LaboratoryProvider : public QObject {
    Q_OBJECT
public:
    explicit LaboratoryProvider(QObject* parent = nullptr);
signals:
    void changed();
};

} // namespace his
