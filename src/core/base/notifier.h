#pragma once

// How code without a view reaches the toast column: the four message kinds through one
// installed sink. With no sink installed (before the main shell is up) a call shows nothing.

#include <QString>
#include <QStringList>

namespace his {

class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void error(const QString& description, const QStringList& messages) = 0;
    virtual void success(const QString& description) = 0;
    virtual void info(const QString& description) = 0;
    virtual void warning(const QString& description) = 0;
};

namespace Notifier {
// Installs the sink (nullptr removes it). The sink stays owned by its caller.
void install(INotifier* sink);
// Removes the sink only when it is the installed one.
void uninstall(INotifier* sink);
INotifier* installed();

void error(const QString& description, const QStringList& messages = {});
void success(const QString& description);
void info(const QString& description);
void warning(const QString& description);
} // namespace Notifier

} // namespace his
