#pragma once

// The laboratory settings screen's holder: the labels of its ten tabs, in the order of the
// settings pages table (built once, so they keep the language of their first use). It loads
// nothing; each tab's table fetches its own data.

#include <QObject>
#include <QStringList>

namespace his {

class LabSettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit LabSettingsProvider(QObject* parent = nullptr);

    const QStringList& tabs() const { return tabs_; }
    // Fills the tab list afresh from the settings pages table; does not emit changed().
    void onInit();

signals:
    void changed();

private:
    QStringList tabs_;
};

} // namespace his
