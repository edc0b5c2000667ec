#pragma once

// Values handed down a widget tree: a ContextScope installed on a container holds one value of
// its type; findContext from any widget below finds the nearest one up the parent chain. A dialog
// stands on its window, not under its opener: with the opener named as its logical parent the
// lookup goes on from the opener, so the opener's values reach the dialog's views.

#include <utility>

#include <QObject>
#include <QWidget>

namespace his {

class ContextScopeBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The value changed (setting an equal value says nothing).
    void changed();
    // A new value was taken, whether or not its change rule tells the dependants.
    void updated();
};

template <class T> class ContextScope final : public ContextScopeBase {
public:
    // Owned by `host`, which carries the value for everything below it.
    ContextScope(QWidget* host, T value) : ContextScopeBase(host), value_(std::move(value)) {}
    const T& value() const { return value_; }
    // A type with its own change rule (`static bool changesDependants(const T& before, const
    // T& after)`) always takes the new value and says changed() only when the rule holds.
    void set(T value) {
        if constexpr (requires(const T& a) { bool(T::changesDependants(a, a)); }) {
            const bool tell = T::changesDependants(value_, value);
            value_ = std::move(value);
            emit updated();
            if (tell) emit changed();
            return;
        } else if constexpr (requires(const T& a) { bool(a == a); }) {
            if (value == value_) return;
        }
        value_ = std::move(value);
        emit updated();
        emit changed();
    }

private:
    T value_;
};

// Names the opener of a window (a dialog); the link ends with the opener.
void setLogicalParent(QWidget* window, QWidget* opener);
// Where a lookup goes on from `w`: a window's living logical parent, else its parent widget.
const QWidget* contextParent(const QWidget* w);

// The nearest scope of type T on `from` or one of its parents; nullptr when there is none.
template <class T> ContextScope<T>* findContextScope(const QWidget* from) {
    for (const QWidget* w = from; w; w = contextParent(w))
        for (QObject* child : w->children())
            if (auto* scope = dynamic_cast<ContextScope<T>*>(child)) return scope;
    return nullptr;
}

// The nearest value of type T; nullptr when none is installed above `from`.
template <class T> const T* findContext(const QWidget* from) {
    auto* scope = findContextScope<T>(from);
    return scope ? &scope->value() : nullptr;
}

} // namespace his
