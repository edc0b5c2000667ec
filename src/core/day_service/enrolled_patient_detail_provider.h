#pragma once

#include <QObject>
#include <QString>

namespace his {

// State of a preventive enrolled patient (filled by the preventive screens).
class EnrolledPatientDetailProvider : public QObject {
    Q_OBJECT
public:
    explicit EnrolledPatientDetailProvider(QString episodeId, QObject* parent = nullptr);
signals:
    void changed();

public:
    const QString& episodeId() const { return episodeId_; }

private:
    QString episodeId_;
};

} // namespace his
