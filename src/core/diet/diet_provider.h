#pragma once

#include <QObject>

namespace his {

// The application-wide meal-calendar state (filled by the diet screens).
class DietProvider : public QObject {
    Q_OBJECT
public:
    explicit DietProvider(QObject* parent = nullptr);
signals:
    void changed();
};

} // namespace his
