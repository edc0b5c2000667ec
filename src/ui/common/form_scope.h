#pragma once

// A small form scope: inputs register in creation order; validate() asks every shown input in
// that order, shows each message under its input and gives the focus to the first invalid one.

#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace his {

class IFormInput {
public:
    virtual ~IFormInput() = default;
    // The message, or nothing when valid; the input shows the message itself.
    virtual std::optional<QString> validate() = 0;
    virtual void reset() {}
    virtual void save() {}
    // The widget that stands for the input (its visibility decides whether it takes part).
    virtual QWidget* formWidget() = 0;
    virtual void focusInput() = 0;
};

class FormScope : public QObject {
    Q_OBJECT
public:
    explicit FormScope(QObject* parent = nullptr) : QObject(parent) {}

    void add(IFormInput* input);
    void remove(IFormInput* input);
    // The messages of the shown inputs in registration order; empty when all are valid.
    QStringList validate();
    // Every input writes what it still holds back (inputs that wait before telling tell now).
    void save();
    // The same for the inputs inside `part` (or standing for it).
    void save(const QWidget* part);
    void reset();

private:
    struct Entry {
        IFormInput* input;
        QPointer<QWidget> widget;
    };
    std::vector<Entry> live();
    std::vector<Entry> inputs_;
};

} // namespace his
